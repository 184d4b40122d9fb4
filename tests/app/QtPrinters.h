// Readable failure output for the Qt values the window tests compare.
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

static inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
