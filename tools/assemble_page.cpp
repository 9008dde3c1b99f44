// Joins the page document and the script files into the one served page.
// usage: assemble_page <page.html> <order file> <web dir> <out.html>
// The document holds the marker line "<!-- SCRIPT -->" where the inline
// script goes; the order file lists the script files, one per line,
// relative to the web dir ('#' starts a comment).
//
// All files share one global scope, so the tool refuses a top-level let,
// const or class declared in two files (the browser would reject the whole
// script) and a function declared in two files unless one of them is a
// stand-in file (name starting with "standins") that comes before it: the
// later declaration wins, so a stand-in may only precede the real one.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

static bool read_file(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
    return true;
}

// The name declared by a line starting at column 0 with one of the
// keywords, or "" when the line declares nothing there.
static std::string declared_name(const std::string& line, const char* keyword) {
    std::string k = std::string(keyword) + " ";
    if (line.compare(0, k.size(), k) != 0) return "";
    size_t i = k.size();
    while (i < line.size() && line[i] == ' ') i++;
    size_t start = i;
    while (i < line.size() && (std::isalnum((unsigned char)line[i]) || line[i] == '_' || line[i] == '$')) i++;
    return line.substr(start, i - start);
}

static bool is_standin_file(const std::string& rel) {
    size_t slash = rel.find_last_of('/');
    std::string base = slash == std::string::npos ? rel : rel.substr(slash + 1);
    return base.compare(0, 8, "standins") == 0;
}

struct Declarations {
    std::map<std::string, std::string> bindings;   // let/const/class name -> file
    std::map<std::string, std::string> functions;  // function name -> file
    std::string error;

    void scan(const std::string& rel, const std::string& text) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line) && error.empty()) {
            for (const char* kw : {"let", "const", "class"}) {
                std::string name = declared_name(line, kw);
                if (name.empty()) continue;
                auto other = bindings.find(name);
                if (other != bindings.end())
                    error = "'" + name + "' is declared in both " + other->second + " and " + rel;
                else if (functions.count(name))
                    error = "'" + name + "' is a function in " + functions[name] + " and declared again in " + rel;
                bindings[name] = rel;
            }
            std::string fn = declared_name(line, "function");
            if (fn.empty()) continue;
            if (bindings.count(fn)) {
                error = "'" + fn + "' is declared in " + bindings[fn] + " and is a function in " + rel;
                continue;
            }
            auto other = functions.find(fn);
            if (other != functions.end()) {
                bool earlier_real = !is_standin_file(other->second);
                if (earlier_real && !is_standin_file(rel))
                    error = "function '" + fn + "' is defined in both " + other->second + " and " + rel;
                else if (earlier_real)  // the later declaration wins: the stand-in would replace the real one
                    error = "stand-in '" + fn + "' in " + rel + " comes after the real one in " + other->second;
            }
            functions[fn] = rel;
        }
    }
};

static std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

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
    std::vector<std::string> used;
    Declarations declarations;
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
        declarations.scan(line, text);
        if (!declarations.error.empty()) {
            std::fprintf(stderr, "%s: %s\n", argv[2], declarations.error.c_str());
            return 1;
        }
        if (!text.empty() && text.back() != '\n') text += '\n';
        script += text;
        used.push_back(path);
    }
    if (used.empty()) { std::fprintf(stderr, "%s lists no script\n", argv[2]); return 1; }

    std::string out = page.substr(0, at) + "<script>\n" + script + "</script>" + page.substr(at + marker.size());
    std::ofstream o(argv[4], std::ios::binary);
    o << out;
    if (!o) { std::fprintf(stderr, "cannot write %s\n", argv[4]); return 1; }
    return 0;
}
