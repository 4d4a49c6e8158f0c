/*
 * Parses resource-script text into a ResourceScript with a lexer and parser in one class. The
 * lexer skips blanks, both kinds of comment and preprocessor lines, recording "#define NAME
 * number", and yields names, numbers, strings and one-character punctuation. The parser keeps one
 * token of lookahead in token_ and reads STRINGTABLE, LANGUAGE, DIALOG/DIALOGEX with their
 * controls, and ICON/BITMAP file names. Values are expressions over numbers, defined names and the
 * style names of kStyles. The first error sets ok_ false and ends the token stream.
 * ParseResourceScript fills a fresh ResourceScript and copies it out only on success.
 */
#include "window/ResourceScript.h"

#include <cctype>
#include <cstdlib>

#include "base/TextCase.h"

namespace platform {

namespace {

// One name-to-value pair searched by StyleValue, compared with exact case.
struct NamedStyle {
    const char* name;
    uint32_t value;
};

// Besides styles, the table resolves IDOK, IDCANCEL and IDC_STATIC as numbers in any expression.
// IDC_STATIC is stored with all bits set and turned back into -1 by primary.
constexpr NamedStyle kStyles[] = {
    {"WS_POPUP", kWS_POPUP},
    {"WS_CHILD", kWS_CHILD},
    {"WS_MINIMIZE", kWS_MINIMIZE},
    {"WS_VISIBLE", kWS_VISIBLE},
    {"WS_DISABLED", kWS_DISABLED},
    {"WS_CAPTION", kWS_CAPTION},
    {"WS_BORDER", kWS_BORDER},
    {"WS_DLGFRAME", kWS_DLGFRAME},
    {"WS_VSCROLL", kWS_VSCROLL},
    {"WS_HSCROLL", kWS_HSCROLL},
    {"WS_SYSMENU", kWS_SYSMENU},
    {"WS_THICKFRAME", kWS_THICKFRAME},
    {"WS_GROUP", kWS_GROUP},
    {"WS_TABSTOP", kWS_TABSTOP},
    {"WS_MINIMIZEBOX", kWS_MINIMIZEBOX},
    {"WS_MAXIMIZEBOX", kWS_MAXIMIZEBOX},
    {"WS_EX_DLGMODALFRAME", kWS_EX_DLGMODALFRAME},
    {"WS_EX_TOPMOST", kWS_EX_TOPMOST},
    {"WS_EX_CONTROLPARENT", kWS_EX_CONTROLPARENT},
    {"DS_3DLOOK", kDS_3DLOOK},
    {"DS_FIXEDSYS", kDS_FIXEDSYS},
    {"DS_SETFONT", kDS_SETFONT},
    {"DS_MODALFRAME", kDS_MODALFRAME},
    {"DS_CONTROL", kDS_CONTROL},
    {"DS_CENTER", kDS_CENTER},
    {"BS_PUSHBUTTON", kBS_PUSHBUTTON},
    {"BS_DEFPUSHBUTTON", kBS_DEFPUSHBUTTON},
    {"BS_CHECKBOX", kBS_CHECKBOX},
    {"BS_AUTOCHECKBOX", kBS_AUTOCHECKBOX},
    {"BS_GROUPBOX", kBS_GROUPBOX},
    {"ES_LEFT", kES_LEFT},
    {"ES_PASSWORD", kES_PASSWORD},
    {"ES_AUTOHSCROLL", kES_AUTOHSCROLL},
    {"LBS_NOTIFY", kLBS_NOTIFY},
    {"LBS_SORT", kLBS_SORT},
    {"LBS_NOINTEGRALHEIGHT", kLBS_NOINTEGRALHEIGHT},
    {"SS_LEFT", kSS_LEFT},
    {"SS_CENTER", kSS_CENTER},
    {"SS_RIGHT", kSS_RIGHT},
    {"SS_ICON", kSS_ICON},
    {"SS_BLACKRECT", kSS_BLACKRECT},
    {"SS_GRAYRECT", kSS_GRAYRECT},
    {"SS_WHITERECT", kSS_WHITERECT},
    {"SS_BLACKFRAME", kSS_BLACKFRAME},
    {"SS_GRAYFRAME", kSS_GRAYFRAME},
    {"SS_WHITEFRAME", kSS_WHITEFRAME},
    {"SS_NOPREFIX", kSS_NOPREFIX},
    {"SS_BITMAP", kSS_BITMAP},
    {"SS_ETCHEDFRAME", kSS_ETCHEDFRAME},
    {"SS_CENTERIMAGE", kSS_CENTERIMAGE},
    {"SS_REALSIZEIMAGE", kSS_REALSIZEIMAGE},
    {"PBS_SMOOTH", kPBS_SMOOTH},
    {"IDOK", 1},
    {"IDCANCEL", 2},
    {"IDC_STATIC", static_cast<uint32_t>(-1)},
};

// End marks both the end of the text and the state after a failure.
enum class TokenKind { End, Name, Number, String, Punct };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // name, string contents or punctuation
    int64_t number = 0;
    // The line the token starts on, used for error messages.
    int line = 0;
};

class Parser {
  public:
    Parser(std::string_view text, ResourceScript& out) : text_(text), out_(out) {}

    bool run(std::string& error) {
        next();
        while (ok_ && token_.kind != TokenKind::End) topLevel();
        if (!ok_) error = "line " + std::to_string(errorLine_) + ": " + error_;
        return ok_;
    }

  private:
    // --- lexer -------------------------------------------------------------

    void skipBlanksAndComments() {
        // Loops so that blanks, comments and directives in any order are all skipped before a
        // token.
        for (;;) {
            while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
                if (text_[pos_] == '\n') {
                    ++line_;
                    atLineStart_ = true;
                }
                ++pos_;
            }
            // A line comment stops before its newline, so the next pass counts the line and marks
            // the line start.
            if (text_.substr(pos_, 2) == "//") {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else if (text_.substr(pos_, 2) == "/*") {
                // An unterminated block comment runs to the end of the text. Newlines inside it
                // are still counted.
                size_t end = text_.find("*/", pos_ + 2);
                size_t stop = end == std::string_view::npos ? text_.size() : end + 2;
                for (size_t i = pos_; i < stop; ++i) line_ += text_[i] == '\n';
                pos_ = stop;
            } else if (atLineStart_ && pos_ < text_.size() && text_[pos_] == '#') {
                directive();
            } else {
                atLineStart_ = false;
                return;
            }
        }
    }

    // "#define NAME value" defines a name; other directives are ignored.
    void directive() {
        // pos_ is left on the newline, so the blank loop counts that line.
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view lineText = text_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end;
        std::string_view rest = base::TrimBlanks(lineText);
        if (rest.substr(0, 6) != "define") return;
        rest = base::TrimBlanks(rest.substr(6));
        size_t nameEnd = 0;
        while (nameEnd < rest.size() && !std::isspace(static_cast<unsigned char>(rest[nameEnd])))
            ++nameEnd;
        std::string name(rest.substr(0, nameEnd));
        std::string value(base::TrimBlanks(rest.substr(nameEnd)));
        int64_t number = 0;
        // Only a numeric value is recorded, and a later define of the same name overwrites it.
        // "#define IDD_MAIN 101" maps IDD_MAIN to 101, while a value such as "(1+2)" is ignored,
        // and a later use of the name then fails as unknown.
        if (parseNumberText(value, number)) defines_[name] = number;
    }

    // Takes an optional '-', requires a leading digit and strips any trailing L, l, U or u suffix
    // letters. All of the rest must be consumed.
    static bool parseNumberText(std::string_view text, int64_t& value) {
        bool negative = false;
        if (!text.empty() && text[0] == '-') {
            negative = true;
            text.remove_prefix(1);
        }
        if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
        std::string digits(text);
        while (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l' ||
                                   digits.back() == 'U' || digits.back() == 'u'))
            digits.pop_back();
        char* end = nullptr;
        // Base 0 reads a 0x prefix as hex and a leading 0 as octal: "0x10L" gives 16 and "010"
        // gives 8.
        uint64_t v = std::strtoull(digits.c_str(), &end, 0);
        if (end == nullptr || *end != '\0') return false;
        value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
        return true;
    }

    // The token's line is set before lexing, so a string that fails reports the line it began on.
    void next() {
        skipBlanksAndComments();
        token_ = Token{};
        token_.line = line_;
        if (pos_ >= text_.size()) return;
        char c = text_[pos_];
        if (c == '"') {
            lexString();
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // All following letters and digits belong to the number, so "0x1F" lexes as one token
            // and "12abc" fails as a bad number rather than splitting into a number and a name.
            size_t start = pos_;
            while (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
            token_.kind = TokenKind::Number;
            token_.text = std::string(text_.substr(start, pos_ - start));
            if (!parseNumberText(token_.text, token_.number)) fail("bad number " + token_.text);
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = pos_;
            while (pos_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            token_.kind = TokenKind::Name;
            token_.text = std::string(text_.substr(start, pos_ - start));
        } else {
            // Any other character is a one-character punctuation token, such as '{', ',', '|' or
            // '('.
            ++pos_;
            token_.kind = TokenKind::Punct;
            token_.text = std::string(1, c);
        }
    }

    // A string literal: "" stands for one quote; \n, \t, \\ and \" are escapes.
    void lexString() {
        // A newline or the end of the text before the closing quote fails. For an escape with no
        // case below, the escaped character itself is kept, so a backslash-quote adds a quote
        // without ending the string.
        ++pos_;
        token_.kind = TokenKind::String;
        for (;;) {
            if (pos_ >= text_.size() || text_[pos_] == '\n') {
                fail("unterminated string");
                return;
            }
            char c = text_[pos_++];
            if (c == '"') {
                if (pos_ < text_.size() && text_[pos_] == '"') {
                    token_.text += '"';
                    ++pos_;
                    continue;
                }
                return;
            }
            if (c == '\\' && pos_ < text_.size()) {
                char e = text_[pos_++];
                switch (e) {
                    case 'n':
                        token_.text += '\n';
                        break;
                    case 't':
                        token_.text += '\t';
                        break;
                    case 'r':
                        token_.text += '\r';
                        break;
                    case 'a':
                        token_.text += '\b';
                        break;
                    default:
                        token_.text += e;
                        break;
                }
                continue;
            }
            token_.text += c;
        }
    }

    // --- helpers -----------------------------------------------------------

    void fail(const std::string& message) { failAt(token_.line ? token_.line : line_, message); }
    // Only the first error is kept. Setting the token to End stops every loop that tests for an
    // end keyword or the end of text.
    void failAt(int line, const std::string& message) {
        if (!ok_) return;
        ok_ = false;
        error_ = message;
        errorLine_ = line;
        token_.kind = TokenKind::End;
    }

    // Keywords match in any case, so "begin" works. Defined names and style names are matched with
    // exact case.
    bool isName(const char* keyword) const {
        return token_.kind == TokenKind::Name && base::EqualIgnoringCase(token_.text, keyword);
    }
    bool isPunct(char c) const { return token_.kind == TokenKind::Punct && token_.text[0] == c; }
    bool isBegin() const { return isName("BEGIN") || isPunct('{'); }
    bool isEnd() const { return isName("END") || isPunct('}'); }

    // A missing comma fails without consuming the token in its place.
    void expectComma() {
        if (!isPunct(',')) return fail("',' expected");
        next();
    }
    void skipOptionalComma() {
        if (isPunct(',')) next();
    }

    // A number, a defined name or a style name.
    bool primary(int64_t& value) {
        // Parentheses start a fresh expression from 0. Unary minus recurses, so "--3" gives 3.
        if (isPunct('(')) {
            next();
            value = expression(0);
            if (!isPunct(')')) {
                fail("')' expected");
                return false;
            }
            next();
            return true;
        }
        if (isPunct('-')) {
            next();
            if (!primary(value)) return false;
            value = -value;
            return true;
        }
        if (token_.kind == TokenKind::Number) {
            value = token_.number;
            next();
            return true;
        }
        if (token_.kind == TokenKind::Name) {
            // A #define takes precedence over a style name of the same spelling.
            auto defined = defines_.find(token_.text);
            if (defined != defines_.end()) {
                value = defined->second;
            } else if (std::optional<uint32_t> style = StyleValue(token_.text)) {
                // IDC_STATIC's all-bits value reads as -1 rather than 4294967295, so number()
                // gives -1 for it. Every other table value stays non-negative.
                value = static_cast<int32_t>(*style) == -1 ? -1 : static_cast<int64_t>(*style);
            } else {
                fail("unknown name " + token_.text);
                return false;
            }
            next();
            return true;
        }
        fail("value expected");
        return false;
    }

    // Terms joined by '|' or '+' ('-' subtracts); "NOT x" clears x's bits from
    // what came before, starting from base (a statement's default style).
    int64_t expression(int64_t base) {
        // Terms are combined left to right with no precedence: "10 - 3 + 1" gives 8, and "1 + 2 |
        // 4" gives 7. With a base, "WS_TABSTOP | NOT WS_VISIBLE" ORs in the tab stop, then clears
        // the visible bit from the result.
        int64_t value = base;
        bool first = true;
        char op = '|';
        for (;;) {
            bool negate = false;
            if (isName("NOT")) {
                negate = true;
                next();
            }
            int64_t term = 0;
            // primary has already failed, so the value so far is only returned for the caller to
            // drop.
            if (!primary(term)) return value;
            if (negate) {
                value &= ~term;
            } else if (first && base == 0) {
                value = term;
            } else if (op == '+') {
                value += term;
            } else if (op == '-') {
                value -= term;
            } else {
                value |= term;
            }
            first = false;
            // A term not followed by '|', '+' or '-' ends the expression and leaves the next token
            // in place.
            if (isPunct('|') || isPunct('+') || isPunct('-')) {
                op = token_.text[0];
                next();
                continue;
            }
            return value;
        }
    }

    // The 64-bit result is truncated to int.
    int number() { return static_cast<int>(expression(0)); }

    // A number or name is written back as decimal text, so an ICON control written as 101 gets the
    // text "101" and a CAPTION of 5 gets "5".
    std::string text() {
        if (token_.kind == TokenKind::String) {
            std::string s = token_.text;
            next();
            return s;
        }
        if (token_.kind == TokenKind::Number || token_.kind == TokenKind::Name) {
            return std::to_string(number());
        }
        fail("text expected");
        return {};
    }

    // Memory options are accepted and discarded, in any order and any number.
    void skipLoadOptions() {
        while (isName("DISCARDABLE") || isName("MOVEABLE") || isName("PURE") || isName("PRELOAD") ||
               isName("LOADONCALL") || isName("IMPURE") || isName("FIXED"))
            next();
    }

    // --- statements --------------------------------------------------------

    void topLevel() {
        // STRINGTABLE and LANGUAGE start without an id. Any other statement is an id expression
        // followed by a type keyword; an unknown keyword fails and names it.
        if (isName("STRINGTABLE")) return stringTable();
        if (isName("LANGUAGE")) {
            next();
            number();
            expectComma();
            number();
            return;
        }
        int id = number();
        if (!ok_) return;
        if (isName("DIALOG") || isName("DIALOGEX")) return dialog(id);
        if (isName("ICON") || isName("BITMAP")) {
            bool icon = isName("ICON");
            next();
            skipLoadOptions();
            // The file name must be a string literal. A later resource with the same id and type
            // replaces it.
            if (token_.kind != TokenKind::String) return fail("file name expected");
            (icon ? out_.icons : out_.bitmaps)[id] = token_.text;
            next();
            return;
        }
        fail("unknown resource type " + token_.text);
    }

    // Everything up to BEGIN or '{' is skipped, including LANGUAGE lines. Each entry is an id, an
    // optional comma and a string, and a repeated id keeps the last string.
    void stringTable() {
        next();
        skipLoadOptions();
        while (ok_ && !isBegin()) next();  // LANGUAGE and other options
        next();
        while (ok_ && !isEnd()) {
            int id = number();
            skipOptionalComma();
            if (token_.kind != TokenKind::String) return fail("string expected");
            out_.strings[id] = token_.text;
            next();
        }
        next();
    }

    // The four numbers are the dialog's x, y, cx and cy. Options run until BEGIN, then control
    // statements until END. The dialog is stored only if all of it parsed, replacing any earlier
    // dialog with the same id.
    void dialog(int id) {
        DialogTemplate d;
        d.id = id;
        d.extended = isName("DIALOGEX");
        next();
        skipLoadOptions();
        d.x = number();
        expectComma();
        d.y = number();
        expectComma();
        d.cx = number();
        expectComma();
        d.cy = number();
        if (isPunct(',')) {  // help id of DIALOGEX
            next();
            number();
        }
        while (ok_ && !isBegin()) {
            if (isName("STYLE")) {
                next();
                // A dialog STYLE has no default and starts from 0.
                d.style = static_cast<uint32_t>(expression(0));
            } else if (isName("EXSTYLE")) {
                next();
                d.exStyle = static_cast<uint32_t>(expression(0));
            } else if (isName("CAPTION")) {
                next();
                d.caption = text();
            } else if (isName("FONT")) {
                next();
                d.fontSize = number();
                expectComma();
                d.fontName = text();
                while (ok_ && isPunct(',')) {  // weight, italic, charset
                    next();
                    number();
                }
            } else if (isName("LANGUAGE")) {
                next();
                number();
                expectComma();
                number();
            } else if (isName("CLASS") || isName("MENU") || isName("CHARACTERISTICS") ||
                       isName("VERSION")) {
                next();
                text();
            } else {
                return fail("unknown dialog option " + token_.text);
            }
        }
        next();
        while (ok_ && !isEnd()) control(d);
        next();
        if (ok_) out_.dialogs[id] = std::move(d);
    }

    // A row of the control keyword table: the keyword, the resulting kind and class, the style
    // added to WS_CHILD | WS_VISIBLE, and whether text comes before the id.
    struct ControlStatement {
        const char* keyword;
        ControlKind kind;
        const char* className;
        uint32_t defaultStyle;
        bool hasText;
    };

    // Reads one control in one of three forms: a generic CONTROL with a class name, ICON, or a
    // keyword from kStatements.
    void control(DialogTemplate& d) {
        static const ControlStatement kStatements[] = {
            {"LTEXT", ControlKind::Text, "Static", kSS_LEFT | kWS_GROUP, true},
            {"CTEXT", ControlKind::Text, "Static", kSS_CENTER | kWS_GROUP, true},
            {"RTEXT", ControlKind::Text, "Static", kSS_RIGHT | kWS_GROUP, true},
            {"PUSHBUTTON", ControlKind::PushButton, "Button", kBS_PUSHBUTTON | kWS_TABSTOP, true},
            {"DEFPUSHBUTTON", ControlKind::DefPushButton, "Button", kBS_DEFPUSHBUTTON | kWS_TABSTOP,
             true},
            {"AUTOCHECKBOX", ControlKind::CheckBox, "Button", kBS_AUTOCHECKBOX | kWS_TABSTOP, true},
            {"CHECKBOX", ControlKind::CheckBox, "Button", kBS_CHECKBOX | kWS_TABSTOP, true},
            {"GROUPBOX", ControlKind::GroupBox, "Button", kBS_GROUPBOX, true},
            {"EDITTEXT", ControlKind::Edit, "Edit", kES_LEFT | kWS_BORDER | kWS_TABSTOP, false},
            {"LISTBOX", ControlKind::ListBox, "ListBox", kLBS_NOTIFY | kWS_BORDER, false},
        };
        ControlTemplate c;
        const uint32_t childVisible = kWS_CHILD | kWS_VISIBLE;
        if (isName("CONTROL")) {
            // Kept so an unknown class is reported on the CONTROL line rather than where parsing
            // stopped.
            int statementLine = token_.line;
            next();
            c.text = text();
            expectComma();
            c.id = number();
            expectComma();
            c.className = text();
            expectComma();
            // The style builds on WS_CHILD | WS_VISIBLE, so "BS_AUTOCHECKBOX | WS_TABSTOP" yields
            // all four bits, and "NOT WS_VISIBLE" gives a hidden control.
            c.style = static_cast<uint32_t>(expression(childVisible));
            expectComma();
            coordinates(c, true);
            if (isPunct(',')) {
                next();
                c.exStyle = static_cast<uint32_t>(expression(0));
            }
            if (!ok_) return;
            // The kind comes from the class name together with the style's type bits.
            if (!kindFromClass(c))
                return failAt(statementLine, "unknown control class " + c.className);
            d.controls.push_back(std::move(c));
            return;
        }
        // ICON takes text, id, x and y. A size and styles are read only if a comma follows y.
        if (isName("ICON")) {
            next();
            c.text = text();
            expectComma();
            c.id = number();
            expectComma();
            c.x = number();
            expectComma();
            c.y = number();
            c.kind = ControlKind::Icon;
            c.className = "Static";
            c.style = childVisible | kSS_ICON;
            if (isPunct(',')) {
                next();
                c.cx = number();
                expectComma();
                c.cy = number();
                optionalStyles(c);
            }
            if (ok_) d.controls.push_back(std::move(c));
            return;
        }
        // Statements with hasText start with the control's text; EDITTEXT and LISTBOX start with
        // the id.
        for (const ControlStatement& s : kStatements) {
            if (!isName(s.keyword)) continue;
            next();
            if (s.hasText) {
                c.text = text();
                expectComma();
            }
            c.id = number();
            expectComma();
            c.kind = s.kind;
            c.className = s.className;
            c.style = childVisible | s.defaultStyle;
            coordinates(c, false);
            optionalStyles(c);
            if (ok_) d.controls.push_back(std::move(c));
            return;
        }
        fail("unknown control statement " + token_.text);
    }

    // Four comma-separated numbers in order: x, y, cx, cy.
    void coordinates(ControlTemplate& c, bool) {
        c.x = number();
        expectComma();
        c.y = number();
        expectComma();
        c.cx = number();
        expectComma();
        c.cy = number();
    }

    // The style expression starts from the statement's style, so "NOT WS_TABSTOP" removes a
    // default tab stop. A second optional value sets the extended style from 0.
    void optionalStyles(ControlTemplate& c) {
        if (!isPunct(',')) return;
        next();
        c.style = static_cast<uint32_t>(expression(c.style));
        if (!isPunct(',')) return;
        next();
        c.exStyle = static_cast<uint32_t>(expression(0));
    }

    // Class names match in any case. A Button type that is none of the listed types becomes a push
    // button. A Static that is not an icon, bitmap or frame type becomes text. An unknown class
    // returns false.
    static bool kindFromClass(ControlTemplate& c) {
        const std::string& cls = c.className;
        if (base::EqualIgnoringCase(cls, "Button")) {
            switch (c.style & kBS_TYPEMASK) {
                case kBS_DEFPUSHBUTTON:
                    c.kind = ControlKind::DefPushButton;
                    break;
                case kBS_CHECKBOX:
                case kBS_AUTOCHECKBOX:
                    c.kind = ControlKind::CheckBox;
                    break;
                case kBS_GROUPBOX:
                    c.kind = ControlKind::GroupBox;
                    break;
                default:
                    c.kind = ControlKind::PushButton;
                    break;
            }
            return true;
        }
        if (base::EqualIgnoringCase(cls, "Static")) {
            uint32_t type = c.style & kSS_TYPEMASK;
            if (type == kSS_ICON) {
                c.kind = ControlKind::Icon;
            } else if (type == kSS_BITMAP) {
                c.kind = ControlKind::Picture;
            } else if ((type >= kSS_BLACKRECT && type <= kSS_WHITEFRAME) ||
                       (type >= 0x10 && type <= kSS_ETCHEDFRAME)) {
                c.kind = ControlKind::Frame;
            } else {
                c.kind = ControlKind::Text;
            }
            return true;
        }
        if (base::EqualIgnoringCase(cls, "Edit")) {
            c.kind = ControlKind::Edit;
            return true;
        }
        if (base::EqualIgnoringCase(cls, "ListBox")) {
            c.kind = ControlKind::ListBox;
            return true;
        }
        if (base::EqualIgnoringCase(cls, "msctls_progress32")) {
            c.kind = ControlKind::ProgressBar;
            return true;
        }
        return false;
    }

    // text_ is a view, so the parsed text must outlive the parser, as it does inside
    // ParseResourceScript.
    std::string_view text_;
    ResourceScript& out_;
    size_t pos_ = 0;
    // Lines count from 1.
    int line_ = 1;
    // Starts true so a '#' on the first line is a directive.
    bool atLineStart_ = true;
    Token token_;
    bool ok_ = true;
    std::string error_;
    int errorLine_ = 0;
    // Defines last only for one parse and are not copied into the result.
    std::map<std::string, int64_t> defines_;
};

}  // namespace

// A linear search with exact case; the first entry whose name matches wins.
std::optional<uint32_t> StyleValue(std::string_view name) {
    for (const NamedStyle& s : kStyles) {
        if (name == s.name) return s.value;
    }
    return std::nullopt;
}

// A value outside the listed kinds falls through to "control".
std::string_view ControlKindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
            return "push button";
        case ControlKind::DefPushButton:
            return "default push button";
        case ControlKind::CheckBox:
            return "check box";
        case ControlKind::GroupBox:
            return "group box";
        case ControlKind::Edit:
            return "edit";
        case ControlKind::ListBox:
            return "list box";
        case ControlKind::Text:
            return "text";
        case ControlKind::Icon:
            return "icon";
        case ControlKind::Picture:
            return "picture";
        case ControlKind::Frame:
            return "frame";
        case ControlKind::ProgressBar:
            return "progress bar";
    }
    return "control";
}

// Returns the first control with the id. Several IDC_STATIC controls share -1, and only the first
// of them is found.
const ControlTemplate* DialogTemplate::control(int controlId) const {
    for (const ControlTemplate& c : controls) {
        if (c.id == controlId) return &c;
    }
    return nullptr;
}

// On failure out is left as it was and error holds the message.
bool ParseResourceScript(std::string_view text, ResourceScript& out, std::string& error) {
    ResourceScript parsed;
    Parser parser(text, parsed);
    if (!parser.run(error)) return false;
    out = std::move(parsed);
    return true;
}

}  // namespace platform
