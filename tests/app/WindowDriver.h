// Driving widgets in the window tests: keys, focus, controls by name, small track files.
#pragma once

#include "QtPrinters.h"
#include "support/TrlFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>
#include <vector>

// The window-system entry that delivers a mouse event as the platform would: spontaneous, so
// a press gives the focus to the control under it before the control sees the press.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
    Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods,
    int timestamp);
QT_END_NAMESPACE

namespace ridgel::test {

template <class Control> Control* control(const QWidget& window, const char* name)
{
    auto* found = window.findChild<Control*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no control named " << name;
    return found;
}

inline void pressKey(QWidget* target, int key, const QString& text = QString(),
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// A left click in the middle of `target`, through the window system.
inline void systemClick(QWidget* target)
{
    static int timestamp = 0;
    QWidget* window = target->window();
    const QPointF local = target->mapTo(window, target->rect().center());
    const QPointF global = window->mapToGlobal(local);
    // Far apart in time, so two clicks never make a double click.
    timestamp += 10000;
    qt_handleMouseEvent(window->windowHandle(), local, global, Qt::LeftButton, Qt::LeftButton,
        QEvent::MouseButtonPress, Qt::NoModifier, timestamp);
    timestamp += 100;
    qt_handleMouseEvent(window->windowHandle(), local, global, Qt::NoButton, Qt::LeftButton,
        QEvent::MouseButtonRelease, Qt::NoModifier, timestamp);
}

// Types each character as its own key press.
inline void typeText(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        const int key = c.isDigit() && c.unicode() < 128 ? Qt::Key_0 + (c.unicode() - '0')
                                                         : static_cast<int>(c.toUpper().unicode());
        pressKey(target, key, QString(c));
    }
}

// Runs what the last actions posted (deferred checks, layout, activation).
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Shows the window and makes it the active one, so focus changes send their events.
inline bool showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    settle();
    return QApplication::activeWindow() == &window;
}

// Writes a trl file of the given fixes into `dir` and returns its path.
inline QString writeTrack(const QTemporaryDir& dir, const QString& name,
    const std::vector<Fix>& fixes, int recordSize = TRL16_RECORD_SIZE)
{
    const QString path = QDir(dir.path()).filePath(name);
    EXPECT_TRUE(writeFile(path, trlBytes(fixes, recordSize))) << path.toStdString();
    return path;
}

// `count` fixes `stepSeconds` apart from `firstTime`, walking north-east over a hill.
inline std::vector<Fix> walk(
    int count, std::uint32_t firstTime = 1378155724, std::uint32_t stepSeconds = 2)
{
    std::vector<Fix> fixes;
    for (int i = 0; i < count; ++i) {
        const float rise = static_cast<float>(i < count / 2 ? i : count - i);
        fixes.push_back(Fix { firstTime + static_cast<std::uint32_t>(i) * stepSeconds,
            35.0f + 0.0001f * static_cast<float>(i), 139.0f + 0.00012f * static_cast<float>(i),
            300.0f + 1.5f * rise });
    }
    return fixes;
}

} // namespace ridgel::test
