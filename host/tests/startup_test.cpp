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
    // Kept apart from fail, so that the first bind can fail and a later call can fail in the same
    // run.
    bool preferred_port_taken = false;
    bool threads_fail = false;
    int accepts_left = 0;             // accepted connections before the test ends
    int recvs = 0;                    // on the current connection
    std::vector<std::string> calls;
    // Collects the answers of all connections in a run, one after the other.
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
    // fails comes first so that the attempt is recorded even when the port is taken.
    if (port == 17890) return !fails("bind 17890") && !fake.preferred_port_taken;
    return !fails("bind 0");
}
bool net_listen(net_socket, int backlog) {
    // A backlog other than 16 fails without being recorded.
    return backlog == 16 && !fails("listen");
}
int net_bound_port(net_socket) {
    fails("getsockname");
    // 40123 plays the port the system picks after a bind to 0.
    return fake.preferred_port_taken ? 40123 : 17890;
}
net_socket net_accept(net_socket) {
    // With accepts_left at 3, three calls go through and the fourth throws. The throwing call is
    // not recorded.
    if (fake.accepts_left-- <= 0) throw EndOfTest();
    fake.recvs = 0;
    return fails("accept") ? NET_INVALID : net_socket(9);
}
// The client sends its request, then closes once it has the answer.
long net_recv(net_socket, char* buf, std::size_t) {
    fake.calls.push_back("recv");
    // The first receive on a connection delivers the request; later ones return 0, the end of the
    // stream.
    if (fake.recvs++ > 0) return 0;
    const char req[] = "GET /nada HTTP/1.1\r\n\r\n";
    // The capacity is not looked at, so buf must hold the 22 bytes of the request. The NUL is left
    // out, as a socket would not deliver one.
    std::memcpy(buf, req, sizeof req - 1);
    return long(sizeof req - 1);
}
long net_send(net_socket, const void* buf, std::size_t len) {
    fake.calls.push_back("send");
    fake.sent.append(static_cast<const char*>(buf), len);
    return long(len);
}
void net_shutdown_send(net_socket) { fake.calls.push_back("shutdown"); }
// Not recorded, so waits do not appear in the expected call lists.
bool net_wait_readable(net_socket, int) { return true; }
void net_close(net_socket) { fake.calls.push_back("close"); }
bool thread_start_detached(void (*fn)(void*), void* arg) {
    fake.calls.push_back("thread");
    // fn has not run at this point, so the caller still has the connection to serve.
    if (fake.threads_fail) return false;
    fn(arg);  // run at once: the test stays single-threaded
    return true;
}
void sleep_ms(int) { fake.calls.push_back("pause"); }
// Time stands still, so a wait ends through the client's close and not through a time bound.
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

TEST(AcceptLoop, FailedAcceptsAreRetriedAndAFailedThreadIsServedInline) {
    fake = Fake();
    fake.accepts_left = 3;
    fake.threads_fail = true;
    fake.fail = "accept";  // every accept fails...
    testing::internal::CaptureStdout();
    EXPECT_THROW(run_host(), EndOfTest);
    // Three failures are recorded and the fourth call throws. Pauses follow the second and third
    // failure, which makes two.
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "accept"), 3);
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "pause"), 2) << "the first retry is at once";

    fake = Fake();  // ...and with accepts working, no thread: served inline
    fake.accepts_left = 2;
    fake.threads_fail = true;
    EXPECT_THROW(run_host(), EndOfTest);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "thread"), 2);
    // Each answer ends our side first and reads the client's close.
    const std::vector<std::string> one = {"accept", "thread", "recv", "send", "shutdown", "recv", "close"};
    std::vector<std::string> both = one;
    both.insert(both.end(), one.begin(), one.end());
    // The last 14 calls are two connections of seven; the start-up calls before them are skipped.
    EXPECT_EQ(std::vector<std::string>(fake.calls.end() - 14, fake.calls.end()), both);
    EXPECT_EQ(fake.sent, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                         "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

}  // namespace
