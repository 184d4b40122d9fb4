// Readable failure messages for Qt's geometry types in the viewer's tests.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <ostream>

// gtest finds these by argument-dependent lookup, so they live beside the Qt types. Each
// test file gets its own copy, which keeps them out of other test files' way.
static inline void PrintTo(const QRect& r, std::ostream* out)
{
    *out << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

static inline void PrintTo(const QSize& s, std::ostream* out)
{
    *out << "QSize(" << s.width() << " x " << s.height() << ")";
}

static inline void PrintTo(const QPoint& p, std::ostream* out)
{
    *out << "QPoint(" << p.x() << ", " << p.y() << ")";
}
