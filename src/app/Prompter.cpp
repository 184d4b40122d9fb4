// The rules that every prompter shares: the error box's full stop and the default extension.
#include "app/Prompter.h"

namespace ridgel {

QString Prompter::errorBoxText(const QString& text)
{
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

QString withDefaultSuffix(const QString& path, const QString& suffix)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (suffix.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + suffix;
}

} // namespace ridgel
