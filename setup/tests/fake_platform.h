// A Platform that answers from a script and records every call as one
// readable line (wide strings as UTF-8), so a test states a flow as the
// list of calls it expects.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform.h"

std::string utf8(const std::wstring& s);

struct FakePlatform : Platform {
    // Script.
    std::string cmd = "Instalar-Tramontilia.exe";
    std::map<int, std::wstring> folders = {
        {FOLDER_LOCAL_APPDATA, L"C:\\Users\\Ana\\AppData\\Local"},
        {FOLDER_DESKTOP, L"C:\\Users\\Ana\\Desktop"},
        {FOLDER_PROGRAMS, L"C:\\Users\\Ana\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
    };
    std::deque<int> answers;              // message box answers in order; IDOK (1) when empty
    std::set<std::string> failing;        // names of calls that report failure
    std::wstring self = L"C:\\Downloads\\Instalar-Tramontilia.exe";
    std::uint32_t own_path_result = 0;    // when set, own_path returns this instead
    std::int64_t short_by = 0;            // write_file reports this many bytes fewer

    // Record.
    std::vector<std::string> calls;
    std::vector<std::uint8_t> written;    // bytes given to write_file

    const char* command_line() override;
    bool folder_path(int folder, wchar_t (&out)[PATH_CHARS]) override;
    int message_box(const wchar_t* text, const wchar_t* caption, unsigned flags) override;
    bool create_directory(const wchar_t* path) override;
    bool create_file(const wchar_t* path, FileHandle* out) override;
    bool write_file(FileHandle file, const void* data, std::uint32_t size,
                    std::uint32_t* written) override;
    void close_file(FileHandle file) override;
    std::uint32_t own_path(wchar_t (&out)[PATH_CHARS]) override;
    bool copy_file(const wchar_t* from, const wchar_t* to) override;
    bool delete_file(const wchar_t* path) override;
    bool com_start() override;
    void com_end() override;
    bool save_shortcut(const Shortcut& shortcut) override;
    bool reg_create_key(const wchar_t* subkey, RegKey* out) override;
    bool reg_set_value(RegKey key, const wchar_t* name, std::uint32_t type, const void* data,
                       std::uint32_t size) override;
    void reg_close_key(RegKey key) override;
    bool reg_delete_key(const wchar_t* subkey) override;
    bool set_current_directory(const wchar_t* path) override;
    bool shell_open(const wchar_t* file, const wchar_t* params, const wchar_t* dir,
                    int show) override;

  private:
    bool ok(const char* call) const { return failing.count(call) == 0; }
};
