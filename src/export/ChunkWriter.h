// Bytes gathered in a fixed buffer and handed to a device in large writes, so that an export
// needs memory for one buffer, never for the whole file.
#pragma once

#include "export/SafeSave.h"

#include <QIODevice>

#include <memory>

namespace ridgel {

class ChunkWriter {
public:
    // Large enough that a save makes few system calls, small enough to stay in the caches.
    static constexpr qsizetype DEFAULT_BYTES = 256 * 1024;

    explicit ChunkWriter(QIODevice& device, qsizetype capacity = DEFAULT_BYTES)
        : m_device(device)
        , m_capacity(capacity)
        , m_data(std::make_unique<char[]>(static_cast<std::size_t>(capacity)))
    {
    }
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // Room for `bytes` (at most the capacity) at the returned place, to be ended with
    // advance(); null once a write has failed, so that a failing save stops early.
    char* room(qsizetype bytes)
    {
        if (m_capacity - m_used < bytes && !flush())
            return nullptr;
        return m_data.get() + m_used;
    }
    void advance(const char* end) { m_used = end - m_data.get(); }

    // Hands the gathered bytes on; false when the device refused any of them, now or before.
    bool flush()
    {
        if (m_failed)
            return false;
        if (m_used > 0 && !writeAll(m_device, m_data.get(), m_used))
            m_failed = true;
        m_used = 0;
        return !m_failed;
    }

private:
    QIODevice& m_device;
    qsizetype m_capacity;
    std::unique_ptr<char[]> m_data;
    qsizetype m_used = 0;
    bool m_failed = false;
};

} // namespace ridgel
