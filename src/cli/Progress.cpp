// The progress bar of a run over several logs, on standard error while it is a terminal.
#include "cli/Progress.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ridgel {

namespace {

    constexpr int DEFAULT_COLUMNS = 80;
    constexpr int BAR_CELLS = 24;
    constexpr auto REDRAW_INTERVAL = std::chrono::milliseconds(100);

    // Asks the terminal for its width on every draw, so a resized window shows in the next redraw;
    // 80 columns when the query fails or reports zero.
    int terminalColumns(std::FILE* stream)
    {
        winsize size {};
        if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            return size.ws_col;
        return DEFAULT_COLUMNS;
    }

    // Rounds to whole seconds first: 3725.4 gives "1:02:05", 125 gives "2:05".
    QByteArray clockText(double seconds)
    {
        const long long whole = std::llround(seconds);
        char text[32];
        if (whole >= 3600)
            std::snprintf(
                text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
        else
            std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
        return QByteArray(text);
    }

} // namespace

Progress::Progress(std::FILE* stream, int total, Mode mode)
    : m_stream(stream)
    , m_total(total)
    , m_mode(mode)
    , m_start(std::chrono::steady_clock::now())
    , m_lastDraw(m_start)
{
}

Progress::Mode Progress::modeFor(std::FILE* stream, bool quiet)
{
    return !quiet && isatty(fileno(stream)) ? Mode::Bar : Mode::Off;
}

QByteArray Progress::barText(
    int done, int total, const QString& current, double seconds, int columns)
{
    // For example, 3 of 12 done fills 24*3/12 = 6 cells. A total of zero counts as a full bar.
    const int filled = total > 0 ? BAR_CELLS * done / total : BAR_CELLS;
    QByteArray bar = "[" + QByteArray(filled, '=');
    // The arrow and the padding keep the inside exactly BAR_CELLS wide; a full bar has no arrow.
    if (filled < BAR_CELLS)
        bar += '>' + QByteArray(BAR_CELLS - filled - 1, ' ');
    bar += "] " + QByteArray::number(done) + '/' + QByteArray::number(total);

    QByteArray tail;
    // Rate and time left appear only once a log has finished and time has passed, so neither
    // divides by zero. For example, 3 logs in 1.25 s gives 2.4 logs/s, and 9 left gives 3.75 s,
    // shown as "0:04".
    if (done > 0 && seconds > 0) {
        const double rate = done / seconds; // logs a second
        char text[32];
        std::snprintf(text, sizeof text, "  %.1f logs/s", rate);
        tail = text;
        tail += "  " + clockText((total - done) / rate) + " left";
    }
    // The log's name takes what room is left; a name too long loses its beginning.
    const qsizetype room = columns - 1 - bar.size() - tail.size() - 2;
    QByteArray name = QFileInfo(current).fileName().toUtf8();
    // Below 4 there is no room for "..." and a character, so the name is left out.
    if (room < 4)
        name.clear();
    else if (name.size() > room)
        name = "..." + name.right(room - 3);
    if (!name.isEmpty())
        bar += "  " + name;
    return bar + tail;
}

void Progress::update(int done, const QString& current)
{
    if (m_mode == Mode::Off)
        return;
    const auto now = std::chrono::steady_clock::now();
    // A change in `done` always redraws; otherwise the bar redraws at most once per
    // REDRAW_INTERVAL.
    if (m_shown && done == m_done && now - m_lastDraw < REDRAW_INTERVAL)
        return;
    m_done = done;
    m_current = current;
    m_lastDraw = now;
    draw();
}

void Progress::print(std::FILE* stream, const QByteArray& line)
{
    // The bar is erased and m_stream flushed before the line goes to `stream`, which may be
    // another stream on the same terminal.
    clear();
    std::fflush(m_stream);
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stream);
    std::fflush(stream);
    if (m_shown)
        draw();
}

void Progress::finish()
{
    clear();
    // Once finished, a later print() does not bring the bar back.
    m_shown = false;
    std::fflush(m_stream);
}

void Progress::draw()
{
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    const QByteArray text
        = "\r" + barText(m_done, m_total, m_current, seconds, terminalColumns(m_stream)) + "\x1b[K";
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), m_stream);
    std::fflush(m_stream);
    m_shown = true;
}

void Progress::clear()
{
    if (m_mode == Mode::Bar && m_shown)
        std::fputs("\r\x1b[K", m_stream);
}

} // namespace ridgel
