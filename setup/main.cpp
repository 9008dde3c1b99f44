// Instalar-Tramontilia.exe: installs the game host for the current user, or
// with "/uninstall" removes it again. A GUI program with no window of its
// own: it speaks only through message boxes.
#include <windows.h>

#include "payload.h"
#include "platform_win32.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    Win32Platform os;
    return run_setup(os, payload_image());
}
