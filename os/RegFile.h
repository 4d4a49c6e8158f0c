#pragma once
// The registry's file form: the ".reg" export text ("Windows Registry Editor
// Version 5.00", one [key] section per key, one "name"=data line per value).

#include <string>
#include <string_view>
#include <vector>

#include "os/Registry.h"

namespace platform {

struct RegFileValue {
    std::string name;  // empty: the key's default value, written as @
    RegValue value;
};

struct RegFileKey {
    std::string path;  // full path from the root name, '\' between names
    std::vector<RegFileValue> values;
    // Lines of the key's section that were not understood, as they were read;
    // written back after the values.
    std::vector<std::string> keptLines;

    RegFileValue* findValue(std::string_view name);
};

// All keys of a registry. Names compare ignoring case. A root (the first name
// of a path) needs no key of its own.
struct RegFileTree {
    std::vector<RegFileKey> keys;
    // Lines not understood outside any key's section (comments before the
    // header, sections such as "[-key]" and their lines), written back first.
    std::vector<std::string> keptLines;

    RegFileKey* find(std::string_view path);
    // Finds or creates the key and every missing key above it below the root.
    RegFileKey& ensure(std::string_view path);
    // Removes the key and all keys below it; false when it does not exist.
    bool remove(std::string_view path);
    // Names of the keys directly below path, in the order they were made.
    std::vector<std::string> children(std::string_view path) const;
};

// The file text, keys sorted so that every key follows the key above it.
std::string FormatRegFile(const RegFileTree& tree);
// False when the text is not a registry file (no header line); an empty text is
// an empty registry. Lines that say nothing understood are kept as they were,
// so that writing the registry back does not lose them.
bool ParseRegFile(std::string_view text, RegFileTree& tree);

}  // namespace platform
