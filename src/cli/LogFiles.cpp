// Which files the batch command takes for logs, and finding them in folders.
#include "cli/LogFiles.h"

#include "track/FileName.h"

#include <QFileInfo>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace ridgel {

namespace {

    bool isDirectory(const QByteArray& path, bool followLink)
    {
        struct stat status { };
        const int result
            = followLink ? stat(path.constData(), &status) : lstat(path.constData(), &status);
        return result == 0 && S_ISDIR(status.st_mode);
    }

    bool isRegularFile(const QByteArray& path)
    {
        struct stat status { };
        return stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
    }

    // Names are read as bytes and kept as bytes (see FileName.h), so a log whose name is not
    // UTF-8 is still found and opened.
    void collectLogs(const QByteArray& folder, FolderWalk walk, std::vector<QByteArray>& logs)
    {
        DIR* dir = opendir(folder.constData());
        if (!dir)
            return;
        const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
        std::vector<QByteArray> subfolders;
        while (const dirent* entry = readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            const QByteArray path = prefix + name;
            if (isRegularFile(path)) {
                if (hasLogExtension(decodeFileName(name)))
                    logs.push_back(path);
            } else if (walk == FolderWalk::Recursive && isDirectory(path, false)) {
                subfolders.push_back(path);
            }
        }
        closedir(dir);
        for (const QByteArray& subfolder : subfolders)
            collectLogs(subfolder, walk, logs);
    }

} // namespace

const QStringList& logExtensions()
{
    // Every format the readers know, also compressed; a folder's other files are not logs.
    static const QStringList extensions { QStringLiteral("trl"), QStringLiteral("gpx"),
        QStringLiteral("tcx"), QStringLiteral("fit"), QStringLiteral("nmea"), QStringLiteral("nma"),
        QStringLiteral("igc") };
    return extensions;
}

bool hasLogExtension(const QString& path)
{
    // "run.gpx.gz" is a GPX log; a bare ".gz" says nothing.
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive))
        name.chop(3);
    const QString suffix = QFileInfo(name).suffix();
    return std::any_of(
        logExtensions().begin(), logExtensions().end(), [&suffix](const QString& extension) {
            return suffix.compare(extension, Qt::CaseInsensitive) == 0;
        });
}

bool isLogFolder(const QString& path)
{
    return isDirectory(encodeFileName(path), true) && !hasLogExtension(path);
}

QStringList logsInFolder(const QString& folder, FolderWalk walk)
{
    std::vector<QByteArray> found;
    collectLogs(encodeFileName(folder), walk, found);
    // By bytes, not by the locale: the order must not change with the user's language.
    std::sort(found.begin(), found.end());
    QStringList logs;
    logs.reserve(static_cast<qsizetype>(found.size()));
    for (const QByteArray& path : found)
        logs.append(decodeFileName(path));
    return logs;
}

} // namespace ridgel
