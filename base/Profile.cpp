/*
 * Reads and edits ini text held as a list of lines. Find locates the first header of a section,
 * case-insensitively, and the first matching key before the next header. Lookups read the file
 * once, through ProfileFile. Writes reread the file, replace, insert or append one key line, and
 * write the whole text back atomically in the line ending the file already used. Files over 4 MiB
 * are looked up only in their first 4 MiB and are never written.
 */
#include "base/Profile.h"

#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/Files.h"
#include "base/TextCase.h"

namespace base {

namespace {

// Larger files are not profiles; they are read only in part and never rewritten.
constexpr size_t kMaxProfileBytes = 4 * 1024 * 1024;

struct ProfileText {
    std::vector<std::string> lines;  // without their line ends
    std::string lineEnd = "\n";
};

ProfileText SplitLines(const std::vector<uint8_t>& bytes) {
    ProfileText text;
    std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A single "\r\n" anywhere makes every line be rewritten with CRLF.
    if (all.find("\r\n") != std::string_view::npos) text.lineEnd = "\r\n";
    // A final line end adds no empty line: "a\nb\n" gives "a","b", while "a\n\n" gives "a","" so
    // the blank line survives a rewrite.
    while (!all.empty()) {
        size_t end = all.find('\n');
        std::string_view line = all.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        text.lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        all.remove_prefix(end + 1);
    }
    return text;
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = TrimBlanks(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    size_t close = line.find(']');
    // A missing ']' takes the rest of the line as the name, so "[ s" names s and "[]" names an
    // empty section.
    return TrimBlanks(line.substr(0, close));
}

// The key of a "key=value" line (and where its '=' is), or nothing.
std::optional<std::string_view> KeyName(std::string_view line, size_t* equals = nullptr) {
    // The first '=' splits the line, so the value may contain further '=' signs.
    size_t at = line.find('=');
    if (at == std::string_view::npos) return std::nullopt;
    if (equals) *equals = at;
    return TrimBlanks(line.substr(0, at));
}

struct Place {
    std::optional<size_t> section;  // line of the section header
    size_t sectionEnd = 0;          // first line after the section
    std::optional<size_t> key;      // line of the key within the section
};

Place Find(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
    Place place;
    place.sectionEnd = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        std::optional<std::string_view> name = SectionName(lines[i]);
        if (!name) continue;
        // The next header of any name ends the section. A later header repeating the same name is
        // never searched, and keys above the first header are never found.
        if (place.section) {
            place.sectionEnd = i;
            break;
        }
        if (EqualIgnoringCase(*name, section)) place.section = i;
    }
    if (!place.section) return place;
    for (size_t i = *place.section + 1; i < place.sectionEnd; ++i) {
        std::optional<std::string_view> name = KeyName(lines[i]);
        // The first matching key in the section wins over any repeats.
        if (name && EqualIgnoringCase(*name, key)) {
            place.key = i;
            break;
        }
    }
    return place;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

size_t CopyOut(std::string_view value, char* buffer, size_t bufferSize) {
    // The caller guarantees bufferSize is at least 1. Example: "hello" in a 4-character buffer
    // gives "hel" and returns 3.
    size_t count = std::min(value.size(), bufferSize - 1);
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return count;
}

}  // namespace

size_t ReadIniString(const std::string& section, const std::string& key,
                     const std::string& defaultValue, char* buffer, size_t bufferSize,
                     const std::string& file) {
    if (!buffer || bufferSize == 0) return 0;
    // As on Windows, trailing blanks of the default are dropped.
    std::string_view fallback = defaultValue;
    while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);

    // Each call reads and parses the file again; ProfileFile avoids that for many lookups.
    std::optional<std::string> value = ProfileFile(file).value(section, key);
    return CopyOut(value ? std::string_view(*value) : fallback, buffer, bufferSize);
}

ProfileFile::ProfileFile(const std::string& file) {
    std::vector<uint8_t> bytes;
    if (ReadFilePrefix(file, kMaxProfileBytes, bytes)) lines_ = SplitLines(bytes).lines;
}

std::optional<std::string> ProfileFile::value(const std::string& section,
                                              const std::string& key) const {
    Place place = Find(lines_, section, key);
    if (!place.key) return std::nullopt;
    const std::string& line = lines_[*place.key];
    size_t equals = 0;
    // KeyName is rerun only to recover where the '=' is in the found line.
    KeyName(line, &equals);
    return std::string(TrimBlanks(std::string_view(line).substr(equals + 1)));
}

bool WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& file) {
    // A line break or a stray bracket or '=' would make the file say something else.
    std::string_view trimmedKey = TrimBlanks(key);
    if (TrimBlanks(section).empty() || trimmedKey.empty() || HasLineBreak(section) ||
        HasLineBreak(key) || HasLineBreak(value) || section.find(']') != std::string::npos ||
        key.find('=') != std::string::npos || trimmedKey.front() == '[') {
        return false;
    }
    std::error_code error;
    ProfileText text;
    if (std::filesystem::exists(file, error)) {
        std::vector<uint8_t> bytes;
        // Reading one byte past the limit tells a file of exactly 4 MiB from a larger one, which
        // is refused without being changed.
        if (!ReadFilePrefix(file, kMaxProfileBytes + 1, bytes) || bytes.size() > kMaxProfileBytes) {
            return false;
        }
        text = SplitLines(bytes);
    }
    // The key and value are written as given, untrimmed, and an existing key line is replaced
    // whole.
    std::string keyLine = key + "=" + value;
    Place place = Find(text.lines, section, key);
    if (place.key) {
        text.lines[*place.key] = keyLine;
    } else if (place.section) {
        size_t at = place.sectionEnd;
        while (at > *place.section + 1 && TrimBlanks(text.lines[at - 1]).empty()) --at;
        text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(at), keyLine);
    } else {
        // A new section is appended at the end of the file with no blank line before it.
        text.lines.push_back("[" + section + "]");
        text.lines.push_back(keyLine);
    }
    std::string out;
    // Every line, the last one included, ends in the file's line ending.
    for (const std::string& line : text.lines) out += line + text.lineEnd;
    return WriteFileAtomically(file, reinterpret_cast<const uint8_t*>(out.data()), out.size());
}

}  // namespace base
