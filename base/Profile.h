#pragma once
// Private-profile (ini) files with the usual rules: sections and keys compared
// ignoring case, a missing file, section or key gives the default.

#include <optional>
#include <string>
#include <vector>

namespace base {

// Copies the value (or the default) into a buffer of bufferSize characters:
// at most bufferSize - 1 characters come back. Returns the number copied.
size_t ReadIniString(const std::string& section, const std::string& key,
                     const std::string& defaultValue, char* buffer, size_t bufferSize,
                     const std::string& file);
// A profile file read once, for looking up many keys by the same rules.
class ProfileFile {
  public:
    // A missing or unreadable file holds no keys.
    explicit ProfileFile(const std::string& file);
    // The key's value without its surrounding blanks; nothing when the
    // section or the key is missing.
    std::optional<std::string> value(const std::string& section, const std::string& key) const;

  private:
    std::vector<std::string> lines_;
};

// Writes the value, creating the file and section when needed.
bool WriteIniString(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& file);

}  // namespace base
