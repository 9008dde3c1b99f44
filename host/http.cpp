// Request routing for the game host: the method, version, headers and body
// are never looked at; only the target, cut at "?", picks the asset.
#include "http.h"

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
};

void set_success(Reply* reply, const Asset& a) {
    int n = std::snprintf(reply->header, sizeof reply->header,
                          "HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %llu\r\n"
                          "Cache-Control: no-cache\r\nConnection: close\r\n\r\n",
                          a.content_type, (unsigned long long)a.size);
    reply->header_len = n < 0 ? 0 : std::size_t(n);
    reply->body = a.data;
    reply->body_len = a.size;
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

}  // namespace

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
    if (n > 0) {
        buf[n] = '\0';
        Reply reply;
        route_request(buf, &reply);
        send_block(s, reply.header, reply.header_len);
        send_block(s, reply.body, reply.body_len);
    }
    net_close(s);
}
