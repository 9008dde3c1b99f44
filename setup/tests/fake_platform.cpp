/*
 * Stands in for Windows in the tests: each Platform call except command_line first adds a line to
 * calls, then answers from the script fields. Because recording comes first, a failing call still
 * shows up in the log. Most results come from ok(), which looks the call's name up in failing;
 * folders, answers, self and short_by shape the rest. Nothing here touches real files, COM or the
 * registry.
 */
#include "fake_platform.h"

#include <cstdio>
#include <cstring>

// Encodes each wchar_t as one code point, so the log can be compared with UTF-8 literals. For
// example U+00ED (í) takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x2D give C3 AD. The four-byte
// branch needs a wchar_t wider than 16 bits; there U+1F3AE becomes F0 9F 8E AE.
std::string utf8(const std::wstring& s) {
    std::string out;
    for (wchar_t wc : s) {
        auto c = std::uint32_t(wc);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {
// Null needs its own text because a std::wstring cannot be built from it; run_install passes null
// params to shell_open.
std::string u(const wchar_t* s) { return s ? utf8(s) : "(null)"; }

// At least two digits, so folder 2 reads 0x02 and the question flags read 0x24.
std::string hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%02x", v);
    return buf;
}
}  // namespace

const char* FakePlatform::command_line() { return cmd.c_str(); }

bool FakePlatform::folder_path(int folder, wchar_t (&out)[PATH_CHARS]) {
    calls.push_back("folder_path " + hex(unsigned(folder)));
    // A missing folder is scripted by erasing it from the map, not through failing.
    auto it = folders.find(folder);
    if (it == folders.end()) return false;
    // Also guards the copy below: 259 characters and the terminator just fill out.
    if (it->second.size() >= std::size_t(PATH_CHARS)) return false;  // the real call never gives more
    std::wcscpy(out, it->second.c_str());
    return true;
}

int FakePlatform::message_box(const wchar_t* text, const wchar_t* caption, unsigned flags) {
    calls.push_back("message_box " + u(caption) + " " + hex(flags) + " " + u(text));
    // An exhausted script answers 1, which is not BOX_ANSWER_YES, so an unscripted question counts
    // as not accepted.
    if (answers.empty()) return 1;
    int answer = answers.front();
    answers.pop_front();
    return answer;
}

bool FakePlatform::create_directory(const wchar_t* path) {
    calls.push_back("create_directory " + u(path));
    return ok("create_directory");
}

bool FakePlatform::create_file(const wchar_t* path, FileHandle* out) {
    calls.push_back("create_file " + u(path));
    // The fixed handle 7, like 9 for registry keys, shows up in later log lines and so proves that
    // the flow passes on the handle it was given.
    if (!ok("create_file")) return false;
    *out = 7;
    return true;
}

bool FakePlatform::write_file(FileHandle file, const void* data, std::uint32_t size,
                              std::uint32_t* n) {
    calls.push_back("write_file " + std::to_string(file) + " " + std::to_string(size));
    auto bytes = static_cast<const std::uint8_t*>(data);
    // Keeps the full buffer even when short_by lowers the reported count. Count and result are
    // scripted apart, so a write can claim success and still be short.
    written.assign(bytes, bytes + size);
    *n = std::uint32_t(std::int64_t(size) - short_by);
    return ok("write_file");
}

void FakePlatform::close_file(FileHandle file) {
    calls.push_back("close_file " + std::to_string(file));
}

std::uint32_t FakePlatform::own_path(wchar_t (&out)[PATH_CHARS]) {
    calls.push_back("own_path");
    if (!ok("own_path")) return 0;
    // Cuts a long path to 259 characters and terminates it, so the buffer stays valid whatever the
    // length of self.
    std::size_t n = self.size() < std::size_t(PATH_CHARS) ? self.size() : PATH_CHARS - 1;
    std::wmemcpy(out, self.c_str(), n);
    out[n] = L'\0';
    return own_path_result ? own_path_result : std::uint32_t(n);
}

bool FakePlatform::copy_file(const wchar_t* from, const wchar_t* to) {
    calls.push_back("copy_file " + u(from) + " -> " + u(to));
    return ok("copy_file");
}

bool FakePlatform::delete_file(const wchar_t* path) {
    calls.push_back("delete_file " + u(path));
    return ok("delete_file");
}

bool FakePlatform::com_start() {
    calls.push_back("com_start");
    return ok("com_start");
}

void FakePlatform::com_end() { calls.push_back("com_end"); }

bool FakePlatform::save_shortcut(const Shortcut& s) {
    calls.push_back("save_shortcut " + u(s.link_file) + " target=" + u(s.target) +
                    " dir=" + u(s.working_dir) + " icon=" + u(s.icon_file) + "," +
                    std::to_string(s.icon_index) + " desc=" + u(s.description));
    return ok("save_shortcut");
}

bool FakePlatform::reg_create_key(const wchar_t* subkey, RegKey* out) {
    calls.push_back("reg_create_key " + u(subkey));
    if (!ok("reg_create_key")) return false;
    *out = 9;
    return true;
}

bool FakePlatform::reg_set_value(RegKey key, const wchar_t* name, std::uint32_t type,
                                 const void* data, std::uint32_t size) {
    std::string value;
    if (type == REG_TYPE_SZ) {
        // The text is read up to its terminator while size is logged as passed, so a wrong byte
        // count shows in the line.
        value = "REG_SZ \"" + u(static_cast<const wchar_t*>(data)) + "\"";
    } else {
        std::uint32_t v;
        // Copying the four bytes assumes nothing about the alignment or type behind data.
        std::memcpy(&v, data, 4);
        value = "REG_DWORD " + std::to_string(v);
    }
    calls.push_back("reg_set_value " + std::to_string(key) + " " + u(name) + " " + value + " " +
                    std::to_string(size));
    return ok("reg_set_value");
}

void FakePlatform::reg_close_key(RegKey key) {
    calls.push_back("reg_close_key " + std::to_string(key));
}

bool FakePlatform::reg_delete_key(const wchar_t* subkey) {
    calls.push_back("reg_delete_key " + u(subkey));
    return ok("reg_delete_key");
}

bool FakePlatform::set_current_directory(const wchar_t* path) {
    calls.push_back("set_current_directory " + u(path));
    return ok("set_current_directory");
}

bool FakePlatform::shell_open(const wchar_t* file, const wchar_t* params, const wchar_t* dir,
                              int show) {
    calls.push_back("shell_open " + u(file) + " params=" + u(params) + " dir=" + u(dir) +
                    " show=" + std::to_string(show));
    return ok("shell_open");
}
