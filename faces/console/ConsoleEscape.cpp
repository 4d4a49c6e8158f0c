#include "faces/console/ConsoleEscape.h"

#include <cstdint>

namespace platform {

namespace {

void AppendEscaped(std::string& out, uint8_t byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The code point of a well-formed sequence of length bytes at text[i].
uint32_t CodePointAt(std::string_view text, size_t i, size_t length) {
    const auto at = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    static constexpr uint8_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t cp = at(i) & kLeadMask[length];
    for (size_t k = 1; k < length; ++k) cp = (cp << 6) | (at(i + k) & 0x3F);
    return cp;
}

// Format characters that draw nothing but reorder or hide what follows: the
// bidirectional marks, embeddings, overrides and isolates, zero-width
// characters, and the invisible tags.
bool IsInvisibleFormat(uint32_t cp) {
    struct Range {
        uint32_t first;
        uint32_t last;
    };
    static constexpr Range kRanges[] = {
        {0x00AD, 0x00AD}, {0x061C, 0x061C}, {0x180E, 0x180E}, {0x200B, 0x200F},   {0x2028, 0x202E},
        {0x2060, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xE0000, 0xE007F},
    };
    for (const Range& r : kRanges) {
        if (cp >= r.first && cp <= r.last) return true;
    }
    return false;
}

// Length of the well-formed UTF-8 sequence at text[i] that is not a C1
// control (U+0080 to U+009F); 0 when there is none.
size_t PrintableSequenceAt(std::string_view text, size_t i) {
    const auto at = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = at(i);
    size_t length = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        if (lead == 0xC2) low = 0xA0;  // C2 80 to C2 9F are the C1 controls
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k) {
        if (!IsContinuation(at(i + k))) return 0;
    }
    return length;
}

std::string Escape(std::string_view text, bool keepLayout) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += text[i++];
        } else if (keepLayout && (byte == '\n' || byte == '\t')) {
            out += text[i++];
        } else if (byte >= 0x80) {
            const size_t length = PrintableSequenceAt(text, i);
            if (length == 0) {
                AppendEscaped(out, byte);
                ++i;
            } else if (IsInvisibleFormat(CodePointAt(text, i, length))) {
                for (size_t k = 0; k < length; ++k)
                    AppendEscaped(out, static_cast<uint8_t>(text[i + k]));
                i += length;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
        } else {
            AppendEscaped(out, byte);
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string EscapeConsoleLine(std::string_view text) { return Escape(text, false); }

std::string EscapeConsoleBoxText(std::string_view text) { return Escape(text, true); }

}  // namespace platform
