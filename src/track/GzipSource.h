// gzip around any log: inflated in a stream, members back to back, a cut-short file noticed.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace ridgel {

// True for the gzip magic and the deflate method: 1f 8b 08.
bool isGzipHeader(std::span<const unsigned char> head);

class GzipSource {
public:
    // Receives the inflated bytes in order; returning false stops the inflation.
    using Output = std::function<bool(std::span<const unsigned char> bytes)>;

    explicit GzipSource(Output output);
    ~GzipSource();
    GzipSource(const GzipSource&) = delete;
    GzipSource& operator=(const GzipSource&) = delete;

    // False on corrupt data (errorString() says at which compressed byte) or when the
    // output asked to stop.
    bool feed(std::span<const unsigned char> compressed);
    // False when the last member is cut short.
    bool finish();
    QString errorString() const { return m_error; }
    bool stoppedByOutput() const { return m_stopped; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    Output m_output;
    QString m_error;
    bool m_stopped = false;
};

} // namespace ridgel
