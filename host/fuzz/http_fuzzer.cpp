// Feeds arbitrary bytes to the connection handler through a scripted socket:
// the first four bytes choose how short each send is, the fifth how the
// client behaves once it has its answer, the rest is the request. Every run
// must end in one of the seven complete answers (or nothing, for an empty
// request), then our side's end, a drain that stops only at the client's
// close or at a bound, and the socket closed exactly once.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assets.h"
#include "http.h"

namespace {

// What the client does after its request.
enum Peer { CLOSES, STAYS_SILENT, FLOODS, TRICKLES };

struct Script {
    const uint8_t* data;  // the request, handed out by recv in order
    size_t size;
    size_t taken;
    uint8_t send_limits[4];
    Peer peer;
    int trickle_ms;       // the pause before each byte of a trickling client
    std::int64_t now;     // the scripted clock
    int sends;
    std::string sent;
    int shutdowns;
    std::int64_t shutdown_at;
    size_t sent_at_shutdown;
    size_t drained;       // bytes received after the shutdown
    int recvs;
    int closes;
    bool out_of_order;    // a call after the close, or a send after the shutdown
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

bool request_left() { return g.taken < g.size; }
// A client with an empty request closes without sending anything.
bool keeps_sending(Peer p) { return g.size > 0 && g.peer == p; }

}  // namespace

long net_recv(net_socket, char* buf, size_t len) {
    if (g.closes) g.out_of_order = true;
    g.recvs++;
    size_t n = 0;
    if (request_left()) {
        n = g.size - g.taken < len ? g.size - g.taken : len;
        std::memcpy(buf, g.data + g.taken, n);
        g.taken += n;
    } else if (keeps_sending(FLOODS)) {
        n = len;
        std::memset(buf, 'f', n);
    } else if (keeps_sending(TRICKLES)) {
        n = len ? 1 : 0;
        if (n) buf[0] = 't';
    }
    if (g.shutdowns) g.drained += n;
    return long(n);
}

bool net_wait_readable(net_socket, int timeout_ms) {
    if (g.closes) g.out_of_order = true;
    if (timeout_ms <= 0) std::abort();  // a wait without a time-out could last forever
    if (request_left() || g.peer == CLOSES || g.peer == FLOODS) return true;
    if (g.peer == TRICKLES && g.trickle_ms <= timeout_ms) {
        g.now += g.trickle_ms;
        return true;
    }
    g.now += timeout_ms;
    return false;
}

long net_send(net_socket, const void* buf, size_t len) {
    if (g.closes || g.shutdowns) g.out_of_order = true;
    // Partial sends of 1..256 bytes, chosen by the input, then whole sends.
    size_t limit = g.sends < 4 ? size_t(g.send_limits[g.sends]) + 1 : len;
    g.sends++;
    size_t n = len < limit ? len : limit;
    g.sent.append(static_cast<const char*>(buf), n);
    return long(n);
}

void net_shutdown_send(net_socket) {
    if (g.closes) g.out_of_order = true;
    g.shutdowns++;
    g.shutdown_at = g.now;
    g.sent_at_shutdown = g.sent.size();
}

void net_close(net_socket) { g.closes++; }

std::int64_t clock_ms() { return g.now; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string answers[] = {
        success(asset_page()), success(asset_manifest()), success(asset_service_worker()),
        success(asset_icon192()), success(asset_icon512()), success(asset_peerjs()),
        std::string(NOT_FOUND_RESPONSE)};
    g = Script();
    g.now = 1000000;
    size_t head = size < 5 ? size : 5;
    std::memcpy(g.send_limits, data, head < 4 ? head : 4);
    uint8_t peer = head == 5 ? data[4] : 0;
    g.peer = Peer(peer & 3);
    g.trickle_ms = 1 + (peer >> 2) * 40;  // 1 ms to beyond the time bound
    g.data = data + head;
    g.size = size - head;

    handle_connection(net_socket(7));

    if (g.closes != 1 || g.out_of_order) std::abort();
    if (g.size == 0) {  // closed before asking: no answer, nothing more
        if (!g.sent.empty() || g.shutdowns || g.recvs != 1) std::abort();
        return 0;
    }
    bool known = false;
    for (const std::string& a : answers) known = known || g.sent == a;
    if (!known || g.shutdowns != 1 || g.sent_at_shutdown != g.sent.size()) std::abort();

    // The drain keeps within its bounds and ends only for a reason.
    std::int64_t waited = g.now - g.shutdown_at;
    if (g.drained > DRAIN_MAX_BYTES || waited > DRAIN_MAX_MS) std::abort();
    bool client_closed = g.peer == CLOSES && !request_left();
    bool at_a_bound = g.drained == DRAIN_MAX_BYTES || waited == DRAIN_MAX_MS;
    if (!client_closed && !at_a_bound) std::abort();
    return 0;
}
