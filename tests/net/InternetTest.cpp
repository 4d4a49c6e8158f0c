// The Internet client against real servers on 127.0.0.1.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "net/HttpHeaders.h"
#include "net/Internet.h"
#include "net/NameLookup.h"
#include "net/UrlScheme.h"
#include "tests/support/HangingResolver.h"
#include "tests/support/servers/LocalServers.h"

namespace {

using platform::InternetLimits;
using platform::InternetReadUrl;
using platform::InternetRequest;
using platform::InternetResult;
using platform::InternetStatus;
using tarvik::testing::LocalFtpServer;
using tarvik::testing::LocalHttpServer;

// Fill value for every byte of a Fetch buffer. Destination bytes start with it too, so a test can
// check buffer[0] against it to show that nothing at all was written.
constexpr uint8_t kGuard = 0xEE;

// Sets (value) or removes (null) an environment variable; Windows has no setenv.
void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
    // On Windows, _putenv_s with an empty value removes the variable, so a null value maps to ""
    // here.
    _putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    // The seed is mixed once into the starting state, so nearby seeds such as 3 and 4 do not begin
    // alike.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        // Each byte takes bits 16 to 23 of the new state; its low bits vary less from step to
        // step.
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

// Fetches into a buffer of maxBytes followed by guard bytes that must stay untouched.
struct Fetch {
    // The buffer holds maxBytes destination bytes plus 64 guard bytes, all set to kGuard. For
    // example, Fetch(4096) gives a 4160-byte buffer whose bytes 4096 to 4159 must survive any
    // request.
    explicit Fetch(size_t maxBytes) : buffer(maxBytes + 64, kGuard), max(maxBytes) {}

    InternetResult run(const std::string& url, std::string_view ifNoneMatch = {},
                       std::string_view ifModifiedSince = {},
                       const std::atomic<bool>* abort = nullptr) {
        InternetRequest request;
        request.abort = abort;
        request.url = url;
        request.agent = "Tarvik test";
        request.destination = buffer.data();
        request.maxBytes = max;
        request.ifNoneMatch = ifNoneMatch;
        request.ifModifiedSince = ifModifiedSince;
        return InternetReadUrl(request);
    }
    // Only the bytes past max are checked. Bytes inside the limit that the client did not write
    // keep kGuard, but they are not looked at here.
    bool guardIntact() const {
        for (size_t i = max; i < buffer.size(); ++i) {
            if (buffer[i] != kGuard) return false;
        }
        return true;
    }
    std::vector<uint8_t> head(size_t n) const {
        // n must not exceed buffer.size(). Tests pass the delivered count, which is at most max.
        return std::vector<uint8_t>(buffer.begin(), buffer.begin() + n);
    }

    std::vector<uint8_t> buffer;
    size_t max;
};

class InternetTest : public ::testing::Test {
  protected:
    // Several tests call SetInternetLimits. Saving the limits here and restoring them in TearDown
    // keeps one test's limits from reaching the next test.
    void SetUp() override { saved_ = platform::CurrentInternetLimits(); }
    void TearDown() override { platform::SetInternetLimits(saved_); }

  private:
    InternetLimits saved_;
};

struct SizeCase {
    const char* name;
    size_t fileSize;
    size_t maxBytes;
    size_t delivered;
    bool truncated;
};

// Each row gives the file size, the byte limit, and the expected outcome. A file of 4097 bytes
// against a 4096 limit yields 4096 bytes and truncated. A file of exactly 4096 bytes is not
// truncated. An empty file still counts as Delivered with 0 bytes.
const SizeCase kSizeCases[] = {
    {"smaller than the limit", 1000, 4096, 1000, false},
    {"exactly the limit", 4096, 4096, 4096, false},
    {"one byte over the limit", 4097, 4096, 4096, true},
    {"far over the limit", 300000, 4096, 4096, true},
    {"empty file", 0, 4096, 0, false},
};

// One server serves every case. putFile replaces image.bin each iteration, so each case fetches
// only its own contents.
TEST_F(InternetTest, HttpDeliversUpToTheByteLimit) {
    LocalHttpServer server;
    ASSERT_TRUE(server.started());
    for (const SizeCase& c : kSizeCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = Pattern(c.fileSize, 7);
        server.files().putFile("image.bin", file);
        Fetch fetch(c.maxBytes);
        const InternetResult r = fetch.run(server.url("image.bin"));
        EXPECT_EQ(r.status, InternetStatus::Delivered);
        EXPECT_EQ(r.bytesDelivered, c.delivered);
        EXPECT_EQ(r.truncated, c.truncated);
        // The delivered bytes must be the file's first bytes, in order, not merely the right
        // count.
        EXPECT_EQ(fetch.head(c.delivered),
                  std::vector<uint8_t>(file.begin(), file.begin() + c.delivered));
        EXPECT_TRUE(fetch.guardIntact());
    }
}

// Same table over FTP. Truncation is not checked here, only the byte count, the contents and the
// guard.
TEST_F(InternetTest, FtpDeliversUpToTheByteLimit) {
    LocalFtpServer server;
    ASSERT_TRUE(server.started());
    for (const SizeCase& c : kSizeCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = Pattern(c.fileSize, 9);
        server.files().putFile("image.bin", file);
        Fetch fetch(c.maxBytes);
        const InternetResult r = fetch.run(server.url("image.bin"));
        EXPECT_EQ(r.status, InternetStatus::Delivered);
        EXPECT_EQ(r.bytesDelivered, c.delivered);
        EXPECT_EQ(fetch.head(c.delivered),
                  std::vector<uint8_t>(file.begin(), file.begin() + c.delivered));
        EXPECT_TRUE(fetch.guardIntact());
    }
}

// A missing file on either server and a port nobody listens on must all end as Failed. Each must
// have a nonzero clientError and write nothing.
TEST_F(InternetTest, MissingFilesAndClosedPortsFail) {
    LocalHttpServer http;
    LocalFtpServer ftp;
    ASSERT_TRUE(http.started());
    ASSERT_TRUE(ftp.started());
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(tarvik::testing::UnusedLocalPort()) + "/x.bin";
    for (const std::string& url : {http.url("absent.bin"), ftp.url("absent.bin"), closed}) {
        SCOPED_TRACE(url);
        Fetch fetch(4096);
        const InternetResult r = fetch.run(url);
        EXPECT_EQ(r.status, InternetStatus::Failed);
        EXPECT_EQ(r.bytesDelivered, 0u);
        EXPECT_NE(r.clientError, 0);
    }
}

TEST_F(InternetTest, OnlyHttpHttpsAndFtpUrlsAreOpened) {
    LocalHttpServer server;
    ASSERT_TRUE(server.started());
    server.files().putFile("x.bin", Pattern(100, 1));
    const std::string hostAndPath = server.url("x.bin").substr(std::string("http://").size());
    const std::vector<std::string> refused = {
        "",          "file:///etc/hostname", "gopher://127.0.0.1/",
        hostAndPath, "dict://127.0.0.1/x",   std::string("http://127.0.0.1/\0x", 19)};
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        Fetch fetch(4096);
        EXPECT_EQ(fetch.run(url).status, InternetStatus::Failed);
        // A refused URL must not touch any byte past the limit.
        EXPECT_TRUE(fetch.guardIntact());
    }
    std::string upper = server.url("x.bin");
    // Turns the scheme into "HTTP". The fetch must still deliver all 100 bytes, so scheme matching
    // ignores case.
    upper.replace(0, 4, "HTTP");
    Fetch fetch(4096);
    EXPECT_EQ(fetch.run(upper).bytesDelivered, 100u);
}

TEST_F(InternetTest, SendsTheAgentAndIgnoresProxySettings) {
    LocalHttpServer server;
    ASSERT_TRUE(server.started());
    server.files().putFile("x.bin", Pattern(10, 2));
    const std::string deadProxy =
        "http://127.0.0.1:" + std::to_string(tarvik::testing::UnusedLocalPort());
    // Both variables point at a port with no listener. If the client honoured either one, the
    // fetch would fail instead of delivering 10 bytes.
    SetVariable("http_proxy", deadProxy.c_str());
    SetVariable("ALL_PROXY", deadProxy.c_str());
    Fetch fetch(100);
    const InternetResult r = fetch.run(server.url("x.bin"));
    // Cleared right after the fetch and before the ASSERT below. An early return then cannot leave
    // a proxy set for later tests.
    SetVariable("http_proxy", nullptr);
    SetVariable("ALL_PROXY", nullptr);
    EXPECT_EQ(r.bytesDelivered, 10u);
    const auto requests = server.requests();
    // Exactly one logged request shows that the request reached the server directly. The agent
    // check shows that the request's agent string was sent as given.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].agent, "Tarvik test");
}

TEST_F(InternetTest, ConditionalRequestsTransferNothingWhenUnchanged) {
    struct Case {
        const char* name;
        bool useEtag;
    };
    const Case cases[] = {{"ETag", true}, {"Last-Modified", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer::Options options;
        // Each case has the server send only one kind of validator, so the matching field of r1 is
        // the only one filled in.
        options.etag = c.useEtag;
        options.lastModified = !c.useEtag;
        LocalHttpServer server(options);
        ASSERT_TRUE(server.started());
        const std::vector<uint8_t> first = Pattern(5000, 3);
        server.files().putFile("x.bin", first);
        // A fixed modification time keeps Last-Modified the same between the first and second
        // fetch.
        server.files().setModifiedTime("x.bin", 1000000000);

        Fetch fetch(8192);
        const InternetResult r1 = fetch.run(server.url("x.bin"));
        ASSERT_EQ(r1.status, InternetStatus::Delivered);
        EXPECT_EQ(r1.etag.empty(), !c.useEtag);
        EXPECT_EQ(r1.lastModified.empty(), c.useEtag);

        Fetch again(8192);
        // Both validators from r1 are passed. In each case one of them is empty, so only the one
        // the server sent takes effect.
        const InternetResult r2 = again.run(server.url("x.bin"), r1.etag, r1.lastModified);
        EXPECT_EQ(r2.status, InternetStatus::NotModified);
        EXPECT_EQ(r2.bytesDelivered, 0u);
        EXPECT_EQ(r2.bodyBytesReceived, 0u);
        // A 304 must leave the destination untouched; its first byte still holds kGuard.
        EXPECT_EQ(again.buffer[0], kGuard);

        const std::vector<uint8_t> second = Pattern(5000, 4);
        server.files().putFile("x.bin", second);
        // New contents and a later time change both the ETag and Last-Modified. The old validators
        // then no longer match, and the full new body comes back.
        server.files().setModifiedTime("x.bin", 1000000100);
        Fetch changed(8192);
        const InternetResult r3 = changed.run(server.url("x.bin"), r1.etag, r1.lastModified);
        EXPECT_EQ(r3.status, InternetStatus::Delivered);
        EXPECT_EQ(changed.head(5000), second);

        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[1].status, 304);
        EXPECT_EQ(requests[1].bodyBytes, 0u);
        // 10000 bytes is 5000 for the first fetch, 0 for the 304, and 5000 for the changed file.
        EXPECT_EQ(server.bodyBytesSent(), 10000u);
    }
}

TEST_F(InternetTest, ValidatorsThatCouldInjectHeadersAreNotSent) {
    LocalHttpServer server;
    ASSERT_TRUE(server.started());
    server.files().putFile("x.bin", Pattern(50, 5));
    Fetch fetch(100);
    const InternetResult first = fetch.run(server.url("x.bin"));
    ASSERT_FALSE(first.etag.empty());
    // Appends a CR LF and a further header line to a real ETag. If that value were sent, the
    // server would see a matching tag and answer 304. Getting the full 50 bytes shows the request
    // went out without it.
    const std::string injected = first.etag + "\r\nX-Evil: 1";
    const InternetResult r = fetch.run(server.url("x.bin"), injected);
    EXPECT_EQ(r.status, InternetStatus::Delivered);
    EXPECT_EQ(r.bytesDelivered, 50u);
}

TEST_F(InternetTest, FtpTakesNoValidators) {
    // An FTP URL never takes validators, so a download is always unconditional.
    LocalFtpServer server;
    ASSERT_TRUE(server.started());
    server.files().putFile("x.bin", Pattern(50, 6));
    Fetch fetch(100);
    // A quoted tag and a date are both supplied and must be ignored, as the comment above says.
    const InternetResult r =
        fetch.run(server.url("x.bin"), "\"abc\"", "Sat, 01 Jan 2000 00:00:00 GMT");
    EXPECT_EQ(r.status, InternetStatus::Delivered);
    EXPECT_EQ(r.bytesDelivered, 50u);
}

TEST_F(InternetTest, StalledServerIsBoundedByTheTimeLimit) {
    LocalHttpServer::Options options;
    options.stall = true;
    LocalHttpServer server(options);
    ASSERT_TRUE(server.started());
    // Sets the first two members of InternetLimits to small values. A server that never answers
    // then ends in a timeout well within the test's run time.
    platform::SetInternetLimits({200, 400});
    Fetch fetch(4096);
    const InternetResult r = fetch.run(server.url("x.bin"));
    EXPECT_EQ(r.status, InternetStatus::Failed);
    // The stalled answer must not leave anything past the limit.
    EXPECT_EQ(r.clientError, 28);  // timed out
    EXPECT_TRUE(fetch.guardIntact());
}

TEST_F(InternetTest, HttpsChecksTheServerCertificate) {
    tarvik::testing::ServedDirectory keys;
    const std::string cert = keys.path() + "/cert.pem";
    const std::string key = keys.path() + "/key.pem";
    ASSERT_TRUE(tarvik::testing::MakeSelfSignedCertificate(cert, key));
    LocalHttpServer::Options options;
    options.tlsCertFile = cert;
    options.tlsKeyFile = key;
    LocalHttpServer server(options);
    ASSERT_TRUE(server.started());
    server.files().putFile("x.bin", Pattern(50, 8));
    ASSERT_EQ(server.url("x.bin").rfind("https://", 0), 0u);
    Fetch fetch(100);
    const InternetResult r = fetch.run(server.url("x.bin"));
    EXPECT_EQ(r.status, InternetStatus::Failed);
    EXPECT_EQ(r.clientError, 60);  // peer certificate cannot be authenticated
    // No logged request means the connection ended during the certificate check, before any HTTP
    // request reached the server.
    EXPECT_TRUE(server.requests().empty());
}

// IsRedirectAllowed compares only the schemes of the two URLs, ignoring case. Host and port may
// change. http may move to https, but not back. ftp may move only to ftp. Any other scheme, or an
// empty target, is refused.
TEST(RedirectRuleTest, FollowsOnlyWithinTheSchemeOrUpToHttps) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"http://a/x.bin", "http://b:8080/y.bin", true},
        {"http://a/x.bin", "https://a/x.bin", true},
        {"HTTP://a/x.bin", "Https://a/x.bin", true},
        {"https://a/x.bin", "https://b/y.bin", true},
        {"https://a/x.bin", "http://a/x.bin", false},
        {"http://a/x.bin", "ftp://a/x.bin", false},
        {"https://a/x.bin", "ftp://a/x.bin", false},
        {"ftp://a/x.bin", "ftp://b/x.bin", true},
        {"ftp://a/x.bin", "http://a/x.bin", false},
        {"ftp://a/x.bin", "https://a/x.bin", false},
        {"http://a/x.bin", "file:///etc/passwd", false},
        {"http://a/x.bin", "gopher://a/x.bin", false},
        {"http://a/x.bin", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(platform::IsRedirectAllowed(c.from, c.to), c.allowed);
    }
}

// HTTPS redirects are judged by the rule above: a test server's self-signed
// certificate is refused by design, so http -> https shows as followed (the
// certificate check fails after the hop) and https -> http is the rule's case.
TEST_F(InternetTest, RedirectsAreFollowedOnlyWhereTheRuleAllows) {
    tarvik::testing::ServedDirectory keys;
    const std::string cert = keys.path() + "/cert.pem";
    const std::string key = keys.path() + "/key.pem";
    ASSERT_TRUE(tarvik::testing::MakeSelfSignedCertificate(cert, key));
    LocalHttpServer::Options tls;
    tls.tlsCertFile = cert;
    tls.tlsKeyFile = key;
    // Four servers: the one that answers with redirects, a plain HTTP target, a TLS target with a
    // self-signed certificate, and an FTP target.
    LocalHttpServer server;
    LocalHttpServer other;
    LocalHttpServer secure(tls);
    LocalFtpServer ftp;
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(secure.started());
    ASSERT_TRUE(ftp.started());
    const std::vector<uint8_t> body = Pattern(3000, 9);
    other.files().putFile("x.bin", body);
    ftp.files().putFile("x.bin", body);
    server.redirect("to-http.bin", other.url("x.bin"));
    server.redirect("to-ftp.bin", ftp.url("x.bin"));
    server.redirect("to-https.bin", secure.url("x.bin"));
    // A chain of n redirects: hop-n -> hop-(n-1) -> ... -> hop-0 -> the file.
    server.redirect("hop-0.bin", other.url("x.bin"));
    // Each hop-i points at hop-(i-1) on the same server by a relative path. hop-4 takes four such
    // hops plus hop-0's hop to the other server, 5 redirects in all. hop-5 needs 6, so with 5
    // allowed it stops after 5 and is refused.
    for (int i = 1; i <= 5; ++i) {
        server.redirect("hop-" + std::to_string(i) + ".bin",
                        "/hop-" + std::to_string(i - 1) + ".bin");
    }
    struct Case {
        const char* path;
        InternetStatus status;
        int redirects;
        bool refused;
        int clientError;
    };
    const Case cases[] = {
        {"to-http.bin", InternetStatus::Delivered, 1, false, 0},
        {"to-ftp.bin", InternetStatus::Failed, 0, true, 0},
        {"to-https.bin", InternetStatus::Failed, 1, false, 60},  // then the certificate
        {"hop-4.bin", InternetStatus::Delivered, 5, false, 0},
        {"hop-5.bin", InternetStatus::Failed, 5, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Fetch fetch(4096);
        const InternetResult r = fetch.run(server.url(c.path));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.redirects, c.redirects);
        EXPECT_EQ(r.redirectRefused, c.refused);
        if (c.status == InternetStatus::Delivered) {
            EXPECT_EQ(r.bytesDelivered, body.size());
            EXPECT_EQ(fetch.head(body.size()), body);
        } else {
            EXPECT_EQ(r.bytesDelivered, 0u);
            // clientError is checked only where the table names one. A refused redirect has no
            // particular client code here.
            if (c.clientError != 0) {
                EXPECT_EQ(r.clientError, c.clientError);
            }
        }
        EXPECT_TRUE(fetch.guardIntact());
    }
    // Only the allowed hops reached the other servers.
    EXPECT_EQ(other.requests().size(), 2u);  // to-http and hop-4
    // The allowed hops to the TLS server never reached HTTP, so no request was logged there.
    EXPECT_TRUE(secure.requests().empty());  // its certificate was refused
}

TEST_F(InternetTest, TransferBelowTheMinimumSpeedEnds) {
    LocalHttpServer::Options options;
    // The server sends the first 1000 bytes and then stops sending without closing.
    options.stallAfterBytes = 1000;
    LocalHttpServer server(options);
    ASSERT_TRUE(server.started());
    server.files().putFile("x.bin", Pattern(50000, 10));
    InternetLimits limits;
    limits.connectTimeoutMs = 2000;
    limits.totalTimeoutMs = 60000;
    // Below 1000 bytes a second for 1 second counts as too slow. Once the first 1000 bytes are in,
    // the rate drops to zero and the rule ends the transfer after about a second.
    limits.lowSpeedBytesPerSecond = 1000;
    limits.lowSpeedSeconds = 1;
    platform::SetInternetLimits(limits);
    Fetch fetch(50000);
    const auto start = std::chrono::steady_clock::now();
    const InternetResult r = fetch.run(server.url("x.bin"));
    const auto took = std::chrono::steady_clock::now() - start;
    // What arrived is handed over as an interrupted download, to be continued.
    EXPECT_EQ(r.status, InternetStatus::Interrupted);
    // Exactly the 1000 bytes sent before the stall are delivered, and they match the file's first
    // 1000.
    EXPECT_EQ(r.bytesDelivered, 1000u);
    const std::vector<uint8_t> sent = Pattern(50000, 10);
    EXPECT_EQ(fetch.head(1000), std::vector<uint8_t>(sent.begin(), sent.begin() + 1000));
    EXPECT_EQ(r.clientError, 28);
    EXPECT_FALSE(r.aborted);
    // The speed rule ended it, long before the total limit.
    EXPECT_LT(took, std::chrono::seconds(30));
}

TEST_F(InternetTest, AbortFlagStopsAStalledTransfer) {
    LocalHttpServer::Options options;
    options.stallAfterBytes = 1000;
    LocalHttpServer server(options);
    ASSERT_TRUE(server.started());
    server.files().putFile("x.bin", Pattern(50000, 11));
    InternetLimits limits;
    limits.connectTimeoutMs = 2000;
    limits.totalTimeoutMs = 60000;
    // A 60-second speed window and a 60-second total limit both lie beyond the 30-second bound
    // checked below. Only the abort flag can end this transfer in time.
    limits.lowSpeedSeconds = 60;
    platform::SetInternetLimits(limits);
    std::atomic<bool> abort{false};
    Fetch fetch(50000);
    InternetResult r;
    // The worker writes r and fetch by reference. Both stay valid until the join below.
    std::thread worker([&] { r = fetch.run(server.url("x.bin"), {}, {}, &abort); });
    // Waits until the server has logged the request, so the abort lands during the transfer and
    // not before it starts. The result is asserted only after the join, so the thread is always
    // joined; destroying a joinable std::thread calls std::terminate.
    const bool requested = server.waitForRequests(1);
    const auto abortedAt = std::chrono::steady_clock::now();
    abort = true;
    worker.join();
    const auto took = std::chrono::steady_clock::now() - abortedAt;
    ASSERT_TRUE(requested);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.status, InternetStatus::Failed);
    EXPECT_EQ(r.clientError, 42);  // aborted by callback
    // Neither time limit ended it.
    EXPECT_LT(took, std::chrono::seconds(30));
}

// A request that ends while the body still arrives (aborted, or out of time)
// leaves the caller's buffer alone from then on, whatever the connection
// still delivers: the caller may reuse or free it at once.
TEST_F(InternetTest, NothingIsWrittenAfterARequestEnds) {
    LocalHttpServer::Options options;
    // At 20000 bytes a second, the 200000-byte body would take about 10 seconds. Both the 1500 ms
    // limit and the abort after about 500 ms end it part way, with roughly 30000 and 10000 bytes
    // in.
    options.rateBytesPerSecond = 20000;
    LocalHttpServer server(options);
    ASSERT_TRUE(server.started());
    const std::vector<uint8_t> body = Pattern(200000, 17);
    server.files().putFile("x.bin", body);
    struct Case {
        const char* name;
        bool abort;
    };
    // Both cases share one server. The abort case therefore waits for one more logged request than
    // it already has.
    for (const Case c : {Case{"aborted", true}, Case{"out of time", false}}) {
        SCOPED_TRACE(c.name);
        InternetLimits limits;
        limits.totalTimeoutMs = c.abort ? 60000 : 1500;
        platform::SetInternetLimits(limits);
        std::atomic<bool> abort{false};
        Fetch fetch(body.size());
        InternetResult r;
        std::thread worker([&] { r = fetch.run(server.url("x.bin"), {}, {}, &abort); });
        if (c.abort) {
            ASSERT_TRUE(server.waitForRequests(server.requests().size() + 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));  // some body arrived
            abort = true;
        }
        worker.join();
        EXPECT_EQ(r.aborted, c.abort);
        EXPECT_LT(r.bytesDelivered, body.size());
        // Whatever was delivered before the end is a correct prefix of the body.
        EXPECT_EQ(fetch.head(r.bytesDelivered),
                  std::vector<uint8_t>(body.begin(), body.begin() + r.bytesDelivered));
        // The server goes on sending for a while; the buffer stays as handed back.
        const std::vector<uint8_t> handedBack = fetch.buffer;
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_EQ(fetch.buffer, handedBack);
    }
}

TEST_F(InternetTest, NotModifiedToAnUnconditionalRequestIsAnError) {
    LocalHttpServer server;
    ASSERT_TRUE(server.started());
    server.files().putFile("x.bin", Pattern(50, 12));
    // The companion x.bin.status file holds the digits 304. The server answers the plain request
    // with that code, as responseCode shows.
    server.files().putFile("x.bin.status", {'3', '0', '4'});
    Fetch fetch(100);
    const InternetResult r = fetch.run(server.url("x.bin"));
    EXPECT_EQ(r.responseCode, 304);
    EXPECT_EQ(r.status, InternetStatus::Failed);
    // Failed with nothing written: a 304 is accepted only in answer to a conditional request.
    EXPECT_EQ(fetch.buffer[0], kGuard);
}

// A redirect whose body never ends: the body is dropped after a bounded
// number of bytes and the redirect is still followed.
TEST_F(InternetTest, RedirectBodiesAreBounded) {
    LocalHttpServer server;
    ASSERT_TRUE(server.started());
    const std::vector<uint8_t> body = Pattern(3000, 13);
    server.files().putFile("x.bin", body);
    // The third argument makes this redirect's body endless, as the comment above describes.
    server.redirect("endless.bin", "/x.bin", true);
    Fetch fetch(4096);
    const InternetResult r = fetch.run(server.url("endless.bin"));
    EXPECT_EQ(r.status, InternetStatus::Delivered) << r.clientError << " " << r.responseCode;
    EXPECT_EQ(r.redirects, 1);
    EXPECT_EQ(fetch.head(body.size()), body);
    // The bytes received must stay within the skip limit, plus 65536 bytes of slack, plus the
    // 3000-byte target body. An endless body that was read in full would break this bound.
    EXPECT_LE(r.bodyBytesReceived, platform::kMaxSkippedBodyBytes + 65536 + body.size());
}

// Error answers say nothing of the file; their Retry-After is read as seconds
// or as a date against the answer's Date.
TEST_F(InternetTest, ErrorAnswersCarryTheirRetryAfter) {
    LocalHttpServer server;
    ASSERT_TRUE(server.started());
    struct Case {
        const char* name;
        int status;
        const char* retryAfter;
        int64_t expected;
    };
    // Retry-After is kept only for 503 and 429 answers; the 404 row keeps none. A date long past
    // becomes 0, and a value that is neither a count nor a date becomes -1.
    const Case cases[] = {
        {"busy, seconds", 503, "120", 120},
        {"too many, seconds", 429, "7", 7},
        {"busy, date long past", 503, "Sun, 06 Nov 1994 08:49:37 GMT", 0},
        {"busy, nonsense", 503, "soon", -1},
        {"busy without one", 503, "", -1},
        {"not found keeps none", 404, "120", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the answer for the same path before fetching it.
        server.answerStatus("x.bin", c.status, c.retryAfter);
        Fetch fetch(100);
        const InternetResult r = fetch.run(server.url("x.bin"));
        EXPECT_EQ(r.status, InternetStatus::Failed);
        EXPECT_EQ(r.responseCode, c.status);
        EXPECT_EQ(r.retryAfterSeconds, c.expected);
        EXPECT_EQ(fetch.buffer[0], kGuard);
    }
}

TEST(HttpHeadersTest, RetryAfterIsSecondsOrADate) {
    constexpr int64_t kNow = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
    struct Case {
        const char* value;
        int64_t seconds;
    };
    // Dates count from kNow and are clamped at 0 once past. A count of up to 12 digits is taken as
    // given; 13 digits is refused. Signs, unit suffixes, zones other than GMT, hour 24, unknown
    // month names and other date layouts all give -1.
    const Case cases[] = {
        {"0", 0},
        {"3600", 3600},
        {"Sun, 06 Nov 1994 09:49:37 GMT", 3600},
        {"Sun, 06 Nov 1994 08:49:37 GMT", 0},
        {"Sat, 05 Nov 1994 08:49:37 GMT", 0},  // past
        {"Tue, 01 Mar 2000 00:00:00 GMT", 951868800 - kNow},
        {"999999999999", 999999999999},
        {"9999999999999", -1},  // too many digits
        {"-5", -1},
        {"12s", -1},
        {"", -1},
        {"Sun, 06 Nov 1994 08:49:37 UTC", -1},
        {"Sun, 06 Nov 1994 24:00:00 GMT", -1},
        {"Sun, 06 Xyz 1994 08:49:37 GMT", -1},
        {"Sunday, 06-Nov-94 08:49:37 GMT", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(platform::RetryAfterSeconds(c.value, kNow), c.seconds);
    }
    // ParseHttpDate returns Unix seconds, so the epoch's date parses to 0.
    EXPECT_EQ(platform::ParseHttpDate("Thu, 01 Jan 1970 00:00:00 GMT"), 0);
    EXPECT_EQ(platform::ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), kNow);
}

TEST(HttpHeadersTest, ContentRangeNamesItsFirstByte) {
    struct Case {
        const char* value;
        int64_t first;
    };
    const Case cases[] = {
        {"bytes 100-199/1000", 100}, {"bytes 0-0/1", 0},       {"bytes 5-9/*", 5},
        {"bytes 100-99/1000", -1},   {"bytes 10-999/999", -1}, {"bytes */1000", -1},
        {"items 0-1/2", -1},         {"bytes -1-5/9", -1},     {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(platform::ContentRangeStart(c.value), c.first);
    }
}

// An interrupted download continues where it stopped while the server still
// has the same image; a changed image comes whole from its start.
TEST_F(InternetTest, ResumesWithRangeOnlyWhileTheStrongEtagHolds) {
    LocalHttpServer server;
    ASSERT_TRUE(server.started());
    const std::vector<uint8_t> body = Pattern(5000, 14);
    server.files().putFile("x.bin", body);
    Fetch first(body.size());
    const InternetResult whole = first.run(server.url("x.bin"));
    ASSERT_EQ(whole.status, InternetStatus::Delivered);
    const std::string etag = whole.etag;

    struct Case {
        const char* name;
        std::string ifRange;
        bool resumed;
        uint64_t bodyBytes;
    };
    const Case cases[] = {
        {"same image", etag, true, 3000},
        {"image changed", "\"other\"", false, 5000},
        {"weak tag", "W/" + etag, false, 5000},
    };
    const std::string url = server.url("x.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fetch fetch(body.size());
        // The first 2000 bytes are put in place by hand, as if an earlier download had stopped
        // there.
        std::copy(body.begin(), body.begin() + 2000, fetch.buffer.begin());
        InternetRequest request;
        request.url = url;
        request.agent = "Tarvik test";
        request.destination = fetch.buffer.data();
        request.maxBytes = body.size();
        request.resumeFrom = 2000;
        // Only the first row carries the server's strong tag unchanged. A different tag, or the
        // same tag marked weak, must not lead to a resumed range.
        request.ifRange = c.ifRange;
        const InternetResult r = InternetReadUrl(request);
        EXPECT_EQ(r.status, InternetStatus::Delivered);
        EXPECT_EQ(r.resumed, c.resumed);
        // Whether resumed or not, the request reports the whole 5000 bytes in place and the buffer
        // matches the body. A fresh answer is written from the start over the prefilled bytes.
        EXPECT_EQ(r.bytesDelivered, body.size());
        EXPECT_EQ(fetch.head(body.size()), body);
        EXPECT_TRUE(fetch.guardIntact());
        const auto logged = server.requests().back();
        // Resuming moves 3000 bytes, which is 5000 minus the 2000 already held; otherwise all 5000
        // are sent again.
        EXPECT_EQ(logged.bodyBytes, c.bodyBytes);
        EXPECT_EQ(logged.rangeStart, c.resumed ? 2000 : -1);
    }
}

// Requests through one session share the connection the server keeps open.
TEST_F(InternetTest, SessionReusesItsConnection) {
    LocalHttpServer server;
    ASSERT_TRUE(server.started());
    server.files().putFile("x.bin", Pattern(3000, 15));
    server.files().putFile("x.bin.sig", Pattern(64, 16));
    // Both requests in the loop pass the same session, so the client may keep the connection
    // between them. The third fetch below goes without it.
    platform::InternetSession session;
    for (const char* name : {"x.bin", "x.bin.sig"}) {
        Fetch fetch(4096);
        const std::string url = server.url(name);
        InternetRequest request;
        request.url = url;
        request.agent = "Tarvik test";
        request.destination = fetch.buffer.data();
        request.maxBytes = fetch.max;
        EXPECT_EQ(InternetReadUrl(session, request).status, InternetStatus::Delivered);
    }
    Fetch alone(4096);
    EXPECT_EQ(alone.run(server.url("x.bin")).status, InternetStatus::Delivered);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // Same client port on the server's side means both requests travelled over one TCP connection.
    EXPECT_EQ(requests[0].clientPort, requests[1].clientPort);
#ifndef _WIN32
    // libcurl keeps connections per session; WinINet keeps one pool for the
    // whole process, so there a request of its own may take the same one.
    EXPECT_NE(requests[2].clientPort, requests[0].clientPort);
#endif
}

// A resolver that never answers: an abort ends the request at once, and the
// lookup's time counts against the connect limit.
TEST_F(InternetTest, AbortEndsAHangingNameLookupAtOnce) {
    // While this object lives, name lookups are answered by HangingResolver. The host name below
    // is never resolved, so the request stays in the lookup.
    tarvik::testing::HangingResolver resolver;
    InternetLimits limits;
    limits.connectTimeoutMs = 120000;
    platform::SetInternetLimits(limits);
    std::atomic<bool> abort{false};
    Fetch fetch(100);
    std::atomic<bool> done{false};
    InternetResult r;
    std::thread worker([&] {
        r = fetch.run("http://updates.example/x.bin", {}, {}, &abort);
        done = true;
    });
    const bool asked = resolver.waitUntilAsked();
    // done still false after the resolver was asked shows the worker was blocked in the lookup
    // when the abort was set.
    EXPECT_FALSE(done.load());  // still looking the name up
    const auto abortedAt = std::chrono::steady_clock::now();
    abort = true;
    worker.join();
    ASSERT_TRUE(asked);
    // Two seconds is far below the 120000 ms connect limit. Only the abort can have ended the
    // request this quickly.
    EXPECT_LT(std::chrono::steady_clock::now() - abortedAt, std::chrono::seconds(2));
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.status, InternetStatus::Failed);
}

TEST_F(InternetTest, HangingNameLookupIsBoundedByTheConnectLimit) {
    tarvik::testing::HangingResolver resolver;
    // The first limit is small, so the hanging lookup must end by timeout through it. The second,
    // at 60000, would take far longer than this test allows.
    platform::SetInternetLimits({300, 60000});
    Fetch fetch(100);
    const InternetResult r = fetch.run("http://updates.example/x.bin");
    EXPECT_EQ(r.status, InternetStatus::Failed);
    EXPECT_EQ(r.clientError, 28);  // timed out
    EXPECT_FALSE(r.aborted);
}

// A listener whose queue is full and never accepted: a further connection
// attempt hangs in the connect phase.
TEST_F(InternetTest, AbortEndsAHangingConnectAtOnce) {
    // A listener whose accept queue is already full. Connecting to its port neither completes nor
    // is refused, so the request waits in the connect phase.
    tarvik::testing::FullListener listener;
    ASSERT_TRUE(listener.ready());
    InternetLimits limits;
    limits.connectTimeoutMs = 120000;
    platform::SetInternetLimits(limits);
    std::atomic<bool> abort{false};
    Fetch fetch(100);
    InternetResult r;
    std::atomic<bool> done{false};
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/x.bin";
    std::thread worker([&] {
        r = fetch.run(url, {}, {}, &abort);
        done = true;
    });
    // Half a second is given for the worker to reach the connect phase. The done check below shows
    // it had not finished.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // into the connect phase
    EXPECT_FALSE(done.load());
    const auto abortedAt = std::chrono::steady_clock::now();
    abort = true;
    worker.join();
    // As with the lookup, the abort must end the request well before the 120000 ms connect limit.
    EXPECT_LT(std::chrono::steady_clock::now() - abortedAt, std::chrono::seconds(2));
    EXPECT_TRUE(r.aborted);
}

}  // namespace
