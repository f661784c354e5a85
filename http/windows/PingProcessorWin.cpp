#include "PingProcessor.h"

// winsock2.h before windows.h, which would bring the old winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <cstdio>
#include <cstring>

namespace {

const WORD kRequestSize = 64;
const DWORD kReplyTimeoutMs = 1000;
// One reply with the echoed data, plus the 8 bytes of an ICMP error message
// that the helper may return instead.
const DWORD kReplySize = sizeof(ICMP_ECHO_REPLY) + kRequestSize + 8;

using IcmpCreateFileFn = HANDLE(WINAPI*)();
using IcmpCloseHandleFn = BOOL(WINAPI*)(HANDLE);
using IcmpSendEchoFn = DWORD(WINAPI*)(HANDLE, IPAddr, LPVOID, WORD, PIP_OPTION_INFORMATION, LPVOID, DWORD, DWORD);

template <class Fn>
Fn Lookup(HMODULE module, const char* name)
{
    // GetProcAddress hands back a generic pointer to any export.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

struct PingProcessor::Private {
    IPingReceiver* receiver = nullptr;
    std::string host;  // own copy: the caller's text may be gone by Initialize
    bool winsockStarted = false;
    HMODULE helper = nullptr;
    HANDLE icmp = INVALID_HANDLE_VALUE;
    IPAddr destination = 0;  // network order, copied out of the resolver's answer
    IcmpCreateFileFn createFile = nullptr;
    IcmpCloseHandleFn closeHandle = nullptr;
    IcmpSendEchoFn sendEcho = nullptr;
    unsigned char request[kRequestSize] = {};
    alignas(ICMP_ECHO_REPLY) unsigned char reply[kReplySize] = {};

    void CloseHelper()
    {
        if (icmp != INVALID_HANDLE_VALUE && closeHandle)
            closeHandle(icmp);
        icmp = INVALID_HANDLE_VALUE;
        if (helper)
            FreeLibrary(helper);
        helper = nullptr;
        createFile = nullptr;
        closeHandle = nullptr;
        sendEcho = nullptr;
    }
};

SmartPtr<PingProcessor> PingProcessor::CreateOne(IPingReceiver* receiver, const std::string& host)
{
    return SmartPtr<PingProcessor>(new PingProcessor(receiver, host));
}

PingProcessor::PingProcessor(IPingReceiver* receiver, const std::string& host) : m_private(new Private)
{
    m_private->receiver = receiver;
    m_private->host = host;
    WSADATA data;
    m_private->winsockStarted = WSAStartup(MAKEWORD(1, 1), &data) == 0;
}

PingProcessor::~PingProcessor()
{
    m_private->CloseHelper();
    if (m_private->winsockStarted)
        WSACleanup();
    delete m_private;
}

bool PingProcessor::Initialize()
{
    Private& p = *m_private;
    m_initialised = false;
    // A second call starts again from nothing rather than leaking the first handles.
    p.CloseHelper();
    if (!p.receiver)
        return false;

    // Only the system folder's copy: a DLL of that name planted beside the
    // program or in the working folder is never loaded.
    p.helper = LoadLibraryExW(L"Iphlpapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!p.helper)
        return false;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(p.host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    p.destination = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);

    p.createFile = Lookup<IcmpCreateFileFn>(p.helper, "IcmpCreateFile");
    p.closeHandle = Lookup<IcmpCloseHandleFn>(p.helper, "IcmpCloseHandle");
    p.sendEcho = Lookup<IcmpSendEchoFn>(p.helper, "IcmpSendEcho");
    if (!p.createFile || !p.closeHandle || !p.sendEcho)
        return false;

    p.icmp = p.createFile();
    if (p.icmp == INVALID_HANDLE_VALUE)
        return false;

    std::memset(p.request, 0xAA, sizeof p.request);
    std::memset(p.reply, 0, sizeof p.reply);
    m_initialised = true;
    return true;
}

bool PingProcessor::ExecutePing()
{
    if (!m_initialised)
        return false;
    Private& p = *m_private;

    std::memset(p.request, 0xAA, sizeof p.request);
    const DWORD replies =
        p.sendEcho(p.icmp, p.destination, p.request, kRequestSize, nullptr, p.reply, kReplySize, kReplyTimeoutMs);
    const ICMP_ECHO_REPLY* reply = reinterpret_cast<const ICMP_ECHO_REPLY*>(p.reply);
    // A reply record that is not a success (unreachable, TTL expired) carries
    // no round-trip time worth reporting.
    if (replies == 0 || reply->Status != IP_SUCCESS) {
        p.receiver->OnPingFailed();
        return true;
    }
    const unsigned char* a = reinterpret_cast<const unsigned char*>(&reply->Address);
    char address[16];
    std::snprintf(address, sizeof address, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
    p.receiver->OnPingReply(address, static_cast<float>(reply->RoundTripTime), static_cast<float>(reply->Options.Ttl));
    return true;
}
