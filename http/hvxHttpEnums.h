#pragma once

#include <cstdint>

#include "hvxHttpExport.h"

// Request verb. Rows 0 to 2 are states of the verb field, not methods;
// rows 20 to 22 are our own methods.
enum eHttpVerb : int32_t {
    eHttpVerb_Unparsed = 0,
    eHttpVerb_Unknown = 1,
    eHttpVerb_Invalid = 2,
    eHttpVerb_OPTIONS = 3,
    eHttpVerb_GET = 4,
    eHttpVerb_HEAD = 5,
    eHttpVerb_POST = 6,
    eHttpVerb_PUT = 7,
    eHttpVerb_DELETE = 8,
    eHttpVerb_TRACE = 9,
    eHttpVerb_CONNECT = 10,
    eHttpVerb_TRACK = 11,
    eHttpVerb_MOVE = 12,
    eHttpVerb_COPY = 13,
    eHttpVerb_PROPFIND = 14,
    eHttpVerb_PROPPATCH = 15,
    eHttpVerb_MKCOL = 16,
    eHttpVerb_LOCK = 17,
    eHttpVerb_UNLOCK = 18,
    eHttpVerb_SEARCH = 19,
    eHttpVerb_HVXPARAMS = 20,
    eHttpVerb_HVXMAP = 21,
    eHttpVerb_HVXREVERT = 22,
    eHttpVerb_Count = 23
};

enum eHttpMimeType : int32_t {
    eHttpMimeType_TextPlain = 0,
    eHttpMimeType_TextHtml = 1,
    eHttpMimeType_TextXml = 2,
    eHttpMimeType_TextJavascript = 3,
    eHttpMimeType_TextCss = 4,
    eHttpMimeType_ApplicationJson = 5,
    eHttpMimeType_ApplicationOctetStream = 6,
    eHttpMimeType_ImageBmp = 7,
    eHttpMimeType_ImageGif = 8,
    eHttpMimeType_ImageIcon = 9,
    eHttpMimeType_ImageJpeg = 10,
    eHttpMimeType_ImagePng = 11,
    eHttpMimeType_ImageTiff = 12,
    eHttpMimeType_ImageSvg = 13,
    eHttpMimeType_FontOtf = 14,
    eHttpMimeType_FontTtf = 15,
    eHttpMimeType_FontWoff = 16,
    eHttpMimeType_FontWoff2 = 17,
    eHttpMimeType_FontPcf = 18,
    eHttpMimeType_FontTdpfr = 19,
    eHttpMimeType_FontSnf = 20,
    eHttpMimeType_Count = 21
};

// Row of the status table; the value is the row number, not the HTTP code.
enum eHttpStatusCode : int32_t {
    eHttpStatusCode_Unknown = 0,
    eHttpStatusCode_Continue = 1,
    eHttpStatusCode_SwitchingProtocols = 2,
    eHttpStatusCode_Processing = 3,
    eHttpStatusCode_OK = 4,
    eHttpStatusCode_Created = 5,
    eHttpStatusCode_Accepted = 6,
    eHttpStatusCode_NonAuthorativeInformation = 7,
    eHttpStatusCode_NoContent = 8,
    eHttpStatusCode_ResetContent = 9,
    eHttpStatusCode_PartialContent = 10,
    eHttpStatusCode_MultiStatus = 11,
    eHttpStatusCode_AlreadyReported = 12,
    eHttpStatusCode_IMUsed = 13,
    eHttpStatusCode_MultipleChoices = 14,
    eHttpStatusCode_MovedPermanently = 15,
    eHttpStatusCode_Found = 16,
    eHttpStatusCode_SeeOther = 17,
    eHttpStatusCode_NotModified = 18,
    eHttpStatusCode_UseProxy = 19,
    eHttpStatusCode_SwitchProxy = 20,
    eHttpStatusCode_TemporaryRedirect = 21,
    eHttpStatusCode_PermanentRedirect = 22,
    eHttpStatusCode_BadRequest = 23,
    eHttpStatusCode_Unauthorized = 24,
    eHttpStatusCode_PaymentRequired = 25,
    eHttpStatusCode_Forbidden = 26,
    eHttpStatusCode_NotFound = 27,
    eHttpStatusCode_MethodNotAllowed = 28,
    eHttpStatusCode_NotAcceptable = 29,
    eHttpStatusCode_ProxyAuthenticationRequired = 30,
    eHttpStatusCode_RequestTimeout = 31,
    eHttpStatusCode_Conflict = 32,
    eHttpStatusCode_Gone = 33,
    eHttpStatusCode_LengthRequired = 34,
    eHttpStatusCode_PreconditionFailed = 35,
    eHttpStatusCode_PayloadTooLarge = 36,
    eHttpStatusCode_URITooLong = 37,
    eHttpStatusCode_UnsupportedMediaType = 38,
    eHttpStatusCode_RangeNotSatisfiable = 39,
    eHttpStatusCode_ExpectationFailed = 40,
    eHttpStatusCode_ImATeapot = 41,
    eHttpStatusCode_AuthenticationTimeout = 42,
    eHttpStatusCode_MisdirectedRequest = 43,
    eHttpStatusCode_UnprocessableEntity = 44,
    eHttpStatusCode_Locked = 45,
    eHttpStatusCode_FailedDependency = 46,
    eHttpStatusCode_UpgradeRequired = 47,
    eHttpStatusCode_PreconditionRequired = 48,
    eHttpStatusCode_TooManyRequests = 49,
    eHttpStatusCode_RequestHeaderFieldsTooLarge = 50,
    eHttpStatusCode_UnavailableForLegalReasons = 51,
    eHttpStatusCode_InternalServerError = 52,
    eHttpStatusCode_NotImplemented = 53,
    eHttpStatusCode_BadGateway = 54,
    eHttpStatusCode_ServiceUnavailable = 55,
    eHttpStatusCode_GatewayTimeout = 56,
    eHttpStatusCode_HTTPVersionNotSupported = 57,
    eHttpStatusCode_VariantAlsoNegotiates = 58,
    eHttpStatusCode_InsufficientStorage = 59,
    eHttpStatusCode_LoopDetected = 60,
    eHttpStatusCode_NotExtended = 61,
    eHttpStatusCode_NetworkAuthenticationRequired = 62,
    eHttpStatusCode_Count = 63
};

// Texts are the tables' own constants, valid for the life of the process.
// A value outside its enumeration reads the table's catch-all row: "Unknown"
// for verbs and status rows, "application/octet-stream" for MIME types.
HVXHTTP_API const char* eHttpVerb_ToString(eHttpVerb verb);
HVXHTTP_API const wchar_t* eHttpVerb_ToWString(eHttpVerb verb);
// First row whose text equals the name without regard to case; 1 ("Unknown") when none does.
HVXHTTP_API eHttpVerb eHttpVerb_FromCustomVerbName(const char* name);

HVXHTTP_API const char* eHttpMimeType_ToString(eHttpMimeType type);
HVXHTTP_API const wchar_t* eHttpMimeType_ToWString(eHttpMimeType type);

HVXHTTP_API const char* eHttpStatusCode_ToString(eHttpStatusCode code);
HVXHTTP_API const wchar_t* eHttpStatusCode_ToWString(eHttpStatusCode code);
HVXHTTP_API int eHttpStatusCode_ToValue(eHttpStatusCode code);
// Row of a numeric HTTP status; 0 ("Unknown") for a code without a row.
HVXHTTP_API eHttpStatusCode eHttpStatusCode_FromValue(int value);

#if defined(_WIN32)
// Plain integer codes of the verbs 0 to 19; the custom verbs have none.
// A code outside 0 to 19 gives 1 ("Unknown").
HVXHTTP_API eHttpVerb eHttpVerb_FromIntValue(int code);
// The verb's own value for 0 to 19, 1 for a custom verb, 0 for anything else.
HVXHTTP_API int eHttpVerb_ToValue(eHttpVerb verb);
#endif
