// Reads one page script file far enough to know which names it declares at
// its top level and which names it uses that no function or block of its own
// binds (so they are page-level names of some file, or the browser's), and
// how it uses them: read, assigned, or written through (name.x = …).
#pragma once
#include <string>
#include <vector>

namespace js {

enum class DeclKind { Let, Const, Var, Function, Class, Param };

struct Decl {
    std::string name;
    DeclKind kind;
    int line;
};

enum class Use {
    Read,
    Assign,     // the binding itself: name = …, name += …, name++, [name] = …
    WriteInto,  // the value it holds: name.x = …, name[k]++, delete name[k], name.push(…)
};

struct Ref {
    std::string name;
    int line;
    Use use;
};

struct FileScan {
    std::vector<Decl> declarations;  // the file's top-level names, in source order
    std::vector<Ref> free_refs;      // uses of names not bound inside the file's functions or blocks
    int error_line = 0;
    std::string error;               // empty when the file was read through
};

FileScan scan(const std::string& text);

const char* decl_kind_name(DeclKind kind);

}  // namespace js
