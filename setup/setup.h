// The setup driver's flows, written once against the Platform seam: start,
// install (with its shortcuts and uninstall entry) and uninstall.
#pragma once
#include <cstdint>

#include "platform.h"

// The game host image carried inside the setup driver, written out as is.
struct Payload {
    const unsigned char* data;
    std::uint32_t size;
};

// The three program paths, composed once at start, and the folder they
// are composed over.
struct ProgramPaths {
    wchar_t appdata[PATH_CHARS];
    wchar_t folder[PATH_CHARS];
    wchar_t host[PATH_CHARS];
    wchar_t uninstaller[PATH_CHARS];
};

// Composes the program paths and runs the flow the command line asks for;
// returns the exit code.
int run_setup(Platform& os, const Payload& payload);

int run_install(Platform& os, const ProgramPaths& paths, const Payload& payload);
int run_uninstall(Platform& os, const ProgramPaths& paths);
