// Start-up and the connection loop of the game host.
#pragma once
#include <cstddef>

// Connections served at once; further ones wait in the listen queue until
// one of these ends.
const int CONNECTION_LIMIT = 256;
// The handler takes its request from one receive, so this limit on it is
// the whole request's deadline, however slowly the bytes come.
const int REQUEST_DEADLINE_MS = 10000;
// A client that takes none of the answer for this long is given up.
const int SEND_STALL_MS = 10000;
// One connection needs a few kilobytes of stack; the systems' defaults
// (1 to 8 MB each) would make a few hundred threads cost gigabytes.
const std::size_t CONNECTION_STACK_BYTES = 256 * 1024;

// Runs the host; returns 1 after a start-up failure, never after a good start.
int run_host();
