// Arbitrary bytes as the notebook's text files. The first byte chooses:
// even: the registry file (".reg" text); odd: an ini file, read by the
// private-profile functions and as the notebook's machine.ini. Round trip:
// what is read and written back reads the same.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Profile.h"
#include "base/TextCase.h"
#include "machine/MachineConfig.h"
#include "os/RegFile.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void FuzzRegistry(std::string_view text) {
    platform::RegFileTree tree;
    if (!platform::ParseRegFile(text, tree)) return;
    const std::string written = platform::FormatRegFile(tree);
    platform::RegFileTree again;
    Check(platform::ParseRegFile(written, again));
    Check(platform::FormatRegFile(again) == written);
    // Every value read is read back the same.
    Check(again.keys.size() == tree.keys.size());
    for (platform::RegFileKey& key : tree.keys) {
        platform::RegFileKey* other = again.find(key.path);
        Check(other != nullptr);
        for (const platform::RegFileValue& value : key.values) {
            const platform::RegFileValue* read = other->findValue(value.name);
            Check(read && read->value.type == value.value.type &&
                  read->value.data == value.value.data);
        }
    }
}

// A folder of its own for the ini file, made once per process; in memory where
// the system has /dev/shm, since every write syncs the file.
const std::string& WorkDir() {
    static const std::string dir = [] {
        char pattern[] = "/dev/shm/tarvik-fuzz-XXXXXX";
        char fallback[] = "/tmp/tarvik-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) made = ::mkdtemp(fallback);
        if (!made) std::abort();
        return std::string(made);
    }();
    return dir;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::string Read(const std::string& section, const std::string& key, const std::string& file) {
    char buffer[512];
    const size_t n = base::ReadIniString(section, key, "\x01none", buffer, sizeof buffer, file);
    return std::string(buffer, n);
}

// Section and key names the text mentions (at most a few of each).
std::vector<std::pair<std::string, std::string>> NamesIn(std::string_view text) {
    std::vector<std::string> sections = {"machine", "Tarvik"};
    std::vector<std::string> keys = {"os", "TarvikPath"};
    while (!text.empty() && sections.size() < 4 && keys.size() < 5) {
        const size_t end = text.find('\n');
        std::string_view line = base::TrimBlanks(text.substr(0, end));
        if (!line.empty() && line.front() == '[') {
            const std::string_view name = base::TrimBlanks(line.substr(1, line.find(']') - 1));
            if (!name.empty()) sections.emplace_back(name);
        } else if (line.find('=') != std::string_view::npos) {
            const std::string_view name = base::TrimBlanks(line.substr(0, line.find('=')));
            if (!name.empty()) keys.emplace_back(name);
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    std::vector<std::pair<std::string, std::string>> names;
    for (const std::string& s : sections) {
        for (const std::string& k : keys) names.emplace_back(s, k);
    }
    return names;
}

void FuzzIni(std::string_view text) {
    const std::string file = WorkDir() + "/machine.ini";
    WriteFile(file, text);
    machine::ReadMachineConfig(WorkDir());

    const std::vector<std::pair<std::string, std::string>> names = NamesIn(text);
    std::vector<std::string> before;
    for (const auto& [section, key] : names) before.push_back(Read(section, key, file));
    // Write each value read back under its own name: nothing reads differently.
    for (size_t i = 0; i < names.size(); ++i) {
        if (before[i] == "\x01none") continue;
        base::WriteIniString(names[i].first, names[i].second, before[i], file);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        Check(Read(names[i].first, names[i].second, file) == before[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        FuzzRegistry(text);
    } else {
        FuzzIni(text);
    }
    return 0;
}
