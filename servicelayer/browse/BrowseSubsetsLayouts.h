/*
 * Declares the GetSubsets and GetLayouts requests, their answers, and the per-item details those
 * answers hold. Requests derive from IRequest and only write XML. Detail and answer types derive
 * from SmartPtrTarget_ts, are held through SmartPtr, and read XML in a node constructor that the
 * friend MessageFactory calls. SubsetDetail extends NamedSubset by a table, and both answers pair
 * their item list with a ServiceLayerResponse that the caller sets.
 */
#pragma once

// Messages of GetSubsets and GetLayouts, and the subset and layout
// descriptions of their answers.

#include <string>
#include <vector>

#include "BrowseAttributeDetails.h"
#include "IRequest.h"
#include "KXEntityReference.h"
#include "KXTableReference.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// ---------------------------------------------------------------- GetSubsets

class HVXSL_API GetSubsets : public IRequest {
public:
    GetSubsets();
    ~GetSubsets() override;

    GetSubsets& operator=(const GetSubsets& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    // AddSubsetRefernece and AccessSubsetReferneces both work on the one list that CreateXMLNode
    // writes.
    void AddSubsetRefernece(const SmartPtr<SubsetReference>& subsetReference);
    std::vector<SmartPtr<SubsetReference>>& AccessSubsetReferneces();
    SmartPtr<TableReference> GetTable() const;
    void SetTable(SmartPtr<TableReference> table);

private:
    // The subsets asked for, kept in the order they were added.
    std::vector<SmartPtr<SubsetReference>> m_subsetReferences;
    // Written as "brow:table".
    SmartPtr<TableReference> m_table;
};

// A subset reference with the subset's name.
class HVXSL_API NamedSubset : public SmartPtrTarget_ts {
public:
    NamedSubset();
    ~NamedSubset() override;

    // Builds from an answer node through MessageFactory, since the node constructor is not public.
    static SmartPtr<NamedSubset> CreateOne(const XmlNode<char>* node);

    NamedSubset& operator=(const NamedSubset& other);

    // The subset in the by-name form of a subset reference; no operation sends it.
    void CreateXMLNode(XmlNode<char>* element) const;

    SmartPtr<SubsetReference> GetSubset() const;
    void SetSubset(const SmartPtr<SubsetReference>& subset);
    std::string GetName() const;
    void SetName(const std::string& name);

protected:
    // Lets MessageFactory call the protected node constructor that CreateOne relies on.
    friend struct MessageFactory;
    // Starts from a new empty subset reference, which a "subset" child replaces.
    explicit NamedSubset(const XmlNode<char>* node);

private:
    // Supplies the dbKey and partial table reference to CreateXMLNode; when this is an empty
    // pointer, that method writes only the name part.
    SmartPtr<SubsetReference> m_subset;
    std::string m_name;
};

// One subset of a GetSubsets answer, with its table (read and copied, not
// handed out).
class HVXSL_API SubsetDetail : public NamedSubset {
public:
    SubsetDetail();
    ~SubsetDetail() override;

    // Hides the base CreateOne and returns the derived type.
    static SmartPtr<SubsetDetail> CreateOne(const XmlNode<char>* node);

    SubsetDetail& operator=(const SubsetDetail& other);

private:
    friend struct MessageFactory;
    // Private, so only MessageFactory can build a SubsetDetail from a node; it runs the base node
    // constructor first.
    explicit SubsetDetail(const XmlNode<char>* node);

    SmartPtr<TableReference> m_table;
};

class HVXSL_API GetSubsetsResponse : public SmartPtrTarget_ts {
public:
    GetSubsetsResponse();
    ~GetSubsetsResponse() override;

    static SmartPtr<GetSubsetsResponse> CreateOne(const XmlNode<char>* node);

    // Copies the subsets only; the target keeps its own outcome.
    GetSubsetsResponse& operator=(const GetSubsetsResponse& other);

    // Non-const reference to the parsed list, for callers that edit it in place.
    std::vector<SmartPtr<SubsetDetail>>& AccessSubsetDetails();
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetSubsetsResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<SubsetDetail>> m_subsetDetails;
    // Not part of the XML answer; it is set after construction.
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};

// ---------------------------------------------------------------- GetLayouts

class HVXSL_API GetLayouts : public IRequest {
public:
    GetLayouts();
    ~GetLayouts() override;

    GetLayouts& operator=(const GetLayouts& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    SmartPtr<TableReference> GetTable() const;
    void SetTable(SmartPtr<TableReference> table);
    // Live reference; whatever callers put here is what CreateXMLNode writes.
    std::vector<SmartPtr<LayoutReference>>& AccessLayouts();
    void AddLayout(SmartPtr<LayoutReference> layout);

private:
    SmartPtr<TableReference> m_table;
    // Layout references, written as "hbt:layout" items in insertion order.
    std::vector<SmartPtr<LayoutReference>> m_layouts;
};

// One layout: its attribute categories in order.
class HVXSL_API LayoutDetail : public SmartPtrTarget_ts {
public:
    LayoutDetail();
    ~LayoutDetail() override;

    static SmartPtr<LayoutDetail> CreateOne(const XmlNode<char>* node);

    LayoutDetail& operator=(const LayoutDetail& other);

    SmartPtr<LayoutReference> GetLayout() const;
    void SetLayout(SmartPtr<LayoutReference> layout);
    std::string GetName() const;
    void SetName(const std::string& name);
    std::vector<SmartPtr<AttributeCategory>>& AccessAttributeCategories();
    void AddAttributeCategory(SmartPtr<AttributeCategory> category);
    SmartPtr<TableReference> GetTable() const;
    void SetTable(SmartPtr<TableReference> table);

private:
    friend struct MessageFactory;
    // Reads all four fields from one answer node; the friend MessageFactory is its only caller
    // outside the class.
    explicit LayoutDetail(const XmlNode<char>* node);

    SmartPtr<LayoutReference> m_layout;
    std::string m_name;
    // Items read from the "category" elements, followed by any appended through
    // AddAttributeCategory.
    std::vector<SmartPtr<AttributeCategory>> m_attributeCategories;
    SmartPtr<TableReference> m_table;
};

class HVXSL_API GetLayoutsResponse : public SmartPtrTarget_ts {
public:
    GetLayoutsResponse();
    ~GetLayoutsResponse() override;

    static SmartPtr<GetLayoutsResponse> CreateOne(const XmlNode<char>* node);

    GetLayoutsResponse& operator=(const GetLayoutsResponse& other);

    std::vector<SmartPtr<LayoutDetail>>& AccessLayoutDetails();
    void AddLayoutDetail(SmartPtr<LayoutDetail> layoutDetail);
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetLayoutsResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<LayoutDetail>> m_layoutDetails;
    // Copied by operator=, unlike its GetSubsetsResponse counterpart.
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};
