/*
 * Declares three request and response pairs that walk a table's record tree. GetRootNode sends one
 * table. GetChildNodes sends a parent record with recursion, GUID and filter options.
 * GetTreeRecordsRequest sends a list of records. Each request derives from IRequest and writes its
 * fields into a caller-supplied XML element in CreateXMLNode. Each response is reference counted
 * and built from an answer node by its static CreateOne through a private node constructor that
 * MessageFactory may call; it holds TreeRecord nodes, which can carry their own children, and a
 * ServiceLayerResponse with its own setter.
 */
#pragma once

// Messages of GetRootNode, GetChildNodes and GetTreeRecords, which walk the
// record tree of a table, and its node, TreeRecord.

#include <string>
#include <vector>

#include "IRequest.h"
#include "KXEntityReference.h"
#include "KXFilters.h"
#include "KXNamedTypes.h"
#include "KXTableReference.h"
#include "ServiceLayerResponse.h"
#include "SmartPtr.h"
#include "hvxSLExport.h"
#include "hvxXmlDocument.h"

// One node of a record tree with its children, held downwards only.
class HVXSL_API TreeRecord : public NamedRecord {
public:
    TreeRecord();
    ~TreeRecord() override;

    // Builds one node from an answer element; the node constructor is not public, so outside code
    // gets parsed nodes through here.
    static SmartPtr<TreeRecord> CreateOne(const XmlNode<char>* node);

    TreeRecord& operator=(const TreeRecord& other);

    // Hands out the child vector itself, not a copy, so callers can edit, reorder or clear
    // children in place; AddChild appends to this same vector.
    std::vector<SmartPtr<TreeRecord>>& AccessChildren();
    void AddChild(const SmartPtr<TreeRecord>& child);
    // The parent is kept as a number, not as a pointer to a parent node, and
    // m_parentRecordHistoryIdentity is zero until set.
    int GetParentRecordHistoryIdentity() const;
    void SetParentRecordHistoryIdentity(int parentRecordHistoryIdentity);
    const std::string& GetColor() const;
    const std::string& GetType() const;
    bool IsTypeAvailable() const;
    // Not read from answers.
    bool GetHasChildren() const;
    void SetHasChildren(bool hasChildren);

protected:
    // Lets MessageFactory, besides subclasses, call the protected node constructor below.
    friend struct MessageFactory;
    explicit TreeRecord(const XmlNode<char>* node);

private:
    std::vector<SmartPtr<TreeRecord>> m_children;
    int m_parentRecordHistoryIdentity = 0;
    // The default colour is "Black", not an empty string.
    std::string m_color = "Black";
    std::string m_type;
    bool m_hasChildren = false;
};

// ---------------------------------------------------------------- GetRootNode

class HVXSL_API GetRootNode : public IRequest {
public:
    GetRootNode();
    ~GetRootNode() override;

    GetRootNode& operator=(const GetRootNode& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    SmartPtr<TableReference> GetTable() const;
    void SetTable(const SmartPtr<TableReference>& table);

private:
    // Null until SetTable is called.
    SmartPtr<TableReference> m_table;
};

class HVXSL_API GetRootNodeResponse : public SmartPtrTarget_ts {
public:
    GetRootNodeResponse();
    ~GetRootNodeResponse() override;

    static SmartPtr<GetRootNodeResponse> CreateOne(const XmlNode<char>* node);

    GetRootNodeResponse& operator=(const GetRootNodeResponse& other);

    // Inside this class the member GetRootNode hides the request class of the same name, so code
    // here must write the elaborated class GetRootNode to mean the request.
    SmartPtr<TreeRecord> GetRootNode() const;
    void SetRootNode(const SmartPtr<TreeRecord>& rootNode);
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetRootNodeResponse(const XmlNode<char>* node);

    SmartPtr<TreeRecord> m_rootNode;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};

// ---------------------------------------------------------------- GetChildNodes

class HVXSL_API GetChildNodes : public IRequest {
public:
    GetChildNodes();
    ~GetChildNodes() override;

    GetChildNodes& operator=(const GetChildNodes& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    SmartPtr<RecordReference> GetParent() const;
    void SetParent(const SmartPtr<RecordReference>& parent);
    bool GetPopulateGUIDs() const;
    void SetPopulateGUIDs(bool populateGUIDs);
    bool GetRecurse() const;
    void SetRecurse(bool recurse);
    int GetRecurseMaxDepth() const;
    void SetRecurseMaxDepth(int recurseMaxDepth);
    SmartPtr<RecordFilter> GetRecordFilter() const;
    void SetRecordFilter(SmartPtr<RecordFilter> recordFilter);

private:
    SmartPtr<RecordReference> m_parent;
    // All three options start off or at zero.
    bool m_populateGUIDs = false;
    bool m_recurse = false;
    int m_recurseMaxDepth = 0;
    // Null by default, the same as having no filter set.
    SmartPtr<RecordFilter> m_recordFilter;
};

class HVXSL_API GetChildNodesResponse : public SmartPtrTarget_ts {
public:
    GetChildNodesResponse();
    ~GetChildNodesResponse() override;

    static SmartPtr<GetChildNodesResponse> CreateOne(const XmlNode<char>* node);

    GetChildNodesResponse& operator=(const GetChildNodesResponse& other);

    std::vector<SmartPtr<TreeRecord>>& AccessTreeRecords();
    void AddTreeRecord(const SmartPtr<TreeRecord>& treeRecord);
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetChildNodesResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<TreeRecord>> m_treeRecords;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};

// ---------------------------------------------------------------- GetTreeRecords

class HVXSL_API GetTreeRecordsRequest : public IRequest {
public:
    GetTreeRecordsRequest();
    ~GetTreeRecordsRequest() override;

    GetTreeRecordsRequest& operator=(const GetTreeRecordsRequest& other);

    void CreateXMLNode(XmlNode<char>* element) const override;

    std::vector<SmartPtr<RecordReference>>& AccessRecords();
    // A null pointer is ignored.
    void AddRecord(const SmartPtr<RecordReference>& record);

private:
    std::vector<SmartPtr<RecordReference>> m_records;
};

class HVXSL_API GetTreeRecordsResponse : public SmartPtrTarget_ts {
public:
    GetTreeRecordsResponse();
    ~GetTreeRecordsResponse() override;

    static SmartPtr<GetTreeRecordsResponse> CreateOne(const XmlNode<char>* node);

    GetTreeRecordsResponse& operator=(const GetTreeRecordsResponse& other);

    // Returns the stored vector by reference, so edits change this response; AddTreeRecord appends
    // to the same vector.
    std::vector<SmartPtr<TreeRecord>>& AccessTreeRecords();
    void AddTreeRecord(const SmartPtr<TreeRecord>& treeRecord);
    SmartPtr<ServiceLayerResponse> GetServiceLayerResponse() const;
    void SetServiceLayerResponse(SmartPtr<ServiceLayerResponse> response);

private:
    friend struct MessageFactory;
    explicit GetTreeRecordsResponse(const XmlNode<char>* node);

    std::vector<SmartPtr<TreeRecord>> m_treeRecords;
    SmartPtr<ServiceLayerResponse> m_serviceLayerResponse;
};
