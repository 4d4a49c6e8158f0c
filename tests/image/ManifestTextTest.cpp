// The release manifest's text comes from the network: only the one form is
// read, and everything else refuses the whole manifest.

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>

#include "image/ManifestText.h"

namespace tarvik::testing {
namespace {

// Sixty-four 'a' characters form a well-formed hex SHA-256 digest; each pair "aa" reads back as
// the byte 0xAA, which the first test checks at both ends of the array.
const std::string kDigest(64, 'a');
// kGood holds every key the parser requires, each exactly once, with a line feed after the last
// line, in the order and form ManifestText writes them, so the round trip in the first test can
// compare whole strings.
const std::string kGood =
    "model=QN\nversion=V3.4\nrelease-date=08/01/01\nsize=524288\nsha256=" + kDigest +
    "\nsequence=7\nexpires=1800000000\n";

std::optional<ReleaseManifest> Parse(const std::string& text) {
    // Views the string's bytes as uint8_t without copying, so embedded zero and control bytes
    // reach the parser exactly as the case wrote them.
    return ParseManifestText(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// kGood with the line of key replaced (empty: removed).
std::string WithLine(const std::string& key, const std::string& line) {
    std::string text = kGood;
    const size_t start = text.find(key + "=");
    // The span runs from the start of "key=" through that line's line feed, so an empty
    // replacement removes the whole line and leaves no blank line behind.
    const size_t end = text.find('\n', start) + 1;
    text.replace(start, end - start, line.empty() ? "" : line + "\n");
    return text;
}

TEST(ManifestTextTest, WellFormedManifestReadsBackAsWritten) {
    const std::optional<ReleaseManifest> read = Parse(kGood);
    ASSERT_TRUE(read);
    EXPECT_STREQ(read->model, "QN");
    EXPECT_STREQ(read->version, "V3.4");
    EXPECT_STREQ(read->releaseDate, "08/01/01");
    EXPECT_EQ(read->size, 524288u);
    EXPECT_EQ(read->sha256[0], 0xAA);
    EXPECT_EQ(read->sha256[31], 0xAA);
    EXPECT_EQ(read->sequence, 7u);
    EXPECT_EQ(read->expires, 1800000000u);
    // Writing the parsed manifest back must give kGood byte for byte, so parser and writer agree
    // on key order, number form and the lowercase digest.
    EXPECT_EQ(ManifestText(*read), kGood);

    // The widest values each field takes.
    const std::string widest = WithLine("sequence", "sequence=4294967295");
    const std::optional<ReleaseManifest> wide =
        Parse(WithLine("version", "version=" + std::string(kManifestVersionChars, 'V')));
    ASSERT_TRUE(wide);
    EXPECT_EQ(std::string(wide->version), std::string(kManifestVersionChars, 'V'));
    ASSERT_TRUE(Parse(widest));
    // 4294967295 is the largest uint32_t; the refusal cases below show that one more is refused.
    EXPECT_EQ(Parse(widest)->sequence, 4294967295u);
    // Uppercase hex digits are accepted as well as the lowercase ones in kGood.
    ASSERT_TRUE(Parse(WithLine("sha256", "sha256=" + std::string(64, 'F'))));
}

TEST(ManifestTextTest, AnythingOutOfFormRefusesTheManifest) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Each case changes kGood in one way only, so a refusal can come only from that change; the
    // last case appends kManifestMaxBytes bytes, which makes the text longer than
    // kManifestMaxBytes whatever kGood's own length is.
    const Case cases[] = {
        {"empty", ""},
        {"no line feed at the end", kGood.substr(0, kGood.size() - 1)},
        {"carriage returns",
         [] {
             std::string text;
             // Turns each line feed into CR LF, so every line then ends in a carriage return the
             // parser must refuse.
             for (char c : kGood) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return text;
         }()},
        {"blank line", kGood + "\n"},
        {"unknown key", kGood + "channel=beta\n"},
        {"key given twice", kGood + "sequence=8\n"},
        {"line without =", kGood + "sequence\n"},
        {"key in capitals", WithLine("model", "MODEL=QN")},
        {"blank around =", WithLine("model", "model = QN")},
        {"model missing", WithLine("model", "")},
        {"expires missing", WithLine("expires", "")},
        {"model of one character", WithLine("model", "model=Q")},
        {"model of three", WithLine("model", "model=QNX")},
        {"model with a blank", WithLine("model", "model=Q ")},
        {"version empty", WithLine("version", "version=")},
        {"version too long", WithLine("version", "version=" + std::string(32, 'V'))},
        {"version with a control byte", WithLine("version", std::string("version=V3\x01", 11))},
        {"version with a zero byte", WithLine("version", std::string("version=V3\0.4", 13))},
        {"release date not MM/DD/YY", WithLine("release-date", "release-date=2001-08-01")},
        {"release date with letters", WithLine("release-date", "release-date=08/0a/01")},
        {"size zero", WithLine("size", "size=0")},
        {"size over 32 bits", WithLine("size", "size=4294967296")},
        {"size negative", WithLine("size", "size=-1")},
        {"size with a sign", WithLine("size", "size=+524288")},
        {"size in hexadecimal", WithLine("size", "size=0x80000")},
        {"digest short", WithLine("sha256", "sha256=" + std::string(63, 'a'))},
        {"digest long", WithLine("sha256", "sha256=" + std::string(65, 'a'))},
        {"digest not hexadecimal", WithLine("sha256", "sha256=" + std::string(63, 'a') + "g")},
        {"sequence over 32 bits", WithLine("sequence", "sequence=4294967296")},
        {"sequence empty", WithLine("sequence", "sequence=")},
        {"expires over 64 bits", WithLine("expires", "expires=18446744073709551616")},
        {"over 4 KiB", kGood + std::string(kManifestMaxBytes, '#')},
    };
    for (const Case& c : cases) {
        // Names the case in any failure message, since all cases share one EXPECT.
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Parse(c.text));
    }
}

}  // namespace
}  // namespace tarvik::testing
