// The part the XML log readers share: expat fed in chunks, element depth, the text of the
// elements a reader asks for, and the error with its line and column.
#pragma once

#include "track/FixReader.h"

#include <memory>
#include <string>
#include <string_view>

struct XML_ParserStruct;

namespace ridgel {

class XmlFixReader : public FixReader {
public:
    ~XmlFixReader() override;

    bool feed(std::span<const unsigned char> bytes) override;
    bool finish() override;
    QString errorString() const override { return m_error; }
    QStringList warnings() const override { return {}; }
    std::int64_t skippedPoints() const override { return m_skipped; }

protected:
    // `formatLabel` names the format in messages ("GPX", "TCX").
    XmlFixReader(FixSink sink, QString formatLabel);

    // Names come without their namespace prefix; depth 1 is the root element.
    virtual void startElement(std::string_view name, const char** attributes, int depth) = 0;
    virtual void endElement(std::string_view name, int depth) = 0;

    // Gathers the character data up to the matching end tag; read it there with text().
    void captureText();
    // Empty when the text was longer than any value can be.
    std::string_view text() const { return m_textTooLong ? std::string_view() : m_text; }
    void stopCapture() { m_capturing = false; }

    void emitFix(const Fix& fix) { m_sink(fix); }
    void skipPoint() { ++m_skipped; }

    // The attribute's value by its name without prefix, or nothing.
    static const char* attribute(const char** attributes, std::string_view name);

private:
    static void onStart(void* self, const char* name, const char** attributes);
    static void onEnd(void* self, const char* name);
    static void onText(void* self, const char* text, int length);
    static void onEntityDeclaration(void* self, const char* entityName, int isParameterEntity,
        const char* value, int valueLength, const char* base, const char* systemId,
        const char* publicId, const char* notationName);

    bool parse(const char* data, int length, bool isFinal);
    void refuse(const QString& place, const QString& why);
    QString where() const;

    XML_ParserStruct* m_parser;
    FixSink m_sink;
    QString m_formatLabel;
    QString m_error;
    std::int64_t m_skipped = 0;
    int m_depth = 0;
    bool m_capturing = false;
    bool m_textTooLong = false;
    bool m_failed = false;
    std::string m_text;
};

} // namespace ridgel
