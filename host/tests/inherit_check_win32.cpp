// Windows platform layer, run under Wine by wine_test.sh: the host's
// listening and accepted sockets must not reach a process it starts, even
// one started with handle inheritance on. A plain socket() is the control:
// it does reach the child, so the check can tell the difference.
//   host_inherit_check.exe               the check (exit code 0: passed)
//   host_inherit_check.exe child H...    reports which handles it holds
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"

namespace {

// In the child: bit i of the exit code is set when argument i names a
// handle of this process. The parent put its sockets far above the few
// handles a new process opens for itself, so only inheritance puts one there.
// (Under Wine an inherited socket does not answer getsockopt in the child,
// so the handle itself is what is looked for.)
int child(int argc, char** argv) {
    int seen = 0;
    for (int i = 0; i < argc && i < 8; i++) {
        HANDLE h = reinterpret_cast<HANDLE>(std::strtoull(argv[i], nullptr, 10));
        DWORD flags = 0;
        if (GetHandleInformation(h, &flags)) seen |= 1 << i;
    }
    return seen;
}

bool inheritable(net_socket s) {
    DWORD flags = 0;
    return GetHandleInformation(reinterpret_cast<HANDLE>(s), &flags) && (flags & HANDLE_FLAG_INHERIT);
}

int broken(const char* step) {
    std::printf("FAIL: could not %s\n", step);
    return 2;
}

int failures = 0;
void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    if (!ok) failures++;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "child") == 0) return child(argc - 2, argv + 2);

    if (!net_start()) return broken("start Windows Sockets");
    // Lifts the sockets' handle values above any the child opens itself.
    const int PADDING = 400;
    for (int i = 0; i < PADDING; i++)
        if (!CreateEventA(nullptr, TRUE, FALSE, nullptr)) return broken("create the padding");
    SOCKET control = socket(AF_INET, SOCK_STREAM, 0);
    net_socket listener = net_stream_socket();
    if (control == INVALID_SOCKET || listener == NET_INVALID || !net_bind_loopback(listener, 0) ||
        !net_listen(listener, 16))
        return broken("listen");
    SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(u_short(net_bound_port(listener)));
    if (connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return broken("connect");
    net_socket accepted = net_accept(listener);
    if (accepted == NET_INVALID) return broken("accept");

    check(inheritable(net_socket(control)), "a plain socket is inheritable (the control)");
    check(!inheritable(listener), "the listening socket is not inheritable");
    check(!inheritable(accepted), "an accepted socket is not inheritable");

    // A child started with inheritance on sees the control socket only.
    char self[MAX_PATH];
    if (!GetModuleFileNameA(nullptr, self, sizeof self)) return broken("find itself");
    char command[MAX_PATH + 128];
    std::snprintf(command, sizeof command, "\"%s\" child %llu %llu %llu", self,
                  (unsigned long long)control, (unsigned long long)listener, (unsigned long long)accepted);
    STARTUPINFOA si;
    std::memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        return broken("start the child");
    WaitForSingleObject(pi.hProcess, 30000);
    DWORD seen = 255;
    GetExitCodeProcess(pi.hProcess, &seen);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    check(seen != 255 && (seen & 1), "the child holds the control socket");
    check(seen != 255 && !(seen & 2), "the child does not hold the listening socket");
    check(seen != 255 && !(seen & 4), "the child does not hold the accepted socket");

    closesocket(client);
    closesocket(control);
    net_close(accepted);
    net_close(listener);
    return failures ? 1 : 0;
}
