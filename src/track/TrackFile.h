// A trl file opened read-only for one command, read through large buffered reads.
#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace ridgel {

// Owns one read-only file descriptor; closed on every way out of the command that made it.
class TrackFile {
public:
    TrackFile() = default;
    ~TrackFile();
    TrackFile(const TrackFile&) = delete;
    TrackFile& operator=(const TrackFile&) = delete;

    // Opens an existing file for reading. On failure errorString() is the system's reason.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }

    // Size in bytes, 64-bit so logs beyond 4 GiB keep their last record.
    std::int64_t size() const { return m_size; }

    // Reads up to dest.size() bytes at offset; returns how many arrived (fewer at the end
    // of the file, 0 past it or on error). Never moves a shared position.
    std::int64_t readAt(std::int64_t offset, std::span<unsigned char> dest);

private:
    int m_fd = -1;
    std::int64_t m_size = 0;
    QString m_error;
};

// Hands out the file's whole records front to back, a large chunk at a time, so the scan
// makes one system call per chunk and never one per field. A trailing partial record is
// never handed out.
class RecordStream {
public:
    static constexpr std::int64_t CHUNK_BYTES = 1 << 20;

    RecordStream(TrackFile& file, int recordSize);

    // The next run of whole records (a multiple of recordSize bytes); empty at the end.
    std::span<const unsigned char> next();
    std::int64_t recordCount() const { return m_recordCount; }

private:
    TrackFile& m_file;
    int m_recordSize;
    std::int64_t m_recordCount;
    std::int64_t m_offset = 0;
    std::int64_t m_end;
    std::vector<unsigned char> m_buffer;
};

// "ファイル %s は開けません。 %s ": the path and the system's reason.
QString openErrorMessage(const QString& path, const QString& reason);

} // namespace ridgel
