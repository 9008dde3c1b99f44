// Request routing for the game host: the method, version, headers and body
// are never looked at; only the target, cut at "?", picks the asset.
#include "http.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "assets.h"

const char NOT_FOUND_RESPONSE[] =
    "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

namespace {

struct Route {
    const char* path;
    const Asset& (*asset)();
};

const Route ROUTES[] = {
    {"/", asset_page},
    {"/jogar.html", asset_page},
    {"/index.html", asset_page},
    {"/manifest.webmanifest", asset_manifest},
    {"/sw.js", asset_service_worker},
    {"/icone-192.png", asset_icon192},
    {"/favicon.ico", asset_icon192},
    {"/icone-512.png", asset_icon512},
    // The CDN's path on our own address, so the page's fallback keeps its hash.
    {"/peerjs@1.5.4/dist/peerjs.min.js", asset_peerjs},
};

void set_success(Reply* reply, const Asset& a) {
    reply->header_len = format_success_header(reply->header, sizeof reply->header, a.content_type, a.size);
    // A cut header would announce a wrong answer: send nothing instead.
    reply->body = reply->header_len ? a.data : nullptr;
    reply->body_len = reply->header_len ? a.size : 0;
}

// Sends the whole block, continuing partial sends; stops on an error.
void send_block(net_socket s, const void* data, std::size_t len) {
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
        long sent = net_send(s, p, len);
        if (sent <= 0) return;
        p += sent;
        len -= std::size_t(sent);
    }
}

// Closing a socket with request bytes still unread makes the system reset
// the connection, and the client then loses whatever part of the answer it
// has not read yet. So: end our side, read and drop what the client still
// sends until it closes too or a bound is reached, then close.
void close_gracefully(net_socket s, char* buf, std::size_t buf_len) {
    net_shutdown_send(s);
    const std::int64_t deadline = clock_ms() + DRAIN_MAX_MS;
    std::size_t drained = 0;
    while (drained < DRAIN_MAX_BYTES) {
        std::int64_t left = deadline - clock_ms();
        if (left <= 0 || !net_wait_readable(s, int(left))) break;
        std::size_t room = DRAIN_MAX_BYTES - drained;
        long n = net_recv(s, buf, room < buf_len ? room : buf_len);
        if (n <= 0) break;
        drained += std::size_t(n);
    }
    net_close(s);
}

}  // namespace

std::size_t format_success_header(char* out, std::size_t cap, const char* content_type,
                                  std::size_t length) {
    int n = std::snprintf(out, cap,
                          "HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %llu\r\n"
                          "Cache-Control: no-cache\r\nConnection: close\r\n\r\n",
                          content_type, (unsigned long long)length);
    return n < 0 || std::size_t(n) >= cap ? 0 : std::size_t(n);
}

void route_request(const char* request, Reply* reply) {
    char path[512];
    std::memset(path, 0, sizeof path);
    path[0] = '/';
    std::sscanf(request, "%*s %511s", path);
    if (char* query = std::strchr(path, '?')) *query = '\0';

    for (const Route& r : ROUTES) {
        if (std::strcmp(path, r.path) == 0) {
            set_success(reply, r.asset());
            return;
        }
    }
    std::memcpy(reply->header, NOT_FOUND_RESPONSE, sizeof NOT_FOUND_RESPONSE);
    reply->header_len = sizeof NOT_FOUND_RESPONSE - 1;
    reply->body = nullptr;
    reply->body_len = 0;
}

void handle_connection(net_socket s) {
    char buf[4096];
    long n = net_recv(s, buf, sizeof buf - 1);
    if (n <= 0) {  // closed before asking, or failed: nothing to answer
        net_close(s);
        return;
    }
    // The route is taken from this first read alone.
    buf[n] = '\0';
    Reply reply;
    route_request(buf, &reply);
    send_block(s, reply.header, reply.header_len);
    send_block(s, reply.body, reply.body_len);
    close_gracefully(s, buf, sizeof buf);
}
