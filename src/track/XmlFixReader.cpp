// expat fed in chunks; the readers above it see elements, their depth and the text they ask for.
#include "track/XmlFixReader.h"

#include <expat.h>

#include <algorithm>
#include <climits>

namespace ridgel {

namespace {

    // A value of a fix is a few dozen characters; a longer text is no value, and keeping
    // only this much means a huge text node costs no memory.
    constexpr std::size_t MAX_VALUE_TEXT = 256;

    std::string_view localName(const char* name)
    {
        std::string_view view(name);
        const std::size_t colon = view.rfind(':');
        return colon == std::string_view::npos ? view : view.substr(colon + 1);
    }

} // namespace

XmlFixReader::XmlFixReader(FixSink sink, QString formatLabel)
    : m_parser(XML_ParserCreate(nullptr))
    , m_sink(std::move(sink))
    , m_formatLabel(std::move(formatLabel))
{
    if (!m_parser) {
        m_failed = true;
        m_error = QStringLiteral("%1ファイルの読み込みに失敗しました：メモリが足りません")
                      .arg(m_formatLabel);
        return;
    }
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, &XmlFixReader::onStart, &XmlFixReader::onEnd);
    XML_SetCharacterDataHandler(m_parser, &XmlFixReader::onText);
    // No external entity or DTD is ever loaded (no handler for them is set), and a document
    // that declares entities of its own is refused before any of them can expand.
    XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetEntityDeclHandler(m_parser, &XmlFixReader::onEntityDeclaration);
}

XmlFixReader::~XmlFixReader()
{
    if (m_parser)
        XML_ParserFree(m_parser);
}

bool XmlFixReader::feed(std::span<const unsigned char> bytes)
{
    if (m_failed)
        return false;
    // expat counts in int; hand it huge spans in pieces.
    while (!bytes.empty()) {
        const std::size_t piece = std::min<std::size_t>(bytes.size(), INT_MAX / 2);
        if (!parse(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(piece), false))
            return false;
        bytes = bytes.subspan(piece);
    }
    return true;
}

bool XmlFixReader::finish()
{
    if (m_failed)
        return false;
    return parse(nullptr, 0, true);
}

bool XmlFixReader::parse(const char* data, int length, bool isFinal)
{
    if (XML_Parse(m_parser, data, length, isFinal ? XML_TRUE : XML_FALSE) == XML_STATUS_OK)
        return !m_failed;
    if (!m_failed) {
        m_failed = true;
        m_error = QStringLiteral("%1ファイルの読み込みに失敗しました（%2）：%3")
                      .arg(m_formatLabel, where(),
                          QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(m_parser))));
    }
    return false;
}

QString XmlFixReader::where() const
{
    return QStringLiteral("%1行 %2桁")
        .arg(XML_GetCurrentLineNumber(m_parser))
        .arg(XML_GetCurrentColumnNumber(m_parser) + 1);
}

void XmlFixReader::refuse(const QString& place, const QString& why)
{
    if (m_failed)
        return;
    m_failed = true;
    m_error = QStringLiteral("%1ファイルの読み込みに失敗しました（%2）：%3")
                  .arg(m_formatLabel, place, why);
    XML_StopParser(m_parser, XML_FALSE);
}

void XmlFixReader::captureText()
{
    m_capturing = true;
    m_textTooLong = false;
    m_text.clear();
}

const char* XmlFixReader::attribute(const char** attributes, std::string_view name)
{
    for (const char** a = attributes; a && *a; a += 2) {
        if (localName(a[0]) == name)
            return a[1];
    }
    return nullptr;
}

void XmlFixReader::onStart(void* self, const char* name, const char** attributes)
{
    auto* reader = static_cast<XmlFixReader*>(self);
    ++reader->m_depth;
    // Text is gathered for one element at a time; a child element ends the gathering.
    reader->m_capturing = false;
    reader->startElement(localName(name), attributes, reader->m_depth);
}

void XmlFixReader::onEnd(void* self, const char* name)
{
    auto* reader = static_cast<XmlFixReader*>(self);
    reader->endElement(localName(name), reader->m_depth);
    reader->m_capturing = false;
    --reader->m_depth;
}

void XmlFixReader::onText(void* self, const char* text, int length)
{
    auto* reader = static_cast<XmlFixReader*>(self);
    if (!reader->m_capturing)
        return;
    if (reader->m_textTooLong)
        return;
    const auto size = static_cast<std::size_t>(length);
    if (reader->m_text.size() + size > MAX_VALUE_TEXT) {
        reader->m_textTooLong = true;
        reader->m_text.clear();
        return;
    }
    reader->m_text.append(text, size);
}

void XmlFixReader::onEntityDeclaration(void* self, const char*, int, const char*, int,
    const char*, const char*, const char*, const char*)
{
    auto* reader = static_cast<XmlFixReader*>(self);
    // Only the line: within a declaration expat's column depends on where the chunks end.
    reader->refuse(QStringLiteral("%1行").arg(XML_GetCurrentLineNumber(reader->m_parser)),
        QStringLiteral("実体宣言のある文書は読み込みません"));
}

} // namespace ridgel
