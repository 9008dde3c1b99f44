// Win32 behind the setup driver's Platform: wide-character calls throughout,
// COM's IShellLinkW for the shortcuts.
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform_win32.h"

// These asserts tie the constants in platform.h to the Win32 ones at compile time. The methods
// below hand folder numbers, box flags, registry types and show commands on untranslated, so a
// differing value has to stop the build instead of reaching Windows with another meaning.
static_assert(FOLDER_PROGRAMS == CSIDL_PROGRAMS, "CSIDL");
static_assert(FOLDER_DESKTOP == CSIDL_DESKTOPDIRECTORY, "CSIDL");
static_assert(FOLDER_LOCAL_APPDATA == CSIDL_LOCAL_APPDATA, "CSIDL");
static_assert(BOX_OK == MB_OK && BOX_YES_NO == MB_YESNO, "MessageBox flags");
static_assert(BOX_ICON_ERROR == MB_ICONERROR && BOX_ICON_QUESTION == MB_ICONQUESTION &&
                  BOX_ICON_INFORMATION == MB_ICONINFORMATION,
              "MessageBox icons");
static_assert(BOX_ANSWER_YES == IDYES, "MessageBox answer");
static_assert(REG_TYPE_SZ == REG_SZ && REG_TYPE_DWORD == REG_DWORD, "registry types");
static_assert(SHOW_HIDE == SW_HIDE && SHOW_NORMAL == SW_SHOWNORMAL, "show commands");
// string_bytes in install.cpp counts two bytes for each wchar_t, and the W calls take UTF-16; a
// wider wchar_t would break both.
static_assert(sizeof(wchar_t) == 2, "UTF-16 strings");

const char* Win32Platform::command_line() { return GetCommandLineA(); }

bool Win32Platform::folder_path(int folder, wchar_t (&out)[PATH_CHARS]) {
    // An HRESULT is negative on failure, so this is the SUCCEEDED test. The call expects room for
    // MAX_PATH characters, which the array reference in the signature guarantees.
    return SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, out) >= 0;
}

int Win32Platform::message_box(const wchar_t* text, const wchar_t* caption, unsigned flags) {
    return MessageBoxW(nullptr, text, caption, flags);
}

bool Win32Platform::create_directory(const wchar_t* path) {
    // False also covers a folder that already exists, so the result alone does not tell whether
    // the folder can be used.
    return CreateDirectoryW(path, nullptr) != 0;
}

bool Win32Platform::create_file(const wchar_t* path, FileHandle* out) {
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null. In that case out stays
    // unset and there is nothing to close.
    if (h == INVALID_HANDLE_VALUE) return false;
    *out = FileHandle(h);
    return true;
}

bool Win32Platform::write_file(FileHandle file, const void* data, std::uint32_t size,
                               std::uint32_t* written) {
    // Starting at zero gives *written a defined value even when the write fails; it is copied out
    // on both outcomes.
    DWORD n = 0;
    BOOL ok = WriteFile(HANDLE(file), data, size, &n, nullptr);
    *written = n;
    return ok != 0;
}

void Win32Platform::close_file(FileHandle file) { CloseHandle(HANDLE(file)); }

std::uint32_t Win32Platform::own_path(wchar_t (&out)[PATH_CHARS]) {
    return GetModuleFileNameW(nullptr, out, PATH_CHARS);
}

bool Win32Platform::copy_file(const wchar_t* from, const wchar_t* to) {
    return CopyFileW(from, to, FALSE) != 0;
}

bool Win32Platform::delete_file(const wchar_t* path) { return DeleteFileW(path) != 0; }

// CoInitialize returns S_FALSE when COM is already running on this thread. That counts as success
// here and still needs its own com_end; a real failure must not be balanced.
bool Win32Platform::com_start() { return SUCCEEDED(CoInitialize(nullptr)); }

void Win32Platform::com_end() { CoUninitialize(); }

// One COM object is used through two interfaces: IShellLinkW takes the fields, IPersistFile writes
// the .lnk file. COM must be running on the thread, or CoCreateInstance fails and the result is
// false.
bool Win32Platform::save_shortcut(const Shortcut& s) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    link->SetPath(s.target);
    link->SetWorkingDirectory(s.working_dir);
    link->SetIconLocation(s.icon_file, s.icon_index);
    link->SetDescription(s.description);
    bool saved = false;
    IPersistFile* file = nullptr;
    // QueryInterface adds a reference of its own, so file and link are each released once, whether
    // or not Save succeeds.
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        saved = SUCCEEDED(file->Save(s.link_file, TRUE));
        file->Release();
    }
    link->Release();
    return saved;
}

bool Win32Platform::reg_create_key(const wchar_t* subkey, RegKey* out) {
    HKEY key;
    // An existing key is opened rather than refused, so installing again overwrites its values.
    // KEY_SET_VALUE is the only right that reg_set_value needs.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    *out = RegKey(key);
    return true;
}

bool Win32Platform::reg_set_value(RegKey key, const wchar_t* name, std::uint32_t type,
                                  const void* data, std::uint32_t size) {
    return RegSetValueExW(HKEY(key), name, 0, type, static_cast<const BYTE*>(data), size) ==
           ERROR_SUCCESS;
}

void Win32Platform::reg_close_key(RegKey key) { RegCloseKey(HKEY(key)); }

bool Win32Platform::reg_delete_key(const wchar_t* subkey) {
    // The key's values go with it, but RegDeleteKeyW refuses a key that still has subkeys.
    return RegDeleteKeyW(HKEY_CURRENT_USER, subkey) == ERROR_SUCCESS;
}

bool Win32Platform::set_current_directory(const wchar_t* path) {
    // Windows keeps a process's current directory open, so a folder cannot be removed while a
    // process works in it.
    return SetCurrentDirectoryW(path) != 0;
}

bool Win32Platform::shell_open(const wchar_t* file, const wchar_t* params, const wchar_t* dir,
                               int show) {
    // ShellExecuteW reports success with a value above 32.
    return INT_PTR(ShellExecuteW(nullptr, L"open", file, params, dir, show)) > 32;
}
