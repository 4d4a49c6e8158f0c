// downloadImage and the kept image of the polls, against local servers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/servers/LocalServers.h"
#include "watch/DownloadImage.h"
#include "watch/PolledImage.h"

namespace tarvik {
namespace {

using testing::LocalFtpServer;
using testing::LocalHttpServer;

// Builds n bytes where byte i is seed + 7*i modulo 256, so seed 3 gives 3, 10, 17, and so on.
// Different seeds give different contents, which lets a test tell which file's bytes were kept.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

// downloadImage returns how many bytes it wrote, capped at the maximum it is given. With a maximum
// of 1000, a 999-byte file gives 999, a 1000-byte file gives 1000, and a 5000-byte file gives
// 1000. Each case is run against HTTP and against FTP.
TEST(DownloadImageTest, CountsTheBytesDeliveredUpToTheMaximum) {
    LocalHttpServer http;
    LocalFtpServer ftp;
    ASSERT_TRUE(http.started());
    ASSERT_TRUE(ftp.started());
    const struct {
        const char* name;
        size_t fileSize;
        uint32_t expected;
    } cases[] = {
        {"shorter", 999, 999},
        {"exact", 1000, 1000},
        {"longer: read up to the maximum", 5000, 1000},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> file = Bytes(c.fileSize, 3);
        http.files().putFile("f.bin", file);
        ftp.files().putFile("f.bin", file);
        for (const std::string& url : {http.url("f.bin"), ftp.url("f.bin")}) {
            SCOPED_TRACE(std::string(c.name) + " " + url);
            // The 16 extra bytes are filled with 0xAB as a guard. dest[1000] still reading 0xAB
            // shows that nothing was written past the maximum.
            std::vector<uint8_t> dest(1000 + 16, 0xAB);
            EXPECT_EQ(downloadImage(url, 1000, dest.data()), c.expected);
            // Only the first expected bytes are compared with the file, because the rest of dest
            // is not specified.
            EXPECT_TRUE(std::equal(dest.begin(), dest.begin() + c.expected, file.begin()));
            EXPECT_EQ(dest[1000], 0xAB);
        }
    }
    // The user agent is read from the last HTTP request, so it covers the requests of every case.
    EXPECT_EQ(http.requests().back().agent, "Easy Connection Sample");
}

// Four URLs that cannot be opened: a file the HTTP server does not have, a bare relative name, a
// file: URL, and FTP on a port nothing listens on. Each must give 0, not an error.
TEST(DownloadImageTest, UrlsThatCannotBeOpenedGiveZero) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    std::vector<uint8_t> dest(100);
    for (const std::string& url :
         {http.url("absent.bin"), std::string("QN.bin"), std::string("file:///etc/hostname"),
          "ftp://127.0.0.1:" + std::to_string(testing::UnusedLocalPort()) + "/x.bin"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(downloadImage(url, 100, dest.data()), 0u);
    }
}

// Both files get seed 1, so a.bin and b.bin hold identical bytes. Only the URL tells them apart.
TEST(PolledImageTest, KeepsOnlyCompleteImagesAndAsksAgainForAnotherUrl) {
    LocalHttpServer http;
    ASSERT_TRUE(http.started());
    const std::vector<uint8_t> image = Bytes(4096, 1);
    http.files().putFile("a.bin", image);
    http.files().putFile("b.bin", image);
    http.files().putFile("short.bin", Bytes(4095, 2));
    http.files().putFile("long.bin", Bytes(4097, 2));

    PolledImage polled;
    // A fresh PolledImage has no kept image until a fetch completes.
    EXPECT_EQ(polled.image(), nullptr);
    PolledImage::Outcome first = polled.fetch(http.url("a.bin"), 4096);
    EXPECT_TRUE(first.complete);
    EXPECT_FALSE(first.reused);
    ASSERT_NE(polled.image(), nullptr);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), polled.image()));

    const struct {
        const char* name;
        uint32_t bytes;
    } incomplete[] = {{"short.bin", 4095}, {"absent.bin", 0}};
    // A 4095-byte file and an absent file both report the bytes that actually arrived (4095 and 0)
    // and are not complete. The kept image of a.bin is left as it was.
    for (const auto& c : incomplete) {
        SCOPED_TRACE(c.name);
        const PolledImage::Outcome o = polled.fetch(http.url(c.name), 4096);
        EXPECT_EQ(o.bytes, c.bytes);
        EXPECT_FALSE(o.complete);
        EXPECT_TRUE(std::equal(image.begin(), image.end(), polled.image()));
    }

    // The kept image belongs to a.bin: b.bin is asked for unconditionally.
    const PolledImage::Outcome other = polled.fetch(http.url("b.bin"), 4096);
    EXPECT_TRUE(other.complete);
    EXPECT_FALSE(other.reused);
    // The first fetch of b.bin transferred the whole 4096-byte body. The repeated fetch below is
    // answered from the kept image with 0 bytes transferred, because the default local server
    // sends a strong ETag.
    EXPECT_EQ(polled.lastTransferBytes(), 4096u);
    const PolledImage::Outcome again = polled.fetch(http.url("b.bin"), 4096);
    EXPECT_TRUE(again.reused);
    EXPECT_EQ(polled.lastTransferBytes(), 0u);

    // Another image size is never answered from the kept image; the longer
    // file is read up to that size.
    const PolledImage::Outcome resized = polled.fetch(http.url("b.bin"), 2048);
    // A different size is fetched again rather than reused. b.bin's 4096 bytes are read only up to
    // 2048, and that counts as complete.
    EXPECT_FALSE(resized.reused);
    EXPECT_TRUE(resized.complete);
    EXPECT_EQ(resized.bytes, 2048u);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 2048, polled.image()));

    // A longer file is read up to the image's size and kept.
    const std::vector<uint8_t> longer = Bytes(4097, 2);
    // long.bin is 4097 bytes, with seed 2. Reading up to 4096 still gives a complete image holding
    // its first 4096 bytes.
    const PolledImage::Outcome cut = polled.fetch(http.url("long.bin"), 4096);
    EXPECT_TRUE(cut.complete);
    EXPECT_EQ(cut.bytes, 4096u);
    EXPECT_TRUE(std::equal(longer.begin(), longer.begin() + 4096, polled.image()));
}

// Over FTP nothing is ever reused. Both polls report a full 4096-byte transfer.
TEST(PolledImageTest, FtpImagesAreTransferredAtEveryPoll) {
    LocalFtpServer ftp;
    ASSERT_TRUE(ftp.started());
    ftp.files().putFile("a.bin", Bytes(4096, 5));
    PolledImage polled;
    for (int i = 0; i < 2; ++i) {
        const PolledImage::Outcome o = polled.fetch(ftp.url("a.bin"), 4096);
        EXPECT_TRUE(o.complete);
        EXPECT_FALSE(o.reused);
        EXPECT_EQ(polled.lastTransferBytes(), 4096u);
    }
}

TEST(PolledImageTest, OnlyAStrongEtagMakesARequestConditional) {
    struct Case {
        const char* etag;
        bool strong;
    };
    // Only a fully quoted tag is strong, and the empty pair "" counts too. A W/ prefix in either
    // case marks the tag as weak. A tag that is unquoted, half-quoted, empty or a lone quote is
    // not strong.
    const Case cases[] = {
        {"\"abc\"", true}, {"\"\"", true},   {"W/\"abc\"", false}, {"w/\"abc\"", false},
        {"abc", false},    {"\"abc", false}, {"", false},          {"\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.etag);
        EXPECT_EQ(IsStrongEtag(c.etag), c.strong);
    }
}

// A server without a strong ETag that answers 304 anyway: the request carried
// no validator, so the kept bytes do not stand for the image.
TEST(PolledImageTest, NotModifiedWithoutAValidatorIsNotTheKeptImage) {
    LocalHttpServer::Options options;
    // With the server's ETag turned off, the first fetch carries no validator to send back later.
    options.etag = false;
    LocalHttpServer http(options);
    ASSERT_TRUE(http.started());
    http.files().putFile("a.bin", Bytes(4096, 7));
    PolledImage polled;
    ASSERT_TRUE(polled.fetch(http.url("a.bin"), 4096).complete);
    // A "<name>.status" file holding "304" makes the local server answer with that status. The
    // last request's recorded status confirms this.
    http.files().putFile("a.bin.status", {'3', '0', '4'});
    const PolledImage::Outcome o = polled.fetch(http.url("a.bin"), 4096);
    EXPECT_FALSE(o.complete);
    EXPECT_FALSE(o.reused);
    EXPECT_EQ(http.requests().back().status, 304);
}

}  // namespace
}  // namespace tarvik
