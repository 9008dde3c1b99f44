// Uninstall flow: shortcuts, uninstall entry and game host file go now; the
// uninstaller and the install folder go after this program has ended, by a
// hidden cmd.exe. No deletion result is looked at.
#include "paths.h"
#include "setup.h"
#include "texts.h"

// No path of the user's is written into the command, where cmd.exe would
// expand %var% and act on & | < > ^ in it: the shell inherits the local
// application data folder as its working folder (set directly, never
// parsed) and names the two by their fixed relative names. /d keeps an
// AutoRun command from moving it elsewhere first.
const wchar_t REMOVAL_COMMAND[] =
    L"/d /c ping -n 3 127.0.0.1 >nul & del /q Tramontilia\\Desinstalar.exe & rmdir Tramontilia";

namespace {

void delete_shortcut(Platform& os, int folder) {
    wchar_t dir[PATH_CHARS], link[PATH_CHARS];
    if (!os.folder_path(folder, dir)) return;
    if (!compose(link, {dir, L"\\", SHORTCUT_NAME})) return;
    os.delete_file(link);
}

// The pings give this program about two seconds to end before its file is
// deleted; rmdir without /s removes the folder only when it is empty.
void start_deferred_removal(Platform& os, const ProgramPaths& paths) {
    // cmd.exe cannot start in a UNC folder and would run in the Windows
    // folder instead: there the relative names mean something else.
    if (paths.appdata[0] == L'\\' && paths.appdata[1] == L'\\') return;
    if (!os.set_current_directory(paths.appdata)) return;
    os.shell_open(L"cmd.exe", REMOVAL_COMMAND, nullptr, SHOW_HIDE);
}

}  // namespace

int run_uninstall(Platform& os, const ProgramPaths& paths) {
    if (os.message_box(UNINSTALL_QUESTION, UNINSTALL_CAPTION, BOX_YES_NO | BOX_ICON_QUESTION) !=
        BOX_ANSWER_YES)
        return 0;

    delete_shortcut(os, FOLDER_DESKTOP);
    delete_shortcut(os, FOLDER_PROGRAMS);
    os.reg_delete_key(UNINSTALL_KEY);
    os.delete_file(paths.host);

    os.message_box(GOODBYE, UNINSTALL_CAPTION, BOX_OK | BOX_ICON_INFORMATION);
    start_deferred_removal(os, paths);
    return 0;
}
