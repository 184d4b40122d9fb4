// Reading the numeric fields' values as whole numbers, and what a written number reads back as.
#include "profile/FieldValue.h"

#include <limits>

namespace ridgel {

std::optional<std::int32_t> parseFieldInteger(const QString& trimmedText)
{
    qsizetype pos = 0;
    const bool negative = trimmedText.startsWith(QLatin1Char('-'));
    if (negative)
        pos = 1;
    if (pos == trimmedText.size())
        return std::nullopt;

    // The magnitude may reach 2^31 for the most negative value, so it is gathered in 64 bits
    // and checked after every digit; leading zeros never overflow.
    const std::int64_t limit = negative
        ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
        : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (; pos < trimmedText.size(); ++pos) {
        const char16_t c = trimmedText.at(pos).unicode();
        // ASCII digits only: full-width digits are digits to Unicode, not to a numeric field.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

QString notIntegerMessage(const QString& trimmedText)
{
    return QStringLiteral("''%1'' は整数ではありません").arg(trimmedText);
}

QString fieldValueAfterWrite(const QString& written, int positions)
{
    if (positions <= 0)
        return QString();
    return written.right(positions).trimmed();
}

} // namespace ridgel
