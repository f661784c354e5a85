#pragma once

// The loopback fixture server (tests/fixture/fixture_server.py) as a peer
// process (or another peer script of tests/fixture/ taking the same
// "--port-file" argument): started on a free port by the constructor, which returns once the
// server accepts connections, and stopped (by its own process id) when the
// object goes. The one start-up of the server for C++ tests and benchmarks;
// HVX_SOURCE_DIR names the repository root.

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include "hvxTestProcess.h"
#endif

namespace hvx::test {

#if defined(_WIN32)
// Under Wine the server is a Linux process that the Windows test program
// cannot stop: the Windows test step starts one for the whole run through
// fixture_process.py and names it in HVX_FIXTURE_URL
// (http://127.0.0.1:<port>/svc). Users empty its queue and record first.
class FixtureProcess {
public:
    explicit FixtureProcess(const std::vector<std::string>& extraArguments = {})
    {
        if (!extraArguments.empty())
            throw std::runtime_error("the shared fixture server takes no start-up arguments");
        const char* url = std::getenv("HVX_FIXTURE_URL");
        const std::string prefix = "http://127.0.0.1:";
        if (!url || std::string(url).compare(0, prefix.size(), prefix) != 0)
            throw std::runtime_error("HVX_FIXTURE_URL names no loopback fixture server "
                                     "(scripts/test.d/40-windows.sh starts one for the Windows tests)");
        m_port = std::atoi(url + prefix.size());
        if (m_port <= 0)
            throw std::runtime_error("HVX_FIXTURE_URL has no port");
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& basePath = "/svc") const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + basePath;
    }

private:
    int m_port = 0;
};
#else

class FixtureProcess {
public:
    explicit FixtureProcess(const std::vector<std::string>& extraArguments = {},
                            const std::string& script = "fixture_server.py")
        : m_portFile(TempFileName("hvxfixture")), m_process(Arguments(m_portFile, extraArguments, script))
    {
        // The server writes the file in one rename once it accepts
        // connections; a server that ends before is not waited for.
        for (int i = 0; i < 1000 && m_port == 0 && m_process.Running(); ++i) {
            std::ifstream in(m_portFile);
            if (!(in >> m_port)) {
                m_port = 0;
                usleep(20000);
            }
        }
        std::remove(m_portFile.c_str());
        if (m_port == 0)
            throw std::runtime_error("fixture server did not start");
    }

    int Port() const { return m_port; }
    // The service base address.
    std::string Url(const std::string& basePath = "/svc") const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + basePath;
    }

private:
    static std::vector<std::string> Arguments(const std::string& portFile, const std::vector<std::string>& extra,
                                              const std::string& script)
    {
        std::vector<std::string> argv = {"/usr/bin/python3", std::string(HVX_SOURCE_DIR) + "/tests/fixture/" + script,
                                         "--port-file", portFile};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return argv;
    }

    std::string m_portFile;
    ChildProcess m_process;
    int m_port = 0;
};
#endif

}  // namespace hvx::test
