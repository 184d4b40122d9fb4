// Shortening a path for the file label: leading folders give way to "..." one at a time.
#include "track/PathShortener.h"

namespace ridgel {

namespace {

const QChar SEPARATOR = QLatin1Char('/');
const QString ELLIPSIS_FOLDER = QStringLiteral(".../");
const QString ROOTED_ELLIPSIS = QStringLiteral("/.../");

// Drops the first folder of `folder`, which always ends in "/", and marks the cut with
// ".../"; a leading "/" stays in front, so an absolute path still shows it is one.
QString cutFirstFolder(QString folder)
{
    if (folder == QStringView(u"/"))
        return QString();

    const bool rooted = folder.startsWith(SEPARATOR);
    if (rooted)
        folder.remove(0, 1);
    // A folder part that starts with "." carries the ".../" of an earlier cut.
    if (folder.startsWith(QLatin1Char('.')))
        folder.remove(0, ELLIPSIS_FOLDER.size());
    const qsizetype firstSeparator = folder.indexOf(SEPARATOR);
    if (firstSeparator >= 0)
        folder = ELLIPSIS_FOLDER + folder.mid(firstSeparator + 1);
    else
        folder.clear();
    if (rooted)
        folder.prepend(SEPARATOR);
    return folder;
}

} // namespace

QString shortenPath(const QString& path, int limit, const TextWidth& textWidth)
{
    // Paths here have no drive, and "/" is the only folder separator.
    const qsizetype nameStart = path.lastIndexOf(SEPARATOR) + 1;
    QString folder = path.left(nameStart);
    const QString name = path.mid(nameStart);

    QString text = path;
    while (!folder.isEmpty() && textWidth(text) > limit) {
        if (folder == ROOTED_ELLIPSIS)
            folder = ELLIPSIS_FOLDER;
        else
            folder = cutFirstFolder(folder);
        text = folder + name;
    }
    return text;
}

} // namespace ridgel
