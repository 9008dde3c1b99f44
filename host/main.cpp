// Tramontilia.exe: serves the game on loopback and opens the browser.
#include "server.h"

int main() { return run_host(); }
