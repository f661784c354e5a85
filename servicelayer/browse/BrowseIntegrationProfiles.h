#pragma once

// Messages of GetIntegrationProfiles: the profiles with their databases and
// tables. The elements this answer introduces are capitalised; those of the
// database and table details keep their lower-case names.

#include <string>
#include <vector>

#include "BrowseAttributeDetails.h"
#include "BrowseGetDatabases.h"
#include "IRequest.h"
#include "KXEntityReference.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

class HVXSL_API GetIntegrationProfiles : public IRequest {
public:
    // How far down the answer goes. The texts convert through a map filled at
    // start-up; until then every depth is written as an empty text.
    class HVXSL_API Depth {
    public:
        enum eDepth : int { Profiles = 0, Databases = 1, Tables = 2 };
        // Empty for a value the map does not hold.
        static std::string ToString(eDepth depth);
        // 0 for a text the map does not hold.
        static eDepth FromString(const std::string& text);
        static void StaticInit();
    };

    GetIntegrationProfiles();
    ~GetIntegrationProfiles() override;

    GetIntegrationProfiles& operator=(const GetIntegrationProfiles& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    Depth::eDepth GetDepth() const;
    void SetDepth(Depth::eDepth depth);
    std::vector<std::string>& AccessDatabases();
    void AddDatabase(const std::string& dbKey);

    // Fills the depth map.
    static void StaticInit();

private:
    Depth::eDepth m_depth = Depth::Profiles;
    std::vector<std::string> m_databases;
};

// One table of a profile's database, with its default subset and layout.
class HVXSL_API IntegrationTable : public TableDetail {
public:
    IntegrationTable();
    ~IntegrationTable() override;

    static SmartPtr<IntegrationTable> CreateOne(const XmlNode<char>* node);

    IntegrationTable& operator=(const IntegrationTable& other);

    // Writes nothing.
    virtual void CreateXMLNode(XmlNode<char>* element) const;

    std::string GetDefaultSubset() const;
    std::string GetDefaultLayout() const;

private:
    friend struct MessageFactory;
    explicit IntegrationTable(const XmlNode<char>* node);

    std::string m_defaultSubset;
    std::string m_defaultLayout;
};

// One database of a profile, with its tables.
class HVXSL_API IntegrationDatabase : public DatabaseDetail {
public:
    IntegrationDatabase();
    ~IntegrationDatabase() override;

    static SmartPtr<IntegrationDatabase> CreateOne(const XmlNode<char>* node);

    IntegrationDatabase& operator=(const IntegrationDatabase& other);

    // Writes nothing.
    void CreateXMLNode(XmlNode<char>* element) const override;

    std::vector<SmartPtr<IntegrationTable>>& AccessIntegrationTables();

private:
    friend struct MessageFactory;
    explicit IntegrationDatabase(const XmlNode<char>* node);

    std::vector<SmartPtr<IntegrationTable>> m_integrationTables;
};

// One integration profile with its databases.
class HVXSL_API IntegrationProfileDetail : public SmartPtrTarget_ts {
public:
    IntegrationProfileDetail();
    ~IntegrationProfileDetail() override;

    static SmartPtr<IntegrationProfileDetail> CreateOne(const XmlNode<char>* node);

    IntegrationProfileDetail& operator=(const IntegrationProfileDetail& other);

    // Writes nothing.
    virtual void CreateXMLNode(XmlNode<char>* element) const;

    SmartPtr<IntegrationProfileReference> GetProfile() const;
    std::string GetName() const;
    std::string GetGroupName() const;
    SmartPtr<RichText> GetDescription() const;
    std::vector<SmartPtr<IntegrationDatabase>>& AccessIntegrationDatabases();

private:
    friend struct MessageFactory;
    explicit IntegrationProfileDetail(const XmlNode<char>* node);

    SmartPtr<IntegrationProfileReference> m_profile;
    std::string m_name;
    std::string m_groupName;
    SmartPtr<RichText> m_description;
    std::vector<SmartPtr<IntegrationDatabase>> m_integrationDatabases;
};

class HVXSL_API GetIntegrationProfilesResponse : public SmartPtrTarget_ts {
public:
    GetIntegrationProfilesResponse();
    ~GetIntegrationProfilesResponse() override;

    static SmartPtr<GetIntegrationProfilesResponse> CreateOne(const XmlNode<char>* node);

    GetIntegrationProfilesResponse& operator=(const GetIntegrationProfilesResponse& other);

    std::vector<SmartPtr<IntegrationProfileDetail>>& AccessProfileDetails();
    void AddProfileDetail(SmartPtr<IntegrationProfileDetail> profileDetail);
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetIntegrationProfilesResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<IntegrationProfileDetail>> m_profileDetails;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};
