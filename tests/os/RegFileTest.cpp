/*
 * Round-trip tests for the .reg text format: FormatRegFile writes a RegFileTree, ParseRegFile
 * reads one back, and each value must return with its type and bytes unchanged. A REG_SZ that is
 * text plus one final NUL, with no line break, is written quoted with backslashes and quotes
 * escaped. Other string data falls back to a hex(type) list, and four-byte dwords are written as
 * dword:. Keys and value names match ignoring case; ensure creates a key with its parents,
 * children lists direct subkeys and remove drops a whole subtree.
 */
#include <gtest/gtest.h>

#include <string>

#include "os/RegFile.h"

namespace platform {
namespace {

// Bytes keeps data exactly as given; Text adds the terminating NUL, so Text("ab") is 61,62,00.
RegValue Bytes(uint32_t type, std::vector<uint8_t> data) { return RegValue{type, std::move(data)}; }

RegValue Text(const std::string& text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return RegValue{kREG_SZ, data};
}

// Pads with zero bytes up to size; resize would cut longer text down to size.
RegValue PaddedText(const std::string& text, size_t size) {
    std::vector<uint8_t> data(text.begin(), text.end());
    data.resize(size, 0);
    return RegValue{kREG_SZ, data};
}

struct ValueCase {
    const char* label;
    std::string name;
    RegValue value;
    const char* expectedLine;  // the start of its line in the file
};

class RegFileValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(RegFileValueTest, WritesTheValueAndReadsItBackByteExact) {
    const ValueCase& c = GetParam();
    RegFileTree tree;
    // ensure returns the key, creating it and any missing parents.
    tree.ensure("HKEY_LOCAL_MACHINE\\Software\\Test").values.push_back({c.name, c.value});

    std::string text = FormatRegFile(tree);
    // A newline is put in front of expectedLine so that it must match at the start of a line, not
    // in the middle of one.
    EXPECT_NE(text.find(std::string("\n") + c.expectedLine), std::string::npos) << text;

    RegFileTree back;
    ASSERT_TRUE(ParseRegFile(text, back)) << text;
    RegFileKey* key = back.find("HKEY_LOCAL_MACHINE\\Software\\Test");
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->values.size(), 1u);
    EXPECT_EQ(key->values[0].name, c.name);
    EXPECT_EQ(key->values[0].value.type, c.value.type);
    EXPECT_EQ(key->values[0].value.data, c.value.data);
}

// A dword is written as the hex of its little-endian bytes, so 78,56,34,f2 gives f2345678; a
// two-byte dword becomes hex(4), and the default value's empty name is written as @.
INSTANTIATE_TEST_SUITE_P(
    Values, RegFileValueTest,
    ::testing::Values(
        ValueCase{"PlainString", "Name", Text("C:\\TOOLS\\Tarvik.exe /sysb"),
                  "\"Name\"=\"C:\\\\TOOLS\\\\Tarvik.exe /sysb\""},
        ValueCase{"QuotesInNameAndText", "say \"hi\"", Text("a \"b\" c"),
                  "\"say \\\"hi\\\"\"=\"a \\\"b\\\" c\""},
        ValueCase{"EmptyString", "Empty", Text(""), "\"Empty\"=\"\""},
        ValueCase{"DefaultValue", "", Text("x"), "@=\"x\""},
        ValueCase{"RunValuePaddedTo260", "Tarvik", PaddedText("/tmp/w/Tarvik.exe /sysb", 260),
                  "\"Tarvik\"=hex(1):2f,74,6d,70"},
        ValueCase{"StringWithoutTerminator", "Raw", Bytes(kREG_SZ, {'a', 'b'}),
                  "\"Raw\"=hex(1):61,62"},
        ValueCase{"StringWithLineBreak", "Multi", Text("a\nb"), "\"Multi\"=hex(1):61,0a,62,00"},
        ValueCase{"Dword", "Type", Bytes(kREG_DWORD, {0x0a, 0, 0, 0}), "\"Type\"=dword:0000000a"},
        ValueCase{"DwordHighBits", "Big", Bytes(kREG_DWORD, {0x78, 0x56, 0x34, 0xf2}),
                  "\"Big\"=dword:f2345678"},
        ValueCase{"ShortDword", "Odd", Bytes(kREG_DWORD, {1, 2}), "\"Odd\"=hex(4):01,02"},
        ValueCase{"Binary", "Blob", Bytes(kREG_BINARY, {0x00, 0xff, 0x10}),
                  "\"Blob\"=hex:00,ff,10"},
        ValueCase{"EmptyBinary", "None", Bytes(kREG_BINARY, {}), "\"None\"=hex:"},
        ValueCase{"ExpandString", "ImagePath", Bytes(kREG_EXPAND_SZ, Text("sys").data),
                  "\"ImagePath\"=hex(2):73,79,73,00"}),
    [](const ::testing::TestParamInfo<ValueCase>& caseInfo) {
        // The label becomes the suffix of the test's name.
        return std::string(caseInfo.param.label);
    });

TEST(RegFileTest, LongHexDataIsWrappedAndJoinedAgain) {
    RegFileTree tree;
    std::vector<uint8_t> data(300);
    // i * 7 is cut to a byte, so the values wrap around: i = 40 gives 280, stored as 24.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    tree.ensure("HKEY_CURRENT_USER\\Blob").values.push_back({"b", Bytes(kREG_BINARY, data)});

    std::string text = FormatRegFile(tree);
    size_t longest = 0, start = 0;
    // Measures every line without its newline and keeps the longest.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    // 300 bytes written as "xx," take about 900 characters, so they must be split over
    // continuation lines of at most 80 characters.
    EXPECT_LE(longest, 80u);

    RegFileTree back;
    ASSERT_TRUE(ParseRegFile(text, back));
    ASSERT_NE(back.find("HKEY_CURRENT_USER\\Blob"), nullptr);
    EXPECT_EQ(back.find("HKEY_CURRENT_USER\\Blob")->values.at(0).value.data, data);
}

TEST(RegFileTest, ReadsAFileWrittenWithCarriageReturnsAndComments) {
    std::string text =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "; a comment\r\n"
        "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\flash]\r\n"
        "\"Type\"=dword:00000001\r\n"
        "\"ImagePath\"=hex(2):66,6c,\\\r\n  61,00\r\n"
        "\r\n";
    // A backslash at the end of a line continues the hex list on the next one, with the leading
    // spaces dropped and CRLF accepted: 66,6c plus 61,00 gives "fla" and a NUL.
    RegFileTree tree;
    ASSERT_TRUE(ParseRegFile(text, tree));
    // The key and the value are looked up in a different case from the file's.
    RegFileKey* key = tree.find("hkey_local_machine\\system\\currentcontrolset\\services\\FLASH");
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->findValue("imagepath"), nullptr);
    EXPECT_EQ(key->findValue("ImagePath")->value.type, 2u);
    EXPECT_EQ(key->findValue("ImagePath")->value.data, (std::vector<uint8_t>{'f', 'l', 'a', 0}));
    // The keys above it exist as well.
    EXPECT_NE(tree.find("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet"), nullptr);
}

TEST(RegFileTest, RefusesTextThatIsNotARegistryFile) {
    RegFileTree tree;
    // Text must begin with the version 5.00 header; anything before it, or the REGEDIT4 header, is
    // refused, while empty text is accepted and yields no keys.
    EXPECT_FALSE(ParseRegFile("garbage\n[HKEY_LOCAL_MACHINE\\X]\n", tree));
    EXPECT_FALSE(ParseRegFile("REGEDIT4\n", tree));
    EXPECT_TRUE(ParseRegFile("", tree));
    EXPECT_TRUE(tree.keys.empty());
}

TEST(RegFileTest, SkipsMalformedValueLinesButKeepsTheRest) {
    // bad1 has nine hex digits, too many for a dword; bad2 holds a byte that is not hex; bad3
    // lacks its closing quote. Each line is dropped while the parse still succeeds.
    std::string text =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_LOCAL_MACHINE\\K]\n"
        "\"bad1\"=dword:123456789\n"
        "\"bad2\"=hex:1,zz\n"
        "\"bad3\"=\"unclosed\n"
        "\"good\"=\"yes\"\n";
    RegFileTree tree;
    ASSERT_TRUE(ParseRegFile(text, tree));
    RegFileKey* key = tree.find("HKEY_LOCAL_MACHINE\\K");
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->values.size(), 1u);
    EXPECT_EQ(key->values[0].name, "good");
}

TEST(RegFileTest, KeysAreWrittenParentFirstAndRemovedWithTheirSubkeys) {
    RegFileTree tree;
    tree.ensure("HKEY_LOCAL_MACHINE\\A B");
    tree.ensure("HKEY_LOCAL_MACHINE\\A\\Z");
    tree.ensure("HKEY_LOCAL_MACHINE\\A\\B");
    // "A" exists only because ensure created it as a parent; the file lists A, its subkeys B and
    // Z, then "A B". Plain string order would put "A B" first, since a space sorts below a
    // backslash.
    std::string text = FormatRegFile(tree);
    size_t a = text.find("[HKEY_LOCAL_MACHINE\\A]");
    size_t ab = text.find("[HKEY_LOCAL_MACHINE\\A\\B]");
    size_t az = text.find("[HKEY_LOCAL_MACHINE\\A\\Z]");
    size_t aSpaceB = text.find("[HKEY_LOCAL_MACHINE\\A B]");
    ASSERT_NE(a, std::string::npos);
    EXPECT_LT(a, ab);
    EXPECT_LT(ab, az);
    EXPECT_LT(az, aSpaceB);

    // children returns names in the order the keys were created, not sorted.
    EXPECT_EQ(tree.children("HKEY_LOCAL_MACHINE"), (std::vector<std::string>{"A B", "A"}));
    EXPECT_EQ(tree.children("hkey_local_machine\\a"), (std::vector<std::string>{"Z", "B"}));
    // remove matches ignoring case and takes the subkeys along; a second remove finds nothing and
    // returns false.
    EXPECT_TRUE(tree.remove("HKEY_LOCAL_MACHINE\\a"));
    EXPECT_EQ(tree.find("HKEY_LOCAL_MACHINE\\A\\B"), nullptr);
    EXPECT_NE(tree.find("HKEY_LOCAL_MACHINE\\A B"), nullptr);
    EXPECT_FALSE(tree.remove("HKEY_LOCAL_MACHINE\\A"));
}

}  // namespace
}  // namespace platform
