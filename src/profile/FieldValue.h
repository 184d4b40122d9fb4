// Reading the numeric fields' values as whole numbers.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace ridgel {

// A signed 32-bit decimal: one or more digits with an optional leading "-", nothing else.
std::optional<std::int32_t> parseFieldInteger(const QString& trimmedText);

// "''%s'' は整数ではありません"
QString notIntegerMessage(const QString& trimmedText);

} // namespace ridgel
