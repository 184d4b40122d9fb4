// Output names made from a pattern: {stem} and {name} stand for parts of the log's name.
#include "cli/OutputPattern.h"

#include <QFileInfo>

namespace ridgel {

namespace {

    const QString STEM = QStringLiteral("{stem}");
    const QString NAME = QStringLiteral("{name}");

} // namespace

bool hasLogPlaceholder(const QString& pattern)
{
    return pattern.contains(STEM) || pattern.contains(NAME);
}

QString expandOutputPattern(const QString& pattern, const QString& logPath)
{
    if (!hasLogPlaceholder(pattern))
        return pattern;
    const QFileInfo log(logPath);
    // One pass: a log named "{name}.trl" must not be expanded a second time.
    QString result;
    const QStringView text(pattern);
    for (qsizetype i = 0; i < text.size();) {
        if (text.sliced(i).startsWith(STEM)) {
            result += log.completeBaseName();
            i += STEM.size();
        } else if (text.sliced(i).startsWith(NAME)) {
            result += log.fileName();
            i += NAME.size();
        } else {
            result += text[i];
            ++i;
        }
    }
    return result;
}

} // namespace ridgel
