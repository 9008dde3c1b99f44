// Uninstall flow: shortcuts, uninstall entry and game host file go now; the
// uninstaller and the install folder go after this program has ended, by a
// hidden cmd.exe. No deletion result is looked at.
#include "paths.h"
#include "setup.h"
#include "texts.h"

// cmd.exe gets the two paths through its environment, never in the command
// text: a value expanded from a variable is not expanded again and keeps
// & | < > ^ ( ) literal inside the quotes, so a folder named with % or &
// still deletes exactly these two. /v:off keeps ! literal too.
const wchar_t REMOVAL_UNINSTALLER_VAR[] = L"TRAMO_DESINSTALADOR";
const wchar_t REMOVAL_FOLDER_VAR[] = L"TRAMO_PASTA";
const wchar_t REMOVAL_COMMAND[] =
    L"/v:off /c ping -n 3 127.0.0.1 >nul & del /q \"%TRAMO_DESINSTALADOR%\" & "
    L"rmdir \"%TRAMO_PASTA%\"";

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
    // Unset variables would reach cmd.exe as literal text: then do nothing.
    if (!os.set_environment(REMOVAL_UNINSTALLER_VAR, paths.uninstaller) ||
        !os.set_environment(REMOVAL_FOLDER_VAR, paths.folder))
        return;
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
