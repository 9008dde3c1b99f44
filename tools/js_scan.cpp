// A tokenizer (comments, strings, template literals, regular expressions)
// and a forgiving recursive-descent reader of the statements and expressions
// the page script uses. It builds the tree of function and block scopes with
// every name they bind (parameters, let/const/var, functions, classes, catch
// parameters, destructuring), then resolves each use against it.
#include "js_scan.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <set>

namespace js {

// Turns the text of a script into a FileScan. The lexer first cuts the text into tokens, then the
// parser pairs the brackets and walks the tokens once, opening a scope for each function and block
// and noting each use of a name with the scope it stands in. Uses are resolved after the whole
// file is read, since a name may be used above its declaration. The first error is kept, and both
// stages then jump to their end so that their loops finish. A use that binds to no inner scope is
// reported as free, even when the same file declares the name at top level.
const char* decl_kind_name(DeclKind kind) {
    switch (kind) {
        case DeclKind::Let: return "let";
        case DeclKind::Const: return "const";
        case DeclKind::Var: return "var";
        case DeclKind::Function: return "function";
        case DeclKind::Class: return "class";
        case DeclKind::Param: return "parameter";
    }
    return "?";
}

namespace {

// A template is split around its substitutions: `a${x}b${y}c` gives TplOpen "a", Name x, TplMid
// "b", Name y and TplClose "c". A template without substitutions is a plain Str.
enum class Tok { Name, Punct, Num, Str, Regex, TplOpen, TplMid, TplClose, End };

struct Token {
    Tok type;
    std::string text;
    int line;
    // JavaScript ends some statements at a line break. The parser needs this for return, postfix
    // ++ and async, because the tokens keep no white space.
    bool newline_before;
    size_t pos = 0;  // where the token starts in the text
};

// Words that is_plain_name refuses. Words such as of, async, get, static and from are left out
// because they are also ordinary names; the parser tells them apart by the tokens around them.
const std::set<std::string> KEYWORDS = {
    "break", "case", "catch", "class", "const", "continue", "debugger", "default", "delete",
    "do", "else", "export", "extends", "finally", "for", "function", "if", "import", "in",
    "instanceof", "new", "return", "super", "switch", "this", "throw", "try", "typeof", "var",
    "void", "while", "with", "yield", "let", "await", "null", "true", "false", "enum",
};

// After these words an expression starts, so a slash opens a regular expression.
const std::set<std::string> EXPRESSION_WORDS = {
    "return", "typeof", "instanceof", "in", "of", "new", "delete", "void", "throw",
    "case", "do", "else", "yield", "await",
};

// The lexer takes the first entry that matches, so a longer operator must stand before its own
// prefixes: ">>>=" before ">>>" before ">>". Some strings are written in two halves because two
// question marks followed by = form a trigraph in older C++.
const char* const PUNCTUATORS[] = {
    ">>>=", "...", "===", "!==", "**=", "<<=", ">>=", ">>>", "&&=", "||=", "?" "?=",
    "=>", "==", "!=", "<=", ">=", "&&", "||", "?" "?", "?.", "++", "--", "+=", "-=", "*=",
    "/=", "%=", "&=", "|=", "^=", "**", "<<", ">>",
};

const std::set<std::string> ASSIGN_OPS = {
    "=", "+=", "-=", "*=", "/=", "%=", "**=", "<<=", ">>=", ">>>=", "&=", "|=", "^=",
    "&&=", "||=", "?" "?=",
};

// There is no precedence here: the parser only needs to know that another operand follows. The
// words in and instanceof arrive as Name tokens, the rest as Punct.
const std::set<std::string> BINARY_OPS = {
    "+", "-", "*", "/", "%", "**", "==", "!=", "===", "!==", "<", ">", "<=", ">=", "<<",
    ">>", ">>>", "&", "|", "^", "&&", "||", "?" "?", "in", "instanceof",
};

// Methods that change the array, map or set they are called on. Names that
// also belong to the WebGL and canvas interfaces (clear, fill) are left out.
const std::set<std::string> MUTATING_METHODS = {
    "push", "pop", "shift", "unshift", "splice", "sort", "reverse", "copyWithin",
};

// Bytes from 0x80 up count as letters, so a name with UTF-8 characters stays in one token. The
// unsigned parameter matters, since isalpha must not be given a negative value.
bool ident_start(unsigned char c) { return std::isalpha(c) || c == '_' || c == '$' || c >= 0x80; }
bool ident_part(unsigned char c) { return ident_start(c) || std::isdigit(c); }

// Holds a reference to the text, so the text must outlive the lexer. run() picks a reader for each
// token by its first character; the reader moves i past the token and calls emit.
struct Lexer {
    const std::string& s;
    size_t i = 0;
    int line = 1;
    // Starts true so that the first token counts as beginning a line.
    bool newline = true;
    std::vector<Token> out;
    std::vector<char> braces;  // '{' for a block or object, '$' for a template substitution
    std::string error;
    int error_line = 0;

    explicit Lexer(const std::string& text) : s(text) {}

    // Moving i to the end stops the loop in run(), so a later problem cannot replace the first
    // message.
    void fail(const std::string& msg) {
        if (error.empty()) { error = msg; error_line = line; }
        i = s.size();
    }

    // Set by run() before a reader moves i. For TplMid and TplClose it is the position of the
    // closing brace. The import and export cuts are computed from these positions.
    size_t token_start = 0;

    // The line is passed in because a multi-line string or template has already moved the counter
    // on by the time it is emitted. Clearing newline here makes the flag belong to one token only.
    void emit(Tok type, std::string text, int at_line) {
        out.push_back({type, std::move(text), at_line, newline, token_start});
        newline = false;
    }

    // Tells a division from a regular expression by the token before the slash. After a value, as
    // in "width / 2" or "(a + b) / 2", it divides; after an operator, an opening bracket or a word
    // like return, a pattern starts.
    bool regex_allowed() const {
        if (out.empty()) return true;
        const Token& t = out.back();
        switch (t.type) {
            case Tok::Num: case Tok::Str: case Tok::Regex: case Tok::TplClose: return false;
            case Tok::TplOpen: case Tok::TplMid: return true;
            case Tok::Name: return EXPRESSION_WORDS.count(t.text) > 0;
            case Tok::Punct:
                return t.text != ")" && t.text != "]" && t.text != "++" && t.text != "--";
            default: return true;
        }
    }

    // The text of a template from just after ` or } up to ` or ${.
    void template_part(bool first) {
        int at = line;
        std::string text;
        while (i < s.size()) {
            char c = s[i];
            // A backslash takes the next character with it, so an escaped back quote does not end
            // the template and \${ opens no substitution. At the end of the text i may step past
            // s.size(), which the loop test allows for.
            if (c == '\\') { text += c; if (i + 1 < s.size()) { if (s[i + 1] == '\n') line++; text += s[i + 1]; } i += 2; continue; }
            if (c == '`') {
                i++;
                emit(first ? Tok::Str : Tok::TplClose, text, at);
                return;
            }
            if (c == '$' && i + 1 < s.size() && s[i + 1] == '{') {
                i += 2;
                // The mark tells run() that the matching } resumes this template instead of
                // closing a block. The code of the substitution is then read as ordinary tokens in
                // between.
                braces.push_back('$');
                emit(first ? Tok::TplOpen : Tok::TplMid, text, at);
                return;
            }
            if (c == '\n') line++;
            text += c;
            i++;
        }
        // Puts the line back so that the error points to where this part of the template began,
        // not to the end of the file.
        line = at;
        fail("unterminated template literal");
    }

    // The token text keeps its quotes, and import_statement relies on that when it cuts one
    // character off each end.
    void string_literal(char quote) {
        int at = line;
        size_t start = i++;
        while (i < s.size() && s[i] != quote) {
            if (s[i] == '\\') {
                // A backslash before a line break continues the string on the next line, so the
                // line must be counted here; run() never sees that break.
                if (i + 1 < s.size() && s[i + 1] == '\n') line++;
                i += 2;
                continue;
            }
            if (s[i] == '\n') { fail("unterminated string"); return; }
            i++;
        }
        if (i >= s.size()) { line = at; fail("unterminated string"); return; }
        i++;
        emit(Tok::Str, s.substr(start, i - start), at);
    }

    // A slash inside square brackets does not end the pattern: /[/]x/ is one token. A line break
    // leaves the loop with s[i] not a slash, so it is reported as unterminated.
    void regex_literal() {
        size_t start = i++;
        bool in_class = false;
        while (i < s.size()) {
            char c = s[i];
            if (c == '\n') break;
            if (c == '\\') { i += 2; continue; }
            if (c == '[') in_class = true;
            else if (c == ']') in_class = false;
            else if (c == '/' && !in_class) break;
            i++;
        }
        if (i >= s.size() || s[i] != '/') { fail("unterminated regular expression"); return; }
        i++;
        while (i < s.size() && ident_part((unsigned char)s[i])) i++;
        emit(Tok::Regex, s.substr(start, i - start), line);
    }

    void number() {
        size_t start = i;
        // In hexadecimal, e is a digit and not an exponent. So 1e-5 is one number, while 0xe-1 is
        // the number 0xe, a minus and the number 1.
        bool radix = s[i] == '0' && i + 1 < s.size() && std::strchr("xXbBoO", s[i + 1]);
        while (i < s.size()) {
            char c = s[i];
            // Takes letters as well as digits, which covers hexadecimal digits, the exponent
            // letter and the n of a big integer. The form of the number is not checked.
            if (std::isalnum((unsigned char)c) || c == '_' || c == '.') { i++; continue; }
            if ((c == '+' || c == '-') && !radix && (s[i - 1] == 'e' || s[i - 1] == 'E')) { i++; continue; }
            break;
        }
        emit(Tok::Num, s.substr(start, i - start), line);
    }

    // The order of the tests matters. Comments come before regular expressions, since both start
    // with a slash, and numbers come before punctuation, so that .5 is not read as a dot and a 5.
    void run() {
        while (i < s.size()) {
            char c = s[i];
            token_start = i;
            if (c == '\n') { line++; newline = true; i++; continue; }
            if (std::isspace((unsigned char)c)) { i++; continue; }
            if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
                while (i < s.size() && s[i] != '\n') i++;
                continue;
            }
            if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
                size_t end = s.find("*/", i + 2);
                if (end == std::string::npos) { fail("unterminated comment"); return; }
                // A line break inside a block comment counts as one between the tokens around it,
                // as the language requires for ending statements.
                for (size_t k = i; k < end; k++) if (s[k] == '\n') { line++; newline = true; }
                i = end + 2;
                continue;
            }
            if (c == '\'' || c == '"') { string_literal(c); continue; }
            if (c == '`') { i++; template_part(true); continue; }
            if (std::isdigit((unsigned char)c) || (c == '.' && i + 1 < s.size() && std::isdigit((unsigned char)s[i + 1]))) {
                number();
                continue;
            }
            // The # of a private member is kept in the name, so #count is a single Name token.
            if (ident_start((unsigned char)c) || (c == '#' && i + 1 < s.size() && ident_start((unsigned char)s[i + 1]))) {
                size_t start = i++;
                while (i < s.size() && ident_part((unsigned char)s[i])) i++;
                emit(Tok::Name, s.substr(start, i - start), line);
                continue;
            }
            if (c == '/' && regex_allowed()) { regex_literal(); continue; }
            if (c == '{') { braces.push_back('{'); emit(Tok::Punct, "{", line); i++; continue; }
            if (c == '}') {
                // Braces nest inside a substitution. In `${ {a: 1}.a }` the object pushes its own
                // '{', so its } pops that one and only the last } finds the '$' and goes back to
                // the template text.
                if (!braces.empty() && braces.back() == '$') {
                    braces.pop_back();
                    i++;
                    template_part(false);
                    continue;
                }
                // An extra } is still emitted with an empty stack; match_brackets then reports it
                // with its line.
                if (!braces.empty()) braces.pop_back();
                emit(Tok::Punct, "}", line);
                i++;
                continue;
            }
            // A character that starts no listed operator becomes a one-character token, so unknown
            // characters reach the parser and are refused there.
            std::string p(1, c);
            for (const char* cand : PUNCTUATORS) {
                size_t n = std::strlen(cand);
                if (s.compare(i, n, cand) == 0) { p = cand; break; }
            }
            // "?." before a digit is a conditional and a decimal number.
            if (p == "?." && i + 2 < s.size() && std::isdigit((unsigned char)s[i + 2])) p = "?";
            emit(Tok::Punct, p, line);
            i += p.size();
        }
        // The parser depends on this last token: reading ahead past the end returns it, and
        // at_end() tests for it.
        out.push_back({Tok::End, "", line, true, s.size()});
    }
};

// The outermost scope is the one with no parent. Names are kept without their kind, because
// resolving a use only asks whether a scope binds the name.
struct Scope {
    Scope* parent;
    bool function;  // where var declarations go
    std::set<std::string> names;
};

// What an expression is, as far as assigning to it goes.
struct Target {
    // An index into refs_, not a pointer, because refs_ grows while the expression is being read.
    // It is -1 when the expression starts with no name.
    int ref = -1;         // the use of the name it starts with
    bool member = false;  // reached through .x or [k] from that name
    bool called = false;  // a call or new on the way: no longer that name's value
    bool pattern = false; // an array or object literal: a destructuring target
    // One entry for each element that could receive a value. A part may be a pattern itself, and
    // mark_written follows them down.
    std::vector<Target> parts;
};

// A use as noted while reading. It starts as a read and mark_written may change it once an
// assignment operator turns up after it.
struct RawRef {
    std::string name;
    int line;
    Use use;
    Scope* scope;
};

// A recursive-descent reader with one position, p_. It builds no syntax tree: methods move p_ past
// what they read and leave their results in the scopes, refs_ and the FileScan. Expression methods
// also return a Target, so that the caller can mark the name as written.
class Parser {
public:
    Parser(std::vector<Token> tokens, FileScan* result) : t_(std::move(tokens)), result_(result) {
        // The outermost scope counts as a function, which ends the climb of a top-level var in
        // declare().
        scopes_.push_back(std::unique_ptr<Scope>(new Scope{nullptr, true, {}}));
        top_ = cur_ = scopes_.back().get();
    }

    void run() {
        // Must come first, since arrow_ahead looks up partner_ and would find nothing in it
        // otherwise.
        if (!match_brackets()) return;
        while (!at_end()) statement();
        if (!result_->error.empty()) return;
        for (const RawRef& r : refs_) {
            // The walk goes outwards from the use and stops below the top scope. Passing a
            // function scope clears at_load, since the code there runs when the function is
            // called: in "if (x) { g(); }" g is used at load, in "function f() { g(); }" it is
            // not.
            bool local = false, at_load = true;
            for (Scope* s = r.scope; s && s != top_; s = s->parent) {
                if (s->names.count(r.name)) { local = true; break; }
                if (s->function) at_load = false;
            }
            if (!local) result_->free_refs.push_back({r.name, r.line, r.use, at_load});
        }
    }

private:
    std::vector<Token> t_;
    // Filled in both directions, opener to closer and back. Tokens that are not brackets hold 0,
    // as does TplMid.
    std::vector<size_t> partner_;  // index of the matching bracket
    size_t p_ = 0;
    FileScan* result_;
    // Owns every scope until the parser is gone, because refs_ points to scopes after they are
    // left. Holding them by pointer keeps their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<Scope>> scopes_;
    Scope* top_;
    Scope* cur_;
    std::vector<RawRef> refs_;
    bool exporting_ = false;  // declaring the names of an exported declaration

    // Looking past the end gives the End token, so callers can look ahead without a bounds check.
    // The reference stays valid after next(), because t_ is not changed while parsing; statement()
    // and unary() count on that.
    const Token& tok(size_t ahead = 0) const {
        size_t k = p_ + ahead;
        return k < t_.size() ? t_[k] : t_.back();
    }
    bool at_end() const { return tok().type == Tok::End; }
    // Compares only names and punctuation, so a string whose text happens to match is not taken
    // for a keyword or bracket.
    bool is(const char* text, size_t ahead = 0) const {
        const Token& t = tok(ahead);
        return (t.type == Tok::Punct || t.type == Tok::Name) && t.text == text;
    }
    bool is_punct(const char* text) const { return tok().type == Tok::Punct && tok().text == text; }
    bool is_name() const { return tok().type == Tok::Name; }
    bool is_plain_name(size_t ahead = 0) const {
        const Token& t = tok(ahead);
        return t.type == Tok::Name && !KEYWORDS.count(t.text);
    }
    void next() { if (!at_end()) p_++; }

    // The line is read before p_ jumps to the End token. After the jump the loops see at_end() and
    // leave, so a caller may carry on after a failure without checking for it.
    void fail(const std::string& msg) {
        if (result_->error.empty()) {
            result_->error = msg;
            result_->error_line = tok().line;
        }
        p_ = t_.size() - 1;
    }
    void expect(const char* text) {
        if (is(text)) { next(); return; }
        fail(std::string("expected '") + text + "' but found '" + (at_end() ? "end of file" : tok().text) + "'");
    }
    // A missing semicolon is accepted whether or not a line break follows.
    void optional_semicolon() { if (is_punct(";")) next(); }

    // Pairs every bracket with its partner, so that arrow functions can be
    // told from parenthesised expressions before reading them.
    bool match_brackets() {
        partner_.assign(t_.size(), 0);
        std::vector<size_t> open;
        for (size_t k = 0; k < t_.size(); k++) {
            const Token& t = t_[k];
            bool opener = t.type == Tok::TplOpen ||
                          (t.type == Tok::Punct && (t.text == "(" || t.text == "[" || t.text == "{"));
            bool closer = t.type == Tok::TplClose ||
                          (t.type == Tok::Punct && (t.text == ")" || t.text == "]" || t.text == "}"));
            if (opener) { open.push_back(k); continue; }
            // TplMid neither opens nor closes. It must stand directly inside a template, so an
            // unclosed ( in the substitution before it is caught here.
            if (t.type == Tok::TplMid) {
                if (open.empty() || t_[open.back()].type != Tok::TplOpen) return unbalanced(k);
                continue;
            }
            if (!closer) continue;
            if (open.empty()) return unbalanced(k);
            const Token& o = t_[open.back()];
            bool fits = t.type == Tok::TplClose ? o.type == Tok::TplOpen
                      : o.type == Tok::Punct && ((o.text == "(" && t.text == ")") ||
                                                 (o.text == "[" && t.text == "]") ||
                                                 (o.text == "{" && t.text == "}"));
            if (!fits) return unbalanced(k);
            partner_[open.back()] = k;
            partner_[k] = open.back();
            open.pop_back();
        }
        // Names the innermost bracket still open, which is the last one on the stack.
        if (!open.empty()) {
            result_->error = "'" + t_[open.back()].text + "' is never closed";
            result_->error_line = t_[open.back()].line;
            return false;
        }
        return true;
    }
    bool unbalanced(size_t k) {
        result_->error = "unbalanced '" + (t_[k].type == Tok::Punct ? t_[k].text : std::string("`")) + "'";
        result_->error_line = t_[k].line;
        return false;
    }

    // Callers save cur_ before this call and hand the saved value to pop_scope.
    Scope* push_scope(bool function) {
        scopes_.push_back(std::unique_ptr<Scope>(new Scope{cur_, function, {}}));
        cur_ = scopes_.back().get();
        return cur_;
    }
    void pop_scope(Scope* saved) { cur_ = saved; }

    void declare(const Token& name, DeclKind kind) {
        Scope* s = cur_;
        // A var belongs to the nearest function, so "if (x) { var a; }" at top level declares a in
        // the top scope. The other kinds stay in the current scope.
        if (kind == DeclKind::Var) while (!s->function) s = s->parent;
        s->names.insert(name.text);
        // Names in inner scopes are not reported; they only serve to resolve uses.
        if (s == top_) result_->declarations.push_back({name.text, kind, name.line, exporting_});
    }

    int reference(const Token& name) {
        refs_.push_back({name.text, name.line, Use::Read, cur_});
        return int(refs_.size()) - 1;
    }

    // For "[a, b.c] = v", a becomes Assign and b becomes WriteInto. After a call, as in "f().x =
    // 1", nothing is marked, because the value changed is not the one f names.
    void mark_written(const Target& target) {
        if (target.pattern) {
            for (const Target& part : target.parts) mark_written(part);
            return;
        }
        if (target.ref < 0 || target.called) return;
        refs_[target.ref].use = target.member ? Use::WriteInto : Use::Assign;
    }

    // ---- statements ----

    void statement() {
        const Token& t = tok();
        if (t.type == Tok::Punct) {
            if (t.text == "{") { block(); return; }
            if (t.text == ";") { next(); return; }
        }
        if (t.type == Tok::Name) {
            const std::string& w = t.text;
            // The word let starts a declaration only when a name or a pattern follows, since older
            // scripts may use it as a name.
            if (w == "var" || w == "const" ||
                (w == "let" && (tok(1).type == Tok::Name || is("[", 1) || is("{", 1)))) {
                declaration();
                optional_semicolon();
                return;
            }
            if (w == "function") { function(true); return; }
            if (w == "async" && is("function", 1) && !tok(1).newline_before) { next(); function(true); return; }
            if (w == "class") { class_body(true); return; }
            if (w == "if") {
                next(); parenthesised(); statement();
                if (is("else")) { next(); statement(); }
                return;
            }
            if (w == "for") { for_statement(); return; }
            if (w == "while") { next(); parenthesised(); statement(); return; }
            if (w == "do") {
                next(); statement(); expect("while"); parenthesised(); optional_semicolon();
                return;
            }
            if (w == "try") { try_statement(); return; }
            if (w == "switch") { switch_statement(); return; }
            if (w == "return" || w == "throw") {
                next();
                // A line break after return ends the statement, so an expression on the next line
                // is a statement of its own.
                if (!tok().newline_before && !is_punct(";") && !is_punct("}") && !at_end()) expression();
                optional_semicolon();
                return;
            }
            if (w == "break" || w == "continue") {
                next();
                if (is_plain_name() && !tok().newline_before) next();
                optional_semicolon();
                return;
            }
            if (w == "debugger") { next(); optional_semicolon(); return; }
            if (w == "import" && !is("(", 1) && !is(".", 1)) {
                if (cur_ != top_) { fail("an import belongs at the top level"); return; }
                import_statement();
                return;
            }
            if (w == "export") {
                if (cur_ != top_) { fail("an export belongs at the top level"); return; }
                export_declaration();
                return;
            }
            // The label is skipped here so that it is not recorded as the use of a name.
            if (is_plain_name() && is(":", 1)) { next(); next(); statement(); return; }  // a label
        }
        // primary() takes no token when no expression starts at p_. Without this check the loops
        // that call statement() would stay on the same token for ever.
        size_t before = p_;
        expression();
        if (p_ == before) {
            fail("unexpected '" + tok().text + "'");
            return;
        }
        optional_semicolon();
    }

    // import { a, b } from './file.js'; or import './file.js'; The page joins
    // every file into one scope, so a name keeps its own spelling: no "as",
    // no default and no namespace imports.
    void import_statement() {
        size_t start = tok().pos;
        int line = tok().line;
        next();
        Import imp{{}, "", line};
        if (is_punct("{")) {
            next();
            while (!at_end() && !is_punct("}")) {
                if (!is_plain_name()) { fail("expected a name to import but found '" + tok().text + "'"); return; }
                // Imported names are listed but not declared in any scope, so their uses still
                // come out as free references.
                imp.names.push_back(tok().text);
                next();
                if (is("as")) { fail("an import keeps the name it is exported under (no 'as')"); return; }
                if (!is_punct("}")) expect(",");
            }
            expect("}");
            if (!is("from")) { fail("expected 'from' after the imported names"); return; }
            next();
        } else if (tok().type != Tok::Str) {
            fail("only named imports are joined into the page: import { name } from './file.js'");
            return;
        }
        if (tok().type != Tok::Str || tok().text.size() < 2) { fail("expected the path of the imported file"); return; }
        // Removes the two quotes. The size test above keeps the subtraction from going below zero.
        imp.from = tok().text.substr(1, tok().text.size() - 2);
        next();
        // The semicolon is required here, unlike elsewhere, because its position gives the end of
        // the text to cut.
        if (!is_punct(";")) { fail("an import statement ends with ';'"); return; }
        size_t end = tok().pos + 1;
        next();
        result_->imports.push_back(imp);
        // A cut runs from its first position up to, but not including, its second. Here it covers
        // the whole statement with its semicolon.
        result_->cuts.push_back({start, end});
    }

    // export before a declaration; the joined page drops the word only.
    void export_declaration() {
        size_t start = tok().pos;
        next();
        bool declaration = is("function") || is("class") || is("const") || is("let") || is("var") ||
                           (is("async") && is("function", 1));
        if (!declaration) { fail("only declarations are exported: export function, class, const or let"); return; }
        // Runs up to the start of the declaration, so the space or comment after the word goes
        // too.
        result_->cuts.push_back({start, tok().pos});
        // Stays set for the whole statement, so "export const a = 1, b = 2;" marks both names.
        // Names inside an exported function are not in the top scope, so declare() does not report
        // them.
        exporting_ = true;
        statement();
        exporting_ = false;
    }

    void block() {
        Scope* saved = cur_;
        push_scope(false);
        block_in_scope();
        pop_scope(saved);
    }
    // Opens no scope itself, so that a catch clause can put its parameter and its body in the same
    // one.
    void block_in_scope() {
        expect("{");
        while (!at_end() && !is_punct("}")) statement();
        expect("}");
    }

    void parenthesised() {
        expect("(");
        expression();
        expect(")");
    }

    // Also reads the head of a for loop, so it leaves the semicolon to the caller and accepts a
    // const without a value, as in "for (const x of list)".
    void declaration() {
        std::string w = tok().text;
        DeclKind kind = w == "var" ? DeclKind::Var : w == "let" ? DeclKind::Let : DeclKind::Const;
        next();
        for (;;) {
            binding(kind);
            if (is_punct("=")) { next(); assignment(); }
            if (!is_punct(",")) break;
            next();
        }
    }

    // A name, or an array or object destructuring pattern, being declared.
    void binding(DeclKind kind) {
        if (is_plain_name()) { declare(tok(), kind); next(); return; }
        if (is_punct("[")) {
            next();
            while (!at_end() && !is_punct("]")) {
                // A comma with nothing before it is a skipped element: [, b] binds only b.
                if (is_punct(",")) { next(); continue; }
                if (is_punct("...")) next();
                binding(kind);
                if (is_punct("=")) { next(); assignment(); }
                if (!is_punct("]")) expect(",");
            }
            expect("]");
            return;
        }
        if (is_punct("{")) {
            next();
            while (!at_end() && !is_punct("}")) {
                if (is_punct("...")) { next(); binding(kind); }
                else if (is_punct("[")) {
                    // A computed key is an expression, so the names in it are recorded as uses
                    // before the target is bound.
                    next(); assignment(); expect("]"); expect(":"); binding(kind);
                } else if (is(":", 1)) {
                    // Tested before the plain name, because in { a: b } the name bound is b, while
                    // a is only the key.
                    next(); next(); binding(kind);
                } else if (is_plain_name()) {
                    declare(tok(), kind); next();
                } else {
                    fail("unexpected '" + tok().text + "' in a destructuring pattern");
                    return;
                }
                if (is_punct("=")) { next(); assignment(); }
                if (!is_punct("}")) expect(",");
            }
            expect("}");
            return;
        }
        fail("expected a name to declare but found '" + tok().text + "'");
    }

    void for_statement() {
        next();
        if (is("await")) next();
        // One scope holds the head and the body, so the names declared in the head are visible in
        // both.
        Scope* saved = cur_;
        push_scope(false);
        expect("(");
        if (is("var") || is("let") || is("const")) {
            declaration();
        } else if (is_plain_name() && (is("of", 1) || is("in", 1))) {
            // In "for (x of list)" with no declaration, the loop assigns to x on each round,
            // though no assignment operator shows it.
            Target target;
            target.ref = reference(tok());
            mark_written(target);
            next();
        }
        // Skips the separators and reads whatever lies between them, so one loop handles "a; b;
        // c", empty parts, of and in.
        while (!at_end() && !is_punct(")")) {
            if (is_punct(";") || is("of") || is("in")) { next(); continue; }
            size_t before = p_;
            expression();
            if (p_ == before) { fail("unexpected '" + tok().text + "' in a for loop"); break; }
        }
        expect(")");
        statement();
        pop_scope(saved);
    }

    void try_statement() {
        next();
        block();
        if (is("catch")) {
            next();
            Scope* saved = cur_;
            push_scope(false);
            if (is_punct("(")) { next(); binding(DeclKind::Let); expect(")"); }
            block_in_scope();
            pop_scope(saved);
        }
        if (is("finally")) { next(); block(); }
    }

    void switch_statement() {
        next();
        parenthesised();
        Scope* saved = cur_;
        // The cases share one scope, so a let in one case is visible in the next.
        push_scope(false);
        expect("{");
        while (!at_end() && !is_punct("}")) {
            if (is("case")) { next(); expression(); expect(":"); }
            else if (is("default") && is(":", 1)) { next(); next(); }
            else statement();
        }
        expect("}");
        pop_scope(saved);
    }

    // function [*] [name] (params) { body }, as a declaration or an expression.
    void function(bool declared) {
        next();
        if (is_punct("*")) next();
        Scope* saved = cur_;
        if (is_plain_name()) {
            // The name of a declaration goes into the surrounding scope, that of a function
            // expression into its own, where only the function itself can see it. Hence the two
            // orders of declare and push_scope.
            if (declared) { declare(tok(), DeclKind::Function); push_scope(true); }
            else { push_scope(true); declare(tok(), DeclKind::Function); }
            next();
        } else {
            push_scope(true);
        }
        parameters_and_body();
        pop_scope(saved);
    }

    // In the function's own scope, already entered.
    void parameters_and_body() {
        parameter_list();
        body();
    }
    // "(a, b = 1, ...rest)", each name declared in the current scope.
    void parameter_list() {
        expect("(");
        while (!at_end() && !is_punct(")")) {
            if (is_punct("...")) next();
            binding(DeclKind::Param);
            // Read inside the function's scope, so a default may use the other parameters, as in
            // (a, b = a).
            if (is_punct("=")) { next(); assignment(); }
            if (!is_punct(")")) expect(",");
        }
        expect(")");
    }
    // Parameters and body share one scope; the braces open no further one.
    void body() {
        expect("{");
        while (!at_end() && !is_punct("}")) statement();
        expect("}");
    }

    void class_body(bool declared) {
        next();
        Scope* saved = cur_;
        if (is_plain_name() && !is("extends")) {
            // The class name follows the same rule as a function name: outside for a declaration,
            // inside for an expression.
            if (declared) { declare(tok(), DeclKind::Class); push_scope(false); }
            else { push_scope(false); declare(tok(), DeclKind::Class); }
            next();
        } else {
            push_scope(false);
        }
        // Takes a name with its members and calls, such as Base or mix(Base), and stops at the {
        // that opens the class.
        if (is("extends")) { next(); call_member(); }
        expect("{");
        while (!at_end() && !is_punct("}")) {
            if (is_punct(";")) { next(); continue; }
            // A static block gets a plain block scope, so uses in it still count as running at
            // load.
            if (is("static") && is("{", 1)) { next(); block(); continue; }
            // These words are modifiers only when a member name follows. In "get() {}" or "static
            // = 1" the word is the name itself, and the test on the next token leaves it for
            // member_key.
            while ((is("static") || is("get") || is("set") || is("async")) &&
                   !is("(", 1) && !is("=", 1) && !is(";", 1) && !is("}", 1))
                next();
            if (is_punct("*")) next();
            member_key();
            Scope* outer = cur_;
            if (is_punct("(")) {
                push_scope(true);
                parameters_and_body();
            } else {
                // The initialiser of a field gets a function scope, so the uses in it count as not
                // running at load.
                push_scope(true);
                if (is_punct("=")) { next(); assignment(); }
                optional_semicolon();
            }
            pop_scope(outer);
        }
        expect("}");
        pop_scope(saved);
    }

    // The key of a class member or an object literal entry: never a use.
    void member_key() {
        // A computed key such as [name] is the exception: it is read as an expression, and its
        // names are recorded.
        if (is_punct("[")) { next(); assignment(); expect("]"); return; }
        if (tok().type == Tok::Name || tok().type == Tok::Str || tok().type == Tok::Num) { next(); return; }
        fail("unexpected '" + tok().text + "' as a property name");
    }

    // ---- expressions ----

    Target expression() {
        Target t = assignment();
        while (is_punct(",")) { next(); t = assignment(); }
        return t;
    }

    bool arrow_ahead() const {
        if (is_plain_name() && is("=>", 1)) return true;
        // For "(a, b) => a" the partner of ( is the ), and the token after it decides. Index
        // partner_[p_] + 1 always exists, since the End token follows the last bracket.
        if (is_punct("(")) return t_[partner_[p_] + 1].type == Tok::Punct && t_[partner_[p_] + 1].text == "=>";
        return false;
    }

    // Starts at the parameters; an async before them has already been taken by assignment().
    void arrow() {
        Scope* saved = cur_;
        push_scope(true);
        if (is_punct("(")) {
            parameter_list();
        } else {
            declare(tok(), DeclKind::Param);
            next();
        }
        expect("=>");
        // An expression body ends before a comma, so in "f(x => x, y)" the y is the second
        // argument.
        if (is_punct("{")) body();
        else assignment();
        pop_scope(saved);
    }

    Target assignment() {
        // Steps over async to see whether an arrow function follows, and steps back if not.
        // Otherwise "async (x) => x" would be read as a call of async.
        if (is("async") && !tok(1).newline_before) {
            p_++;
            if (arrow_ahead()) { arrow(); return {}; }
            p_--;
        }
        if (arrow_ahead()) { arrow(); return {}; }
        if (is("yield")) { next(); if (!is_punct(")") && !is_punct("]") && !is_punct("}") && !is_punct(",") && !is_punct(";") && !tok().newline_before) assignment(); return {}; }
        Target t = conditional();
        if (tok().type == Tok::Punct && ASSIGN_OPS.count(tok().text)) {
            next();
            // The left side has been read and recorded by now, so its use is changed afterwards.
            // The right side goes through assignment() again, which marks both names in "a = b =
            // 0". A compound operator such as += is recorded as Assign too.
            mark_written(t);
            assignment();
            return {};
        }
        return t;
    }

    Target conditional() {
        Target t = binary();
        if (!is_punct("?")) return t;
        next();
        assignment();
        expect(":");
        assignment();
        return {};
    }

    Target binary() {
        Target t = unary();
        for (;;) {
            const Token& op = tok();
            bool binop = (op.type == Tok::Punct || op.type == Tok::Name) && BINARY_OPS.count(op.text);
            if (!binop) return t;
            next();
            unary();
            // The result of an operator is a new value, so nothing can be assigned through it.
            // With no operator the target is returned unchanged.
            t = {};
        }
    }

    Target unary() {
        const Token& op = tok();
        if (op.type == Tok::Punct && (op.text == "++" || op.text == "--")) {
            next();
            mark_written(unary());
            return {};
        }
        if (op.type == Tok::Name && op.text == "delete") {
            next();
            Target t = unary();
            // "delete a.b" changes what a holds and is marked as a write into a; a delete of the
            // bare name leaves it a read.
            if (t.member) mark_written(t);
            return {};
        }
        if (op.type == Tok::Name && op.text == "new") {
            next();
            if (is_punct(".")) { next(); next(); return {}; }  // new.target
            Target t = unary();
            // The operand includes its arguments, and the object made is a new one, so "new
            // Box().x = 1" does not count as writing into Box.
            t.called = true;
            return t;
        }
        bool prefix = (op.type == Tok::Punct && (op.text == "!" || op.text == "~" || op.text == "+" ||
                                                 op.text == "-" || op.text == "...")) ||
                      (op.type == Tok::Name && (op.text == "typeof" || op.text == "void" || op.text == "await"));
        if (prefix) { next(); unary(); return {}; }
        Target t = call_member();
        // After a line break, ++ belongs to the next expression, as the language defines.
        if ((is_punct("++") || is_punct("--")) && !tok().newline_before) {
            next();
            mark_written(t);
            return {};
        }
        return t;
    }

    // Follows a chain of members, indexes, calls and tagged templates, keeping the name it starts
    // with. "state.items[0].x = 1" ends with ref at state and member set, so it is marked as a
    // write into state.
    Target call_member() {
        Target t = primary();
        bool object_assign = false;
        for (;;) {
            if ((is_punct(".") || is_punct("?.")) && tok(1).type == Tok::Name) {
                const std::string& member = tok(1).text;
                bool root_plain = t.ref >= 0 && !t.member && !t.called;
                // True only for assign taken directly from the name Object. The arguments are read
                // later in the loop, so the finding is kept until the next call or member.
                object_assign = root_plain && refs_[t.ref].name == "Object" && member == "assign";
                // Calling one of these methods counts as a write: "state.items.push(x)" writes
                // into state. The mark is set on a copy, so t still describes the chain read so
                // far.
                if (is("(", 2) && t.ref >= 0 && !t.called && MUTATING_METHODS.count(member)) {
                    Target into = t;
                    into.member = true;
                    mark_written(into);
                }
                next(); next();
                t.member = true;
                t.pattern = false;
                continue;
            }
            if (is_punct("?.")) { next(); continue; }  // ?.( and ?.[ go on as a call or an index
            if (is_punct("[")) {
                next(); expression(); expect("]");
                t.member = true;
                t.pattern = false;
                continue;
            }
            if (is_punct("(")) {
                next();
                bool first = true;
                while (!at_end() && !is_punct(")")) {
                    Target arg = assignment();
                    // Only the first argument is changed by the call: in "Object.assign(state,
                    // patch)" state is written into and patch stays a read.
                    if (first && object_assign) {  // Object.assign(name, …) writes into name
                        arg.member = true;
                        mark_written(arg);
                    }
                    first = false;
                    if (!is_punct(")")) expect(",");
                }
                expect(")");
                object_assign = false;
                t.called = true;
                t.member = true;
                t.pattern = false;
                continue;
            }
            // A template without substitutions arrives as Str, so both token types are tested.
            if (tok().type == Tok::Str || tok().type == Tok::TplOpen) {  // a tagged template
                template_literal();
                t.called = true;
                continue;
            }
            return t;
        }
    }

    void template_literal() {
        if (tok().type == Tok::Str) { next(); return; }
        next();
        // Each round reads one substitution. TplMid leads to another and TplClose ends the
        // template, even where the text between them is empty, as in `${a}${b}`.
        for (;;) {
            expression();
            if (tok().type == Tok::TplMid) { next(); continue; }
            if (tok().type == Tok::TplClose) { next(); return; }
            fail("unexpected '" + tok().text + "' in a template literal");
            return;
        }
    }

    // Returns an empty Target without moving p_ when the token cannot start an expression. Callers
    // that loop must compare p_ before and after.
    Target primary() {
        const Token& t = tok();
        switch (t.type) {
            case Tok::Num: case Tok::Str: case Tok::Regex: next(); return {};
            case Tok::TplOpen: template_literal(); return {};
            case Tok::Name: {
                if (t.text == "function") { function(false); return {}; }
                if (t.text == "async" && is("function", 1)) { next(); function(false); return {}; }
                if (t.text == "class") { class_body(false); return {}; }
                if (KEYWORDS.count(t.text)) {
                    if (t.text == "this" || t.text == "super" || t.text == "null" || t.text == "true" || t.text == "false") {
                        next();
                        return {};
                    }
                    return {};  // not an expression: the caller decides
                }
                Target target;
                target.ref = reference(t);
                next();
                return target;
            }
            case Tok::Punct:
                if (t.text == "(") {
                    next();
                    Target inner = expression();
                    expect(")");
                    // Parentheses keep the target, so "(a).x = 1" is still a write into a.
                    return inner;
                }
                if (t.text == "[") return array_literal();
                if (t.text == "{") return object_literal();
                return {};
            default:
                return {};
        }
    }

    // Read as a value at first. If an = follows the literal, assignment() hands the collected
    // parts to mark_written and it becomes a destructuring target.
    Target array_literal() {
        Target t;
        t.pattern = true;
        next();
        while (!at_end() && !is_punct("]")) {
            if (is_punct(",")) { next(); continue; }
            // Taken here and not by unary(), which would return an empty target; in "[a, ...rest]
            // = v" rest must be marked as well.
            if (is_punct("...")) next();
            t.parts.push_back(assignment());
            if (!is_punct("]")) expect(",");
        }
        expect("]");
        return t;
    }

    Target object_literal() {
        Target t;
        t.pattern = true;
        next();
        while (!at_end() && !is_punct("}")) {
            if (is_punct("...")) { next(); t.parts.push_back(assignment()); }
            else {
                while ((is("get") || is("set") || is("async")) &&
                       !is("(", 1) && !is(":", 1) && !is(",", 1) && !is("}", 1) && !is("=", 1))
                    next();
                if (is_punct("*")) next();
                // In { a } or { a = 1 } the word is both the key and a use of the name, so it is
                // recorded as a reference instead of being skipped by member_key.
                bool shorthand = is_plain_name() && (is(",", 1) || is("}", 1) || is("=", 1));
                if (shorthand) {
                    Target part;
                    part.ref = reference(tok());
                    next();
                    if (is_punct("=")) { next(); assignment(); }  // a default, in a destructuring target
                    t.parts.push_back(part);
                } else {
                    member_key();
                    if (is_punct("(")) {
                        Scope* saved = cur_;
                        push_scope(true);
                        parameters_and_body();
                        pop_scope(saved);
                    } else {
                        expect(":");
                        // The value may be a target of its own: in "({ k: a.b } = v)" the part is
                        // a.b, so a is marked as written into.
                        t.parts.push_back(assignment());
                    }
                }
            }
            if (!is_punct("}")) expect(",");
        }
        expect("}");
        return t;
    }
};

}  // namespace

// After a lexer error the parser is not run and only the error fields are set. After a parser
// error the result may hold declarations, imports and cuts found before it, but no free
// references. The text is needed only during this call.
FileScan scan(const std::string& text) {
    FileScan result;
    Lexer lexer(text);
    lexer.run();
    if (!lexer.error.empty()) {
        result.error = lexer.error;
        result.error_line = lexer.error_line;
        return result;
    }
    Parser parser(std::move(lexer.out), &result);
    parser.run();
    return result;
}

}  // namespace js
