/*
 * Turns command-line words into an image tool command. build options fill an ImageSpec through a
 * table mapping each option name to a handler, demo commands take a preset spec, and sign options
 * fill a ReleaseChoice. Options come as name and value pairs, and every number passes through
 * ParseNumber with a ceiling set for each option. The first unknown name, missing value or bad
 * value stops parsing with a message in error.
 */
#include "tools/imagebuilder/ImageToolArguments.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <map>

namespace tarvik::imagebuilder {

namespace {

// Decimal or 0x-prefixed hexadecimal, the whole text, within max.
bool ParseNumber(std::string_view text, uint64_t max, uint64_t& value) {
    // Only 0x or 0X followed by at least one more character switches to base 16, so "0x" alone
    // stays decimal and fails at the x. from_chars accepts no sign or space, and value may have
    // been written even when false is returned.
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc() && end == text.data() + text.size() && value <= max;
}

// Splits "A:B:C" into its parts.
std::vector<std::string_view> SplitColons(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        // The last part runs to the end of text, so "A:B:" gives three parts, the last empty, and
        // an empty text gives one empty part.
        size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    return parts;
}

// OFF:SIZE, with the offset within 32 bits and the size within 16; for example "0x60000:2048"
// gives offset 393216 and size 2048, with the third member left default.
bool ParseTaggedArea(std::string_view text, TaggedArea& area) {
    std::vector<std::string_view> parts = SplitColons(text);
    uint64_t offset, size;
    if (parts.size() != 2 || !ParseNumber(parts[0], UINT32_MAX, offset) ||
        !ParseNumber(parts[1], UINT16_MAX, size)) {
        return false;
    }
    area = {static_cast<uint32_t>(offset), static_cast<uint16_t>(size), {}};
    return true;
}

// TAG:OFF:SIZE, with the tag exactly four characters; "DMA!:0x60000:2048" becomes {"DMA!",
// 0x60000, 2048}, while an extra colon makes four parts and is refused.
bool ParseTableEntry(std::string_view text, TableEntry& entry) {
    std::vector<std::string_view> parts = SplitColons(text);
    uint64_t offset, size;
    if (parts.size() != 3 || parts[0].size() != 4 || !ParseNumber(parts[1], UINT32_MAX, offset) ||
        !ParseNumber(parts[2], UINT32_MAX, size)) {
        return false;
    }
    entry = {std::string(parts[0]), static_cast<uint32_t>(offset), static_cast<uint32_t>(size)};
    return true;
}

using OptionHandler = std::function<bool(ImageSpec&, std::string_view)>;

// Appends the offset, so repeating an option such as --sm collects every value in order.
bool SetOffset(std::vector<uint32_t>& list, std::string_view text) {
    uint64_t v;
    if (!ParseNumber(text, UINT32_MAX, v)) return false;
    list.push_back(static_cast<uint32_t>(v));
    return true;
}

// Built once; std::less<> allows lookup with other string types without building a std::string.
// Scalar options overwrite on repetition while list options append.
const std::map<std::string, OptionHandler, std::less<>>& OptionHandlers() {
    static const std::map<std::string, OptionHandler, std::less<>> handlers = {
        {"--size",
         [](ImageSpec& s, std::string_view t) {
             uint64_t v;
             // 64u << 20 is 67108864, the largest accepted size.
             if (!ParseNumber(t, 64u << 20, v)) return false;
             s.size = static_cast<uint32_t>(v);
             return true;
         }},
        {"--fsegment",
         [](ImageSpec& s, std::string_view t) {
             uint64_t v;
             // "none" clears the segment; any other value must fit 16 bits.
             if (t == "none") {
                 s.fSegment.reset();
                 return true;
             }
             if (!ParseNumber(t, 0xFFFF, v)) return false;
             s.fSegment = static_cast<uint32_t>(v);
             return true;
         }},
        {"--version", [](ImageSpec& s, std::string_view t) { return s.version = t, true; }},
        {"--serial", [](ImageSpec& s, std::string_view t) { return s.serial = t, true; }},
        {"--model-id",
         [](ImageSpec& s, std::string_view t) { return t.size() == 2 && (s.modelId = t, true); }},
        {"--release-date",
         [](ImageSpec& s, std::string_view t) { return s.releaseDate = t, true; }},
        {"--checksum",
         [](ImageSpec& s, std::string_view t) {
             uint64_t v;
             if (!ParseNumber(t, UINT16_MAX, v)) return false;
             s.checksum = static_cast<uint16_t>(v);
             return true;
         }},
        {"--seed",
         [](ImageSpec& s, std::string_view t) {
             uint64_t v;
             if (!ParseNumber(t, UINT32_MAX, v)) return false;
             s.seed = static_cast<uint32_t>(v);
             return true;
         }},
        {"--area-table",
         [](ImageSpec& s, std::string_view t) {
             uint64_t v;
             // The offset must be a multiple of 16 up to 0xFFF0: 0x1230 passes, while 0x1234
             // leaves 4 and is refused.
             if (!ParseNumber(t, 0xFFF0, v) || v % 16) return false;
             s.areaTableOffset = static_cast<uint16_t>(v);
             return true;
         }},
        {"--entry",
         [](ImageSpec& s, std::string_view t) {
             TableEntry e;
             if (!ParseTableEntry(t, e)) return false;
             s.tableEntries.push_back(e);
             return true;
         }},
        {"--flash-module",
         [](ImageSpec& s, std::string_view t) { return SetOffset(s.flashModules, t); }},
        {"--sm", [](ImageSpec& s, std::string_view t) { return SetOffset(s.smAnchors, t); }},
        {"--stray-f0",
         [](ImageSpec& s, std::string_view t) { return SetOffset(s.strayFSegmentTexts, t); }},
        {"--password",
         [](ImageSpec& s, std::string_view t) {
             TaggedArea a;
             if (!ParseTaggedArea(t, a)) return false;
             s.passwordAreas.push_back(a);
             return true;
         }},
        {"--sc",
         [](ImageSpec& s, std::string_view t) {
             TaggedArea a;
             if (!ParseTaggedArea(t, a)) return false;
             s.scAreas.push_back(a);
             return true;
         }},
    };
    return handlers;
}

}  // namespace

bool ParseSignOptions(const std::vector<std::string>& options, ReleaseChoice& choice,
                      std::string& error) {
    // Options come in pairs, and an unknown name, or a name without a value after it, fails. A
    // later repetition overwrites the earlier value, and no options at all leave choice unchanged.
    for (size_t i = 0; i < options.size(); i += 2) {
        uint64_t value = 0;
        const bool known = options[i] == "--sequence" || options[i] == "--expires-days";
        if (!known || i + 1 >= options.size()) {
            error = "sign takes --sequence N and --expires-days N";
            return false;
        }
        const bool sequence = options[i] == "--sequence";
        // At most about a century: the expiry stays a plain number of seconds.
        if (!ParseNumber(options[i + 1], sequence ? UINT32_MAX : 36500, value) ||
            (!sequence && value == 0)) {
            error = "bad value for " + options[i] + ": " + options[i + 1];
            return false;
        }
        if (sequence) {
            choice.sequence = static_cast<uint32_t>(value);
        } else {
            choice.validDays = static_cast<uint32_t>(value);
        }
    }
    return true;
}

std::string ImageToolUsage() {
    return "usage: tarvik-image demo-image OUT\n"
           "       tarvik-image demo-rom OUT\n"
           "       tarvik-image build OUT [options]\n"
           "       tarvik-image keygen SECRET-KEY-FILE   (prints the public key for IMAGEKEY)\n"
           "       tarvik-image sign SECRET-KEY-FILE IMAGE [--sequence N] [--expires-days N]\n"
           "           (writes IMAGE.sig, IMAGE.manifest and IMAGE.manifest.sig; the sequence\n"
           "           defaults to the signing time in Unix seconds, the expiry to 30 days)\n"
           "options of build (numbers decimal or 0x hexadecimal):\n"
           "  --size N               image bytes (default 524288)\n"
           "  --fsegment K|none      segment carrying \"A!F0\" at offset 8 (default 7)\n"
           "  --version TEXT         text at F+0xE005\n"
           "  --serial TEXT          serial text (reached through F+0x34)\n"
           "  --model-id XX          serial characters 3 and 4\n"
           "  --release-date TEXT    text at F+0xFFF5, e.g. 07/09/01\n"
           "  --checksum N           16-bit sum of the image (e.g. 0x7400)\n"
           "  --area-table FOFF      \"A!MI\" table at this F-segment offset (16-byte step)\n"
           "  --entry TAG:OFF:SIZE   area table entry, e.g. DMA!:0x60000:2048\n"
           "  --flash-module OFF     \"A!FR\" at this image offset\n"
           "  --sm OFF               \"_SM_\" at this image offset\n"
           "  --password OFF:SIZE    \"A!PS\" area\n"
           "  --sc OFF:SIZE          \"A!SC\" area\n"
           "  --stray-f0 OFF         the text \"A!F0\" inside code\n"
           "  --seed N               seed of the code-like filler\n";
}

// args[0] is the command and args[1] the output path, which is set before the command is checked;
// demo commands take exactly these two words.
bool ParseImageToolArguments(const std::vector<std::string>& args, ImageToolCommand& command,
                             std::string& error) {
    if (args.size() < 2) {
        error = "missing command or output file";
        return false;
    }
    const std::string& what = args[0];
    command.outputPath = args[1];
    if (what == "demo-image" || what == "demo-rom") {
        if (args.size() != 2) {
            error = what + " takes no options";
            return false;
        }
        command.spec = what == "demo-image" ? DemoImageSpec() : DemoRomSpec();
        return true;
    }
    if (what != "build") {
        error = "unknown command: " + what;
        return false;
    }
    // A fresh spec, so values from an earlier call do not carry over.
    command.spec = ImageSpec{};
    for (size_t i = 2; i < args.size(); i += 2) {
        // The option name is looked up before the value's presence is checked, so an unknown
        // trailing name is reported as unknown rather than as missing its value.
        auto handler = OptionHandlers().find(args[i]);
        if (handler == OptionHandlers().end()) {
            error = "unknown option: " + args[i];
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "missing value for " + args[i];
            return false;
        }
        // The handler gets the raw value text; a handler returning false, such as --model-id given
        // three characters, leaves its field as it was.
        if (!handler->second(command.spec, args[i + 1])) {
            error = "bad value for " + args[i] + ": " + args[i + 1];
            return false;
        }
    }
    return true;
}

}  // namespace tarvik::imagebuilder
