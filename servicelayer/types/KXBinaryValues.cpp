/*
 * Binary values of messages, kept in their Base64 form. BinaryDataType reads the contentType, data
 * and URL children of a node, and writes back only data and contentType, under "hbt:" names.
 * GetData decodes and SetData encodes on every call, so the stored text stays Base64. FileDataType
 * reads and writes fileName and description as well; PictureDataType adds nothing. Each derived
 * type has a factory pointer that StaticInit registers under its type string and StaticShutdown
 * stops.
 */
#include "KXBinaryValues.h"

#include "KXValueRegistration.h"
#include "hvxCryptoDigest.h"
#include "hvxMessage.h"

// Both factories stay null until StaticInit runs.
TypedDataValueFactory<FileDataType>* FileDataType::s_factory = nullptr;
TypedDataValueFactory<PictureDataType>* PictureDataType::s_factory = nullptr;

// ---- BinaryDataType

BinaryDataType::BinaryDataType() = default;
BinaryDataType::~BinaryDataType() = default;

BinaryDataType::BinaryDataType(const XmlNode<char>* node)
{
    // Kept as sent: line breaks in the Base64 text are skipped when decoding.
    MessageReader(node).Text("contentType", &m_contentType).Text("data", &m_data).Text("URL", &m_url);
}

void BinaryDataType::CreateXMLNode(XmlNode<char>* element) const
{
    // The address is the server's to give, never sent back.
    MessageWriter(element).Text("hbt:data", m_data).Text("hbt:contentType", m_contentType);
}

BinaryDataType& BinaryDataType::operator=(const BinaryDataType& other)
{
    // The IDataValue part is copied first, then the three strings.
    IDataValue::operator=(other);
    m_contentType = other.m_contentType;
    m_data = other.m_data;
    m_url = other.m_url;
    return *this;
}

std::string BinaryDataType::GetContentType() const { return m_contentType; }
void BinaryDataType::SetContentType(const std::string& contentType) { m_contentType = contentType; }
std::string BinaryDataType::GetURL() const { return m_url; }
void BinaryDataType::SetURL(const std::string& url) { m_url = url; }

// Decodes each time it is called. An empty text gives empty bytes without calling the decoder.
std::string BinaryDataType::GetData() const
{
    std::string bytes;
    if (!m_data.empty())
        Insecure::Crypto_Base64::Decode(m_data, &bytes);
    return bytes;
}

// An empty input leaves m_data empty rather than holding an encoded empty text.
void BinaryDataType::SetData(const std::string& data)
{
    std::string text;
    if (!data.empty())
        Insecure::Crypto_Base64::Encode(data, &text);
    m_data = text;
}

// ---- FileDataType

FileDataType::FileDataType() = default;
FileDataType::~FileDataType() = default;

// The base constructor has already read the shared children by this point.
FileDataType::FileDataType(const XmlNode<char>* node) : BinaryDataType(node)
{
    MessageReader(node).Text("fileName", &m_fileName).Text("description", &m_description);
}

SmartPtr<FileDataType> FileDataType::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<FileDataType>(node);
}

void FileDataType::CreateXMLNode(XmlNode<char>* element) const
{
    // The base writes data and contentType first, so they come before fileName and description in
    // the element.
    BinaryDataType::CreateXMLNode(element);
    MessageWriter(element).Text("hbt:fileName", m_fileName).Text("hbt:description", m_description);
}

std::string FileDataType::GetNodeName() const { return "FileDataValue"; }
std::string FileDataType::GetTypeString() const { return AttributeTypes::FILE_TYPE_STRING; }

FileDataType& FileDataType::operator=(const FileDataType& other)
{
    BinaryDataType::operator=(other);
    m_description = other.m_description;
    m_fileName = other.m_fileName;
    return *this;
}

std::string FileDataType::GetFileName() const { return m_fileName; }
void FileDataType::SetFileName(const std::string& fileName) { m_fileName = fileName; }
std::string FileDataType::GetDescription() const { return m_description; }
void FileDataType::SetDescription(const std::string& description) { m_description = description; }

// Registers the factory under the same type string that GetTypeString returns.
void FileDataType::StaticInit() { StartTypedFactory(s_factory, AttributeTypes::FILE_TYPE_STRING); }

void FileDataType::StaticShutdown() { StopRegistry(s_factory); }

// ---- PictureDataType

PictureDataType::PictureDataType() = default;
PictureDataType::~PictureDataType() = default;

PictureDataType::PictureDataType(const XmlNode<char>* node) : BinaryDataType(node) {}

SmartPtr<PictureDataType> PictureDataType::CreateOne(const XmlNode<char>* node)
{
    return MessageFactory::CreateOne<PictureDataType>(node);
}

// A picture writes exactly what the base writes.
void PictureDataType::CreateXMLNode(XmlNode<char>* element) const { BinaryDataType::CreateXMLNode(element); }

std::string PictureDataType::GetNodeName() const { return "PictureDataValue"; }
std::string PictureDataType::GetTypeString() const { return AttributeTypes::PICTURE_TYPE_STRING; }

PictureDataType& PictureDataType::operator=(const PictureDataType& other)
{
    BinaryDataType::operator=(other);
    return *this;
}

void PictureDataType::StaticInit() { StartTypedFactory(s_factory, AttributeTypes::PICTURE_TYPE_STRING); }

void PictureDataType::StaticShutdown() { StopRegistry(s_factory); }
