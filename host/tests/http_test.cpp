// Request routing: raw first chunks in, exact response bytes out; and the
// connection handler over a real socket pair.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "assets.h"
#include "http.h"

namespace {

std::string reply_bytes(const Reply& r) {
    std::string out(r.header, r.header_len);
    if (r.body) out.append(reinterpret_cast<const char*>(r.body), r.body_len);
    return out;
}

std::string success(const Asset& a) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(a.content_type) +
           "\r\nContent-Length: " + std::to_string(a.size) +
           "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n" +
           std::string(reinterpret_cast<const char*>(a.data), a.size);
}

const std::string NOT_FOUND = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

std::string answer(const std::string& request) {
    Reply r;
    route_request(request.c_str(), &r);
    return reply_bytes(r);
}

TEST(Routing, EachRequestGetsItsExactResponse) {
    const std::string target600 = "/" + std::string(599, 'a');
    const std::string target511 = "/jogar.html" + std::string(600, '?');  // cut to 511, query still cut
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

TEST(Routing, AssetsAreTheBuiltFiles) {
    struct {
        const Asset& asset;
        const char* file;
    } files[] = {
        {asset_page(), "jogar.html"},         {asset_manifest(), "manifest.webmanifest"},
        {asset_service_worker(), "sw.js"},    {asset_icon192(), "icone-192.png"},
        {asset_icon512(), "icone-512.png"},
    };
    for (auto& f : files) {
        std::string path = std::string(TRAMO_ASSET_DIR_FOR_TESTS) + "/" + f.file;
        FILE* in = std::fopen(path.c_str(), "rb");
        ASSERT_NE(in, nullptr) << path;
        std::string bytes;
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.append(buf, n);
        std::fclose(in);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.asset.data), f.asset.size), bytes) << f.file;
    }
}

std::string exchange(const std::string& request, bool close_first = false) {
    int sv[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    if (close_first) shutdown(sv[0], SHUT_WR);
    else EXPECT_EQ(write(sv[0], request.data(), request.size()), ssize_t(request.size()));
    std::thread server([&] { handle_connection(net_socket(sv[1])); });
    std::string got;
    char buf[65536];
    ssize_t n;
    while ((n = read(sv[0], buf, sizeof buf)) > 0) got.append(buf, size_t(n));
    server.join();
    close(sv[0]);
    return got;
}

TEST(Connection, AnswersOnceAndCloses) {
    EXPECT_EQ(exchange("GET /sw.js HTTP/1.1\r\n\r\n"), success(asset_service_worker()));
    EXPECT_EQ(exchange("GET /nada HTTP/1.1\r\n\r\n"), NOT_FOUND);
    // The whole page arrives even though the socket takes it in many parts.
    EXPECT_EQ(exchange("GET / HTTP/1.1\r\n\r\n"), success(asset_page()));
}

TEST(Connection, PeerClosingBeforeSendingGetsNothing) {
    EXPECT_EQ(exchange("", true), "");
}

TEST(Connection, OnlyTheFirst4095BytesAreRead) {
    // A target that starts beyond the first receive is never seen.
    std::string request = "GET" + std::string(4092, ' ') + "/sw.js HTTP/1.1\r\n\r\n";
    EXPECT_EQ(exchange(request), success(asset_page()));
}

}  // namespace
