// Bounded composition of paths and commands, and the "/uninstall" test of
// the command line.
#pragma once
#include <cstddef>
#include <initializer_list>

// Writes the parts one after another into out. When they and the terminator
// do not fit in capacity, out is left empty and the result is false: a
// path cut short must never be written to or deleted.
bool compose(wchar_t* out, std::size_t capacity, std::initializer_list<const wchar_t*> parts);

template <std::size_t N>
bool compose(wchar_t (&out)[N], std::initializer_list<const wchar_t*> parts) {
    return compose(out, N, parts);
}

// The part of a command line after the program name and the blanks behind it.
const char* arguments_of(const char* command_line);

// "/uninstall" anywhere in the arguments, case-sensitive.
bool asks_uninstall(const char* command_line);
