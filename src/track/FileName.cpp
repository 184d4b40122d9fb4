// Lossless file-name bytes in QString, and the few system calls that need them.
#include "track/FileName.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace ridgel {

namespace {

    constexpr char16_t ESCAPE_BASE = 0xDC00;

    // Length of the valid UTF-8 sequence at the start of `s` (1 to 4), or 0 when the first byte
    // does not begin one. Overlong forms, surrogates and values above U+10FFFF are invalid.
    int validSequenceLength(const unsigned char* s, qsizetype left)
    {
        const unsigned char c = s[0];
        if (c < 0x80)
            return 1;
        int length = 0;
        char32_t value = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            value = c & 0x07;
        } else {
            return 0;
        }
        if (left < length)
            return 0;
        for (int i = 1; i < length; ++i) {
            if ((s[i] & 0xC0) != 0x80)
                return 0;
            value = (value << 6) | (s[i] & 0x3F);
        }
        if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF
            || (value >= 0xD800 && value <= 0xDFFF))
            return 0;
        return length;
    }

    // Only bytes 0x80-0xFF can be invalid UTF-8, so only they are ever escaped.
    bool isEscapedByte(QChar c)
    {
        return c.unicode() >= ESCAPE_BASE + 0x80 && c.unicode() <= ESCAPE_BASE + 0xFF;
    }

    // A lone low surrogate: not preceded by a high surrogate.
    bool isLoneEscape(const QString& name, qsizetype i)
    {
        return isEscapedByte(name[i]) && (i == 0 || !name[i - 1].isHighSurrogate());
    }

} // namespace

QString decodeFileName(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData()); // bytes, as read
    const qsizetype size = bytes.size();
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < size) {
        const int length = validSequenceLength(s + i, size - i);
        if (length > 0) {
            i += length;
            continue;
        }
        name += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
        name += QChar(static_cast<char16_t>(ESCAPE_BASE + s[i]));
        ++i;
        runStart = i;
    }
    name += QString::fromUtf8(bytes.constData() + runStart, size - runStart);
    return name;
}

QByteArray encodeFileName(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isLoneEscape(name, i))
            continue;
        bytes += QStringView(name).mid(runStart, i - runStart).toUtf8();
        bytes += static_cast<char>(name[i].unicode() - ESCAPE_BASE);
        runStart = i + 1;
    }
    bytes += QStringView(name).mid(runStart).toUtf8();
    return bytes;
}

QString displayFileName(const QString& name)
{
    QString shown;
    shown.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isLoneEscape(name, i))
            shown += QStringLiteral("\\x")
                + QString::number(name[i].unicode() - ESCAPE_BASE, 16).toUpper();
        else
            shown += name[i];
    }
    return shown;
}

bool fileExists(const QString& name)
{
    struct stat info { };
    return ::stat(encodeFileName(name).constData(), &info) == 0;
}

QString absoluteFileName(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name;
    // getcwd with a growing buffer: a working folder may be deeper than PATH_MAX suggests.
    QByteArray folder(4096, '\0');
    while (::getcwd(folder.data(), static_cast<std::size_t>(folder.size())) == nullptr) {
        if (errno != ERANGE)
            return name;
        folder.resize(folder.size() * 2);
    }
    folder.truncate(static_cast<qsizetype>(std::strlen(folder.constData())));
    const QString base = decodeFileName(folder);
    return base.endsWith(QLatin1Char('/')) ? base + name : base + QLatin1Char('/') + name;
}

QString comparableFileName(const QString& name) { return QDir::cleanPath(absoluteFileName(name)); }

QString systemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace ridgel
