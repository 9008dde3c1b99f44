/*
 * Runs the real host binary against a throwaway directory holding a fake xdg-open, and gives tests
 * plain loopback sockets to talk to it. start() writes the script, spawns the host with its stdout
 * on a pipe, and takes the port from the banner that read_until() collects in output. The script
 * leaves its findings as files in stub_dir, which opened_address() and opener_descriptors() read
 * back, so both need a start() before them and no stop() in between. stop() also clears up after a
 * start() that failed halfway.
 */
#include "host_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

bool HostProcess::start() {
    char tmpl[] = "/tmp/tramo-stub-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    stub_dir = tmpl;
    std::string stub = stub_dir + "/xdg-open";
    {
        std::ofstream s(stub);
        // The address is written last, so once opened_address() returns it, the fds and pid files
        // are already complete.
        s << "#!/bin/sh\n"
          << "for f in /proc/$$/fd/*; do readlink \"$f\"; done > \"" << stub_dir << "/fds\"\n"
          << "echo $$ > \"" << stub_dir << "/pid\"\n"
          << "printf '%s' \"$1\" > \"" << stub_dir << "/opened\"\n";
        // exec keeps the shell's process id, so the id recorded in the pid file is that of the
        // sleep which stop() has to end.
        if (opener_lingers_s > 0) s << "exec sleep " << opener_lingers_s << "\n";
    }
    chmod(stub.c_str(), 0755);

    // Close-on-exec, so that the host holds nothing of ours but its stdout.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on stdout does not carry close-on-exec, so it survives into the host while
    // both original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // stub_dir comes first, so the host's PATH search finds the script before an installed
    // xdg-open. PATH is the host's whole environment.
    std::string path = "PATH=" + stub_dir + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    char* argv[] = {const_cast<char*>(TRAMO_HOST_BIN), nullptr};
    char* envp[] = {const_cast<char*>(path.c_str()), nullptr};
    int rc = posix_spawn(&pid, TRAMO_HOST_BIN, &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    // With our copy of the write end gone, a host that dies early shows up as end of file instead
    // of using up the whole time-out.
    close(fds[1]);
    out_fd = fds[0];
    if (rc != 0) {
        pid = -1;
        return false;
    }
    // This ends the last banner line, which the host prints after the address, so the address is
    // whole by then.
    if (!read_until("<<<\n", 5000)) return false;
    std::smatch m;
    if (!std::regex_search(output, m, std::regex("http://127\\.0\\.0\\.1:(\\d+)/"))) return false;
    port = std::atoi(m[1].str().c_str());
    return true;
}

// Searches everything collected so far, so text that came with an earlier read matches at once.
// One deadline covers all the reads together.
bool HostProcess::read_until(const std::string& text, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (output.find(text) == std::string::npos) {
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                           deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) return false;
        pollfd p = {out_fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0) return false;
        char buf[4096];
        ssize_t n = read(out_fd, buf, sizeof buf);
        if (n <= 0) return false;
        output.append(buf, size_t(n));
    }
    return true;
}

namespace {
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

std::string HostProcess::opener_descriptors() { return read_file(stub_dir + "/fds"); }

// Looks every 20 ms: a time-out of 100 gives five looks, and 0 gives none. An empty file counts as
// not written yet.
std::string HostProcess::opened_address(int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        std::string opened = read_file(stub_dir + "/opened");
        if (!opened.empty()) return opened;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
}

void HostProcess::stop() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    if (out_fd >= 0) {
        close(out_fd);
        out_fd = -1;
    }
    if (!stub_dir.empty()) {
        // A lingering opener is ours too: end it by its id (one that has
        // ended already is not looked up, its id may be someone else's now).
        int opener = opener_lingers_s > 0 ? std::atoi(read_file(stub_dir + "/pid").c_str()) : 0;
        if (opener > 0) kill(opener, SIGKILL);
        // rmdir takes only an empty directory; names that were never created just fail to be
        // removed.
        for (const char* name : {"opened", "xdg-open", "fds", "pid"}) std::remove((stub_dir + "/" + name).c_str());
        rmdir(stub_dir.c_str());
        stub_dir.clear();
    }
}

std::string http_exchange(int port, const std::string& request) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    std::string got;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        if (!request.empty()) send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buf[65536];
        ssize_t n;
        while ((n = recv(fd, buf, sizeof buf, 0)) > 0) got.append(buf, size_t(n));
    }
    close(fd);
    return got;
}

// Port 0 lets the system choose, and getsockname puts the choice into addr for connect. One thread
// can do both ends because the backlog completes the connection before accept4 is called.
LoopbackPair loopback_pair() {
    LoopbackPair pair = {-1, -1};
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(listener, 1) == 0 &&
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            pair.client = client;
            pair.server = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        } else {
            close(client);
        }
    }
    close(listener);
    return pair;
}
