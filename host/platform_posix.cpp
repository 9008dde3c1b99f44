// POSIX sockets and threads, and xdg-open for the browser (where present).
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "platform.h"

extern char** environ;

bool net_start() {
    // A peer that closes early must not kill the process on send.
    signal(SIGPIPE, SIG_IGN);
    // The browser opener is never waited for: let the kernel reap it.
    signal(SIGCHLD, SIG_IGN);
    // Connection threads only free a small block or two: without this, the
    // first free on each gives it an arena of its own, 64 MB of address space.
    mallopt(M_ARENA_MAX, 1);
    return true;
}

// Close-on-exec from the start (not set afterwards), so that no spawn on
// another thread can come in between.
net_socket net_stream_socket() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? NET_INVALID : net_socket(fd);
}

void net_reuse_address(net_socket s) {
    int one = 1;
    setsockopt(int(s), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
}

bool net_bind_loopback(net_socket s, unsigned short port) {
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    return bind(int(s), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

bool net_listen(net_socket s, int backlog) { return listen(int(s), backlog) == 0; }

int net_bound_port(net_socket s) {
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(int(s), reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

net_socket net_accept(net_socket listener) {
    int fd = accept4(int(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? NET_INVALID : net_socket(fd);
}

long net_recv(net_socket s, char* buf, std::size_t len) {
    ssize_t n;
    do n = recv(int(s), buf, len, 0);
    while (n < 0 && errno == EINTR);
    return long(n);
}

long net_send(net_socket s, const void* buf, std::size_t len) {
    ssize_t n;
    do n = send(int(s), buf, len, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return long(n);
}

void net_shutdown_send(net_socket s) { shutdown(int(s), SHUT_WR); }

bool net_wait_readable(net_socket s, int timeout_ms) {
    // A signal restarts the wait for the time that is left, not all of it.
    std::int64_t deadline = clock_ms() + timeout_ms;
    for (;;) {
        pollfd p = {int(s), POLLIN, 0};
        int rc = poll(&p, 1, timeout_ms);
        if (rc > 0) return true;  // data, end of stream or an error: recv tells which
        if (rc == 0 || errno != EINTR) return false;
        std::int64_t left = deadline - clock_ms();
        if (left <= 0) return false;
        timeout_ms = int(left);
    }
}

namespace {
timeval as_timeval(int ms) {
    timeval t;
    t.tv_sec = ms / 1000;
    t.tv_usec = suseconds_t(ms % 1000) * 1000;
    return t;
}
}  // namespace

bool net_set_timeouts(net_socket s, int receive_ms, int send_ms) {
    timeval receive_limit = as_timeval(receive_ms), send_limit = as_timeval(send_ms);
    return setsockopt(int(s), SOL_SOCKET, SO_RCVTIMEO, &receive_limit, sizeof receive_limit) == 0 &&
           setsockopt(int(s), SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit) == 0;
}

void net_close(net_socket s) { close(int(s)); }

namespace {
struct ThreadStart {
    void (*fn)(void*);
    void* arg;
};

void* thread_main(void* p) {
    ThreadStart start = *static_cast<ThreadStart*>(p);
    delete static_cast<ThreadStart*>(p);
    start.fn(start.arg);
    return nullptr;
}
}  // namespace

bool thread_start_detached(void (*fn)(void*), void* arg, std::size_t stack_bytes) {
    ThreadStart* start = new (std::nothrow) ThreadStart{fn, arg};
    if (!start) return false;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // Refused below the system's minimum: the default size is used then.
    pthread_attr_setstacksize(&attr, stack_bytes);
    pthread_t id;
    int rc = pthread_create(&id, &attr, thread_main, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete start;
        return false;
    }
    return true;
}

void sleep_ms(int ms) { usleep(useconds_t(ms) * 1000); }

std::int64_t clock_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void console_set_title(const char* title) {
    // Only a terminal has a title to set.
    if (!isatty(STDOUT_FILENO)) return;
    std::fputs("\033]0;", stdout);
    std::fputs(title, stdout);
    std::fputs("\007", stdout);
}

void open_browser(const char* url) {
    // The address goes in as one argument: no shell sees it.
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The child gets default signal handling back (ours ignores SIGCHLD).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    posix_spawnp(&pid, "xdg-open", &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
}
