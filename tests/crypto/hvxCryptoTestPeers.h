#pragma once

// Runs real peer programs (openssl, gzip, Debian's python3) over bytes through
// files in a private temporary folder.
//
// The peers (those programs and the OpenSSL library) exist on the Linux side
// only: under Wine the cases that compare with them are left out
// (HVX_CRYPTO_PEERS 0) and the published vectors stand alone.

#if defined(_WIN32)
#define HVX_CRYPTO_PEERS 0
#else
#define HVX_CRYPTO_PEERS 1
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#if HVX_CRYPTO_PEERS
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace hvx::test {

#if HVX_CRYPTO_PEERS

class PeerFolder {
public:
    PeerFolder()
    {
        char pattern[] = "/tmp/hvxcrypto-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_path = made ? made : "";
    }
    ~PeerFolder()
    {
        if (!m_path.empty())
            std::system(("rm -rf '" + m_path + "'").c_str());
    }
    PeerFolder(const PeerFolder&) = delete;
    PeerFolder& operator=(const PeerFolder&) = delete;

    bool ok() const { return !m_path.empty(); }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream f(File(name), std::ios::binary);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream f(File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    // Runs a shell command; returns its exit status.
    static int Run(const std::string& command)
    {
        const int rc = std::system(command.c_str());
        return (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1;
    }

private:
    std::string m_path;
};
#endif

inline std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) {
        s += digits[c >> 4];
        s += digits[c & 0x0F];
    }
    return s;
}

inline std::string FromHex(const std::string& hex)
{
    std::string s;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        s += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return s;
}

}  // namespace hvx::test
