// Joins the page document and the script files into the one served page,
// and writes page-deps.txt beside it: what each file declares, and which
// top-level names of other files it reads and assigns.
// usage: assemble_page <page.html> <order file> <web dir> <out.html>
// The document holds the marker line "<!-- SCRIPT -->" where the inline
// script goes; the order file lists the script files, one per line,
// relative to the web dir ('#' starts a comment).
//
// All files share one global scope, so the tool refuses a top-level name
// declared in two files (a duplicate let stops the whole script; of two
// functions the later silently wins). Each top-level let belongs to the file
// that declares it, so the tool also refuses another file assigning it or
// writing through it: that file must call a function of the owner instead.
#include "js_scan.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool read_file(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
    return true;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

struct ScriptFile {
    std::string rel;  // as written in the order file
    js::FileScan scan;
};

struct Owner {
    size_t file;
    js::DeclKind kind;
};

bool is_binding(js::DeclKind kind) { return kind != js::DeclKind::Function; }

// The first top-level name declared twice, as "file:line: message", or "".
std::string duplicate_error(const std::vector<ScriptFile>& files, std::map<std::string, Owner>* owners) {
    for (size_t f = 0; f < files.size(); f++) {
        for (const js::Decl& d : files[f].scan.declarations) {
            auto other = owners->find(d.name);
            if (other == owners->end()) {
                (*owners)[d.name] = {f, d.kind};
                continue;
            }
            const std::string& first = files[other->second.file].rel;
            const std::string where = files[f].rel + ":" + std::to_string(d.line) + ": ";
            if (!is_binding(d.kind) && !is_binding(other->second.kind))
                return where + "function '" + d.name + "' is defined in both " + first + " and " + files[f].rel;
            if (is_binding(d.kind) && is_binding(other->second.kind))
                return where + "'" + d.name + "' is declared in both " + first + " and " + files[f].rel;
            if (is_binding(other->second.kind))
                return where + "'" + d.name + "' is declared in " + first + " and is a function in " + files[f].rel;
            return where + "'" + d.name + "' is a function in " + first + " and declared again in " + files[f].rel;
        }
    }
    return "";
}

// Uses of one file's names by another, in order of first use.
struct Uses {
    std::vector<std::string> names;
    void add(const std::string& name) {
        for (const std::string& n : names) if (n == name) return;
        names.push_back(name);
    }
};

// Every assignment to, or write through, another file's top-level let or
// var, and any assignment to another file's const, function or class.
std::vector<std::string> foreign_writes(const std::vector<ScriptFile>& files,
                                        const std::map<std::string, Owner>& owners) {
    std::vector<std::string> errors;
    for (size_t f = 0; f < files.size(); f++) {
        for (const js::Ref& r : files[f].scan.free_refs) {
            auto owner = owners.find(r.name);
            if (r.use == js::Use::Read || owner == owners.end() || owner->second.file == f) continue;
            js::DeclKind kind = owner->second.kind;
            bool state = kind == js::DeclKind::Let || kind == js::DeclKind::Var;
            if (r.use == js::Use::WriteInto && !state) continue;
            std::string what = r.use == js::Use::Assign ? "assigns" : "writes through";
            errors.push_back(files[f].rel + ":" + std::to_string(r.line) + ": " + what + " '" + r.name +
                             "', a top-level " + js::decl_kind_name(kind) + " of " +
                             files[owner->second.file].rel + "; call a function of that file instead");
        }
    }
    return errors;
}

std::string dependency_report(const std::vector<ScriptFile>& files, const std::map<std::string, Owner>& owners) {
    std::string out =
        "# The page script's files in page order: the top-level names each declares, then\n"
        "# the top-level names of other files it reads and assigns, by owning file\n"
        "# (\"later\" marks a file joined after it). Under assigns, \"name\" is the binding\n"
        "# itself and \"name.*\" a value written through it.\n";
    for (size_t f = 0; f < files.size(); f++) {
        out += "\n" + files[f].rel + "\n  declares:";
        for (const js::Decl& d : files[f].scan.declarations) out += " " + d.name;
        out += "\n";
        std::map<size_t, Uses> reads, assigns;
        for (const js::Ref& r : files[f].scan.free_refs) {
            auto owner = owners.find(r.name);
            if (owner == owners.end() || owner->second.file == f) continue;
            if (r.use == js::Use::Read) reads[owner->second.file].add(r.name);
            else assigns[owner->second.file].add(r.use == js::Use::Assign ? r.name : r.name + ".*");
        }
        for (auto* group : {&reads, &assigns}) {
            for (const auto& entry : *group) {
                out += std::string("  ") + (group == &reads ? "reads " : "assigns ") + files[entry.first].rel;
                if (entry.first > f) out += " (later)";
                out += ":";
                for (const std::string& n : entry.second.names) out += " " + n;
                out += "\n";
            }
        }
    }
    return out;
}

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream o(path, std::ios::binary);
    o << text;
    return bool(o);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: assemble_page page.html order.txt webdir out.html\n");
        return 2;
    }
    const std::string marker = "<!-- SCRIPT -->";
    std::string page, order;
    if (!read_file(argv[1], &page)) { std::fprintf(stderr, "cannot read %s\n", argv[1]); return 1; }
    if (!read_file(argv[2], &order)) { std::fprintf(stderr, "cannot read %s\n", argv[2]); return 1; }
    size_t at = page.find(marker);
    if (at == std::string::npos || page.find(marker, at + 1) != std::string::npos) {
        std::fprintf(stderr, "%s: needs exactly one %s line\n", argv[1], marker.c_str());
        return 1;
    }

    std::string script = "\"use strict\";\n";
    std::vector<ScriptFile> files;
    std::istringstream lines(order);
    std::string line;
    while (std::getline(lines, line)) {
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        line = trim(line);
        if (line.empty()) continue;
        std::string path = std::string(argv[3]) + "/" + line, text;
        if (!read_file(path, &text)) { std::fprintf(stderr, "%s: cannot read %s\n", argv[2], path.c_str()); return 1; }
        // A closing script tag inside the code would end the inline script early.
        if (text.find("</script") != std::string::npos) {
            std::fprintf(stderr, "%s: holds \"</script\"; write it as \"<\\/script\"\n", path.c_str());
            return 1;
        }
        files.push_back({line, js::scan(text)});
        const js::FileScan& scan = files.back().scan;
        if (!scan.error.empty()) {
            std::fprintf(stderr, "%s:%d: cannot read the script here: %s\n", line.c_str(), scan.error_line,
                         scan.error.c_str());
            return 1;
        }
        if (!text.empty() && text.back() != '\n') text += '\n';
        script += text;
    }
    if (files.empty()) { std::fprintf(stderr, "%s lists no script\n", argv[2]); return 1; }

    std::map<std::string, Owner> owners;
    std::string duplicate = duplicate_error(files, &owners);
    if (!duplicate.empty()) {
        std::fprintf(stderr, "%s\n", duplicate.c_str());
        return 1;
    }

    std::string out_path = argv[4];
    size_t slash = out_path.find_last_of('/');
    std::string deps_path = (slash == std::string::npos ? std::string() : out_path.substr(0, slash + 1)) + "page-deps.txt";
    if (!write_file(deps_path, dependency_report(files, owners))) {
        std::fprintf(stderr, "cannot write %s\n", deps_path.c_str());
        return 1;
    }
    std::vector<std::string> writes = foreign_writes(files, owners);
    for (const std::string& e : writes) std::fprintf(stderr, "%s\n", e.c_str());
    if (!writes.empty()) return 1;

    std::string out = page.substr(0, at) + "<script>\n" + script + "</script>" + page.substr(at + marker.size());
    if (!write_file(out_path, out)) { std::fprintf(stderr, "cannot write %s\n", out_path.c_str()); return 1; }
    return 0;
}
