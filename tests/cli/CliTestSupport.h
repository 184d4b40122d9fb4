// Running the built ridgel-cli on small trl fixtures, and reading back what it wrote.
#pragma once

#include "support/TrlFixture.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace ridgel::test {

// 2013/09/04 08:05:09 UTC; far enough from a multiple of 65536 s that the first three time
// stamps share their upper halves.
inline constexpr std::uint32_t WALK_START = 1378281909;

// A walk to the north-east, one fix a second, over a hill: about 15 m of track per fix and
// altitudes from 150 to 350 m, so the chart has a few grid lines.
inline std::vector<Fix> walk(
    int count, std::uint32_t firstTime = WALK_START, std::uint32_t step = 1)
{
    std::vector<Fix> fixes;
    for (int i = 0; i < count; ++i) {
        Fix fix;
        fix.time = firstTime + static_cast<std::uint32_t>(i) * step;
        fix.latitude = 35.0f + 0.0001f * static_cast<float>(i);
        fix.longitude = 139.0f + 0.0001f * static_cast<float>(i);
        fix.altitude = 250.0f + 100.0f * static_cast<float>(std::sin(i / 8.0));
        fixes.push_back(fix);
    }
    return fixes;
}

struct CliRun {
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    QString errorText() const { return QString::fromUtf8(standardError); }
};

// `environment` entries change the test's own environment for the run: "NAME=value" sets a
// variable, a bare "NAME" removes it.
inline CliRun runCli(const QStringList& arguments, const QStringList& environment = {})
{
    QProcess process;
    if (!environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : environment) {
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            if (eq < 0)
                env.remove(entry);
            else
                env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        process.setProcessEnvironment(env);
    }
    process.start(QStringLiteral(RIDGEL_CLI_PATH), arguments);
    CliRun run;
    // A generous bound only so that a hung program fails the test instead of the whole run.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        run.standardError = "ridgel-cli did not finish normally: " + process.readAllStandardError();
        return run;
    }
    run.exitCode = process.exitCode();
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    return run;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A folder of its own for each test, the logs written into it, and runs in a fixed system
// zone (Tokyo, "+9:00") unless a test says otherwise.
class CliTest : public testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString writeTrack(const QString& name, const std::vector<Fix>& fixes, int recordSize = 16,
        const QByteArray& tail = QByteArray())
    {
        const QString file = path(name);
        EXPECT_TRUE(writeFile(file, trlBytes(fixes, recordSize) + tail)) << file.toStdString();
        return file;
    }

    static CliRun run(const QStringList& arguments, const QStringList& environment = {})
    {
        return runCli(arguments, QStringList { QStringLiteral("TZ=Asia/Tokyo") } + environment);
    }

    QTemporaryDir m_dir;
};

} // namespace ridgel::test
