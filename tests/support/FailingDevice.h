// A write-only device that passes N bytes on to a target, then fails like a full disk; it
// may also take only a few bytes a write, as a pipe or a nearly full disk does.
#pragma once

#include <QIODevice>

#include <algorithm>

namespace ridgel::test {

class FailingDevice : public QIODevice {
public:
    // How the write that crosses the limit ends.
    enum class AtLimit {
        Fails, // it passes on the bytes below the limit, then reports failure
        ShortCount, // it reports the short count, as the system's write does when a disk
                    // fills; only the next write fails
    };

    // Opens itself for writing. Every write after the limit fails at once. With
    // `maxBytesPerWrite` > 0 no write takes more than that, reporting the short count.
    FailingDevice(QIODevice& target, qint64 failAfterBytes, AtLimit atLimit = AtLimit::Fails,
        qint64 maxBytesPerWrite = 0)
        : m_target(target)
        , m_limit(failAfterBytes)
        , m_atLimit(atLimit)
        , m_maxPerWrite(maxBytesPerWrite)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    qint64 bytesPassedOn() const { return m_passedOn; }
    bool hasFailed() const { return m_failed; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override
    {
        if (m_maxPerWrite > 0)
            size = std::min(size, m_maxPerWrite);
        const qint64 room = std::max<qint64>(0, m_limit - m_passedOn);
        const qint64 part = std::min(room, size);
        if (part > 0) {
            const qint64 written = m_target.write(data, part);
            if (written > 0)
                m_passedOn += written;
            if (written != part)
                return fail();
        }
        if (part < size)
            return part > 0 && m_atLimit == AtLimit::ShortCount ? part : fail();
        return size;
    }

private:
    qint64 fail()
    {
        m_failed = true;
        setErrorString(QStringLiteral("simulated write failure"));
        return -1;
    }

    QIODevice& m_target;
    qint64 m_limit = 0;
    AtLimit m_atLimit = AtLimit::Fails;
    qint64 m_maxPerWrite = 0;
    qint64 m_passedOn = 0;
    bool m_failed = false;
};

} // namespace ridgel::test
