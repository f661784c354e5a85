/*
 * Declares seven Operation subclasses for the Browse record calls, one per operation, each bound
 * at construction to a KXSession. Every class exposes one public entry point and two protected
 * overrides that give the base its operation name and service, backed by two static constants
 * shared by all instances of that class.
 */
#pragma once

// Operation classes of the Browse service that walk the record tree, read
// record versions and links, and describe attributes.

#include <string>

#include "BrowseAttributeDetails.h"
#include "BrowseRecordTree.h"
#include "BrowseRecordVersions.h"
#include "KXOperation.h"
#include "KXServiceNamespaces.h"
#include "hvxSLExport.h"

// The request type GetRootNode has no Request suffix, so the entry point is named RequestRootNode.
class HVXSL_API GetRootNodeImpl : public Operation<GetRootNode, GetRootNodeResponse> {
public:
    explicit GetRootNodeImpl(KXSession* session);
    ~GetRootNodeImpl() override;

    void RequestRootNode(SmartPtr<GetRootNode> request, GetRootNodeResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

// Same pattern as above: GetChildNodes is the type, RequestChildNodes is the method.
class HVXSL_API GetChildNodesImpl : public Operation<GetChildNodes, GetChildNodesResponse> {
public:
    explicit GetChildNodesImpl(KXSession* session);
    ~GetChildNodesImpl() override;

    void RequestChildNodes(SmartPtr<GetChildNodes> request, GetChildNodesResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

// The entry point is RequestTreeNodes even though the types and the operation name refer to tree
// records.
class HVXSL_API GetTreeRecordsImpl : public Operation<GetTreeRecordsRequest, GetTreeRecordsResponse> {
public:
    explicit GetTreeRecordsImpl(KXSession* session);
    ~GetTreeRecordsImpl() override;

    void RequestTreeNodes(SmartPtr<GetTreeRecordsRequest> request, GetTreeRecordsResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

// Here the method shares the operation's name; the Request suffix on the request type keeps the
// two apart.
class HVXSL_API GetRecordVersionsImpl : public Operation<GetRecordVersionsRequest, GetRecordVersionsResponse> {
public:
    explicit GetRecordVersionsImpl(KXSession* session);
    ~GetRecordVersionsImpl() override;

    void GetRecordVersions(SmartPtr<GetRecordVersionsRequest> request, GetRecordVersionsResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

// The request type and the method share the name GetRecordLinkGroups, which is why the method
// below qualifies the type with ::.
class HVXSL_API GetRecordLinkGroupsImpl : public Operation<GetRecordLinkGroups, GetRecordLinkGroupsResponse> {
public:
    explicit GetRecordLinkGroupsImpl(KXSession* session);
    ~GetRecordLinkGroupsImpl() override;

    // Without ::, GetRecordLinkGroups in this parameter list would resolve to the member function
    // being declared.
    void GetRecordLinkGroups(SmartPtr<::GetRecordLinkGroups> request, GetRecordLinkGroupsResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

// The method GetLinkedRecords and the type GetLinkedRecordsRequest differ by the suffix, so no ::
// is needed.
class HVXSL_API GetLinkedRecordsImpl : public Operation<GetLinkedRecordsRequest, GetLinkedRecordsResponse> {
public:
    explicit GetLinkedRecordsImpl(KXSession* session);
    ~GetLinkedRecordsImpl() override;

    void GetLinkedRecords(SmartPtr<GetLinkedRecordsRequest> request, GetLinkedRecordsResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};

class HVXSL_API GetAttributeDetailsImpl : public Operation<GetAttributeDetailsRequest, GetAttributeDetailsResponse> {
public:
    explicit GetAttributeDetailsImpl(KXSession* session);
    ~GetAttributeDetailsImpl() override;

    void RequestAttributeDetails(SmartPtr<GetAttributeDetailsRequest> request, GetAttributeDetailsResponse* response);

protected:
    const std::string& GetOperationName() const override;
    const std::wstring& GetService() const override;

private:
    static const std::string s_soapAction;
    static const std::wstring s_service;
};
