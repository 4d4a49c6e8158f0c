/*
 * Tests MapVirtualKeyA in both directions for a US layout. Scan code to virtual key is covered by
 * parameterised tables: letters and digits, keypad, control keys, punctuation, and codes that give
 * 0. Virtual key to scan code is covered by a table where several virtual keys share one scan
 * code. A sweep checks that every letter and digit scan code maps back to itself. An unknown map
 * type gives 0.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "os/System.h"
#include "window/Keyboard.h"

namespace platform {
namespace {

struct KeyCase {
    uint32_t scanCode;
    uint32_t virtualKey;
};

// Each instantiation below runs ScanCodeGivesVirtualKey once per KeyCase.
class ScanCodeTest : public ::testing::TestWithParam<KeyCase> {};

// "Scan1E" for scan code 0x1E.
std::string ScanCodeName(const ::testing::TestParamInfo<KeyCase>& caseInfo) {
    // "Scan" plus up to eight hex digits and the terminator fit in 16 bytes; 0xE01D gives
    // "ScanE01D". The names come from scan codes, so cases within one suite need distinct codes.
    char name[16];
    std::snprintf(name, sizeof name, "Scan%X", static_cast<unsigned>(caseInfo.param.scanCode));
    return name;
}

TEST_P(ScanCodeTest, ScanCodeGivesVirtualKey) {
    // kMAPVK_VSC_TO_VK takes a scan code. Both 0x2A and 0x36 in the control keys map to the same
    // virtual key, 0x10.
    EXPECT_EQ(MapVirtualKeyA(GetParam().scanCode, kMAPVK_VSC_TO_VK), GetParam().virtualKey)
        << std::hex << "scan code 0x" << GetParam().scanCode;
}

// Letters and digits of the main block: the keys a password may hold.
INSTANTIATE_TEST_SUITE_P(
    LettersAndDigits, ScanCodeTest,
    ::testing::Values(
        KeyCase{0x1E, 'A'}, KeyCase{0x30, 'B'}, KeyCase{0x2E, 'C'}, KeyCase{0x20, 'D'},
        KeyCase{0x12, 'E'}, KeyCase{0x21, 'F'}, KeyCase{0x22, 'G'}, KeyCase{0x23, 'H'},
        KeyCase{0x17, 'I'}, KeyCase{0x24, 'J'}, KeyCase{0x25, 'K'}, KeyCase{0x26, 'L'},
        KeyCase{0x32, 'M'}, KeyCase{0x31, 'N'}, KeyCase{0x18, 'O'}, KeyCase{0x19, 'P'},
        KeyCase{0x10, 'Q'}, KeyCase{0x13, 'R'}, KeyCase{0x1F, 'S'}, KeyCase{0x14, 'T'},
        KeyCase{0x16, 'U'}, KeyCase{0x2F, 'V'}, KeyCase{0x11, 'W'}, KeyCase{0x2D, 'X'},
        KeyCase{0x15, 'Y'}, KeyCase{0x2C, 'Z'}, KeyCase{0x02, '1'}, KeyCase{0x03, '2'},
        KeyCase{0x04, '3'}, KeyCase{0x05, '4'}, KeyCase{0x06, '5'}, KeyCase{0x07, '6'},
        KeyCase{0x08, '7'}, KeyCase{0x09, '8'}, KeyCase{0x0A, '9'}, KeyCase{0x0B, '0'}),
    ScanCodeName);

// The keypad without NumLock knowledge: navigation keys and operators, never digits.
INSTANTIATE_TEST_SUITE_P(Keypad, ScanCodeTest,
                         ::testing::Values(KeyCase{0x47, 0x24}, KeyCase{0x48, 0x26},
                                           KeyCase{0x49, 0x21}, KeyCase{0x4A, 0x6D},
                                           KeyCase{0x4B, 0x25}, KeyCase{0x4C, 0x0C},
                                           KeyCase{0x4D, 0x27}, KeyCase{0x4E, 0x6B},
                                           KeyCase{0x4F, 0x23}, KeyCase{0x50, 0x28},
                                           KeyCase{0x51, 0x22}, KeyCase{0x52, 0x2D},
                                           KeyCase{0x53, 0x2E}, KeyCase{0x37, 0x6A}),
                         ScanCodeName);

// Modifiers, locks and the keys that edit or end a line.
INSTANTIATE_TEST_SUITE_P(ControlKeys, ScanCodeTest,
                         ::testing::Values(KeyCase{0x2A, 0x10}, KeyCase{0x36, 0x10},
                                           KeyCase{0x1D, 0x11}, KeyCase{0x38, 0x12},
                                           KeyCase{0x3A, 0x14}, KeyCase{0x45, 0x90},
                                           KeyCase{0x46, 0x91}, KeyCase{0x39, 0x20},
                                           KeyCase{0x0E, 0x08}, KeyCase{0x1C, 0x0D},
                                           KeyCase{0x01, 0x1B}, KeyCase{0x0F, 0x09},
                                           KeyCase{0x3B, 0x70}, KeyCase{0x44, 0x79},
                                           KeyCase{0x57, 0x7A}, KeyCase{0x58, 0x7B}),
                         ScanCodeName);

// Punctuation gives the OEM keys, never a letter or digit.
INSTANTIATE_TEST_SUITE_P(Punctuation, ScanCodeTest,
                         ::testing::Values(KeyCase{0x0C, 0xBD}, KeyCase{0x0D, 0xBB},
                                           KeyCase{0x1A, 0xDB}, KeyCase{0x1B, 0xDD},
                                           KeyCase{0x27, 0xBA}, KeyCase{0x28, 0xDE},
                                           KeyCase{0x29, 0xC0}, KeyCase{0x2B, 0xDC},
                                           KeyCase{0x33, 0xBC}, KeyCase{0x34, 0xBE},
                                           KeyCase{0x35, 0xBF}),
                         ScanCodeName);

// Codes that are no key of a US keyboard, key releases and prefixed codes.
INSTANTIATE_TEST_SUITE_P(NoKey, ScanCodeTest,
                         ::testing::Values(KeyCase{0x00, 0}, KeyCase{0x55, 0}, KeyCase{0x59, 0},
                                           KeyCase{0x9E, 0}, KeyCase{0xE01D, 0}, KeyCase{0x7F, 0}),
                         ScanCodeName);

TEST(KeyboardTest, VirtualKeysGiveTheirScanCodes) {
    const KeyCase cases[] = {
        {0x1E, 'A'},  {0x0B, '0'},  {0x2A, 0x10}, {0x2A, 0xA0}, {0x36, 0xA1}, {0x1D, 0x11},
        {0x47, 0x24}, {0x52, 0x60}, {0x49, 0x69}, {0x53, 0x6E}, {0x39, 0x20}, {0x00, 0xFF},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(MapVirtualKeyA(c.virtualKey, kMAPVK_VK_TO_VSC), c.scanCode)
            << std::hex << "virtual key 0x" << c.virtualKey;
    }
}

// Scans codes 1 through 0x7F and counts those whose virtual key is a letter or digit. Exactly 36,
// which is 26 letters plus 10 digits, means each such key has a single scan code, and each one
// must map back to the code it came from.
TEST(KeyboardTest, EveryLetterAndDigitScanCodeMapsBack) {
    int letterAndDigitKeys = 0;
    for (uint32_t scan = 1; scan < 0x80; ++scan) {
        uint32_t key = MapVirtualKeyA(scan, kMAPVK_VSC_TO_VK);
        if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
            ++letterAndDigitKeys;
            EXPECT_EQ(MapVirtualKeyA(key, kMAPVK_VK_TO_VSC), scan);
        }
    }
    EXPECT_EQ(letterAndDigitKeys, 36);
}

// An unknown map type returns 0 even for a scan code that maps to a key in kMAPVK_VSC_TO_VK mode.
TEST(KeyboardTest, UnknownMapTypeGivesNothing) { EXPECT_EQ(MapVirtualKeyA(0x1E, 7), 0u); }

}  // namespace
}  // namespace platform
