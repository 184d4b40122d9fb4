// Output names made from a pattern: {stem} and {name} stand for parts of the log's name.
#pragma once

#include <QString>

namespace ridgel {

// True when `pattern` holds {stem} or {name}, so that every log gets a file of its own.
bool hasLogPlaceholder(const QString& pattern);

// {stem}: the log's file name without its last extension ("day.1.trl" gives "day.1");
// {name}: the whole file name. Any other text, braces included, stays as it is.
QString expandOutputPattern(const QString& pattern, const QString& logPath);

} // namespace ridgel
