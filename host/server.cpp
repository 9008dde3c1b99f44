// Start-up in its fixed order (network, title, socket, bind with fallback,
// listen, announce, browser) and the accept loop that hands every
// connection, with its time limits set, to a detached thread of its own,
// at most CONNECTION_LIMIT at once.
#include "server.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "http.h"
#include "platform.h"

namespace {

const char* const BANNER_LINE = "==========================================";
const unsigned short PREFERRED_PORT = 17890;
const int BACKLOG = 16;
const int ACCEPT_RETRY_PAUSE_MS = 10;
const int AT_LIMIT_PAUSE_MS = 5;

// Connections handed to a thread and not done yet; the connection threads
// share nothing else.
std::atomic<int> connections_open{0};

int fail(const char* line) {
    std::puts(line);
    return 1;
}

void connection_thread(void* cell) {
    net_socket s = *static_cast<net_socket*>(cell);
    handle_connection(s);
    std::free(cell);
    connections_open.fetch_sub(1);
}

void serve_forever(net_socket listener) {
    int failed_accepts = 0;
    for (;;) {
        // At the limit, newcomers wait in the listen queue; the time limits
        // make sure that one of the open connections ends soon.
        while (connections_open.load() >= CONNECTION_LIMIT) sleep_ms(AT_LIMIT_PAUSE_MS);
        net_socket client = net_accept(listener);
        if (client == NET_INVALID) {
            // A lone failure is retried at once; a run of them (out of file
            // handles, say) gets a short pause instead of a busy loop.
            if (++failed_accepts > 1) sleep_ms(ACCEPT_RETRY_PAUSE_MS);
            continue;
        }
        failed_accepts = 0;
        // Without its limits a silent client would hold its thread for ever.
        if (!net_set_timeouts(client, REQUEST_DEADLINE_MS, SEND_STALL_MS)) {
            net_close(client);
            continue;
        }
        net_socket* cell = static_cast<net_socket*>(std::malloc(sizeof(net_socket)));
        if (!cell) {
            net_close(client);
            continue;
        }
        *cell = client;
        connections_open.fetch_add(1);
        if (!thread_start_detached(connection_thread, cell, CONNECTION_STACK_BYTES)) {
            // Served here, one silent client would stall every other one:
            // close it unanswered instead (the browser's reload asks again).
            connections_open.fetch_sub(1);
            std::free(cell);
            net_close(client);
        }
    }
}

}  // namespace

int run_host() {
    if (!net_start()) return fail("Erro ao iniciar a rede.");
    console_set_title("Tramontilia: Vale dos Ventos");

    net_socket listener = net_stream_socket();
    if (listener == NET_INVALID) return fail("Erro ao criar o servidor do jogo.");
    net_reuse_address(listener);
    if (!net_bind_loopback(listener, PREFERRED_PORT) && !net_bind_loopback(listener, 0))
        return fail("Nao consegui abrir uma porta para o jogo.");
    if (!net_listen(listener, BACKLOG)) return fail("Erro ao escutar conexoes.");

    char address[128];
    std::snprintf(address, sizeof address, "http://127.0.0.1:%d/", net_bound_port(listener));

    std::puts(BANNER_LINE);
    std::puts("  Tramontilia: Vale dos Ventos");
    std::puts(BANNER_LINE);
    std::printf("O jogo abriu no seu navegador:\n  %s\n\n", address);
    std::puts("Se nao abrir sozinho, copie o endereco acima");
    std::puts("e cole no navegador.\n");
    std::puts(">>> Feche esta janela para sair do jogo. <<<");
    std::fflush(stdout);

    open_browser(address);
    serve_forever(listener);
    return 0;
}
