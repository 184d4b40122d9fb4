// gzip around any log, inflated through zlib in a stream of fixed-size pieces.
#include "track/GzipSource.h"

#include <zlib.h>

#include <array>
#include <climits>

namespace ridgel {

namespace {

    // Each inflate call writes at most this many bytes, which are handed to the output callback
    // before the next call reuses the buffer; the buffer lives in State, which the constructor
    // allocates with make_unique.
    constexpr std::size_t OUTPUT_BYTES = 256 * 1024;

} // namespace

bool isGzipHeader(std::span<const unsigned char> head)
{
    return head.size() >= 3 && head[0] == 0x1f && head[1] == 0x8b && head[2] == 8;
}

// Only declared in the header, so zlib's z_stream and the output buffer are known only here.
struct GzipSource::State {
    z_stream stream {};
    bool ready = false; // inflateInit2 succeeded
    bool inMember = false; // inside a member: its end has not been met yet
    bool trailing = false; // past the last member
    std::int64_t members = 0; // members ended so far
    // Counts input bytes that inflate took across every feed call; the error messages use it to
    // say roughly where the data broke.
    std::int64_t consumed = 0; // compressed bytes taken so far
    std::array<unsigned char, OUTPUT_BYTES> output {};
};

GzipSource::GzipSource(Output output)
    : m_state(std::make_unique<State>())
    , m_output(std::move(output))
{
    // 16 + 15: gzip wrapping only, the largest window.
    m_state->ready = inflateInit2(&m_state->stream, 16 + MAX_WBITS) == Z_OK;
    if (!m_state->ready)
        m_error = QStringLiteral("gzipファイルを展開できません：メモリが足りません");
}

// inflateEnd is paired only with a successful inflateInit2.
GzipSource::~GzipSource()
{
    if (m_state->ready)
        inflateEnd(&m_state->stream);
}

// Once an error was recorded or the output asked to stop, every later call returns false, so
// inflation cannot resume. After the last member, further input is accepted and dropped.
bool GzipSource::feed(std::span<const unsigned char> compressed)
{
    if (!m_state->ready || !m_error.isEmpty() || m_stopped)
        return false;
    if (m_state->trailing)
        return true;
    z_stream& stream = m_state->stream;
    while (!compressed.empty()) {
        // avail_in is a uInt, so a larger span goes through the outer loop in several pieces, each
        // at most UINT_MAX / 2 bytes.
        const std::size_t piece = std::min<std::size_t>(compressed.size(), UINT_MAX / 2);
        stream.next_in = const_cast<unsigned char*>(compressed.data());
        stream.avail_in = static_cast<uInt>(piece);
        while (stream.avail_in > 0) {
            // The first member is entered whatever its first byte is; data without the gzip header
            // then makes inflate report an error.
            if (!m_state->inMember) {
                // Members follow each other; bytes after a member that do not start
                // another one (zero padding of some archivers) are ignored.
                if (m_state->members > 0 && *stream.next_in != 0x1f) {
                    m_state->trailing = true;
                    return true;
                }
                m_state->inMember = true;
            }
            // The whole buffer is free again because the previous round already handed its bytes
            // to the callback.
            stream.next_out = m_state->output.data();
            stream.avail_out = static_cast<uInt>(m_state->output.size());
            const uInt before = stream.avail_in;
            const int status = inflate(&stream, Z_NO_FLUSH);
            m_state->consumed += before - stream.avail_in;
            const std::size_t produced = m_state->output.size() - stream.avail_out;
            if (produced > 0 && !m_output(std::span(m_state->output.data(), produced))) {
                m_stopped = true;
                return false;
            }
            // inflateReset lets the next byte start a fresh gzip header; continue goes back to the
            // check for another member.
            if (status == Z_STREAM_END) {
                m_state->inMember = false;
                ++m_state->members;
                inflateReset(&stream);
                continue;
            }
            // Z_BUF_ERROR alone is not fatal: inflate returns it when it could make no progress,
            // for instance once this piece's input runs out inside a member.
            if (status != Z_OK && status != Z_BUF_ERROR) {
                m_error = QStringLiteral("gzipファイルの展開に失敗しました（%1バイト目付近）：%2")
                              .arg(m_state->consumed)
                              .arg(stream.msg ? QString::fromLatin1(stream.msg)
                                              : QStringLiteral("壊れています"));
                return false;
            }
            // Input left over with nothing produced would repeat the same call with no progress,
            // so it is treated as broken data.
            if (status == Z_BUF_ERROR && stream.avail_in > 0 && produced == 0) {
                m_error = QStringLiteral("gzipファイルの展開に失敗しました（%1バイト目付近）")
                              .arg(m_state->consumed);
                return false;
            }
        }
        compressed = compressed.subspan(piece);
    }
    return true;
}

// Empty input never enters a member and finishes with true; only a member whose end was never met
// counts as cut short.
bool GzipSource::finish()
{
    if (!m_state->ready || !m_error.isEmpty() || m_stopped)
        return false;
    if (m_state->inMember) {
        m_error = QStringLiteral("gzipファイルが途中で切れています（%1バイト）。")
                      .arg(m_state->consumed);
        return false;
    }
    return true;
}

} // namespace ridgel
