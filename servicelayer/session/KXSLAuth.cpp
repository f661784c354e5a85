/*
 * Implements the three ways a session's HTTP client can authenticate. Each module, when
 * ApplyAuthentication is called, changes only the client's automatic log-on policy or its
 * credentials, and keeps no reference to the client. The anonymous module resets stored
 * credentials, the auto-login module turns automatic log-on on, and the authenticated module
 * passes a user and password stored at its creation.
 */
#include "KXSLAuth.h"

#include "hvxHttpClient.h"
#include "hvxString.h"

IKXSLAuthModule::IKXSLAuthModule() = default;
IKXSLAuthModule::~IKXSLAuthModule() = default;

KXSLAuth_Annonymous::KXSLAuth_Annonymous() = default;
KXSLAuth_Annonymous::~KXSLAuth_Annonymous() = default;

SmartPtr<IKXSLAuthModule> KXSLAuth_Annonymous::CreateOne()
{
    return SmartPtr<IKXSLAuthModule>(new KXSLAuth_Annonymous());
}

void KXSLAuth_Annonymous::ApplyAuthentication(SmartPtr<HttpClient> client)
{
    // The client has no "forget credentials" call; switching automatic
    // log-on on drops stored credentials, switching it off again restores the
    // state of a fresh client. Otherwise a session moved to anonymous would
    // keep answering challenges with the previous user's password.
    client->SetAutologonPolicy(true, false);
    // This call must come second: stopping after the first would leave the client exactly as the
    // auto-login module sets it.
    client->SetAutologonPolicy(false, true);
}

KXSLAuth_AutoLoginAuth::KXSLAuth_AutoLoginAuth() = default;
KXSLAuth_AutoLoginAuth::~KXSLAuth_AutoLoginAuth() = default;

SmartPtr<IKXSLAuthModule> KXSLAuth_AutoLoginAuth::CreateOne()
{
    return SmartPtr<IKXSLAuthModule>(new KXSLAuth_AutoLoginAuth());
}

void KXSLAuth_AutoLoginAuth::ApplyAuthentication(SmartPtr<HttpClient> client)
{
    client->SetAutologonPolicy(true, false);
}

KXSLAuth_Authenticated::KXSLAuth_Authenticated(const std::string& user, const std::string& password)
{
    // Both constructors are private, so authenticated modules come only from CreateOne, always
    // wrapped in a SmartPtr of the interface.
    InitialiseCredentials(std::string(), user, password);
}

KXSLAuth_Authenticated::KXSLAuth_Authenticated(const std::string& domain, const std::string& user,
                                               const std::string& password)
{
    InitialiseCredentials(domain, user, password);
}

KXSLAuth_Authenticated::~KXSLAuth_Authenticated() = default;

SmartPtr<IKXSLAuthModule> KXSLAuth_Authenticated::CreateOne(const std::string& user, const std::string& password)
{
    return SmartPtr<IKXSLAuthModule>(new KXSLAuth_Authenticated(user, password));
}

SmartPtr<IKXSLAuthModule> KXSLAuth_Authenticated::CreateOne(const std::string& domain, const std::string& user,
                                                            const std::string& password)
{
    return SmartPtr<IKXSLAuthModule>(new KXSLAuth_Authenticated(domain, user, password));
}

// This runs once, on still-empty members, which the appending below relies on.
void KXSLAuth_Authenticated::InitialiseCredentials(const std::string& domain, const std::string& user,
                                                   const std::string& password)
{
    // With domain "corp" and user "ann", the stored user becomes "corp\ann"; an empty domain
    // leaves just "ann".
    if (!domain.empty()) {
        m_user = domain;
        m_user += '\\';
    }
    m_user += user;
    m_password = password;
}

void KXSLAuth_Authenticated::ApplyAuthentication(SmartPtr<HttpClient> client)
{
    // The strings stay UTF-8 in the module and are converted to wide text on every apply, so the
    // same module can be applied to more than one client.
    client->ApplyCredentials(ConvertString_UTF8_to_Wide(m_user), ConvertString_UTF8_to_Wide(m_password));
}
