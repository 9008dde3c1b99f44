// Start-up and the connection loop of the game host.
#pragma once

// Runs the host; returns 1 after a start-up failure, never after a good start.
int run_host();
