// The built host as a process: its console text, the port it takes, the
// browser it opens, and many clients at once.
#include <arpa/inet.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assets.h"
#include "host_process.h"
#include "server.h"

namespace {

std::string expected_console(int port) {
    std::string address = "http://127.0.0.1:" + std::to_string(port) + "/";
    return "==========================================\n"
           "  Tramontilia: Vale dos Ventos\n"
           "==========================================\n"
           "O jogo abriu no seu navegador:\n  " + address + "\n\n"
           "Se nao abrir sozinho, copie o endereco acima\n"
           "e cole no navegador.\n\n"
           ">>> Feche esta janela para sair do jogo. <<<\n";
}

// A listening socket on 127.0.0.1:port, or -1 when the port is taken.
// Connections of earlier tests lingering in TIME_WAIT do not count as taken.
int hold_port(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A connection to the host that sends nothing until the test says so.
// With SOCK_NONBLOCK in flags the connect is only begun, not waited for.
int connect_to(int port, int flags = 0) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

struct Descriptor {
    int fd;
    bool close_on_exec;
};

// The sockets a process holds, read from /proc, each with its exec flag.
std::vector<Descriptor> sockets_of(pid_t pid) {
    std::vector<Descriptor> out;
    std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        char target[256];
        ssize_t n = readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
        if (n <= 0 || std::string(target, size_t(n)).rfind("socket:", 0) != 0) continue;
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + e->d_name);
        std::string line;
        long flags = 0;
        while (std::getline(info, line))
            if (line.rfind("flags:", 0) == 0) flags = std::strtol(line.c_str() + 6, nullptr, 8);
        out.push_back({std::atoi(e->d_name), (flags & O_CLOEXEC) != 0});
    }
    closedir(d);
    return out;
}

const std::string GET_ROOT = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

std::string page_response() {
    const Asset& a = asset_page();
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(a.size) + "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n" +
           std::string(reinterpret_cast<const char*>(a.data), a.size);
}

TEST(StartUp, PrintsTheBannerAndOpensTheBrowserOnThePreferredPort) {
    int probe = hold_port(17890);
    if (probe < 0) GTEST_SKIP() << "port 17890 is in use on this machine";
    close(probe);

    HostProcess host;
    ASSERT_TRUE(host.start()) << host.output;
    EXPECT_EQ(host.port, 17890);
    EXPECT_EQ(host.output, expected_console(17890));
    EXPECT_EQ(host.opened_address(3000), "http://127.0.0.1:17890/");
    EXPECT_EQ(http_exchange(host.port, GET_ROOT), page_response());
}

TEST(StartUp, FallsBackToASystemChosenPortWhenThePreferredOneIsHeld) {
    int holder = hold_port(17890);  // may fail if someone else holds it: same situation
    HostProcess host;
    ASSERT_TRUE(host.start()) << host.output;
    EXPECT_NE(host.port, 17890);
    EXPECT_GT(host.port, 0);
    EXPECT_EQ(host.output, expected_console(host.port));
    EXPECT_EQ(host.opened_address(3000), "http://127.0.0.1:" + std::to_string(host.port) + "/");
    EXPECT_EQ(http_exchange(host.port, GET_ROOT), page_response());
    if (holder >= 0) close(holder);
}

TEST(Load, HundredsOfParallelGetsSomeLargeAllReceiveTheWholePageDespiteASilentClient) {
    int holder = hold_port(17890);  // keep the developer's own game undisturbed
    HostProcess host;
    ASSERT_TRUE(host.start()) << host.output;

    // Connects and never sends: it must hold only its own thread.
    int silent = connect_to(host.port);
    ASSERT_GE(silent, 0);

    // Every 30th client sends 6 KB (a browser with a few cookies for
    // 127.0.0.1), more than the host reads before answering.
    const std::string big = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: c=" + std::string(6 * 1024, 'k') +
                            "\r\nConnection: close\r\n\r\n";
    const std::string expected = page_response();
    const int clients = 300;
    std::atomic<int> complete{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; i++)
        threads.emplace_back([&, i] {
            if (http_exchange(host.port, i % 30 == 0 ? big : GET_ROOT) == expected) complete++;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(complete.load(), clients);
    close(silent);
    if (holder >= 0) close(holder);
}

TEST(Inheritance, TheOpenedBrowserHoldsNoSocketAndThePortIsFreeWhenTheHostEnds) {
    HostProcess host;
    host.opener_lingers_s = 30;  // the browser outlives the host
    ASSERT_TRUE(host.start()) << host.output;
    ASSERT_FALSE(host.opened_address(3000).empty());
    EXPECT_EQ(host.opener_descriptors().find("socket:"), std::string::npos) << host.opener_descriptors();

    // The listening socket and an accepted one, held open by a silent client.
    int client = connect_to(host.port);
    ASSERT_GE(client, 0);
    std::vector<Descriptor> sockets;
    for (int i = 0; i < 150 && sockets.size() < 2; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sockets = sockets_of(host.pid);
    }
    ASSERT_EQ(sockets.size(), 2u);
    for (const Descriptor& d : sockets) EXPECT_TRUE(d.close_on_exec) << "descriptor " << d.fd;
    close(client);

    kill(host.pid, SIGKILL);
    waitpid(host.pid, nullptr, 0);
    host.pid = -1;
    int again = hold_port(host.port);
    EXPECT_GE(again, 0) << "port " << host.port << " still held after the host ended";
    if (again >= 0) close(again);
}

// The number of threads of a process, from /proc.
int threads_of(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return -1;
}

// Milliseconds until the host ends the connection fd, reading and dropping
// what it sends and meanwhile sending trickle one byte every every_ms; -1
// when it is still open after limit_ms.
long ms_until_closed(int fd, const std::string& trickle, int every_ms, int limit_ms) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto elapsed = [&] { return long(std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count()); };
    std::size_t sent = 0;
    long next_send = 0;
    while (elapsed() < limit_ms) {
        if (sent < trickle.size() && elapsed() >= next_send) {
            send(fd, trickle.data() + sent++, 1, MSG_NOSIGNAL);
            next_send += every_ms;
        }
        pollfd p = {fd, POLLIN, 0};
        long wait = (sent < trickle.size() ? next_send : limit_ms) - elapsed();
        if (poll(&p, 1, int(wait < 1 ? 1 : wait)) > 0) {
            char buf[65536];
            if (recv(fd, buf, sizeof buf, 0) <= 0) return elapsed();
        }
    }
    return -1;
}

// Opens silent connections until idle holds n of them, a few at a time:
// each batch waits until the host has taken it (its thread count tells),
// since connects that overflow the listen queue are retried only after a
// second or more.
bool hold_idle(const HostProcess& host, int n, std::vector<int>* idle) {
    while (int(idle->size()) < n) {
        for (int i = 0; i < 8 && int(idle->size()) < n; i++) {
            int fd = connect_to(host.port);
            if (fd < 0) return false;
            idle->push_back(fd);
        }
        for (int i = 0; i < 250 && threads_of(host.pid) < int(idle->size()) + 1; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(Deadlines, ASilentAndATricklingClientAreClosedWithinTheRequestDeadline) {
    int holder = hold_port(17890);
    HostProcess host;
    ASSERT_TRUE(host.start()) << host.output;
    int silent = connect_to(host.port), slow = connect_to(host.port);
    ASSERT_GE(silent, 0);
    ASSERT_GE(slow, 0);
    // A header line that never ends, one byte every quarter second.
    const std::string trickle = "GET / HTTP/1.1\r\nX-Slow: " + std::string(200, 'a');
    const int limit = REQUEST_DEADLINE_MS + 3000;
    long silent_ms = 0, slow_ms = 0;
    std::thread t([&] { slow_ms = ms_until_closed(slow, trickle, 250, limit); });
    silent_ms = ms_until_closed(silent, "", 0, limit);
    t.join();
    EXPECT_NE(silent_ms, -1) << "the silent client is still connected";
    EXPECT_GE(silent_ms, REQUEST_DEADLINE_MS - 200) << "a browser's early connection must not be cut";
    EXPECT_NE(slow_ms, -1) << "the trickling client is still connected";
    close(silent);
    close(slow);
    if (holder >= 0) close(holder);
}

TEST(Limits, ARequestIsAnsweredWhileHundredsOfIdleConnectionsAreHeldAndThreadsStayWithinTheLimit) {
    int holder = hold_port(17890);
    HostProcess host;
    ASSERT_TRUE(host.start()) << host.output;
    const int held = 200;
    static_assert(held < CONNECTION_LIMIT, "the idle ones must leave room for the request");
    std::vector<int> idle;
    ASSERT_TRUE(hold_idle(host, held, &idle));
    ASSERT_EQ(threads_of(host.pid), held + 1) << "one thread per idle connection and the loop";
    EXPECT_EQ(http_exchange(host.port, GET_ROOT), page_response());

    // Up to the limit, then more: those wait in the queue (their connects
    // must not block on it).
    ASSERT_TRUE(hold_idle(host, CONNECTION_LIMIT, &idle));
    for (int i = 0; i < 50; i++) idle.push_back(connect_to(host.port, SOCK_NONBLOCK));
    // At the limit now: the queued ones must start no thread.
    int most = 0;
    for (int i = 0; i < 50; i++) {
        most = std::max(most, threads_of(host.pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(most, CONNECTION_LIMIT + 1);
    for (int fd : idle) close(fd);
    if (holder >= 0) close(holder);
}

}  // namespace
