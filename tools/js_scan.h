// Reads one page script module far enough to know what it imports and
// exports, which names it declares at its top level and which names it uses
// that no function or block of its own binds (so they are its own top-level
// names, imported ones, or the browser's), and how it uses them: read,
// assigned, or written through (name.x = …).
#pragma once
#include <string>
#include <vector>

namespace js {

enum class DeclKind { Let, Const, Var, Function, Class, Param };

struct Decl {
    std::string name;
    DeclKind kind;
    int line;
    bool exported;
};

// import { a, b } from './file.js';  (names empty for import './file.js';)
struct Import {
    std::vector<std::string> names;
    std::string from;
    int line;
};

// A stretch of the text that the joined page leaves out: an import
// statement, or the word export before a declaration.
struct Cut {
    size_t start;
    size_t end;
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
    bool at_load;  // outside every function: runs when the module itself runs
};

struct FileScan {
    std::vector<Decl> declarations;  // the file's top-level names, in source order
    std::vector<Import> imports;     // in source order
    std::vector<Cut> cuts;           // in source order
    std::vector<Ref> free_refs;      // uses of names not bound inside the file's functions or blocks
    int error_line = 0;
    std::string error;               // empty when the file was read through
};

FileScan scan(const std::string& text);

const char* decl_kind_name(DeclKind kind);

}  // namespace js
