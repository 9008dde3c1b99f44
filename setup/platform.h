// The operating system as the setup driver sees it: known folders, message
// boxes, files, its own path, shell links, the registry, the working folder
// and launching.
// platform_win32.cpp calls Win32; the tests use a recording fake.
// Constants carry the Win32 values so the Windows layer passes them through.
#pragma once
#include <cstdint>

const int PATH_CHARS = 260;  // MAX_PATH, terminator included

// Known folders (CSIDL values).
const int FOLDER_PROGRAMS = 0x0002;
const int FOLDER_DESKTOP = 0x0010;
const int FOLDER_LOCAL_APPDATA = 0x001c;

// Message box flags and the one answer that counts.
const unsigned BOX_OK = 0x00;
const unsigned BOX_YES_NO = 0x04;
const unsigned BOX_ICON_ERROR = 0x10;
const unsigned BOX_ICON_QUESTION = 0x20;
const unsigned BOX_ICON_INFORMATION = 0x40;
const int BOX_ANSWER_YES = 6;

// Registry value types.
const std::uint32_t REG_TYPE_SZ = 1;
const std::uint32_t REG_TYPE_DWORD = 4;

// Show commands for launched programs.
const int SHOW_HIDE = 0;
const int SHOW_NORMAL = 1;

typedef std::uintptr_t FileHandle;
typedef std::uintptr_t RegKey;

// What a shell link file holds; no arguments, hot key or show command.
struct Shortcut {
    const wchar_t* link_file;
    const wchar_t* target;
    const wchar_t* working_dir;
    const wchar_t* icon_file;
    int icon_index;
    const wchar_t* description;
};

struct Platform {
    virtual ~Platform() {}

    // The process's narrow command line, program name first.
    virtual const char* command_line() = 0;
    // False when the folder is not available; out holds at most 259 characters.
    virtual bool folder_path(int folder, wchar_t (&out)[PATH_CHARS]) = 0;
    // No owner window; returns the button pressed.
    virtual int message_box(const wchar_t* text, const wchar_t* caption, unsigned flags) = 0;

    virtual bool create_directory(const wchar_t* path) = 0;
    // Write access, no sharing, replacing any existing file.
    virtual bool create_file(const wchar_t* path, FileHandle* out) = 0;
    virtual bool write_file(FileHandle file, const void* data, std::uint32_t size,
                            std::uint32_t* written) = 0;
    virtual void close_file(FileHandle file) = 0;
    // Characters stored in out, as GetModuleFileNameW counts them: 0 on
    // failure, PATH_CHARS when the path was cut short.
    virtual std::uint32_t own_path(wchar_t (&out)[PATH_CHARS]) = 0;
    virtual bool copy_file(const wchar_t* from, const wchar_t* to) = 0;  // overwrites
    virtual bool delete_file(const wchar_t* path) = 0;

    virtual bool com_start() = 0;
    virtual void com_end() = 0;
    // Creates a shell link and saves it; false when no link object could be
    // made or saving was not possible.
    virtual bool save_shortcut(const Shortcut& shortcut) = 0;

    // Keys live under HKEY_CURRENT_USER.
    virtual bool reg_create_key(const wchar_t* subkey, RegKey* out) = 0;
    virtual bool reg_set_value(RegKey key, const wchar_t* name, std::uint32_t type,
                               const void* data, std::uint32_t size) = 0;
    virtual void reg_close_key(RegKey key) = 0;
    virtual bool reg_delete_key(const wchar_t* subkey) = 0;

    // The folder this process and what it starts work in.
    virtual bool set_current_directory(const wchar_t* path) = 0;
    // Opens file with the verb "open"; params and dir may be null.
    virtual bool shell_open(const wchar_t* file, const wchar_t* params, const wchar_t* dir,
                            int show) = 0;
};
