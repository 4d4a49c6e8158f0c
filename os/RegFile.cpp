/*
 * Converts a RegFileTree to and from .reg text. ParseRegFile cuts the text into logical lines and
 * requires the header before anything but comments. It makes each [key] section a key through
 * ensure, reads value lines into the current key, and keeps every other line as it was in the
 * current key's or the tree's keptLines. FormatRegFile writes the header, the tree's kept lines,
 * then the keys in PathBefore order, each with its values and then its kept lines.
 */
#include "os/RegFile.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "base/TextCase.h"
#include "os/RegKeyPath.h"

namespace platform {

namespace {

// ParseRegFile requires the first line that is neither blank nor a comment to equal this text
// exactly after trimming.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// A line breaks after a comma once it reaches this width. After the prefix "@=hex:" (6 characters)
// each byte and comma adds 3, so 24 bytes fit on the first line and 25 on each continuation line,
// which starts at width 2.
constexpr size_t kHexLineWidth = 76;

// True only for a strict descendant: "a\b\c" is below "A", but "A", "AB" and "A\" are not, since
// the path must be longer than the ancestor plus its backslash.
bool IsBelow(std::string_view path, std::string_view ancestor) {
    return path.size() > ancestor.size() + 1 && path[ancestor.size()] == '\\' &&
           base::EqualIgnoringCase(path.substr(0, ancestor.size()), ancestor);
}

// Orders keys name by name, so "A" < "A\B" < "A B".
bool PathBefore(std::string_view a, std::string_view b) {
    std::string lowerA = base::LowerCase(a), lowerB = base::LowerCase(b);
    // The separator becomes 0x01, below every printable character, so a key's subtree follows it
    // directly. With a plain backslash (0x5C), "a b" would sort before "a\b" and land between "A"
    // and "A\B".
    std::replace(lowerA.begin(), lowerA.end(), '\\', '\x01');
    std::replace(lowerB.begin(), lowerB.end(), '\\', '\x01');
    return lowerA < lowerB;
}

// Escapes only backslash and double quote, the two escapes TakeQuoted undoes: a"b becomes "a\"b".
std::string Quote(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// A string value is written as text only when its bytes are printable text
// followed by exactly one zero; anything else must keep its bytes as hex.
bool IsPlainText(const std::vector<uint8_t>& data) {
    // The last byte must be the zero and every earlier byte at least 0x20 and not 0x7F. An
    // embedded zero or a second trailing zero sends the value to hex, while bytes from 0x80 up
    // pass.
    if (data.empty() || data.back() != 0) return false;
    for (size_t i = 0; i + 1 < data.size(); ++i) {
        if (data[i] < 0x20 || data[i] == 0x7F) return false;
    }
    return true;
}

// Width counts from the prefix already in line, and wrapped lines end in a backslash that
// LogicalLines joins back. Empty data leaves the bare prefix, e.g. "hex:", which ParseHexList
// reads back as no bytes.
std::string HexData(std::string line, const std::vector<uint8_t>& data) {
    static const char kDigits[] = "0123456789abcdef";
    size_t width = line.size();
    for (size_t i = 0; i < data.size(); ++i) {
        line += kDigits[data[i] >> 4];
        line += kDigits[data[i] & 0x0F];
        width += 2;
        if (i + 1 == data.size()) break;
        line += ',';
        ++width;
        if (width >= kHexLineWidth) {
            line += "\\\n  ";
            width = 2;
        }
    }
    return line;
}

// Picks the form ParseData reads back to the same type and bytes: quoted text for a REG_SZ that
// IsPlainText accepts, dword: for a 4-byte REG_DWORD, hex: for REG_BINARY, and otherwise
// hex(type):. For example, kREG_EXPAND_SZ becomes "hex(2):" and a REG_SZ without its zero becomes
// "hex(1):".
std::string FormatValue(const RegFileValue& entry) {
    std::string line = entry.name.empty() ? "@=" : Quote(entry.name) + "=";
    const RegValue& value = entry.value;
    if (value.type == kREG_SZ && IsPlainText(value.data)) {
        std::string_view text(reinterpret_cast<const char*>(value.data.data()),
                              value.data.size() - 1);
        return line + Quote(text);
    }
    if (value.type == kREG_DWORD && value.data.size() == 4) {
        // Little-endian: bytes 78 56 34 12 give dword:12345678. The top byte is widened to
        // uint32_t before its shift by 24, so that shift is unsigned.
        uint32_t number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                          (static_cast<uint32_t>(value.data[3]) << 24);
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", number);
        return line + digits;
    }
    if (value.type == kREG_BINARY) return HexData(line + "hex:", value.data);
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
    return HexData(line + prefix, value.data);
}

// Reads a quoted text at the start of s (past its closing quote); nothing when
// it is not closed.
std::optional<std::string> TakeQuoted(std::string_view& s) {
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::string text;
    for (size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            text += s[++i];
        } else if (c == '"') {
            s.remove_prefix(i + 1);
            return text;
        } else {
            text += c;
        }
    }
    return std::nullopt;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::vector<uint8_t>> ParseHexList(std::string_view s) {
    std::vector<uint8_t> bytes;
    s = base::TrimBlanks(s);
    while (!s.empty()) {
        std::string_view item = base::TrimBlanks(s.substr(0, s.find(',')));
        if (item.size() != 2 || HexDigit(item[0]) < 0 || HexDigit(item[1]) < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<uint8_t>(HexDigit(item[0]) * 16 + HexDigit(item[1])));
        size_t comma = s.find(',');
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    return bytes;
}

// Allowing at most maxDigits digits (8 here) keeps the number within uint32_t. Empty text fails.
std::optional<uint32_t> ParseHexNumber(std::string_view s, size_t maxDigits) {
    s = base::TrimBlanks(s);
    if (s.empty() || s.size() > maxDigits) return std::nullopt;
    uint32_t number = 0;
    for (char c : s) {
        int digit = HexDigit(c);
        if (digit < 0) return std::nullopt;
        number = number * 16 + static_cast<uint32_t>(digit);
    }
    return number;
}

// The prefixes match case-sensitively. Anything that is not quoted text, dword:, hex: or
// hex(type): fails, including the - that deletes a value in an import.
std::optional<RegValue> ParseData(std::string_view s) {
    RegValue value;
    if (!s.empty() && s.front() == '"') {
        std::optional<std::string> text = TakeQuoted(s);
        // Only blanks may follow the closing quote. One zero is appended, as FormatValue expects
        // of REG_SZ data.
        if (!text || !base::TrimBlanks(s).empty()) return std::nullopt;
        value.type = kREG_SZ;
        value.data.assign(text->begin(), text->end());
        value.data.push_back(0);
        return value;
    }
    if (s.substr(0, 6) == "dword:") {
        std::optional<uint32_t> number = ParseHexNumber(s.substr(6), 8);
        if (!number) return std::nullopt;
        value.type = kREG_DWORD;
        for (int shift = 0; shift < 32; shift += 8) {
            value.data.push_back(static_cast<uint8_t>(*number >> shift));
        }
        return value;
    }
    if (s.substr(0, 4) == "hex:") {
        value.type = kREG_BINARY;
        s.remove_prefix(4);
    } else if (s.substr(0, 4) == "hex(") {
        size_t close = s.find("):");
        if (close == std::string_view::npos) return std::nullopt;
        std::optional<uint32_t> type = ParseHexNumber(s.substr(4, close - 4), 8);
        if (!type) return std::nullopt;
        value.type = *type;
        s.remove_prefix(close + 2);
    } else {
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> bytes = ParseHexList(s);
    if (!bytes) return std::nullopt;
    value.data = std::move(*bytes);
    return value;
}

// One "name"=data line; nothing for a line that is not one (or deletes).
std::optional<RegFileValue> ParseValueLine(std::string_view line) {
    // A leading @ is the default value, kept as an empty name; otherwise a quoted name must come
    // first. Blanks may surround the =.
    RegFileValue entry;
    if (!line.empty() && line.front() == '@') {
        line.remove_prefix(1);
    } else {
        std::optional<std::string> name = TakeQuoted(line);
        if (!name) return std::nullopt;
        entry.name = std::move(*name);
    }
    line = base::TrimBlanks(line);
    if (line.empty() || line.front() != '=') return std::nullopt;
    line = base::TrimBlanks(line.substr(1));
    std::optional<RegValue> value = ParseData(line);
    if (!value) return std::nullopt;
    entry.value = std::move(*value);
    return entry;
}

// A line as read (trimmed, continuation lines joined) and its text in the file.
struct LogicalLine {
    std::string text;
    std::string raw;
};

std::vector<LogicalLine> LogicalLines(std::string_view text) {
    std::vector<LogicalLine> lines;
    bool continued = false;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::string_view trimmed = base::TrimBlanks(line);
        // An empty line ends hex data that a backslash said goes on.
        if (continued && !trimmed.empty()) {
            lines.back().text += trimmed;
            lines.back().raw += "\n" + std::string(line);
        } else {
            lines.push_back(LogicalLine{std::string(trimmed), std::string(line)});
        }
        // Hex data goes on after a line that ends in a backslash.
        std::string& last = lines.back().text;
        continued = !last.empty() && last.back() == '\\' && last.front() != '[' &&
                    last.find("=hex") != std::string::npos;
        if (continued) last.pop_back();
    }
    return lines;
}

}  // namespace

RegFileValue* RegFileKey::findValue(std::string_view name) {
    for (RegFileValue& value : values) {
        if (base::EqualIgnoringCase(value.name, name)) return &value;
    }
    return nullptr;
}

RegFileKey* RegFileTree::find(std::string_view path) {
    for (RegFileKey& key : keys) {
        if (base::EqualIgnoringCase(key.path, path)) return &key;
    }
    return nullptr;
}

// Parents are made first, but only while the parent path still holds a backslash, so the root gets
// no key: ensure("R\A\B") adds "R\A", then "R\A\B". The returned reference points into keys, so a
// later append can invalidate it.
RegFileKey& RegFileTree::ensure(std::string_view path) {
    if (RegFileKey* existing = find(path)) return *existing;
    size_t slash = path.rfind('\\');
    if (slash != std::string_view::npos && path.substr(0, slash).find('\\') != path.npos) {
        ensure(path.substr(0, slash));
    }
    keys.push_back(RegFileKey{std::string(path), {}, {}});
    return keys.back();
}

bool RegFileTree::remove(std::string_view path) {
    if (!find(path)) return false;
    // A copy, so that when path views a key's own path, the comparison does not read it while
    // erase_if moves or destroys that key.
    std::string doomed(path);
    std::erase_if(keys, [&](const RegFileKey& key) {
        return base::EqualIgnoringCase(key.path, doomed) || IsBelow(key.path, doomed);
    });
    return true;
}

std::vector<std::string> RegFileTree::children(std::string_view path) const {
    std::vector<std::string> names;
    for (const RegFileKey& key : keys) {
        if (!IsBelow(key.path, path)) continue;
        std::string_view rest = std::string_view(key.path).substr(path.size() + 1);
        if (rest.find('\\') == std::string_view::npos) names.emplace_back(rest);
    }
    return names;
}

std::string FormatRegFile(const RegFileTree& tree) {
    std::vector<const RegFileKey*> sorted;
    for (const RegFileKey& key : tree.keys) sorted.push_back(&key);
    std::stable_sort(sorted.begin(), sorted.end(), [](const RegFileKey* a, const RegFileKey* b) {
        return PathBefore(a->path, b->path);
    });
    std::string text = std::string(kHeader) + "\n\n";
    for (const std::string& line : tree.keptLines) text += line + "\n";
    if (!tree.keptLines.empty()) text += "\n";
    for (const RegFileKey* key : sorted) {
        text += "[" + key->path + "]\n";
        for (const RegFileValue& value : key->values) text += FormatValue(value) + "\n";
        for (const std::string& line : key->keptLines) text += line + "\n";
        text += "\n";
    }
    return text;
}

// The tree is emptied first. When false is returned, it holds at most the comment lines read
// before the failing line.
bool ParseRegFile(std::string_view text, RegFileTree& tree) {
    tree.keys.clear();
    tree.keptLines.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<LogicalLine> lines = LogicalLines(text);
    bool headerSeen = false;
    // Where lines that are not understood go: the current key's section, or
    // the tree's own list outside any key (by index: keys may move).
    constexpr size_t kNoKey = static_cast<size_t>(-1);
    // An index rather than a pointer: ensure appends to keys, which can reallocate the vector.
    // Keys are only appended during parsing, so an index stays valid.
    size_t current = kNoKey;
    auto keep = [&](const LogicalLine& line) {
        (current != kNoKey ? tree.keys[current].keptLines : tree.keptLines).push_back(line.raw);
    };
    for (const LogicalLine& logical : lines) {
        const std::string& line = logical.text;
        if (line.empty()) continue;
        if (line.front() == ';') {
            keep(logical);
            continue;
        }
        if (!headerSeen) {
            if (line != kHeader) return false;
            headerSeen = true;
            continue;
        }
        if (line.front() == '[') {
            // The path ends at the last ], or at the line's end without one, and is cleaned, so
            // [R\\A\] opens R\A.
            size_t close = line.rfind(']');
            std::string path =
                CleanKeyPath(line.substr(1, close == line.npos ? line.npos : close - 1));
            // "[-key]" deletes a key in an import; our own file never holds one.
            if (path.empty() || path.front() == '-') {
                current = kNoKey;
                keep(logical);
            } else {
                RegFileKey& key = tree.ensure(path);
                current = static_cast<size_t>(&key - tree.keys.data());
            }
            continue;
        }
        std::optional<RegFileValue> entry = current != kNoKey ? ParseValueLine(line) : std::nullopt;
        if (!entry) {
            keep(logical);
            continue;
        }
        RegFileKey& key = tree.keys[current];
        // A repeated name takes the later data but keeps its first position. A repeated [key]
        // section reaches the same key through ensure.
        if (RegFileValue* existing = key.findValue(entry->name)) {
            existing->value = std::move(entry->value);
        } else {
            key.values.push_back(std::move(*entry));
        }
    }
    // Without a header, the text is accepted only when every logical line is empty, so a blank
    // file is an empty registry and comments alone are refused.
    return headerSeen || std::all_of(lines.begin(), lines.end(),
                                     [](const LogicalLine& l) { return l.text.empty(); });
}

}  // namespace platform
