// Cuts a byte stream fed in chunks of any size into lines, for the line-based log readers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ridgel {

// Lines end in LF (a CR before it is dropped). A line cut across two chunks is joined; a
// line longer than maxLength is handed out as overlong, without its bytes, so that a file
// with no line breaks costs no memory.
class LineSplitter {
public:
    explicit LineSplitter(std::size_t maxLength)
        : m_maxLength(maxLength)
    {
    }

    // Calls line(text, lineNumber, overlong) for every completed line; stops early when it
    // returns false.
    template <typename LineFunction>
    bool feed(std::span<const unsigned char> bytes, LineFunction&& line)
    {
        const char* data = reinterpret_cast<const char*>(bytes.data());
        std::size_t start = 0;
        const std::size_t size = bytes.size();
        while (start < size) {
            const void* found = std::char_traits<char>::find(data + start, size - start, '\n');
            if (!found) {
                keep(std::string_view(data + start, size - start));
                return true;
            }
            const auto end = static_cast<std::size_t>(static_cast<const char*>(found) - data);
            std::string_view text(data + start, end - start);
            bool overlong = m_overlong;
            if (!m_pending.empty() || overlong) {
                keep(text);
                overlong = m_overlong;
                text = m_pending;
            } else if (text.size() > m_maxLength) {
                overlong = true;
            }
            ++m_lineNumber;
            const bool goOn = line(overlong ? std::string_view() : trimCr(text), m_lineNumber, overlong);
            m_pending.clear();
            m_overlong = false;
            if (!goOn)
                return false;
            start = end + 1;
        }
        return true;
    }

    // The last line, when the file does not end in a line break.
    template <typename LineFunction> bool finish(LineFunction&& line)
    {
        if (m_pending.empty() && !m_overlong)
            return true;
        ++m_lineNumber;
        const bool overlong = m_overlong;
        const std::string last = m_pending;
        m_pending.clear();
        m_overlong = false;
        return line(overlong ? std::string_view() : trimCr(last), m_lineNumber, overlong);
    }

    std::int64_t lineNumber() const { return m_lineNumber; }

private:
    static std::string_view trimCr(std::string_view text)
    {
        while (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        return text;
    }

    void keep(std::string_view part)
    {
        if (m_overlong)
            return;
        if (m_pending.size() + part.size() > m_maxLength) {
            m_overlong = true;
            m_pending.clear();
            return;
        }
        m_pending.append(part);
    }

    std::size_t m_maxLength;
    std::string m_pending; // the start of a line cut by the end of a chunk
    bool m_overlong = false;
    std::int64_t m_lineNumber = 0;
};

} // namespace ridgel
