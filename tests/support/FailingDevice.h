// A write-only device that passes N bytes on to a target, then fails like a full disk.
#pragma once

#include <QIODevice>

#include <algorithm>

namespace ridgel::test {

class FailingDevice : public QIODevice {
public:
    // Opens itself for writing. The write that crosses the limit still passes on the bytes
    // below the limit, then reports failure; every later write fails at once.
    FailingDevice(QIODevice& target, qint64 failAfterBytes)
        : m_target(target)
        , m_limit(failAfterBytes)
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
            return fail();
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
    qint64 m_passedOn = 0;
    bool m_failed = false;
};

} // namespace ridgel::test
