#pragma once

// Loopback sockets and peer processes shared by the tests and benchmarks:
// every server they start listens on 127.0.0.1 and is stopped by its own
// process id.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace hvx::test {

// Runs a shell command line; its output (both streams, when the line
// redirects them) and exit code (-1 when it did not exit normally).
inline std::string RunCommand(const std::string& command, int& exitCode)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        exitCode = -1;
        return output;
    }
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int status = pclose(pipe);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// A socket bound to a free port of 127.0.0.1; port receives the number.
inline int BindLoopback(int& port, int flags = 0)
{
    const int fd = socket(AF_INET, SOCK_STREAM | flags, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// A listening socket on a free port of 127.0.0.1.
inline int ListenLoopback(int& port, int flags = 0)
{
    const int fd = BindLoopback(port, flags);
    listen(fd, 16);
    return fd;
}

// A free port nobody listens on (bound, then released).
inline int FreePort()
{
    int port = 0;
    close(BindLoopback(port));
    return port;
}

// A connected socket to 127.0.0.1:port, or -1.
inline int ConnectLoopback(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

inline bool PortAccepts(int port)
{
    const int fd = ConnectLoopback(port);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// Waits up to five seconds for a server to listen on the port.
inline bool WaitForPort(int port)
{
    for (int i = 0; i < 200; ++i) {
        if (PortAccepts(port))
            return true;
        usleep(25000);
    }
    return false;
}

// Sends every byte unless the connection fails; true when all went out.
inline bool SendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// A name for a file the caller creates later (the file itself is removed).
inline std::string TempFileName(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    const int fd = mkstemp(&pattern[0]);
    if (fd >= 0)
        close(fd);
    std::remove(pattern.c_str());
    return pattern;
}

// A peer process of the test: stdout and stderr go to the output file, or,
// without one, stdout is dropped and stderr stays the test's. It dies with
// the test and is ended (by its own id) when the object goes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv, const std::string& outputFile = std::string())
    {
        m_pid = fork();
        if (m_pid == 0) {
            setpgid(0, 0);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int out = open(outputFile.empty() ? "/dev/null" : outputFile.c_str(),
                                 O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                dup2(out, 1);
                if (!outputFile.empty())
                    dup2(out, 2);
            }
            const int in = open("/dev/null", O_RDONLY);
            if (in >= 0)
                dup2(in, 0);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
    }
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False once the process has ended (it is reaped then).
    bool Running()
    {
        int status = 0;
        if (m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_pid = -1;
        return m_pid > 0;
    }

    // Asks the process to end, and kills it when it has not within two seconds.
    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 400 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
                usleep(5000);
            if (waitpid(m_pid, &status, WNOHANG) == 0) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
            }
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
};

}  // namespace hvx::test
