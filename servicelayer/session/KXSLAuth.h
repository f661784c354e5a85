#pragma once

#include <string>

#include "SmartPtr.h"
#include "hvxSLExport.h"

class HttpClient;

// Tells a session's HTTP client how to authenticate to the server.
class HVXSL_API IKXSLAuthModule : public SmartPtrTarget_ts {
public:
    IKXSLAuthModule();
    ~IKXSLAuthModule() override;
    virtual void ApplyAuthentication(SmartPtr<HttpClient> client) = 0;
};

// No credentials: whatever an earlier module gave the client is dropped.
class HVXSL_API KXSLAuth_Annonymous : public IKXSLAuthModule {
public:
    KXSLAuth_Annonymous();
    ~KXSLAuth_Annonymous() override;
    static SmartPtr<IKXSLAuthModule> CreateOne();
    void ApplyAuthentication(SmartPtr<HttpClient> client) override;
};

// Log on with the identity of the user running the program.
class HVXSL_API KXSLAuth_AutoLoginAuth : public IKXSLAuthModule {
public:
    KXSLAuth_AutoLoginAuth();
    ~KXSLAuth_AutoLoginAuth() override;
    static SmartPtr<IKXSLAuthModule> CreateOne();
    void ApplyAuthentication(SmartPtr<HttpClient> client) override;
};

// Explicit user name and password; a domain is sent as "domain\user".
class HVXSL_API KXSLAuth_Authenticated : public IKXSLAuthModule {
public:
    ~KXSLAuth_Authenticated() override;
    static SmartPtr<IKXSLAuthModule> CreateOne(const std::string& user, const std::string& password);
    static SmartPtr<IKXSLAuthModule> CreateOne(const std::string& domain, const std::string& user,
                                               const std::string& password);
    void ApplyAuthentication(SmartPtr<HttpClient> client) override;

private:
    KXSLAuth_Authenticated(const std::string& user, const std::string& password);
    KXSLAuth_Authenticated(const std::string& domain, const std::string& user, const std::string& password);
    void InitialiseCredentials(const std::string& domain, const std::string& user, const std::string& password);

    std::string m_user;
    std::string m_password;
};
