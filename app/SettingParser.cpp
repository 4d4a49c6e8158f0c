// The item rules of the setting file, applied to bytes already read.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>

#include "app/SettingFile.h"
#include "app/SettingSwitches.h"

namespace tarvik {

namespace {

constexpr int32_t kDefaultPollingMinutes = 5;

bool IsNumberBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Leading blanks, an optional sign, then digits up to the first other
// character; no digits give 0. A number beyond 32 bits saturates.
int32_t ReadDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsNumberBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit) {
            magnitude = limit;
        }
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

// Copies a value into a text buffer of kFtpTextChars + 1 bytes; false when it
// would end early at a zero byte. The caller has checked the length.
bool StoreFtpText(std::string_view value, char (&buffer)[kFtpTextChars + 1]) {
    if (value.find('\0') != std::string_view::npos) {
        return false;
    }
    std::fill(std::begin(buffer), std::end(buffer), '\0');
    std::copy(value.begin(), value.end(), buffer);
    return true;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// IMAGEKEY=<64 hexadecimal digits>: any such item asks for signed images; one
// that does not hold exactly a key leaves no key that could verify anything.
void ApplyImageKey(std::string_view value, UpdateOptions& options) {
    options.imageKeyGiven = 1;
    options.imageKeyValid = 0;
    std::fill(std::begin(options.imageKey), std::end(options.imageKey), uint8_t{0});
    if (value.size() != 2 * static_cast<size_t>(kImageKeyBytes)) {
        return;
    }
    uint8_t key[kImageKeyBytes];
    for (size_t i = 0; i < sizeof key; ++i) {
        const int high = HexDigitValue(value[2 * i]);
        const int low = HexDigitValue(value[2 * i + 1]);
        if (high < 0 || low < 0) {
            return;
        }
        key[i] = static_cast<uint8_t>(high * 16 + low);
    }
    std::copy(std::begin(key), std::end(key), std::begin(options.imageKey));
    options.imageKeyValid = 1;
}

constexpr std::string_view kImageKeyItemStart = "IMAGEKEY=";

enum class ItemResult { Applied, FitsNoRule, Ignored };

bool IsFtpKey(std::string_view key) { return key == "FTPSERVER" || key == "FTPFILE"; }

// Applies one item (the bytes between its two '#'). An item too long for its
// buffer, or an FTP value too long for its text, is ignored: it changes nothing
// else, but an image key item must not vanish: it leaves no key that verifies.
ItemResult ApplyItem(std::string_view item, UpdateOptions& options) {
    if (item.size() > kSettingItemChars) {
        if (item.substr(0, kImageKeyItemStart.size()) == kImageKeyItemStart) {
            ApplyImageKey({}, options);
        }
        return ItemResult::Ignored;
    }
    const size_t equals = item.find('=');
    const std::string_view key = item.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
    if (IsFtpKey(key) && value.size() > static_cast<size_t>(kFtpTextChars)) {
        return ItemResult::Ignored;
    }

    for (const SettingSwitch& rule : kSettingSwitches) {
        if (key == rule.key && (value == "1" || value == "0")) {
            options.*rule.field = value == "1" ? 1 : 0;
            return ItemResult::Applied;
        }
    }
    if (item == "POLLINGTIME=0") {
        options.pollingTime = kDefaultPollingMinutes;
        return ItemResult::Applied;
    }
    if (key == "POLLINGTIME") {
        options.pollingTime = ReadDecimal(value);
        return ItemResult::Applied;
    }
    if (key == "FTPSERVER") {
        if (!StoreFtpText(value, options.ftpServer)) {
            return ItemResult::FitsNoRule;
        }
        options.ftpServerGiven = 1;
        return ItemResult::Applied;
    }
    if (item == "FTPFILE=0") {
        options.ftpFileGiven = 0;
        return ItemResult::Applied;
    }
    if (key == "FTPFILE") {
        if (!StoreFtpText(value, options.ftpFile)) {
            return ItemResult::FitsNoRule;
        }
        options.ftpFileGiven = 1;
        return ItemResult::Applied;
    }
    if (key == "IMAGEKEY") {
        ApplyImageKey(value, options);
        return ItemResult::Applied;
    }
    return ItemResult::FitsNoRule;
}

}  // namespace

std::string SettingItemText(std::string_view item) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown = "#";
    for (size_t i = 0; i < item.size(); ++i) {
        if (i == kShownItemChars) {
            shown += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(item[i]);
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            shown += {'\\', 'x', kHex[c >> 4], kHex[c & 0x0F]};
        }
    }
    return shown + "#";
}

void ApplySettingData(std::span<const uint8_t> data, UpdateOptions& options,
                      std::vector<std::string>* ignoredItems) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    size_t cursor = 0;
    while (cursor < text.size()) {
        const char c = text[cursor];
        if (c != ';' && c != '#') {
            ++cursor;
            continue;
        }
        const size_t close = text.find(c, cursor + 1);
        if (close == std::string_view::npos) {
            return;  // an item or comment still open at the end is ignored
        }
        if (c == '#') {
            const std::string_view item = text.substr(cursor + 1, close - cursor - 1);
            const ItemResult result = ApplyItem(item, options);
            if (result == ItemResult::FitsNoRule) options.ftpFileGiven = 0;
            if (result != ItemResult::Applied && ignoredItems) {
                ignoredItems->push_back(SettingItemText(item));
            }
        }
        cursor = close + 1;
    }
}

}  // namespace tarvik
