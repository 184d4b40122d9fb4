// The progress bar of a run over several logs, on standard error while it is a terminal.
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdio>

namespace ridgel {

// One line, redrawn in place: "[=====>     ] 3/12  day3.trl  2.4 logs/s  0:05 left".
// Messages printed through it appear above the bar. Nothing is drawn when disabled.
class Progress {
public:
    enum class Mode { Off, Bar };

    Progress(std::FILE* stream, int total, Mode mode);
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Off unless `stream` is a terminal and the user did not ask for quiet.
    static Mode modeFor(std::FILE* stream, bool quiet);

    // Redraws with `done` logs finished and `current` the log most recently started; at
    // most ten times a second unless `done` changed.
    void update(int done, const QString& current);
    // A whole line (ending in '\n') above the bar, into `stream` (standard output or error:
    // on one terminal both would otherwise run into the bar's line).
    void print(std::FILE* stream, const QByteArray& line);
    // Removes the bar, leaving the cursor at the start of an empty line.
    void finish();

    // The bar's text for a terminal `columns` wide; public for its own sake, drawn by update().
    static QByteArray barText(
        int done, int total, const QString& current, double seconds, int columns);

private:
    void draw();
    void clear();

    std::FILE* m_stream;
    int m_total;
    Mode m_mode;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDraw;
    int m_done = 0;
    QString m_current;
    bool m_shown = false;
};

} // namespace ridgel
