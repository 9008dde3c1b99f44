// Feeds arbitrary bytes to the connection handler through a scripted socket:
// the first bytes choose how short each send is, the rest is the request.
// Every run must end in one of the six complete answers (or nothing, for an
// empty request) with the socket closed exactly once.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assets.h"
#include "http.h"

namespace {

struct Script {
    const uint8_t* data;
    size_t size;
    uint8_t send_limits[4];
    int sends;
    std::string sent;
    int closes;
};
Script g;

std::string success(const Asset& a) {
    char header[256];
    int n = std::snprintf(header, sizeof header,
                          "HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %llu\r\n"
                          "Cache-Control: no-cache\r\nConnection: close\r\n\r\n",
                          a.content_type, (unsigned long long)a.size);
    return std::string(header, size_t(n)) + std::string(reinterpret_cast<const char*>(a.data), a.size);
}

}  // namespace

long net_recv(net_socket, char* buf, size_t len) {
    size_t n = g.size < len ? g.size : len;
    std::memcpy(buf, g.data, n);
    return long(n);
}

long net_send(net_socket, const void* buf, size_t len) {
    // Partial sends of 1..256 bytes, chosen by the input, then whole sends.
    size_t limit = g.sends < 4 ? size_t(g.send_limits[g.sends]) + 1 : len;
    g.sends++;
    size_t n = len < limit ? len : limit;
    g.sent.append(static_cast<const char*>(buf), n);
    return long(n);
}

void net_close(net_socket) { g.closes++; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string answers[] = {
        success(asset_page()), success(asset_manifest()), success(asset_service_worker()),
        success(asset_icon192()), success(asset_icon512()), std::string(NOT_FOUND_RESPONSE)};
    g = Script();
    size_t head = size < 4 ? size : 4;
    std::memcpy(g.send_limits, data, head);
    g.data = data + head;
    g.size = size - head;

    handle_connection(net_socket(7));

    if (g.closes != 1) std::abort();
    if (g.size == 0) {
        if (!g.sent.empty()) std::abort();
        return 0;
    }
    for (const std::string& a : answers)
        if (g.sent == a) return 0;
    std::abort();
}
