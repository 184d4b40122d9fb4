// Reading the numeric fields' values as whole numbers, and what a written number reads back as.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace ridgel {

// A signed 32-bit decimal: one or more digits with an optional leading "-", nothing else.
std::optional<std::int32_t> parseFieldInteger(const QString& trimmedText);

// "''%s'' は整数ではありません"
QString notIntegerMessage(const QString& trimmedText);

// The value a reader gets back after a command writes the decimal text `written` into a
// masked field of `positions` digit positions: the text sits at the right end, only its
// rightmost `positions` characters fit, empty positions read as blanks, and the value is
// trimmed ("1234" into 3 positions reads "234", "-5" into 4 reads "-5").
QString fieldValueAfterWrite(const QString& written, int positions);

} // namespace ridgel
