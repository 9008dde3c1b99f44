#include "paths.h"

#include <cstring>

bool compose(wchar_t* out, std::size_t capacity, std::initializer_list<const wchar_t*> parts) {
    if (capacity == 0) return false;
    std::size_t n = 0;
    for (const wchar_t* part : parts) {
        for (const wchar_t* c = part; *c; ++c) {
            if (n + 1 >= capacity) {
                out[0] = L'\0';
                return false;
            }
            out[n++] = *c;
        }
    }
    out[n] = L'\0';
    return true;
}

// The program name is quoted up to the next quote, or runs up to the first
// blank; the same rule the C runtime uses to find the arguments.
const char* arguments_of(const char* command_line) {
    const char* p = command_line;
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') ++p;
        if (*p == '"') ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

bool asks_uninstall(const char* command_line) {
    return std::strstr(arguments_of(command_line), "/uninstall") != nullptr;
}
