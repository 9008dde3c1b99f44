#include "setup.h"

#include "paths.h"

int run_setup(Platform& os, const Payload& payload) {
    ProgramPaths paths;
    if (!os.folder_path(FOLDER_LOCAL_APPDATA, paths.appdata)) return 1;

    // A folder too long for the program paths is as unusable as a missing one.
    if (!compose(paths.folder, {paths.appdata, L"\\Tramontilia"}) ||
        !compose(paths.host, {paths.folder, L"\\Tramontilia.exe"}) ||
        !compose(paths.uninstaller, {paths.folder, L"\\Desinstalar.exe"}))
        return 1;

    if (asks_uninstall(os.command_line())) return run_uninstall(os, paths);
    return run_install(os, paths, payload);
}
