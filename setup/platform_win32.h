// The Platform the setup driver uses on Windows.
#pragma once
#include "platform.h"

// Stateless adapter that run_setup receives as a Platform&. Handles travel as integers and belong
// to the caller: what create_file or reg_create_key hands out goes back to the matching write and
// close calls. Failures come back as false or zero without the Win32 error code, so a flow can
// tell that a step failed but not why. Each override turns a signature that drifts from Platform
// into a compile error.
struct Win32Platform : Platform {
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
};
