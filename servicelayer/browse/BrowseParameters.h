/*
 * Declares the parameter messages. Each request is made with its public default constructor,
 * filled through setters or its Add and Access methods, and turned into XML by CreateXMLNode. Each
 * answer, and each ParameterDetail and KXParameterValue inside one, is built from an XML node
 * through its static CreateOne. This is because the node constructors are private and only the
 * friend MessageFactory calls them. The status of a call is kept apart from the parsed content, in
 * the ServiceLayerResponse each answer holds through its getter and setter.
 */
#pragma once

// Messages of GetAttributeParameters, GetParameterDetails and
// GetDatabaseParameters, and the full description of one parameter that
// their answers (and record attributes) hold.

#include <string>
#include <vector>

#include "BrowseAttributeDetails.h"
#include "BrowseGetDatabases.h"
#include "IRequest.h"
#include "KXEntityReference.h"
#include "KXParameters.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// One named value of a parameter.
class HVXSL_API KXParameterValue : public SmartPtrTarget_ts {
public:
    // An empty value, to be filled through the setters.
    KXParameterValue();
    ~KXParameterValue() override;

    // The way to read a value from XML, since the node constructor is private.
    static SmartPtr<KXParameterValue> CreateOne(const XmlNode<char>* node);

    KXParameterValue& operator=(const KXParameterValue& other);

    double GetValue() const;
    void SetValue(double value);
    std::string GetValueName() const;
    void SetValueName(const std::string& valueName);
    SmartPtr<RevisionInfo> GetRevisionInfo() const;
    void SetRevisionInfo(SmartPtr<RevisionInfo> revisionInfo);

private:
    friend struct MessageFactory;
    explicit KXParameterValue(const XmlNode<char>* node);

    // 0.0 until set or read.
    double m_value = 0.0;
    std::string m_valueName;
    SmartPtr<RevisionInfo> m_revisionInfo;
};

// A parameter in full: its reference, name and unit with its values, scale,
// interpolation, help and what it applies to.
class HVXSL_API ParameterDetail : public ParameterInformation {
public:
    // The texts of the three enumerations convert through maps filled at
    // start-up; a text outside its map, or any text before start-up, gives 0.
    class HVXSL_API ScaleType {
    public:
        enum eScaleType : int { NotSet = 0, Linear = 1, Log = 2 };
        static eScaleType FromString(const std::string& text);
        static void StaticInit();
    };
    class HVXSL_API Interpolation {
    public:
        enum eInterpolation : int { None = 0, Linear = 1, CubicSpline = 2 };
        static eInterpolation FromString(const std::string& text);
        static void StaticInit();
    };
    class HVXSL_API ParameterType {
    public:
        enum eParameterType : int { NumericUnrestricted = 0, NumericRestricted = 1, Discrete = 2 };
        static eParameterType FromString(const std::string& text);
        static void StaticInit();
    };

    ParameterDetail();
    ~ParameterDetail() override;

    static SmartPtr<ParameterDetail> CreateOne(const XmlNode<char>* node);

    // Assigns the ParameterInformation base as well as every field below.
    ParameterDetail& operator=(const ParameterDetail& other);

    // Writes nothing: no request carries a parameter detail.
    void CreateXMLNode(XmlNode<char>* element);

    SmartPtr<KXParameterValue> GetDefaultValue() const;
    ScaleType::eScaleType GetScaleType() const;
    Interpolation::eInterpolation GetInterpolationType() const;
    ParameterType::eParameterType GetParameterType() const;
    SmartPtr<RevisionInfo> GetRevisionInfo() const;
    SmartPtr<HelpInfo> GetHelpInfo() const;
    // Unlike the Access methods of the responses, this returns by value.
    std::vector<SmartPtr<KXParameterValue>> GetParameterValues() const;
    // Read from inside appliesTo, like the record reference and GetOrder.
    SmartPtr<AttributeReference> GetAppliesToAttribute() const;
    SmartPtr<RecordReference> GetAppliesToRecord() const;
    int GetOrder() const;

    // Fills the maps of the three enumerations.
    static void StaticInit();

private:
    friend struct MessageFactory;
    // Private, so building a detail from XML goes through CreateOne.
    explicit ParameterDetail(const XmlNode<char>* node);

    SmartPtr<KXParameterValue> m_defaultValue;
    // These start at the 0 enumerators, the same values FromString falls back to, so an unset
    // field and an unknown text look alike to a caller.
    ScaleType::eScaleType m_scaleType = ScaleType::NotSet;
    Interpolation::eInterpolation m_interpolationType = Interpolation::None;
    ParameterType::eParameterType m_parameterType = ParameterType::NumericUnrestricted;
    SmartPtr<RevisionInfo> m_revisionInfo;
    SmartPtr<HelpInfo> m_helpInfo;
    std::vector<SmartPtr<KXParameterValue>> m_parameterValues;
    SmartPtr<AttributeReference> m_appliesToAttribute;
    SmartPtr<RecordReference> m_appliesToRecord;
    // Position read from appliesTo; 0 until then.
    int m_order = 0;
};

// ---------------------------------------------------------------- GetAttributeParameters

class HVXSL_API GetAttributeParametersRequest : public IRequest {
public:
    GetAttributeParametersRequest();
    ~GetAttributeParametersRequest() override;

    GetAttributeParametersRequest& operator=(const GetAttributeParametersRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    // A live reference to the list that CreateXMLNode writes.
    std::vector<SmartPtr<AttributeReference>>& AccessAttributeReferences();
    void AddAttributeReference(const SmartPtr<AttributeReference>& attributeReference);

private:
    std::vector<SmartPtr<AttributeReference>> m_attributeReferences;
};

class HVXSL_API GetAttributeParametersResponse : public SmartPtrTarget_ts {
public:
    GetAttributeParametersResponse();
    ~GetAttributeParametersResponse() override;

    static SmartPtr<GetAttributeParametersResponse> CreateOne(const XmlNode<char>* node);

    GetAttributeParametersResponse& operator=(const GetAttributeParametersResponse& other);

    // Returns the live list of parsed details.
    std::vector<SmartPtr<ParameterDetail>>& AccessAttributeParameters();
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetAttributeParametersResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<ParameterDetail>> m_parameterDetails;
    // Not read from XML; set through SetServiceLayerResponse.
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};

// ---------------------------------------------------------------- GetParameterDetails

class HVXSL_API GetParameterDetailsRequest : public IRequest {
public:
    GetParameterDetailsRequest();
    ~GetParameterDetailsRequest() override;

    GetParameterDetailsRequest& operator=(const GetParameterDetailsRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::vector<SmartPtr<ParameterReference>>& AccessParameterReferences();
    void AddParameterReference(SmartPtr<ParameterReference> parameterReference);
    // Replaces the list, while AddParameterReference appends to it.
    void SetParameterReferences(const std::vector<SmartPtr<ParameterReference>>& parameterReferences);
    SmartPtr<AttributeReference> GetFunctionalAttribute() const;
    void SetFunctionalAttribute(SmartPtr<AttributeReference> functionalAttribute);
    SmartPtr<RecordReference> GetRecordReference() const;
    void SetRecordReference(SmartPtr<RecordReference> recordReference);

private:
    std::vector<SmartPtr<ParameterReference>> m_parameterReferences;
    // Written as brow:functionalAttribute after the parameter references.
    SmartPtr<AttributeReference> m_functionalAttribute;
    SmartPtr<RecordReference> m_recordReference;
};

class HVXSL_API GetParameterDetailsResponse : public SmartPtrTarget_ts {
public:
    GetParameterDetailsResponse();
    ~GetParameterDetailsResponse() override;

    static SmartPtr<GetParameterDetailsResponse> CreateOne(const XmlNode<char>* node);

    GetParameterDetailsResponse& operator=(const GetParameterDetailsResponse& other);

    // Same name as on GetAttributeParametersResponse, but holds this answer's details.
    std::vector<SmartPtr<ParameterDetail>>& AccessAttributeParameters();
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetParameterDetailsResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<ParameterDetail>> m_parameterDetails;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};

// ---------------------------------------------------------------- GetDatabaseParameters

class HVXSL_API GetDatabaseParameters : public IRequest {
public:
    GetDatabaseParameters();
    ~GetDatabaseParameters() override;

    GetDatabaseParameters& operator=(const GetDatabaseParameters& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::string GetDBKey() const;
    void SetDBKey(const std::string& dbKey);
    bool GetRequireStandardNames() const;
    void SetRequireStandardNames(bool requireStandardNames);
    bool GetUseStandardNamesWherePossible() const;
    void SetUseStandardNamesWherePossible(bool useStandardNamesWherePossible);

private:
    // Written as brow:dbKey, ahead of the two flags.
    std::string m_dbKey;
    // Both flags start false and are written through Bit.
    bool m_requireStandardNames = false;
    bool m_useStandardNamesWherePossible = false;
};

class HVXSL_API GetDatabaseParametersResponse : public SmartPtrTarget_ts {
public:
    GetDatabaseParametersResponse();
    ~GetDatabaseParametersResponse() override;

    static SmartPtr<GetDatabaseParametersResponse> CreateOne(const XmlNode<char>* node);

    GetDatabaseParametersResponse& operator=(const GetDatabaseParametersResponse& other);

    // Live list; AddParameterDetail appends to the same vector.
    std::vector<SmartPtr<ParameterDetail>>& AccessParameterDetails();
    void AddParameterDetail(SmartPtr<ParameterDetail> parameterDetail);
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetDatabaseParametersResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<ParameterDetail>> m_parameterDetails;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};
