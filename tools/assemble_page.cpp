// Joins the page document and the script modules into the one served page,
// and writes page-deps.txt beside it: what each module imports.
// usage: assemble_page <page.html> <web dir> <entry module> <out.html> [<layers file>]
// The document holds the marker line "<!-- SCRIPT -->" where the inline
// script goes. The modules are joined in the order a browser would run them
// from the entry (each after the modules it imports, in import order), with
// their import statements and export words left out, so every top-level
// name becomes a page-level name. Every module under the web dir's folders
// must be reached from the entry.
//
// Because the page is one scope, the tool refuses a top-level name declared
// in two modules and an import of a name the module named does not export.
// Each top-level let belongs to the module that declares it, so the tool
// also refuses another module writing through it (assigning it is an
// assignment to an import, which ESLint's no-import-assign refuses, as its
// no-undef refuses a name used without an import). A module that reads an
// imported binding as it runs must run after its owner: an import cycle
// that breaks this is refused. With a layers file, it refuses an import
// from a higher layer that the file does not list, and prints how the
// layers are kept.
#include "js_scan.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool read_file(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
    return true;
}

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream o(path, std::ios::binary);
    o << text;
    return bool(o);
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

struct Module {
    std::string rel;   // relative to the web dir, with '/'
    std::string text;
    js::FileScan scan;
    std::vector<size_t> imported;  // the module of each of scan.imports
};

struct Owner {
    size_t module;
    js::DeclKind kind;
    bool exported;
};

// "world/voxels.js" + "../render/gl.js" -> "render/gl.js"; "" when the path
// leaves the web dir or is not a relative path to a .js file.
std::string resolve(const std::string& from_rel, const std::string& path) {
    if (path.rfind("./", 0) != 0 && path.rfind("../", 0) != 0) return "";
    if (path.size() < 4 || path.compare(path.size() - 3, 3, ".js") != 0) return "";
    std::vector<std::string> parts;
    std::string dir = from_rel.substr(0, from_rel.find_last_of('/') == std::string::npos ? 0 : from_rel.find_last_of('/'));
    std::istringstream d(dir);
    for (std::string p; std::getline(d, p, '/');) if (!p.empty()) parts.push_back(p);
    std::istringstream q(path);
    for (std::string p; std::getline(q, p, '/');) {
        if (p.empty() || p == ".") continue;
        if (p == "..") {
            if (parts.empty()) return "";
            parts.pop_back();
            continue;
        }
        parts.push_back(p);
    }
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

class Loader {
public:
    Loader(std::string web_dir) : web_dir_(std::move(web_dir)) {}

    std::vector<Module> modules;     // in page order once loaded
    std::map<std::string, size_t> index;
    std::string error;

    // Loads a module and, before it, everything it imports, depth first in
    // import order as a browser evaluates them; a module already on the way
    // (a cycle) is not waited for.
    bool load(const std::string& rel, const std::string& importer, int line) {
        if (index.count(rel) || visiting_.count(rel)) return true;
        std::string text;
        if (!read_file(web_dir_ + "/" + rel, &text)) {
            error = importer.empty() ? "cannot read the entry module " + rel
                                     : importer + ":" + std::to_string(line) + ": imports " + rel + ", which cannot be read";
            return false;
        }
        // A closing script tag inside the code would end the inline script early.
        if (text.find("</script") != std::string::npos) {
            error = rel + ": holds \"</script\"; write it as \"<\\/script\"";
            return false;
        }
        Module m{rel, text, js::scan(text), {}};
        if (!m.scan.error.empty()) {
            error = rel + ":" + std::to_string(m.scan.error_line) + ": cannot read the script here: " + m.scan.error;
            return false;
        }
        visiting_.insert(rel);
        std::vector<std::string> targets;
        for (const js::Import& imp : m.scan.imports) {
            std::string target = resolve(rel, imp.from);
            if (target.empty()) {
                error = rel + ":" + std::to_string(imp.line) + ": imports '" + imp.from +
                        "'; give a relative path to a .js file inside the page (./x.js, ../folder/x.js)";
                return false;
            }
            targets.push_back(target);
            if (!load(target, rel, imp.line)) return false;
        }
        visiting_.erase(rel);
        pending_.push_back({rel, targets});
        index[rel] = modules.size();
        modules.push_back(std::move(m));
        return true;
    }

    // Each import's module, once all are loaded.
    void link() {
        for (const auto& p : pending_) {
            Module& m = modules[index[p.first]];
            for (const std::string& t : p.second) m.imported.push_back(index[t]);
        }
    }

private:
    std::string web_dir_;
    std::set<std::string> visiting_;
    std::vector<std::pair<std::string, std::vector<std::string>>> pending_;
};

// Every .js file in the web dir's folders (not its own top level, where the
// service worker lives, and not the tests), relative and sorted.
std::vector<std::string> script_files(const std::string& web_dir) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::recursive_directory_iterator it(web_dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (it->is_directory() && (p.filename() == "tests" || p.filename() == "node_modules")) {
            it.disable_recursion_pending();
            continue;
        }
        if (it.depth() == 0 || !it->is_regular_file() || p.extension() != ".js") continue;
        out.push_back(fs::relative(p, web_dir).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool is_binding(js::DeclKind kind) { return kind != js::DeclKind::Function; }

// The first top-level name declared twice, as "file:line: message", or "".
std::string duplicate_error(const std::vector<Module>& modules, std::map<std::string, Owner>* owners) {
    for (size_t f = 0; f < modules.size(); f++) {
        for (const js::Decl& d : modules[f].scan.declarations) {
            auto other = owners->find(d.name);
            if (other == owners->end()) {
                (*owners)[d.name] = {f, d.kind, d.exported};
                continue;
            }
            const std::string& first = modules[other->second.module].rel;
            const std::string& here = modules[f].rel;
            const std::string where = here + ":" + std::to_string(d.line) + ": ";
            if (!is_binding(d.kind) && !is_binding(other->second.kind))
                return where + "function '" + d.name + "' is defined in both " + first + " and " + here;
            if (is_binding(d.kind) && is_binding(other->second.kind))
                return where + "'" + d.name + "' is declared in both " + first + " and " + here;
            if (is_binding(other->second.kind))
                return where + "'" + d.name + "' is declared in " + first + " and is a function in " + here;
            return where + "'" + d.name + "' is a function in " + first + " and declared again in " + here;
        }
    }
    return "";
}

// Imports of names the module does not export, reads of a later module's
// bindings as a module runs, and writes through other modules' state.
std::vector<std::string> link_errors(const std::vector<Module>& modules, const std::map<std::string, Owner>& owners) {
    std::vector<std::string> errors;
    for (size_t f = 0; f < modules.size(); f++) {
        const Module& m = modules[f];
        std::map<std::string, size_t> imported;  // name -> module it comes from
        for (size_t i = 0; i < m.scan.imports.size(); i++) {
            const js::Import& imp = m.scan.imports[i];
            const Module& from = modules[m.imported[i]];
            for (const std::string& name : imp.names) {
                auto owner = owners.find(name);
                std::string where = m.rel + ":" + std::to_string(imp.line) + ": imports '" + name + "' from " + from.rel;
                if (owner == owners.end() || owner->second.module != m.imported[i])
                    errors.push_back(where + ", which does not declare it");
                else if (!owner->second.exported)
                    errors.push_back(where + ", which does not export it");
                else
                    imported[name] = m.imported[i];
            }
        }
        std::set<std::string> told;
        for (const js::Ref& r : m.scan.free_refs) {
            auto owner = owners.find(r.name);
            if (owner == owners.end() || owner->second.module == f) continue;
            const std::string where = m.rel + ":" + std::to_string(r.line) + ": ";
            const Module& own = modules[owner->second.module];
            if (!imported.count(r.name)) continue;  // ESLint's no-undef
            if (r.at_load && owner->second.module > f && owner->second.kind != js::DeclKind::Function &&
                told.insert(r.name + "@load").second)
                errors.push_back(where + "reads '" + r.name + "' of " + own.rel +
                                 " as the module runs, but that module runs later (an import cycle); "
                                 "read it inside a function or break the cycle");
            js::DeclKind kind = owner->second.kind;
            bool state = kind == js::DeclKind::Let || kind == js::DeclKind::Var;
            if (r.use != js::Use::WriteInto || !state) continue;  // assigning an import: ESLint's no-import-assign
            errors.push_back(where + "writes through '" + r.name + "', a top-level " + js::decl_kind_name(kind) + " of " +
                             own.rel + "; call a function of that file instead");
        }
    }
    return errors;
}

// The layers file: "layer <n> <name>: <folder/ or file> ..." from the bottom
// up, and "allow <file> -> <file>: <reason>" for an upward import kept on
// purpose. A file takes the layer of its longest matching entry.
struct Layers {
    std::vector<std::pair<std::string, int>> entries;  // prefix -> layer
    std::map<int, std::string> names;
    std::set<std::pair<std::string, std::string>> allowed;
    std::string error;

    bool read(const std::string& path) {
        std::string text;
        if (!read_file(path, &text)) { error = "cannot read " + path; return false; }
        std::istringstream lines(text);
        std::string line;
        for (int n = 1; std::getline(lines, line); n++) {
            size_t hash = line.find('#');
            if (hash != std::string::npos) line.erase(hash);
            line = trim(line);
            if (line.empty()) continue;
            size_t colon = line.find(':');
            std::vector<std::string> head = words(line.substr(0, colon == std::string::npos ? line.size() : colon));
            std::string where = path + ":" + std::to_string(n) + ": ";
            if (colon != std::string::npos && head.size() == 3 && head[0] == "layer") {
                int layer = std::atoi(head[1].c_str());
                if (layer <= 0) { error = where + "a layer is a number from 1 up"; return false; }
                names[layer] = head[2];
                for (const std::string& w : words(line.substr(colon + 1))) entries.push_back({w, layer});
            } else if (colon != std::string::npos && head.size() == 4 && head[0] == "allow" && head[2] == "->") {
                if (trim(line.substr(colon + 1)).empty()) { error = where + "an allowed import says why"; return false; }
                allowed.insert({head[1], head[3]});
            } else {
                error = where + "expected 'layer <n> <name>: <folders and files>' or 'allow <file> -> <file>: <reason>'";
                return false;
            }
        }
        return true;
    }

    int of(const std::string& rel) const {
        size_t best = 0;
        int layer = 0;
        for (const auto& e : entries) {
            bool folder = !e.first.empty() && e.first.back() == '/';
            bool match = folder ? rel.rfind(e.first, 0) == 0 : rel == e.first;
            if (match && e.first.size() > best) { best = e.first.size(); layer = e.second; }
        }
        return layer;
    }
};

std::string folder_of(const std::string& rel) { return rel.substr(0, rel.find('/')); }

// Upward imports outside the list are errors; the counts go to the summary.
std::vector<std::string> layer_errors(const std::vector<Module>& modules, const Layers& layers, std::string* summary) {
    std::vector<std::string> errors;
    int listed = 0, unlisted = 0;
    std::set<std::pair<std::string, std::string>> folder_uses, used_allowances;
    for (const Module& m : modules) {
        int own = layers.of(m.rel);
        if (own == 0) { errors.push_back(m.rel + ": is in no layer of the layers file"); continue; }
        for (size_t i = 0; i < m.imported.size(); i++) {
            const Module& to = modules[m.imported[i]];
            if (folder_of(m.rel) != folder_of(to.rel)) folder_uses.insert({folder_of(m.rel), folder_of(to.rel)});
            int theirs = layers.of(to.rel);
            if (theirs <= own) continue;
            if (layers.allowed.count({m.rel, to.rel})) { listed++; used_allowances.insert({m.rel, to.rel}); continue; }
            unlisted++;
            errors.push_back(m.rel + ":" + std::to_string(m.scan.imports[i].line) + ": imports " + to.rel + " (layer " +
                             layers.names.at(theirs) + ") from layer " + layers.names.at(own) +
                             "; turn the dependency around or list it with its reason");
        }
    }
    for (const auto& a : layers.allowed)
        if (!used_allowances.count(a)) errors.push_back("the layers file allows " + a.first + " -> " + a.second + ", which is no upward import");
    std::vector<std::string> both;
    for (const auto& u : folder_uses)
        if (u.first < u.second && folder_uses.count({u.second, u.first})) both.push_back(u.first + "<->" + u.second);
    *summary = "page layers: " + std::to_string(unlisted) + " upward imports outside the list, " + std::to_string(listed) +
               " listed; " + std::to_string(both.size()) + " pairs of folders import each other";
    for (size_t i = 0; i < both.size(); i++) *summary += (i ? ", " : ": ") + both[i];
    *summary += "\n";
    return errors;
}

std::string dependency_report(const std::vector<Module>& modules, const Layers* layers) {
    std::string out =
        "# The page script's modules in page order (each after what it imports), with\n"
        "# their layer, and the names each imports, by module.\n";
    for (const Module& m : modules) {
        out += "\n" + m.rel;
        if (layers) out += " (" + layers->names.at(layers->of(m.rel)) + ")";
        out += "\n";
        for (size_t i = 0; i < m.scan.imports.size(); i++) {
            out += "  " + modules[m.imported[i]].rel + ":";
            for (const std::string& n : m.scan.imports[i].names) out += " " + n;
            out += "\n";
        }
    }
    return out;
}

// The module's text without its import statements and export words.
std::string joined_text(const Module& m) {
    std::string out;
    size_t at = 0;
    for (const js::Cut& c : m.scan.cuts) {
        out.append(m.text, at, c.start - at);
        at = c.end;
        if (at < m.text.size() && m.text[at] == '\n' && (c.start == 0 || m.text[c.start - 1] == '\n')) at++;
    }
    out.append(m.text, at, std::string::npos);
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out;
}

int fail(const std::string& msg) {
    std::fprintf(stderr, "%s\n", msg.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || argc > 6) {
        std::fprintf(stderr, "usage: assemble_page page.html webdir entry.js out.html [layers.txt]\n");
        return 2;
    }
    const std::string marker = "<!-- SCRIPT -->";
    const std::string web_dir = argv[2], entry = argv[3], out_path = argv[4];
    std::string page;
    if (!read_file(argv[1], &page)) return fail(std::string("cannot read ") + argv[1]);
    size_t at = page.find(marker);
    if (at == std::string::npos || page.find(marker, at + 1) != std::string::npos)
        return fail(std::string(argv[1]) + ": needs exactly one " + marker + " line");

    Loader loader(web_dir);
    if (!loader.load(entry, "", 0)) return fail(loader.error);
    loader.link();
    const std::vector<Module>& modules = loader.modules;
    for (const std::string& rel : script_files(web_dir))
        if (!loader.index.count(rel)) return fail(rel + ": no module imports it, so the page would leave it out");

    std::map<std::string, Owner> owners;
    std::string duplicate = duplicate_error(modules, &owners);
    if (!duplicate.empty()) return fail(duplicate);
    std::vector<std::string> errors = link_errors(modules, owners);

    Layers layers;
    bool layered = argc == 6;
    std::string summary;
    if (layered) {
        if (!layers.read(argv[5])) return fail(layers.error);
        std::vector<std::string> more = layer_errors(modules, layers, &summary);
        errors.insert(errors.end(), more.begin(), more.end());
        std::fputs(summary.c_str(), stdout);
    }
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!errors.empty()) return 1;

    size_t slash = out_path.find_last_of('/');
    std::string deps_path = (slash == std::string::npos ? std::string() : out_path.substr(0, slash + 1)) + "page-deps.txt";
    if (!write_file(deps_path, summary + dependency_report(modules, layered ? &layers : nullptr)))
        return fail("cannot write " + deps_path);

    std::string script = "\"use strict\";\n";
    for (const Module& m : modules) script += joined_text(m);
    std::string out = page.substr(0, at) + "<script>\n" + script + "</script>" + page.substr(at + marker.size());
    if (!write_file(out_path, out)) return fail("cannot write " + out_path);
    return 0;
}
