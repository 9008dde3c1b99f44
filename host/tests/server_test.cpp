// The built host as a process: its console text, the port it takes, the
// browser it opens, and many clients at once.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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
int connect_to(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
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

}  // namespace
