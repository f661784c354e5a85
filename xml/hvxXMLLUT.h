#pragma once

// Constant data of the XML parser of the service layer: byte-class tables,
// the node-kind names and the hook that turns a parse error into an exception.

#include <cstdint>
#include <string>

#include "hvxXMLExport.h"

// Byte-class tables indexed by byte value. Scan tables hold 1 for a byte that
// lets a scan go on and 0 for one that stops it; the names are imported by
// name from other libraries and stay spelled as they are.
class HVXXML_API XMLLUT {
public:
    static const unsigned char WhitespaceLUT[256];
    static const unsigned char NodeNameLUT[256];
    static const unsigned char AttrNameLUT[256];
    static const unsigned char TextLUT[256];
    static const unsigned char TextPureNonWideLUT[256];
    static const unsigned char TestPureWideLUT[256];
    static const unsigned char AttrDataSingleQutoeLUT[256];
    static const unsigned char AttrDataSingleQuitePureLUT[256];
    static const unsigned char AttrDataQuoteLUT[256];
    static const unsigned char AtrDataQuotePureLUT[256];
    // Value of a hexadecimal digit (0..15), 255 for every other byte.
    static const unsigned char NumericDigitsLUT[256];
    // 'a'..'z' to 'A'..'Z', every other byte to itself.
    static const unsigned char UpperCaseLUT[256];
};

// Kind of an XML node; the values are stored in the nodes (32 bits).
enum eXMLEntityType : int32_t {
    eXMLEntity_Document = 0,
    eXMLEntity_Element = 1,
    eXMLEntity_Data = 2,
    eXMLEntity_CDATA = 3,
    eXMLEntity_Comment = 4,
    eXMLEntity_Declaration = 5,
    eXMLEntity_DOCTYPE = 6,
    eXMLEntity_PI = 7,
};

// Display name of a kind ("Document Node" ... "PI Node"); only the eight
// values above are valid.
HVXXML_API std::string eXMLEntityType_ToString(eXMLEntityType kind);
HVXXML_API std::wstring eXMLEntityType_ToWString(eXMLEntityType kind);

// Throws std::runtime_error("Failed parsing 'text/xml' with error: <what>");
// `where` (the position of the error in the text) is not used.
[[noreturn]] HVXXML_API void XmlErrorHandler(const char* what, void* where);
