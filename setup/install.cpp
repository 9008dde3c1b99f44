// Install flow: the game host file, the uninstaller beside it, two
// shortcuts, the uninstall entry and the offer to play. Only a missing
// game host file is an error; every other failing step is skipped.
#include <cwchar>

#include "paths.h"
#include "setup.h"
#include "texts.h"
#include "tramo_version.h"

namespace {

const std::uint32_t ONE = 1;
const wchar_t VERSION_TEXT[] = L"" TRAMO_VERSION_TEXT;

// One WriteFile of the whole image; anything short of all of it fails.
bool write_host(Platform& os, const wchar_t* host, const Payload& payload) {
    FileHandle file;
    if (!os.create_file(host, &file)) return false;
    std::uint32_t written = 0;
    bool ok = os.write_file(file, payload.data, payload.size, &written);
    os.close_file(file);
    return ok && written == payload.size;
}

void copy_self(Platform& os, const wchar_t* uninstaller) {
    wchar_t self[PATH_CHARS];
    std::uint32_t n = os.own_path(self);
    if (n == 0 || n >= std::uint32_t(PATH_CHARS)) return;  // missing or cut short
    os.copy_file(self, uninstaller);
}

void write_shortcut(Platform& os, int folder, const ProgramPaths& paths) {
    wchar_t dir[PATH_CHARS], link[PATH_CHARS];
    if (!os.folder_path(folder, dir)) return;
    if (!compose(link, {dir, L"\\", SHORTCUT_NAME})) return;
    os.save_shortcut({link, paths.host, paths.folder, paths.host, 0, GAME_NAME});
}

std::uint32_t string_bytes(const wchar_t* s) {
    return std::uint32_t(2 * (std::wcslen(s) + 1));  // UTF-16 with its terminator
}

void register_uninstall(Platform& os, const ProgramPaths& paths, std::uint32_t payload_size) {
    RegKey key;
    if (!os.reg_create_key(UNINSTALL_KEY, &key)) return;

    wchar_t uninstall_string[276];
    compose(uninstall_string, {L"\"", paths.uninstaller, L"\" /uninstall"});
    const std::uint32_t size_kib = payload_size / 1024;

    struct Value {
        const wchar_t* name;
        std::uint32_t type;
        const void* data;
        std::uint32_t size;
    };
    const Value values[] = {
        {L"DisplayName", REG_TYPE_SZ, GAME_NAME, string_bytes(GAME_NAME)},
        {L"DisplayVersion", REG_TYPE_SZ, VERSION_TEXT, string_bytes(VERSION_TEXT)},
        {L"Publisher", REG_TYPE_SZ, L"Vurelio", string_bytes(L"Vurelio")},
        {L"InstallLocation", REG_TYPE_SZ, paths.folder, string_bytes(paths.folder)},
        {L"UninstallString", REG_TYPE_SZ, uninstall_string, string_bytes(uninstall_string)},
        {L"DisplayIcon", REG_TYPE_SZ, paths.host, string_bytes(paths.host)},
        {L"EstimatedSize", REG_TYPE_DWORD, &size_kib, 4},
        {L"NoModify", REG_TYPE_DWORD, &ONE, 4},
        {L"NoRepair", REG_TYPE_DWORD, &ONE, 4},
    };
    for (const Value& v : values) os.reg_set_value(key, v.name, v.type, v.data, v.size);
    os.reg_close_key(key);
}

}  // namespace

int run_install(Platform& os, const ProgramPaths& paths, const Payload& payload) {
    if (os.message_box(INSTALL_QUESTION, INSTALL_CAPTION, BOX_YES_NO | BOX_ICON_QUESTION) !=
        BOX_ANSWER_YES)
        return 0;

    os.create_directory(paths.folder);  // may exist already
    if (!write_host(os, paths.host, payload)) {
        os.message_box(WRITE_FAILURE, INSTALL_CAPTION, BOX_OK | BOX_ICON_ERROR);
        return 1;
    }
    copy_self(os, paths.uninstaller);

    // COM only around the shell links; balanced only when it started.
    bool com = os.com_start();
    write_shortcut(os, FOLDER_DESKTOP, paths);
    write_shortcut(os, FOLDER_PROGRAMS, paths);
    if (com) os.com_end();

    register_uninstall(os, paths, payload.size);

    if (os.message_box(PLAY_NOW_QUESTION, INSTALL_CAPTION, BOX_YES_NO | BOX_ICON_INFORMATION) ==
        BOX_ANSWER_YES)
        os.shell_open(paths.host, nullptr, paths.folder, SHOW_NORMAL);
    return 0;
}
