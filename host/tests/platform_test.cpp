// The POSIX platform layer over real sockets: a signal arriving while a
// connection waits must not end the answer, and time limits end a wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "host_process.h"
#include "platform.h"

namespace {

std::atomic<int> signals_caught{0};
void on_signal(int) { signals_caught++; }

// Runs op on its own thread and, while it blocks, hits that thread with a
// signal whose handler does not restart system calls; then release lets
// op finish. Returns op's result.
long interrupted(const std::function<long()>& op, const std::function<void()>& release) {
    struct sigaction quiet, old;
    std::memset(&quiet, 0, sizeof quiet);
    quiet.sa_handler = on_signal;  // no SA_RESTART: the blocked call sees EINTR
    sigemptyset(&quiet.sa_mask);
    sigaction(SIGUSR1, &quiet, &old);
    signals_caught = 0;

    std::atomic<bool> done{false};
    long result = 0;
    std::thread t([&] {
        result = op();
        done = true;
    });
    for (int i = 0; i < 10 && !done; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pthread_kill(t.native_handle(), SIGUSR1);
    }
    release();
    t.join();
    sigaction(SIGUSR1, &old, nullptr);
    return result;
}

// Fills the send buffer of fd until one more byte would block.
void fill(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    static char block[65536];
    while (send(fd, block, sizeof block, MSG_NOSIGNAL) > 0) {
    }
    while (send(fd, block, 1, MSG_NOSIGNAL) > 0) {
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

// Reads everything that is already there or arrives within a moment.
void drain(int fd) {
    char buf[65536];
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto quiet_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < quiet_until) {
        if (recv(fd, buf, sizeof buf, 0) > 0) quiet_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(Platform, ASignalDuringABlockedCallDoesNotEndIt) {
    struct Case {
        const char* name;
        std::function<long(int)> op;        // on the server end
        std::function<void(int)> prepare;   // on the server end
        std::function<void(int)> release;   // on the client end
        long expected;
    } cases[] = {
        {"send into a full buffer",
         [](int s) { return net_send(net_socket(s), "abcdefgh", 8); },
         [](int s) { fill(s); },
         [](int c) { drain(c); },
         8},
        {"recv with nothing yet",
         [](int s) {
             char buf[16];
             return net_recv(net_socket(s), buf, sizeof buf);
         },
         [](int) {},
         [](int c) { send(c, "xyz", 3, MSG_NOSIGNAL); },
         3},
        {"waiting to read",
         [](int s) { return long(net_wait_readable(net_socket(s), 20000)); },
         [](int) {},
         [](int c) { send(c, "x", 1, MSG_NOSIGNAL); },
         1},
    };
    for (const Case& c : cases) {
        LoopbackPair pair = loopback_pair();
        ASSERT_GE(pair.server, 0);
        c.prepare(pair.server);
        long got = interrupted([&] { return c.op(pair.server); }, [&] { c.release(pair.client); });
        EXPECT_GT(signals_caught.load(), 0) << c.name;
        EXPECT_EQ(got, c.expected) << c.name;
        close(pair.client);
        close(pair.server);
    }
}

TEST(Platform, WaitingToReadEndsAtItsTimeOutOrOnTheEndOfTheStream) {
    LoopbackPair pair = loopback_pair();
    ASSERT_GE(pair.server, 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(net_wait_readable(net_socket(pair.server), 100));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    shutdown(pair.client, SHUT_WR);
    EXPECT_TRUE(net_wait_readable(net_socket(pair.server), 20000));
    close(pair.client);
    close(pair.server);
}


TEST(Platform, WithTimeLimitsARecvOrASendThatWaitsTooLongGivesUp) {
    struct Case {
        const char* name;
        std::function<void(int)> prepare;  // on the server end
        std::function<long(int)> op;
    } cases[] = {
        {"recv with nothing coming", [](int) {},
         [](int s) {
             char buf[16];
             return net_recv(net_socket(s), buf, sizeof buf);
         }},
        {"send into a full buffer", [](int s) { fill(s); },
         [](int s) { return net_send(net_socket(s), "abcdefgh", 8); }},
    };
    for (const Case& c : cases) {
        LoopbackPair pair = loopback_pair();
        ASSERT_GE(pair.server, 0);
        ASSERT_TRUE(net_set_timeouts(net_socket(pair.server), 300, 300)) << c.name;
        c.prepare(pair.server);
        auto start = std::chrono::steady_clock::now();
        EXPECT_LE(c.op(pair.server), 0) << c.name;
        auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(250)) << c.name;
        EXPECT_LT(waited, std::chrono::seconds(5)) << c.name;
        close(pair.client);
        close(pair.server);
    }
}

}  // namespace
