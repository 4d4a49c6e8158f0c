/*
 * Converts between password text and scan codes through four rows of keys whose codes run in
 * sequence, so a key's code is its row's first code plus its place in the row.
 */
#include "machine/ScanCodes.h"

#include <cctype>
#include <string_view>

namespace machine {

namespace {

// Keys in scan-code order from 0x02 ("1") on; blanks are keys that are
// neither letters nor digits.
constexpr std::string_view kDigitRow = "1234567890";  // 0x02..0x0B
constexpr std::string_view kTopRow = "QWERTYUIOP";    // 0x10..0x19
constexpr std::string_view kHomeRow = "ASDFGHJKL";    // 0x1E..0x26
constexpr std::string_view kBottomRow = "ZXCVBNM";    // 0x2C..0x32

struct Row {
    std::string_view keys;
    uint8_t firstCode;
};
constexpr Row kRows[] = {{kDigitRow, 0x02}, {kTopRow, 0x10}, {kHomeRow, 0x1E}, {kBottomRow, 0x2C}};

}  // namespace

std::optional<std::vector<uint8_t>> PasswordScanCodes(const std::string& text) {
    std::vector<uint8_t> codes;
    for (char c : text) {
        // Lower case is folded to upper, so 'q' and 'Q' both give 0x10; '0' is tenth in the digit
        // row and gives 0x0B.
        char key = char(std::toupper(static_cast<unsigned char>(c)));
        std::optional<uint8_t> code;
        for (const Row& row : kRows) {
            size_t at = row.keys.find(key);
            if (at != std::string_view::npos) code = uint8_t(row.firstCode + at);
        }
        // A character in no row, such as a space or '!', rejects the whole text; empty text gives
        // an empty list.
        if (!code) return std::nullopt;
        codes.push_back(*code);
    }
    return codes;
}

std::optional<std::string> PasswordText(const std::vector<uint8_t>& scanCodes) {
    std::string text;
    for (uint8_t code : scanCodes) {
        std::optional<char> key;
        for (const Row& row : kRows) {
            // The rows' code ranges do not overlap, so at most one row matches: 0x1F is second in
            // the home row and gives 'S'.
            if (code >= row.firstCode && code < row.firstCode + row.keys.size()) {
                key = row.keys[code - row.firstCode];
            }
        }
        if (!key) return std::nullopt;
        text.push_back(*key);
    }
    return text;
}

}  // namespace machine
