/*
 * Prints a parsed XML tree in compact form, or escapes one text range, into a caller's sink.
 * PrintXmlTree and PrintXmlEscapedTo each make an XmlPrintBuffer on the stack, pass it down
 * through PrintNode (which recurses by node type) or WriteEscaped, and flush it at the end; that
 * buffer is the only state. Escaping finds runs of plain bytes through a 256-entry table, writes
 * each run as one block, then writes a reference for the byte that stopped it. The stream and
 * string overloads only adapt PrintXmlTree with a sink lambda.
 */
#include "hvxXmlPrinter.h"

#include <cstring>

namespace {

// Gathers small writes and hands them to the sink in blocks.
class XmlPrintBuffer {
public:
    XmlPrintBuffer(XmlPrintSink sink, void* context) : m_sink(sink), m_context(context) {}
    XmlPrintBuffer(const XmlPrintBuffer&) = delete;
    XmlPrintBuffer& operator=(const XmlPrintBuffer&) = delete;

    void Put(char c)
    {
        // Flushing a full buffer first leaves room for the byte, so m_size never passes 2048.
        if (m_size == sizeof(m_data))
            Flush();
        m_data[m_size++] = c;
    }

    void Write(const char* data, std::size_t size)
    {
        // A block that does not fit flushes first. For example, with 2000 bytes held, a 100-byte
        // write flushes and then copies into the empty buffer, while a write of 2048 bytes or more
        // goes straight to the sink uncopied.
        if (size > sizeof(m_data) - m_size) {
            Flush();
            if (size >= sizeof(m_data)) {
                m_sink(m_context, data, size);
                return;
            }
        }
        std::memcpy(m_data + m_size, data, size);
        m_size += size;
    }

    template <std::size_t N>
    void Literal(const char (&text)[N])
    {
        // N counts the literal's terminating zero, so "&lt;" (N = 5) writes 4 bytes.
        Write(text, N - 1);
    }

    void Flush()
    {
        if (m_size) {
            m_sink(m_context, m_data, m_size);
            m_size = 0;
        }
    }

private:
    XmlPrintSink m_sink;
    void* m_context;
    std::size_t m_size = 0;
    // Bytes not yet handed to the sink; m_size counts them.
    char m_data[2048];
};

// Bytes that the printer replaces by a reference, less the one the caller
// exempts (the quote that does not delimit the attribute value).
struct EscapeTable {
    unsigned char special[256] = {};
    // Being constexpr lets the three tables below be built at compile time. An exempt of 0 matches
    // none of the five bytes, so all five are marked.
    constexpr explicit EscapeTable(char exempt)
    {
        for (char c : {'<', '>', '&', '"', '\''}) {
            if (c != exempt)
                special[static_cast<unsigned char>(c)] = 1;
        }
    }
};
constexpr EscapeTable kEscapeAll(0);
constexpr EscapeTable kEscapeButQuote('"');
constexpr EscapeTable kEscapeButApostrophe('\'');

// First byte of [p, last) the table marks, or last. Unrolled: most text
// holds nothing to replace, and this runs over every value printed.
inline const char* SkipPlain(const unsigned char* special, const char* p, const char* last)
{
    while (last - p >= 4) {
        if (special[static_cast<unsigned char>(p[0])])
            return p;
        if (special[static_cast<unsigned char>(p[1])])
            return p + 1;
        if (special[static_cast<unsigned char>(p[2])])
            return p + 2;
        if (special[static_cast<unsigned char>(p[3])])
            return p + 3;
        p += 4;
    }
    while (p != last && !special[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

void WriteEscapedWith(XmlPrintBuffer& out, const unsigned char* special, const char* p, const char* last)
{
    while (p != last) {
        const char* run = p;
        p = SkipPlain(special, p, last);
        // The run is empty when the marked byte comes first; Write then copies nothing.
        out.Write(run, static_cast<std::size_t>(p - run));
        if (p == last)
            break;
        switch (*p) {
        case '<': out.Literal("&lt;"); break;
        case '>': out.Literal("&gt;"); break;
        case '&': out.Literal("&amp;"); break;
        case '"': out.Literal("&quot;"); break;
        // Only the five bytes are ever marked, so the default case is the apostrophe.
        default: out.Literal("&apos;"); break;
        }
        ++p;
    }
}

void WriteEscaped(XmlPrintBuffer& out, const char* p, const char* last, char exempt)
{
    switch (exempt) {
    case 0: WriteEscapedWith(out, kEscapeAll.special, p, last); break;
    case '"': WriteEscapedWith(out, kEscapeButQuote.special, p, last); break;
    case '\'': WriteEscapedWith(out, kEscapeButApostrophe.special, p, last); break;
    // Any other exempt byte builds its table on each call.
    default: {
        const EscapeTable table(exempt);
        WriteEscapedWith(out, table.special, p, last);
        break;
    }
    }
}

void WriteName(XmlPrintBuffer& out, const XmlBase<char>* item)
{
    out.Write(item->Name(), item->NameSize());
}

void WriteValue(XmlPrintBuffer& out, const XmlBase<char>* item)
{
    out.Write(item->Value(), item->ValueSize());
}

void WriteEscapedValue(XmlPrintBuffer& out, const XmlBase<char>* item, char exempt)
{
    const char* value = item->Value();
    WriteEscaped(out, value, value + item->ValueSize(), exempt);
}

void WriteAttributes(XmlPrintBuffer& out, const XmlNode<char>* node)
{
    for (const XmlAttribute<char>* a = node->FirstAttribute(); a; a = a->NextAttribute()) {
        out.Put(' ');
        WriteName(out, a);
        out.Put('=');
        const char* value = a->Value();
        const std::size_t size = a->ValueSize();
        // A value holding '"' is delimited by apostrophes, with its quotes written as they are and
        // apostrophes escaped. Otherwise quotes delimit it and apostrophes stay raw, so the
        // delimiter never appears unescaped inside.
        if (std::memchr(value, '"', size)) {
            out.Put('\'');
            WriteEscaped(out, value, value + size, '"');
            out.Put('\'');
        } else {
            out.Put('"');
            WriteEscaped(out, value, value + size, '\'');
            out.Put('"');
        }
    }
}

void PrintNode(XmlPrintBuffer& out, const XmlNode<char>* node);

void PrintXmlElement(XmlPrintBuffer& out, const XmlNode<char>* node)
{
    out.Put('<');
    WriteName(out, node);
    WriteAttributes(out, node);
    const XmlNode<char>* first = node->FirstNode();
    // No text and no children gives a self-closing tag such as <a/>.
    if (node->ValueSize() == 0 && !first) {
        out.Literal("/>");
        return;
    }
    out.Put('>');
    if (!first) {
        WriteEscapedValue(out, node, 0);
    } else if (!first->NextSibling() && first->Type() == eXMLEntity_Data) {
        WriteEscapedValue(out, first, 0);
    } else {
        for (const XmlNode<char>* child = first; child; child = child->NextSibling())
            PrintNode(out, child);
    }
    out.Literal("</");
    WriteName(out, node);
    out.Put('>');
}

void PrintNode(XmlPrintBuffer& out, const XmlNode<char>* node)
{
    switch (node->Type()) {
    case eXMLEntity_Document:
        for (const XmlNode<char>* child = node->FirstNode(); child; child = child->NextSibling())
            PrintNode(out, child);
        break;
    case eXMLEntity_Element:
        PrintXmlElement(out, node);
        break;
    case eXMLEntity_Data:
        WriteEscapedValue(out, node, 0);
        break;
    case eXMLEntity_CDATA:
        out.Literal("<![CDATA[");
        // CDATA, comment, DOCTYPE and PI contents are written without escaping.
        WriteValue(out, node);
        out.Literal("]]>");
        break;
    case eXMLEntity_Comment:
        out.Literal("<!--");
        WriteValue(out, node);
        out.Literal("-->");
        break;
    case eXMLEntity_Declaration:
        out.Literal("<?xml");
        WriteAttributes(out, node);
        out.Literal("?>");
        break;
    case eXMLEntity_DOCTYPE:
        out.Literal("<!DOCTYPE ");
        WriteValue(out, node);
        out.Put('>');
        break;
    case eXMLEntity_PI:
        out.Literal("<?");
        WriteName(out, node);
        out.Put(' ');
        WriteValue(out, node);
        out.Literal("?>");
        break;
    // Node types not listed here print nothing.
    default:
        break;
    }
}

}  // namespace

void PrintXmlTree(XmlPrintSink sink, void* context, const XmlNode<char>* node)
{
    XmlPrintBuffer out(sink, context);
    PrintNode(out, node);
    // Without this final Flush, up to 2048 trailing bytes would never reach the sink.
    out.Flush();
}

void PrintXmlEscapedTo(XmlPrintSink sink, void* context, const char* first, const char* last, char exempt)
{
    XmlPrintBuffer out(sink, context);
    WriteEscaped(out, first, last, exempt);
    out.Flush();
}

std::ostream& PrintXmlNode(std::ostream& out, const XmlNode<char>* node, int /*flags*/)
{
    // The flags argument is ignored; the stream only receives whole blocks through write.
    PrintXmlTree(
        [](void* context, const char* data, std::size_t size) {
            static_cast<std::ostream*>(context)->write(data, static_cast<std::streamsize>(size));
        },
        &out, node);
    return out;
}

std::string& PrintXmlNode(std::string& out, const XmlNode<char>* node, int /*flags*/)
{
    PrintXmlTree(
        [](void* context, const char* data, std::size_t size) { static_cast<std::string*>(context)->append(data, size); },
        &out, node);
    return out;
}
