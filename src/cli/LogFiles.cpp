// Which files the batch command takes for logs, and finding them in folders.
#include "cli/LogFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace ridgel {

const QStringList& logExtensions()
{
    static const QStringList extensions { QStringLiteral("trl") };
    return extensions;
}

bool hasLogExtension(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return std::any_of(
        logExtensions().begin(), logExtensions().end(), [&suffix](const QString& extension) {
            return suffix.compare(extension, Qt::CaseInsensitive) == 0;
        });
}

bool isLogFolder(const QString& path) { return QFileInfo(path).isDir() && !hasLogExtension(path); }

QStringList logsInFolder(const QString& folder, FolderWalk walk)
{
    QStringList logs;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
        walk == FolderWalk::Recursive ? QDirIterator::Subdirectories
                                      : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = it.next();
        if (hasLogExtension(path))
            logs.append(path);
    }
    // By bytes, not by the locale: the order must not change with the user's language.
    std::sort(logs.begin(), logs.end(),
        [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return logs;
}

} // namespace ridgel
