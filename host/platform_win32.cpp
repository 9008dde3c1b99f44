// Winsock 2.2, CreateThread, the console title and ShellExecuteA. Winsock 2
// has no interrupted calls (WSAEINTR came from the 1.1 cancel), so no retry.
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <new>

#include "platform.h"

bool net_start() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

namespace {
// Sockets are inheritable by default here, and a browser started by
// ShellExecuteA that outlived the host would keep the port taken.
void keep_from_children(SOCKET s) {
    SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
}
}  // namespace

net_socket net_stream_socket() {
    // Not inheritable from its creation on; what socket() makes is overlapped.
    SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, 0, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        // Systems older than Windows 7 SP1 refuse the flag.
        s = socket(AF_INET, SOCK_STREAM, 0);
        if (s == INVALID_SOCKET) return NET_INVALID;
        keep_from_children(s);
    }
    return net_socket(s);
}

void net_reuse_address(net_socket s) {
    int one = 1;
    setsockopt(SOCKET(s), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
}

bool net_bind_loopback(net_socket s, unsigned short port) {
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    return bind(SOCKET(s), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

bool net_listen(net_socket s, int backlog) { return listen(SOCKET(s), backlog) == 0; }

int net_bound_port(net_socket s) {
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    int len = sizeof addr;
    getsockname(SOCKET(s), reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

net_socket net_accept(net_socket listener) {
    SOCKET s = accept(SOCKET(listener), nullptr, nullptr);
    if (s == INVALID_SOCKET) return NET_INVALID;
    keep_from_children(s);  // it does not take the listener's setting (seen under Wine)
    return net_socket(s);
}

long net_recv(net_socket s, char* buf, std::size_t len) {
    return recv(SOCKET(s), buf, int(len), 0);
}

long net_send(net_socket s, const void* buf, std::size_t len) {
    // send takes an int count; larger blocks go out in several calls.
    int chunk = len > 0x40000000u ? 0x40000000 : int(len);
    return send(SOCKET(s), static_cast<const char*>(buf), chunk, 0);
}

void net_shutdown_send(net_socket s) { shutdown(SOCKET(s), SD_SEND); }

bool net_wait_readable(net_socket s, int timeout_ms) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(SOCKET(s), &readable);
    timeval t;
    t.tv_sec = timeout_ms / 1000;
    t.tv_usec = (timeout_ms % 1000) * 1000;
    return select(0, &readable, nullptr, nullptr, &t) > 0;  // data, end or error
}

// Winsock takes these limits as a DWORD of milliseconds. A recv or send
// that ran into one leaves the connection unusable: the caller closes it.
bool net_set_timeouts(net_socket s, int receive_ms, int send_ms) {
    DWORD receive_limit = DWORD(receive_ms), send_limit = DWORD(send_ms);
    return setsockopt(SOCKET(s), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&receive_limit),
                      sizeof receive_limit) == 0 &&
           setsockopt(SOCKET(s), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&send_limit),
                      sizeof send_limit) == 0;
}

void net_close(net_socket s) { closesocket(SOCKET(s)); }

namespace {
struct ThreadStart {
    void (*fn)(void*);
    void* arg;
};

DWORD WINAPI thread_main(LPVOID p) {
    ThreadStart start = *static_cast<ThreadStart*>(p);
    delete static_cast<ThreadStart*>(p);
    start.fn(start.arg);
    return 0;
}
}  // namespace

bool thread_start_detached(void (*fn)(void*), void* arg, std::size_t stack_bytes) {
    ThreadStart* start = new (std::nothrow) ThreadStart{fn, arg};
    if (!start) return false;
    // The size reserves the address space; without the flag it would only
    // set what is committed at first and reserve the executable's default.
    HANDLE h = CreateThread(nullptr, stack_bytes, thread_main, start, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!h) {
        delete start;
        return false;
    }
    CloseHandle(h);
    return true;
}

void sleep_ms(int ms) { Sleep(DWORD(ms)); }

std::int64_t clock_ms() { return std::int64_t(GetTickCount64()); }

void console_set_title(const char* title) { SetConsoleTitleA(title); }

void open_browser(const char* url) {
    ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL);
}
