/*
 * Declares the binary value types of messages. BinaryDataType holds a content type, the data as
 * Base64 text and a server address. FileDataType and PictureDataType derive from it, and each
 * names its element and type string. Their node constructors are protected and are reached through
 * CreateOne via the friend MessageFactory. StaticInit and StaticShutdown register and stop each
 * type's factory.
 */
#pragma once

#include <string>

#include "KXDataValue.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// Content of a file or picture value, held in its Base64 form, or the
// address the server gives for it. Nothing here opens or fetches either.
class HVXSL_API BinaryDataType : public IDataValue {
public:
    BinaryDataType();
    ~BinaryDataType() override;

    void CreateXMLNode(XmlNode<char>* element) const override;

    // Copies the IDataValue part along with the content type, data and address.
    BinaryDataType& operator=(const BinaryDataType& other);

    std::string GetContentType() const;
    void SetContentType(const std::string& contentType);
    std::string GetURL() const;
    void SetURL(const std::string& url);
    // The decoded bytes.
    std::string GetData() const;
    // Stores the Base64 form of the bytes.
    void SetData(const std::string& data);

protected:
    // Reads a node's shared children; only the derived types reach it.
    explicit BinaryDataType(const XmlNode<char>* node);

private:
    std::string m_contentType;
    // Holds Base64 text, not the decoded bytes.
    std::string m_data;
    // Read from a message but never written back to one.
    std::string m_url;
};

class HVXSL_API FileDataType : public BinaryDataType {
public:
    FileDataType();
    ~FileDataType() override;

    static SmartPtr<FileDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;

    FileDataType& operator=(const FileDataType& other);

    std::string GetFileName() const;
    void SetFileName(const std::string& fileName);
    std::string GetDescription() const;
    void SetDescription(const std::string& description);

    static void StaticInit();
    static void StaticShutdown();

protected:
    // Lets MessageFactory::CreateOne reach the protected node constructor.
    friend struct MessageFactory;
    explicit FileDataType(const XmlNode<char>* node);

private:
    std::string m_fileName;
    std::string m_description;

    // Null until StaticInit registers the factory.
    static TypedDataValueFactory<FileDataType>* s_factory;
};

class HVXSL_API PictureDataType : public BinaryDataType {
public:
    PictureDataType();
    ~PictureDataType() override;

    static SmartPtr<PictureDataType> CreateOne(const XmlNode<char>* node);

    void CreateXMLNode(XmlNode<char>* element) const override;
    std::string GetNodeName() const override;
    std::string GetTypeString() const override;

    PictureDataType& operator=(const PictureDataType& other);

    static void StaticInit();
    static void StaticShutdown();

protected:
    friend struct MessageFactory;
    // Reads only the children that BinaryDataType reads.
    explicit PictureDataType(const XmlNode<char>* node);

private:
    static TypedDataValueFactory<PictureDataType>* s_factory;
};
