// Runs the built game host as a child process for the start-up and load
// tests, with a stand-in xdg-open on PATH that records the opened address
// and the descriptors it inherited, and may stay behind like a browser.
#pragma once
#include <sys/types.h>

#include <string>

struct HostProcess {
    pid_t pid = -1;
    int out_fd = -1;
    std::string stub_dir;
    std::string output;   // what it printed so far
    int port = 0;         // read from the printed address
    int opener_lingers_s = 0;  // the stand-in opener then sleeps this long

    bool start();                      // false when it did not print an address in time
    bool read_until(const std::string& text, int timeout_ms);
    std::string opened_address(int timeout_ms);  // what the stub xdg-open received
    std::string opener_descriptors();  // what its descriptors pointed at, one a line
    void stop();
    ~HostProcess() { stop(); }
};

// Connects to 127.0.0.1:port, sends request (if any), reads to EOF.
std::string http_exchange(int port, const std::string& request);

// A TCP connection over loopback with both ends in this process: {client,
// server}, or {-1, -1}. Real TCP, so an unread request makes close reset.
struct LoopbackPair {
    int client;
    int server;
};
LoopbackPair loopback_pair();
