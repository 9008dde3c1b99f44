// Start-up order and failures, and the accept loop, against a scripted
// platform: which call fails decides the one line printed and the exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform.h"
#include "server.h"

namespace {

// Runs the real run_host against platform functions defined here, which touch no network, thread
// or clock. They share the global fake: a test resets it, scripts what goes wrong, and afterwards
// compares the recorded calls, the printed text and the bytes sent. The accept loop does not end
// by itself, so net_accept throws this type once the scripted connections are used up, and the
// tests catch it outside run_host.
struct EndOfTest {};

struct Fake {
    std::string fail;                 // the call that fails, "" for none
    bool preferred_port_taken = false;
    bool threads_fail = false;
    bool threads_wait = false;        // started threads run only when the loop pauses
    std::vector<std::pair<void (*)(void*), void*>> waiting;
    std::vector<std::size_t> waiting_at_pause;
    int receive_ms = 0, send_ms = 0;
    std::size_t stack_bytes = 0;
    int accepts_left = 0;             // accepted connections before the test ends
    int recvs = 0;                    // on the current connection
    std::vector<std::string> calls;
    std::string sent;
} fake;

// Records the call first and then says whether it is the scripted failure, so a failing call is in
// the list too. The name must match fail exactly.
bool fails(const char* call) {
    fake.calls.push_back(call);
    return fake.fail == call;
}

}  // namespace

bool net_start() { return !fails("start"); }
net_socket net_stream_socket() { return fails("socket") ? NET_INVALID : net_socket(3); }
void net_reuse_address(net_socket) { fails("reuse"); }
bool net_bind_loopback(net_socket, unsigned short port) {
    if (port == 17890) return !fails("bind 17890") && !fake.preferred_port_taken;
    return !fails("bind 0");
}
bool net_listen(net_socket, int backlog) {
    return backlog == 16 && !fails("listen");
}
int net_bound_port(net_socket) {
    fails("getsockname");
    return fake.preferred_port_taken ? 40123 : 17890;
}
net_socket net_accept(net_socket) {
    if (fake.accepts_left-- <= 0) throw EndOfTest();
    fake.recvs = 0;
    return fails("accept") ? NET_INVALID : net_socket(9);
}
// The client sends its request, then closes once it has the answer.
long net_recv(net_socket, char* buf, std::size_t) {
    fake.calls.push_back("recv");
    if (fake.recvs++ > 0) return 0;
    const char req[] = "GET /nada HTTP/1.1\r\n\r\n";
    std::memcpy(buf, req, sizeof req - 1);
    return long(sizeof req - 1);
}
long net_send(net_socket, const void* buf, std::size_t len) {
    fake.calls.push_back("send");
    fake.sent.append(static_cast<const char*>(buf), len);
    return long(len);
}
void net_shutdown_send(net_socket) { fake.calls.push_back("shutdown"); }
bool net_wait_readable(net_socket, int) { return true; }
bool net_set_timeouts(net_socket, int receive_ms, int send_ms) {
    fake.receive_ms = receive_ms;
    fake.send_ms = send_ms;
    return !fails("timeouts");
}
void net_close(net_socket) { fake.calls.push_back("close"); }

namespace {
// One connection thread, run to its end; the test stays single-threaded.
void run_thread(void (*fn)(void*), void* arg) {
    fake.recvs = 0;
    fn(arg);
}
}  // namespace

bool thread_start_detached(void (*fn)(void*), void* arg, std::size_t stack_bytes) {
    fake.calls.push_back("thread");
    fake.stack_bytes = stack_bytes;
    if (fake.threads_fail) return false;
    if (fake.threads_wait) fake.waiting.push_back({fn, arg});
    else run_thread(fn, arg);
    return true;
}
// A pause lets the oldest waiting connection thread finish.
void sleep_ms(int) {
    fake.calls.push_back("pause");
    fake.waiting_at_pause.push_back(fake.waiting.size());
    if (fake.waiting.empty()) return;
    auto oldest = fake.waiting.front();
    fake.waiting.erase(fake.waiting.begin());
    run_thread(oldest.first, oldest.second);
}
std::int64_t clock_ms() { return 0; }
void console_set_title(const char* title) { fake.calls.push_back(std::string("title ") + title); }
void open_browser(const char* url) { fake.calls.push_back(std::string("open ") + url); }

namespace {

TEST(StartUp, EachFailureWritesItsLineAndEndsWithCodeOne) {
    struct Case {
        const char* failing;
        const char* line;
    } cases[] = {
        {"start", "Erro ao iniciar a rede.\n"},
        {"socket", "Erro ao criar o servidor do jogo.\n"},
        {"bind 0", "Nao consegui abrir uma porta para o jogo.\n"},
        {"listen", "Erro ao escutar conexoes.\n"},
    };
    for (const Case& c : cases) {
        fake = Fake();
        fake.fail = c.failing;
        // Without this the second bind would not be reached and its failure could not be scripted.
        fake.preferred_port_taken = true;
        testing::internal::CaptureStdout();
        int code = run_host();
        // The whole output is compared, so a failed start must not print the banner as well.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.failing;
        EXPECT_EQ(code, 1) << c.failing;
        // Nothing may be called after the failure, not even a close.
        EXPECT_EQ(fake.calls.back(), c.failing);
    }
}

TEST(StartUp, TheSecondBindIsTriedOnlyWhenTheFirstFails) {
    for (bool taken : {false, true}) {
        fake = Fake();
        fake.preferred_port_taken = taken;
        testing::internal::CaptureStdout();
        // No connections are scripted, so the first accept ends the run, after the browser was
        // opened.
        EXPECT_THROW(run_host(), EndOfTest);
        std::string out = testing::internal::GetCapturedStdout();
        std::string url = taken ? "http://127.0.0.1:40123/" : "http://127.0.0.1:17890/";
        std::vector<std::string> expected = {"start", "title Tramontilia: Vale dos Ventos", "socket", "reuse", "bind 17890"};
        if (taken) expected.push_back("bind 0");
        // The port must be asked for before the browser opens, because the address contains it.
        expected.insert(expected.end(), {"listen", "getsockname", "open " + url});
        EXPECT_EQ(fake.calls, expected);
        EXPECT_NE(out.find("  " + url + "\n\n"), std::string::npos);
    }
}

TEST(AcceptLoop, FailedAcceptsAreRetriedFirstAtOnceThenAfterAPause) {
    fake = Fake();
    fake.accepts_left = 3;
    fake.fail = "accept";
    testing::internal::CaptureStdout();
    EXPECT_THROW(run_host(), EndOfTest);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "accept"), 3);
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "pause"), 2) << "the first retry is at once";
}

TEST(AcceptLoop, EachConnectionGetsItsTimeLimitsAndAThreadOrIsClosedAtOnce) {
    const std::string not_found = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    struct Case {
        const char* name;
        bool threads_fail;
        const char* fail;
        std::vector<std::string> one;  // the calls for one connection
        std::string sent;
    } cases[] = {
        // Each answer ends our side first and reads the client's close.
        {"on its own thread", false, "",
         {"accept", "timeouts", "thread", "recv", "send", "shutdown", "recv", "close"}, not_found + not_found},
        // Served on the loop, a silent client would stall every other one.
        {"no thread to be had", true, "", {"accept", "timeouts", "thread", "close"}, ""},
        {"time limits refused", false, "timeouts", {"accept", "timeouts", "close"}, ""},
    };
    for (const Case& c : cases) {
        fake = Fake();
        fake.accepts_left = 2;
        fake.threads_fail = c.threads_fail;
        fake.fail = c.fail;
        testing::internal::CaptureStdout();
        EXPECT_THROW(run_host(), EndOfTest) << c.name;
        testing::internal::GetCapturedStdout();
        std::vector<std::string> both = c.one;
        both.insert(both.end(), c.one.begin(), c.one.end());
        ASSERT_GE(fake.calls.size(), both.size()) << c.name;
        EXPECT_EQ(std::vector<std::string>(fake.calls.end() - long(both.size()), fake.calls.end()), both) << c.name;
        EXPECT_EQ(fake.sent, c.sent) << c.name;
        EXPECT_EQ(fake.receive_ms, REQUEST_DEADLINE_MS) << c.name;
        EXPECT_EQ(fake.send_ms, SEND_STALL_MS) << c.name;
    }
}

TEST(AcceptLoop, AtTheLimitTheNextConnectionIsAcceptedOnlyAfterOneHasEnded) {
    fake = Fake();
    fake.threads_wait = true;
    fake.accepts_left = CONNECTION_LIMIT + 2;
    testing::internal::CaptureStdout();
    EXPECT_THROW(run_host(), EndOfTest);
    testing::internal::GetCapturedStdout();
    auto first_pause = std::find(fake.calls.begin(), fake.calls.end(), "pause");
    EXPECT_EQ(std::count(fake.calls.begin(), first_pause, "accept"), CONNECTION_LIMIT);
    // The loop waits at each of the two connections beyond the limit and
    // then at the last accept; each wait ends one connection, one at a time.
    EXPECT_EQ(fake.waiting_at_pause, std::vector<std::size_t>(3, std::size_t(CONNECTION_LIMIT)));
    EXPECT_EQ(fake.stack_bytes, CONNECTION_STACK_BYTES);
    // The loop's count of open connections must come back to zero for the
    // tests that follow.
    while (!fake.waiting.empty()) sleep_ms(0);
}

}  // namespace
