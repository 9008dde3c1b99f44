// Start-up in its fixed order (network, title, socket, bind with fallback,
// listen, announce, browser) and the accept loop that hands every
// connection to a detached thread, or serves it inline when none starts.
#include "server.h"

#include <cstdio>
#include <cstdlib>

#include "http.h"
#include "platform.h"

namespace {

const char* const BANNER_LINE = "==========================================";
const unsigned short PREFERRED_PORT = 17890;
const int BACKLOG = 16;
const int ACCEPT_RETRY_PAUSE_MS = 10;

int fail(const char* line) {
    std::puts(line);
    return 1;
}

void connection_thread(void* cell) {
    net_socket s = *static_cast<net_socket*>(cell);
    handle_connection(s);
    std::free(cell);
}

void serve_forever(net_socket listener) {
    int failed_accepts = 0;
    for (;;) {
        net_socket client = net_accept(listener);
        if (client == NET_INVALID) {
            // A lone failure is retried at once; a run of them (out of file
            // handles, say) gets a short pause instead of a busy loop.
            if (++failed_accepts > 1) sleep_ms(ACCEPT_RETRY_PAUSE_MS);
            continue;
        }
        failed_accepts = 0;
        net_socket* cell = static_cast<net_socket*>(std::malloc(sizeof(net_socket)));
        if (!cell) {
            net_close(client);
            continue;
        }
        *cell = client;
        if (!thread_start_detached(connection_thread, cell)) {
            handle_connection(client);
            std::free(cell);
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
