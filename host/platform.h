// The operating system as the game host sees it: sockets, threads, the
// console title and the browser. One implementation per platform
// (platform_posix.cpp, platform_win32.cpp); the logic calls only these.
#pragma once
#include <cstddef>
#include <cstdint>

typedef std::uintptr_t net_socket;  // a SOCKET on Windows, a file descriptor elsewhere
const net_socket NET_INVALID = ~net_socket(0);

// Every socket is created so that no process started by the host (the
// browser) inherits it: a browser outliving the host would keep the port.
bool net_start();                              // Windows Sockets 2.2 where needed
net_socket net_stream_socket();                // IPv4 stream socket, not inherited
void net_reuse_address(net_socket s);          // SO_REUSEADDR = 1, result ignored
bool net_bind_loopback(net_socket s, unsigned short port);  // 127.0.0.1:port
bool net_listen(net_socket s, int backlog);
int net_bound_port(net_socket s);              // port in host byte order
net_socket net_accept(net_socket listener);    // not inherited; NET_INVALID on failure
// recv and send resume after an interrupting signal instead of failing.
long net_recv(net_socket s, char* buf, std::size_t len);        // <= 0: closed or error
long net_send(net_socket s, const void* buf, std::size_t len);  // <= 0: error
void net_shutdown_send(net_socket s);          // end of our data (FIN); result ignored
// True when s has data or its end to read; false on time-out or error.
bool net_wait_readable(net_socket s, int timeout_ms);
// Instead of waiting for ever, a recv on s that gets nothing for receive_ms
// fails, and a send that finds no room for send_ms returns what it has
// passed on (or fails). False when the system refused either limit.
bool net_set_timeouts(net_socket s, int receive_ms, int send_ms);
void net_close(net_socket s);

// Starts fn(arg) on a detached thread with a stack of stack_bytes; false
// when no thread could be started.
bool thread_start_detached(void (*fn)(void*), void* arg, std::size_t stack_bytes);

void sleep_ms(int ms);
std::int64_t clock_ms();                       // monotonic milliseconds

void console_set_title(const char* title);
void open_browser(const char* url);            // failure is ignored
