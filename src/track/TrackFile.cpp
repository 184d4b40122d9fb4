// Read-only access to a trl file through one POSIX descriptor, and the chunked record stream.
#include "track/TrackFile.h"

#include "track/FileName.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ridgel {

static_assert(sizeof(off_t) == 8, "logs beyond 2 GiB need a 64-bit off_t");

namespace {

QString systemReason(int error) { return systemErrorText(error); }

} // namespace

TrackFile::~TrackFile() { close(); }

bool TrackFile::open(const QString& path)
{
    close();
    m_error.clear();

    // O_NONBLOCK so that a FIFO chosen by mistake opens at once instead of waiting for a
    // writer; it is then refused below as not a regular file. Regular files ignore it.
    const QByteArray name = encodeFileName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m_error = systemReason(errno);
        return false;
    }

    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        m_error = systemReason(errno);
        ::close(fd);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        // Linux opens a directory read-only without complaint; reading it would fail later.
        m_error = systemReason(EISDIR);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        m_error = QStringLiteral("Not a regular file");
        ::close(fd);
        return false;
    }

    m_fd = fd;
    m_size = static_cast<std::int64_t>(info.st_size);
    return true;
}

void TrackFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
}

std::int64_t TrackFile::readAt(std::int64_t offset, std::span<unsigned char> dest)
{
    if (m_fd < 0 || offset < 0)
        return 0;

    std::int64_t done = 0;
    const auto wanted = static_cast<std::int64_t>(dest.size());
    // pread may stop short of the request (a signal, a huge request); keep going until the
    // bytes are in or the file ends.
    while (done < wanted) {
        const ssize_t got = ::pread(m_fd, dest.data() + done, static_cast<size_t>(wanted - done),
            static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            m_error = systemReason(errno);
            break;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

RecordStream::RecordStream(TrackFile& file, int recordSize)
    : m_file(file)
    , m_recordSize(recordSize)
    , m_recordCount(recordSize > 0 ? file.size() / recordSize : 0)
    , m_end(m_recordCount * std::max(recordSize, 0))
{
}

std::span<const unsigned char> RecordStream::next()
{
    if (m_offset >= m_end)
        return {};

    // A chunk holds whole records only, so no record straddles two reads.
    const std::int64_t chunk = std::max<std::int64_t>(CHUNK_BYTES / m_recordSize, 1) * m_recordSize;
    const std::int64_t wanted = std::min(chunk, m_end - m_offset);
    m_buffer.resize(static_cast<std::size_t>(wanted));

    std::int64_t got = m_file.readAt(m_offset, m_buffer);
    // A file that shrank since it was measured ends the stream at its last whole record.
    got -= got % m_recordSize;
    if (got <= 0) {
        m_offset = m_end;
        return {};
    }
    m_offset += got;
    return std::span<const unsigned char>(m_buffer.data(), static_cast<std::size_t>(got));
}

QString openErrorMessage(const QString& path, const QString& reason)
{
    // Both substitutions in one pass, so a "%2" inside the path stays as it is.
    return QStringLiteral("ファイル %1 は開けません。 %2 ").arg(displayFileName(path), reason);
}

} // namespace ridgel
