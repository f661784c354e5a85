/*
 * Builds the document's node tree from XML text: ParseText skips a UTF-8 byte order mark and walks
 * the top-level constructs, ParseNode sorts each "<" construct into declarations, processing
 * instructions, comments, CDATA, DOCTYPE or elements, and ParseElement reads an element's name,
 * attributes and content, recursing for children. In InPlace mode ExpandCharRefs decodes entity
 * and numeric references over the text, and InsertCodedCharacter writes numeric ones as UTF-8. All
 * of them share m_endOfInput, which ParseText sets before parsing and clears afterwards, so the
 * parse methods must only run inside ParseText. Every malformed spot is passed to Error with its
 * position.
 */
#include "hvxXmlDocument.h"

#include <cstring>

// One algorithm for both modes: InPlace writes zero bytes and decoded
// references into the text, the other mode only reads it. Every scan is
// bounded by m_endOfInput; an unbounded text is bounded by its zero byte,
// which is what "at the end" means for it.

namespace {

// Converts to unsigned char so that a char above 0x7F indexes the 256-entry tables at 128..255 and
// never at a negative offset.
template <class Ch>
inline unsigned char Byte(Ch c)
{
    return static_cast<unsigned char>(c);
}

// Advances while the table lets the byte through and the end is not reached.
// Unrolled because most time of a parse is spent here; the bound is tested
// once per eight bytes.
template <class Ch>
inline Ch* ScanWhile(const unsigned char* table, Ch* p, Ch* end)
{
    // The eight reads are only made while at least eight bytes remain, so nothing past end is
    // read; with 11 bytes left, one pass covers 8 and the tail loop takes the last 3.
    while (end - p >= 8) {
        if (!table[Byte(p[0])])
            return p;
        if (!table[Byte(p[1])])
            return p + 1;
        if (!table[Byte(p[2])])
            return p + 2;
        if (!table[Byte(p[3])])
            return p + 3;
        if (!table[Byte(p[4])])
            return p + 4;
        if (!table[Byte(p[5])])
            return p + 5;
        if (!table[Byte(p[6])])
            return p + 6;
        if (!table[Byte(p[7])])
            return p + 7;
        p += 8;
    }
    while (p != end && table[Byte(*p)])
        ++p;
    return p;
}

// Does no bounds check: the caller must first make sure `size` characters remain.
template <class Ch>
inline bool Matches(const Ch* p, const char* literal, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        if (p[i] != static_cast<Ch>(literal[i]))
            return false;
    }
    return true;
}

// Code points beyond this are rejected; accumulating stops growing past it so
// that a long run of digits cannot wrap back into the valid range.
constexpr unsigned long kMaxCodePoint = 0x10FFFF;

}  // namespace

template <class Ch>
void XmlDocument<Ch>::Error(const char* what, Ch* where)
{
    XmlErrorHandler(what, where);
}

template <class Ch>
void XmlDocument<Ch>::Parse(Ch* text, Ch* end)
{
    ParseText<true>(text, end);
}

template <class Ch>
void XmlDocument<Ch>::ParseNonDestructive(const Ch* text, const Ch* end)
{
    ParseText<false>(const_cast<Ch*>(text), const_cast<Ch*>(end));
}

template <class Ch>
template <bool InPlace>
void XmlDocument<Ch>::ParseText(Ch* text, Ch* end)
{
    // With no end given, a zero-terminated text ends at its zero byte; a null text gives an empty
    // range, so the loop below stops at once.
    if (!end)
        end = text ? text + std::char_traits<Ch>::length(text) : text;
    m_endOfInput = end;
    // Earlier nodes and attributes are dropped, so a document reused for another text holds only
    // the new tree.
    this->RemoveAllNodes();
    this->RemoveAllAttributes();

    Ch* p = text;
    // EF BB BF is the UTF-8 byte order mark.
    if (end - p >= 3 && Byte(p[0]) == 0xEF && Byte(p[1]) == 0xBB && Byte(p[2]) == 0xBF)
        p += 3;
    for (;;) {
        p = ScanWhile(XMLLUT::WhitespaceLUT, p, end);
        if (p == end)
            break;
        if (*p != Ch('<'))
            Error("expected <", p);
        ++p;
        // Top-level elements start at depth 1; ParseNode returns null for declarations, processing
        // instructions, comments and DOCTYPE, so only elements and CDATA sections are appended.
        if (XmlNode<Ch>* node = ParseNode<InPlace>(p, 1))
            this->AppendNode(node);
    }
    m_endOfInput = nullptr;
}

// Moves past the first occurrence of `terminator` at or after p.
template <class Ch>
void XmlDocument<Ch>::SkipPast(Ch*& p, const char* terminator, std::size_t size)
{
    Ch* const end = m_endOfInput;
    for (;;) {
        if (static_cast<std::size_t>(end - p) < size)
            Error("unexpected end of data", p);
        // Only positions with room for the whole terminator can hold it.
        const std::size_t window = static_cast<std::size_t>(end - p) - size + 1;
        // Finds the terminator's first character, then Matches checks the rest; on a mismatch the
        // search resumes one character later.
        const Ch* hit = std::char_traits<Ch>::find(p, window, static_cast<Ch>(terminator[0]));
        if (!hit) {
            // Leaves p at the first position that could not hold the terminator, so the error
            // points there.
            p += window;
            Error("unexpected end of data", p);
        }
        p += hit - p;
        if (Matches(p, terminator, size)) {
            p += size;
            return;
        }
        ++p;
    }
}

template <class Ch>
template <bool InPlace>
XmlNode<Ch>* XmlDocument<Ch>::ParseNode(Ch*& p, unsigned depth)
{
    Ch* const end = m_endOfInput;
    // At the end ParseElement finds no name and reports "expected element name".
    if (p == end)
        return ParseElement<InPlace>(p, depth);

    if (*p == Ch('?')) {
        ++p;
        // OR-ing 0x20 lowers ASCII letters, so "XML" and "xml" both match; the following
        // whitespace keeps "<?xml-stylesheet" out, which is read as a processing instruction whose
        // target is xml-stylesheet.
        if (end - p >= 4 && (Byte(p[0]) | 0x20) == 'x' && (Byte(p[1]) | 0x20) == 'm' &&
            (Byte(p[2]) | 0x20) == 'l' && XMLLUT::WhitespaceLUT[Byte(p[3])]) {
            p += 4;  // the XML declaration
        } else {
            // A processing instruction needs a non-empty target; its content is skipped unread up
            // to "?>", and no node is made.
            Ch* target = p;
            p = ScanWhile(XMLLUT::NodeNameLUT, p, end);
            if (p == target)
                Error("expected PI target", p);
            p = ScanWhile(XMLLUT::WhitespaceLUT, p, end);
        }
        SkipPast(p, "?>", 2);
        return nullptr;
    }

    if (*p == Ch('!')) {
        const std::size_t left = static_cast<std::size_t>(end - p);
        if (left >= 3 && p[1] == Ch('-') && p[2] == Ch('-')) {
            p += 3;
            SkipPast(p, "-->", 3);
            return nullptr;
        }
        // CDATA keeps its text raw, with no reference decoding; in place, the first "]" of "]]>"
        // becomes the zero byte that ends the value.
        if (left >= 8 && Matches(p + 1, "[CDATA[", 7)) {
            p += 8;
            Ch* value = p;
            SkipPast(p, "]]>", 3);
            Ch* valueEnd = p - 3;
            XmlNode<Ch>* cdata = this->AllocateNode(eXMLEntity_CDATA);
            cdata->SetValue(value, static_cast<std::size_t>(valueEnd - value));
            if constexpr (InPlace)
                *valueEnd = 0;
            return cdata;
        }
        if (left >= 9 && Matches(p + 1, "DOCTYPE", 7) && XMLLUT::WhitespaceLUT[Byte(p[8])]) {
            p += 9;
            // Counts "[" and "]" so that a ">" inside the internal subset does not end the
            // DOCTYPE.
            unsigned brackets = 0;
            for (;; ++p) {
                if (p == end)
                    Error("unexpected end of data", p);
                if (*p == Ch('[')) {
                    ++brackets;
                } else if (*p == Ch(']')) {
                    if (brackets == 0)
                        Error("unmatched square brackets", p);
                    --brackets;
                } else if (*p == Ch('>') && brackets == 0) {
                    ++p;
                    return nullptr;
                }
            }
        }
        // Any other "<!" construct is passed over up to its ">".
        for (;; ++p) {
            if (p == end)
                Error("unexpected end of data", p);
            if (*p == Ch('>')) {
                ++p;
                return nullptr;
            }
        }
    }

    return ParseElement<InPlace>(p, depth);
}

template <class Ch>
template <bool InPlace>
XmlNode<Ch>* XmlDocument<Ch>::ParseElement(Ch*& p, unsigned depth)
{
    Ch* const end = m_endOfInput;
    // Bounds the recursion: each nested element is parsed one level deeper.
    if (depth > MaxElementDepth)
        Error("elements nested too deeply", p);

    XmlNode<Ch>* element = this->AllocateNode(eXMLEntity_Element);
    Ch* name = p;
    p = ScanWhile(XMLLUT::NodeNameLUT, p, end);
    if (p == name)
        Error("expected element name", p);
    element->SetName(name, static_cast<std::size_t>(p - name));
    // The zero byte is written at nameEnd only when the element is done, because that position
    // still holds the space, "/" or ">" that parsing reads next.
    Ch* nameEnd = p;
    p = ScanWhile(XMLLUT::WhitespaceLUT, p, end);

    for (;;) {
        if (p == end)
            Error("unexpected end of data", p);
        // The attribute loop ends at the first byte that cannot start an attribute name, which
        // must then be "/" or ">".
        if (!XMLLUT::AttrNameLUT[Byte(*p)])
            break;
        Ch* attrName = p;
        p = ScanWhile(XMLLUT::AttrNameLUT, p, end);
        XmlAttribute<Ch>* attribute = this->AllocateAttribute();
        attribute->SetName(attrName, static_cast<std::size_t>(p - attrName));
        element->AppendAttribute(attribute);
        Ch* attrNameEnd = p;

        p = ScanWhile(XMLLUT::WhitespaceLUT, p, end);
        if (p == end || *p != Ch('='))
            Error("expected =", p);
        ++p;
        // The name's zero byte is written only after "=" has been checked and passed, because with
        // no whitespace the byte at attrNameEnd is the "=" itself.
        if constexpr (InPlace)
            *attrNameEnd = 0;

        p = ScanWhile(XMLLUT::WhitespaceLUT, p, end);
        if (p == end || (*p != Ch('\'') && *p != Ch('"')))
            Error("expected ' or \"", p);
        const Ch quote = *p;
        ++p;
        Ch* value = p;
        Ch* valueEnd;
        // ExpandCharRefs returns the end of the decoded output, which lies before p when
        // references shrank the text; non-destructive mode keeps references undecoded.
        if constexpr (InPlace) {
            valueEnd = quote == Ch('\'')
                           ? ExpandCharRefs(p, XMLLUT::AttrDataSingleQuitePureLUT)
                           : ExpandCharRefs(p, XMLLUT::AtrDataQuotePureLUT);
        } else {
            p = ScanWhile(quote == Ch('\'') ? XMLLUT::AttrDataSingleQutoeLUT : XMLLUT::AttrDataQuoteLUT, p, end);
            valueEnd = p;
        }
        attribute->SetValue(value, static_cast<std::size_t>(valueEnd - value));
        if (p == end || *p != quote)
            Error("expected matching ' or \"", p);
        ++p;
        // Written only after the quote has been checked, since with no references valueEnd is the
        // quote's own position.
        if constexpr (InPlace)
            *valueEnd = 0;
        p = ScanWhile(XMLLUT::WhitespaceLUT, p, end);
    }

    // "/>" closes an empty element with no content.
    if (*p == Ch('/')) {
        ++p;
        if (p == end || *p != Ch('>'))
            Error("expected >", p);
        ++p;
    } else if (*p == Ch('>')) {
        ++p;
        // Counted here, once per element, rather than by every append.
        std::uint32_t children = 0;
        for (;;) {
            // Kept so that a text node includes its leading whitespace; whitespace directly before
            // "<" makes no node.
            Ch* contentStart = p;
            p = ScanWhile(XMLLUT::WhitespaceLUT, p, end);
            if (p == end)
                Error("unexpected end of data", p);
            // After a text the byte that stopped it is kept here: in-place
            // mode may already have written the text's zero byte over it.
            Ch next = *p;
            for (;;) {
                // A zero byte in content is where a zero-terminated text ends, so the element is
                // unclosed.
                if (next == Ch(0))
                    Error("unexpected end of data", p);
                if (next != Ch('<')) {
                    // Rewinds over the skipped whitespace so the text starts at contentStart.
                    p = contentStart;
                    Ch* textEnd;
                    if constexpr (InPlace) {
                        textEnd = ExpandCharRefs(p, XMLLUT::TextPureNonWideLUT);
                    } else {
                        p = ScanWhile(XMLLUT::TextLUT, p, end);
                        textEnd = p;
                    }
                    const std::size_t size = static_cast<std::size_t>(textEnd - contentStart);
                    XmlNode<Ch>* data = this->AllocateNode(eXMLEntity_Data);
                    data->SetValue(contentStart, size);
                    element->AppendNode(data);
                    children += children != UINT32_MAX;
                    // While the element's value is null or starts with a zero byte, it takes this
                    // text, so it normally holds the element's first text child.
                    if (!element->m_value || element->m_value[0] == Ch(0))
                        element->SetValue(contentStart, size);
                    if (p == end)
                        Error("unexpected end of data", p);
                    next = *p;
                    // Written only after `next` was saved, as textEnd can be p itself when no
                    // reference was decoded.
                    if constexpr (InPlace)
                        *textEnd = 0;
                    continue;
                }
                // The closing tag's name is passed over by table, followed by optional whitespace
                // and a required ">".
                if (end - p >= 2 && p[1] == Ch('/')) {
                    p += 2;
                    p = ScanWhile(XMLLUT::NodeNameLUT, p, end);
                    p = ScanWhile(XMLLUT::WhitespaceLUT, p, end);
                    if (p == end || *p != Ch('>'))
                        Error("expected >", p);
                    ++p;
                    if constexpr (InPlace)
                        *nameEnd = 0;
                    // Records the count of children appended by this parse, saturated as above.
                    element->m_parsedChildren = children;
                    return element;
                }
                // Steps past "<"; after the child the inner loop breaks, so the outer loop saves a
                // new contentStart for the text that follows.
                ++p;
                // Child elements are the common case: straight to the element.
                XmlNode<Ch>* child = (p != end && (*p == Ch('?') || *p == Ch('!')))
                                         ? ParseNode<InPlace>(p, depth + 1)
                                         : ParseElement<InPlace>(p, depth + 1);
                // A comment or processing instruction among the children gives null and adds
                // nothing.
                if (child) {
                    element->AppendNode(child);
                    children += children != UINT32_MAX;
                }
                break;
            }
        }
    } else {
        Error("expected >", p);
    }

    if constexpr (InPlace)
        *nameEnd = 0;
    return element;
}

// Decodes references up to the first stop byte (or the end), writing the
// result over the text; returns the end of the decoded output and leaves p
// at the stop byte. `pure` stops at the stop bytes and at "&", so runs
// between references are found by table and moved in one piece.
template <class Ch>
Ch* XmlDocument<Ch>::ExpandCharRefs(Ch*& p, const unsigned char* pure)
{
    Ch* const end = m_endOfInput;
    p = ScanWhile(pure, p, end);
    // The first run holds no reference, so it stays where it is and output starts at its end.
    Ch* out = p;
    for (;;) {
        if (p == end || *p != Ch('&'))
            break;
        const std::size_t left = static_cast<std::size_t>(end - p);
        // "&lt;" and "&gt;" share a shape, so one test of the third and fourth characters covers
        // both.
        if (left >= 4 && p[2] == Ch('t') && p[3] == Ch(';') && (p[1] == Ch('l') || p[1] == Ch('g'))) {
            *out++ = p[1] == Ch('l') ? Ch('<') : Ch('>');
            p += 4;
        } else if (left >= 5 && Matches(p + 1, "amp;", 4)) {
            *out++ = Ch('&');
            p += 5;
        } else if (left >= 6 && Matches(p + 1, "quot;", 5)) {
            *out++ = Ch('"');
            p += 6;
        } else if (left >= 6 && Matches(p + 1, "apos;", 5)) {
            *out++ = Ch('\'');
            p += 6;
        } else if (left >= 2 && p[1] == Ch('#')) {
            p += 2;
            unsigned long code = 0;
            if (p != end && *p == Ch('x')) {
                ++p;
                for (; p != end; ++p) {
                    const unsigned digit = XMLLUT::NumericDigitsLUT[Byte(*p)];
                    if (digit == 255)
                        break;
                    if (code <= kMaxCodePoint)
                        code = code * 16 + digit;
                }
            } else {
                for (; p != end; ++p) {
                    const unsigned digit = XMLLUT::NumericDigitsLUT[Byte(*p)];
                    if (digit > 9)
                        break;
                    if (code <= kMaxCodePoint)
                        code = code * 10 + digit;
                }
            }
            // The output is written before ";" is checked; "&#x100000;" gives 0x100000, four UTF-8
            // bytes, in the place of ten characters, so output stays behind p.
            InsertCodedCharacter(code, out);
            if (p == end || *p != Ch(';'))
                Error("expected ;", p);
            ++p;
        } else {
            *out++ = *p++;  // not a reference: the "&" stays
        }
        Ch* run = p;
        p = ScanWhile(pure, p, end);
        const std::size_t length = static_cast<std::size_t>(p - run);
        if (length > 32) {
            // memmove, because output and run can overlap once references have shrunk the text.
            std::memmove(out, run, length * sizeof(Ch));
            out += length;
        } else {
            // Short runs between references are the common case; a forward
            // byte copy is safe because out never passes run.
            for (std::size_t i = 0; i < length; ++i)
                out[i] = run[i];
            out += length;
        }
    }
    return out;
}

template <class Ch>
void XmlDocument<Ch>::InsertCodedCharacter(unsigned long code, Ch*& out)
{
    // Writes UTF-8 bytes through an unsigned char pointer; code 0xE9 becomes C3 A9 and 0x20AC
    // becomes E2 82 AC.
    unsigned char* o = reinterpret_cast<unsigned char*>(out);
    if (code < 0x80) {
        *o++ = static_cast<unsigned char>(code);
    } else if (code < 0x800) {
        *o++ = static_cast<unsigned char>(0xC0 | (code >> 6));
        *o++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *o++ = static_cast<unsigned char>(0xE0 | (code >> 12));
        *o++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
    } else if (code <= kMaxCodePoint) {
        *o++ = static_cast<unsigned char>(0xF0 | (code >> 18));
        *o++ = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
    } else {
        // Reached for any code above 0x10FFFF, including those whose accumulation was capped.
        Error("invalid numeric character entity", out);
    }
    out = reinterpret_cast<Ch*>(o);
}

// Compiles the template's definitions for char, the only character type they are built for here.
template class XmlDocument<char>;
