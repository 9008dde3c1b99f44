// Request routing: raw first chunks in, exact response bytes out; and the
// connection handler over a real socket pair.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "assets.h"
#include "host_process.h"
#include "http.h"

namespace {

// Joins header and body the way handle_connection sends them, back to back. Both lengths come from
// the reply, so zero bytes inside a PNG survive; the null body of a not-found reply is skipped.
std::string reply_bytes(const Reply& r) {
    std::string out(r.header, r.header_len);
    if (r.body) out.append(reinterpret_cast<const char*>(r.body), r.body_len);
    return out;
}

// Spells the header out instead of calling format_success_header, so a change to the header text
// there fails here until both agree.
std::string success(const Asset& a) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(a.content_type) +
           "\r\nContent-Length: " + std::to_string(a.size) +
           "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n" +
           std::string(reinterpret_cast<const char*>(a.data), a.size);
}

const std::string NOT_FOUND = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// Runs the routing alone, without a socket. The request is passed as a C string, so a NUL inside
// it would end it early.
std::string answer(const std::string& request) {
    Reply r;
    route_request(request.c_str(), &r);
    return reply_bytes(r);
}

TEST(Routing, EachRequestGetsItsExactResponse) {
    // The slash and 599 letters make 600 characters. route_request keeps the first 511, which
    // match no route.
    const std::string target600 = "/" + std::string(599, 'a');
    // The path has 11 characters, so the 511 kept are the path and 500 question marks; cutting at
    // the first one leaves /jogar.html.
    const std::string target511 = "/jogar.html" + std::string(600, '?');  // cut to 511, query still cut
    // Each expected value follows from an exact comparison of the second word with the route
    // table. When there is no second word, sscanf stores nothing and the "/" set beforehand stays,
    // which is why "GET" alone gets the page.
    struct Case {
        const char* name;
        std::string request;
        std::string expected;
    } cases[] = {
        {"root", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", success(asset_page())},
        {"jogar", "GET /jogar.html HTTP/1.1\r\n\r\n", success(asset_page())},
        {"index", "GET /index.html HTTP/1.1\r\n\r\n", success(asset_page())},
        {"manifest", "GET /manifest.webmanifest HTTP/1.1\r\n\r\n", success(asset_manifest())},
        {"worker", "GET /sw.js HTTP/1.1\r\n\r\n", success(asset_service_worker())},
        {"icon 192", "GET /icone-192.png HTTP/1.1\r\n\r\n", success(asset_icon192())},
        {"favicon is the 192 png", "GET /favicon.ico HTTP/1.1\r\n\r\n", success(asset_icon192())},
        {"icon 512", "GET /icone-512.png HTTP/1.1\r\n\r\n", success(asset_icon512())},
        {"PeerJS at the CDN's path", "GET /peerjs@1.5.4/dist/peerjs.min.js HTTP/1.1\r\n\r\n", success(asset_peerjs())},
        {"PeerJS with a query", "GET /peerjs@1.5.4/dist/peerjs.min.js?v=1 HTTP/1.1\r\n\r\n", success(asset_peerjs())},
        {"another PeerJS version", "GET /peerjs@1.5.3/dist/peerjs.min.js HTTP/1.1\r\n\r\n", NOT_FOUND},
        {"PeerJS's source map", "GET /peerjs@1.5.4/dist/peerjs.min.js.map HTTP/1.1\r\n\r\n", NOT_FOUND},
        {"the built file's own name", "GET /peerjs.min.js HTTP/1.1\r\n\r\n", NOT_FOUND},
        {"query is cut", "GET /jogar.html?v=2 HTTP/1.1\r\n\r\n", success(asset_page())},
        {"query on root", "GET /?semwebgl=1 HTTP/1.1\r\n\r\n", success(asset_page())},
        {"wrong case", "GET /Jogar.html HTTP/1.1\r\n\r\n", NOT_FOUND},
        {"trailing slash", "GET /jogar.html/ HTTP/1.1\r\n\r\n", NOT_FOUND},
        {"near miss", "GET /icones-192.png HTTP/1.1\r\n\r\n", NOT_FOUND},
        {"no decoding", "GET /jogar%2Ehtml HTTP/1.1\r\n\r\n", NOT_FOUND},
        {"no dot segments", "GET /x/../sw.js HTTP/1.1\r\n\r\n", NOT_FOUND},
        {"one word keeps /", "GET", success(asset_page())},
        {"blank only keeps /", "   \r\n", success(asset_page())},
        {"600-character target", "GET " + target600 + " HTTP/1.1\r\n\r\n", NOT_FOUND},
        {"long target cut to 511", "GET " + target511 + " HTTP/1.1\r\n\r\n", success(asset_page())},
        {"HEAD gets the body", "HEAD / HTTP/1.1\r\n\r\n", success(asset_page())},
        {"unknown method", "BREW /sw.js HTTP/1.1\r\n\r\n", success(asset_service_worker())},
        {"split inside the target", "GET /jogar.ht", NOT_FOUND},
        {"split right after the path", "GET /sw.js", success(asset_service_worker())},
    };
    for (const Case& c : cases) EXPECT_EQ(answer(c.request), c.expected) << c.name;
}

TEST(Routing, NotFoundIsSixtyFourBytes) {
    EXPECT_EQ(std::strlen(NOT_FOUND_RESPONSE), 64u);
    EXPECT_EQ(std::string(NOT_FOUND_RESPONSE), NOT_FOUND);
}

TEST(Routing, AHeaderThatDoesNotFitIsNotSent) {
    // This text is 116 bytes long. snprintf also needs room for the NUL, so a cap of 117 succeeds,
    // while at 116 the last character would be lost and the function returns 0.
    const std::string full = "HTTP/1.1 200 OK\r\nContent-Type: text/javascript\r\nContent-Length: 1030\r\n"
                             "Cache-Control: no-cache\r\nConnection: close\r\n\r\n";
    // Longer by itself than the 256 bytes of Reply::header, the buffer that set_success formats
    // into.
    const std::string long_type(300, 't');
    struct Case {
        const char* name;
        const char* type;
        std::size_t cap;
        std::size_t expected;
    } cases[] = {
        {"room for the header and its NUL", "text/javascript", full.size() + 1, full.size()},
        {"one byte short", "text/javascript", full.size(), 0},
        {"a type longer than the buffer", long_type.c_str(), 256, 0},
        {"no room at all", "text/javascript", 0, 0},
    };
    for (const Case& c : cases) {
        // Larger than every cap in the table, so only the cap passed in limits the write.
        char out[512];
        std::size_t n = format_success_header(out, c.cap, c.type, 1030);
        EXPECT_EQ(n, c.expected) << c.name;
        // After a 0 the buffer holds a cut header, or nothing at all when the cap was 0, so it is
        // not read.
        if (n) {
            EXPECT_EQ(std::string(out, n), full) << c.name;
        }
    }
}

TEST(Routing, ThePeerJSLibraryIsServedAsScript) {
    // The routing cases build their expected header from the asset's own content_type and would
    // accept any value there; this check pins the text itself.
    EXPECT_STREQ(asset_peerjs().content_type, "text/javascript; charset=utf-8");
}

TEST(Routing, AssetsAreTheBuiltFiles) {
    struct {
        const Asset& asset;
        const char* file;
    } files[] = {
        {asset_page(), "jogar.html"},         {asset_manifest(), "manifest.webmanifest"},
        {asset_service_worker(), "sw.js"},    {asset_icon192(), "icone-192.png"},
        {asset_icon512(), "icone-512.png"},   {asset_peerjs(), "peerjs.min.js"},
    };
    for (auto& f : files) {
        // This directory has to hold the same files that the assembler embedded, or the comparison
        // below fails without any fault in the code.
        std::string path = std::string(TRAMO_ASSET_DIR_FOR_TESTS) + "/" + f.file;
        FILE* in = std::fopen(path.c_str(), "rb");
        // Stops the whole test, because the reads below need an open file.
        ASSERT_NE(in, nullptr) << path;
        std::string bytes;
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.append(buf, n);
        std::fclose(in);
        // The explicit size keeps zero bytes in the comparison and also shows that the end label
        // excludes the extra zero byte placed after each file.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.asset.data), f.asset.size), bytes) << f.file;
    }
}

// Here sv[0] is the client and sv[1] the handler's end. The request is written before the
// handler's thread starts, so it must fit in the socket's buffer or the write would block for
// good; large requests go through exchange_over_tcp.
std::string exchange(const std::string& request, bool close_first = false) {
    int sv[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    // Ends only the sending direction: the handler's first read returns 0, while this end can
    // still read whatever might be answered.
    if (close_first) shutdown(sv[0], SHUT_WR);
    else EXPECT_EQ(write(sv[0], request.data(), request.size()), ssize_t(request.size()));
    // handle_connection closes sv[1] itself, so the test must not close it again.
    std::thread server([&] { handle_connection(net_socket(sv[1])); });
    std::string got;
    char buf[65536];
    ssize_t n;
    while ((n = read(sv[0], buf, sizeof buf)) > 0) got.append(buf, size_t(n));
    close(sv[0]);  // as a browser does on the end of the answer: the handler stops waiting
    server.join();
    return got;
}

TEST(Connection, AnswersOnceAndCloses) {
    EXPECT_EQ(exchange("GET /sw.js HTTP/1.1\r\n\r\n"), success(asset_service_worker()));
    EXPECT_EQ(exchange("GET /nada HTTP/1.1\r\n\r\n"), NOT_FOUND);
    // The whole page arrives even though the socket takes it in many parts.
    EXPECT_EQ(exchange("GET / HTTP/1.1\r\n\r\n"), success(asset_page()));
}

// The client end sends the request on its own thread, so that a large one
// cannot stall against the answer, and reads the answer to its end.
std::string exchange_over_tcp(const std::string& request) {
    LoopbackPair pair = loopback_pair();
    EXPECT_GE(pair.server, 0);
    std::thread server([&] { handle_connection(net_socket(pair.server)); });
    std::thread writer([&] {
        for (std::size_t off = 0; off < request.size();) {
            // The handler may close while request bytes are still on their way. MSG_NOSIGNAL turns
            // that into an error return instead of a SIGPIPE that would end the test process, and
            // the loop then just stops.
            ssize_t n = send(pair.client, request.data() + off, request.size() - off, MSG_NOSIGNAL);
            if (n <= 0) break;
            off += std::size_t(n);
        }
    });
    std::string got;
    char buf[65536];
    ssize_t n;
    while ((n = recv(pair.client, buf, sizeof buf, 0)) > 0) got.append(buf, std::size_t(n));
    // The writer still uses pair.client, so it has to finish before the descriptor is closed. The
    // close in turn comes before joining the server, whose drain waits for it.
    writer.join();
    close(pair.client);
    server.join();
    return got;
}

// A request of exactly `size` bytes for target, padded with a long cookie.
std::string request_of_size(const std::string& target, std::size_t size) {
    std::string head = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:17890\r\nCookie: c=";
    std::string tail = "\r\n\r\n";
    // The size must be at least that of head and tail together, or the unsigned subtraction wraps
    // round. For "/" they take 49 and 4 bytes, so a 4095-byte request gets 4042 letters of
    // padding.
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// The handler's first read takes at most 4095 bytes, so the 4096-byte request is the smallest that
// must leave something for the drain. Even the 64 KB request stays within DRAIN_MAX_BYTES, as part
// of it has already gone to the first read.
TEST(Connection, RequestsLargerThanTheFirstReadGetTheWholeAnswer) {
    struct Case {
        const char* name;
        std::string request;
        std::string expected;
    } cases[] = {
        {"4095 bytes, all in the first read", request_of_size("/", 4095), success(asset_page())},
        {"4096 bytes", request_of_size("/", 4096), success(asset_page())},
        {"8 KB of cookies", request_of_size("/", 8 * 1024), success(asset_page())},
        {"64 KB of headers", request_of_size("/jogar.html", 64 * 1024), success(asset_page())},
        {"8 KB for the worker", request_of_size("/sw.js", 8 * 1024), success(asset_service_worker())},
        {"8 KB for nothing", request_of_size("/nada", 8 * 1024), NOT_FOUND},
    };
    for (const Case& c : cases) {
        std::string got = exchange_over_tcp(c.request);
        EXPECT_EQ(got.size(), c.expected.size()) << c.name;
        // Compared as a plain truth value so that a mismatch does not print the whole page; the
        // size check above gives the useful detail.
        EXPECT_TRUE(got == c.expected) << c.name;
    }
}

// A client that asks for / and then sends `burst` more bytes at once, then
// one byte every `trickle_ms` (0: none) and never closes, while reading
// the answer. Returns what it read and how long the handler took.
struct Pushy {
    std::string got;
    long handler_ms;
    bool let_go;  // the handler returned while the client was still there
};
Pushy keep_sending(std::size_t burst, int trickle_ms) {
    using clock = std::chrono::steady_clock;
    LoopbackPair pair = loopback_pair();
    EXPECT_GE(pair.server, 0);
    // Shared by three threads without a lock: the reader writes got, the server handler_ms and
    // this thread let_go. Both others are joined before it is returned.
    Pushy out = {"", 0, false};
    std::atomic<bool> handled{false};
    auto start = clock::now();
    std::thread server([&] {
        handle_connection(net_socket(pair.server));
        out.handler_ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count());
        handled = true;
    });
    std::thread reader([&] {
        char buf[65536];
        ssize_t n;
        while ((n = recv(pair.client, buf, sizeof buf, 0)) > 0) out.got.append(buf, std::size_t(n));
    });
    std::string request = "GET / HTTP/1.1\r\n\r\n" + std::string(burst, 'x');
    // A large burst may be sent only in part, or fail once the handler has closed; the result is
    // ignored because only the handler's behaviour counts.
    send(pair.client, request.data(), request.size(), MSG_NOSIGNAL);
    // Far beyond the drain's time bound, so a handler that never lets go makes let_go false
    // instead of keeping this loop running.
    auto give_up = start + std::chrono::seconds(20);
    while (!handled && clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(trickle_ms ? trickle_ms : 10));
        if (trickle_ms) send(pair.client, "x", 1, MSG_NOSIGNAL);
    }
    // Must be read before the shutdown below, which gives the handler its end of input and would
    // free it anyway.
    out.let_go = handled;
    shutdown(pair.client, SHUT_RDWR);  // ends the reader in any case
    reader.join();
    server.join();
    close(pair.client);
    return out;
}

TEST(Connection, AClientThatKeepsSendingIsLetGoAtTheBounds) {
    // Sending a little forever: the time bound ends the wait, and the
    // answer, sent before, arrived whole.
    Pushy trickle = keep_sending(0, 50);
    EXPECT_TRUE(trickle.let_go);
    // The drain may take its full 2000 ms; the other 3000 leave room for sending the page and for
    // a slow machine.
    EXPECT_LT(trickle.handler_ms, DRAIN_MAX_MS + 3000);
    EXPECT_TRUE(trickle.got == success(asset_page())) << trickle.got.size() << " bytes";

    // Sending much more than the bound at once: the handler stops reading
    // at the byte bound instead of waiting out the time bound.
    Pushy flood = keep_sending(4 * DRAIN_MAX_BYTES, 0);
    EXPECT_TRUE(flood.let_go);
    // Finishing before the time bound shows that the byte bound ended the drain.
    EXPECT_LT(flood.handler_ms, DRAIN_MAX_MS);
}

TEST(Connection, PeerClosingBeforeSendingGetsNothing) {
    EXPECT_EQ(exchange("", true), "");
}

TEST(Connection, OnlyTheFirst4095BytesAreRead) {
    // A target that starts beyond the first receive is never seen.
    std::string request = "GET" + std::string(4092, ' ') + "/sw.js HTTP/1.1\r\n\r\n";
    // "GET" and 4092 spaces fill the 4095 bytes of the first read exactly, so the router finds no
    // target, keeps "/" and answers with the page, not the worker.
    EXPECT_EQ(exchange(request), success(asset_page()));
}

}  // namespace
