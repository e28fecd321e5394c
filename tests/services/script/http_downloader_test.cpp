/*
 * Runs the downloader's script functions against a server on the same machine and checks what the
 * server saw, what the script gets back and which HTTPS peers are refused. The fixture makes two
 * sets of certificates once for the suite, then a server and a component for the single test. A
 * test starts a request, polls IsDownloading until it answers 0 and only then reads the body,
 * since the transfer runs on a worker. Text conversions work in place on the passed string, and
 * one test calls platform::net::Perform directly for its limits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/http.h"
#include "services/script/http_downloader.h"
#include "tests/support/fake_script_values.h"
#include "tests/services/script/loopback_http_server.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

using testhttp::LoopbackServer;
using testhttp::Request;
using testhttp::Response;
using testsupport::FakeString;

namespace {

// The order gives the library's function numbers, so IsDownloading is 2, and 10 is the first
// number refused.
enum Fn {
    RequestGet,
    RequestPost,
    IsDownloading,
    StopDownload,
    GetDataSize,
    GetDataString,
    ConvertUTF8ToSJIS,
    ConvertSJISToUTF8,
    EncodeToLetters,
    DecodeFromLetters
};

Response Serve(const Request& request)
{
    // The length 5 is passed along because a string built from the plain literal would stop at the
    // zero byte after "ab".
    if (request.target == "/nul")
        return {.body = std::string("ab\0cd", 5)};
    if (request.target == "/held")
        return {.body = std::string(3000, 'p'), .holdAfterBody = true, .rest = "rest"};
    if (request.target == "/big")
        return {.filler = 5 << 20};
    // Other targets are echoed. An empty request body leaves a space at the end, as in "GET
    // /dir/page ".
    return {.body = request.method + " " + request.target + " " + request.body};
}

class HTTPDownloaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new testsupport::TempFolder;
        trusted_ = new testhttp::Certificates;
        wrongHost_ = new testhttp::Certificates;
        // MakeCertificates uses fixed file names, so the two sets need folders of their own or the
        // second would overwrite the first.
        ASSERT_EQ(mkdir(folder_->Join("a").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(folder_->Join("b").c_str(), 0700), 0);
        ASSERT_TRUE(testhttp::MakeCertificates(folder_->Join("a"), "localhost", *trusted_));
        ASSERT_TRUE(testhttp::MakeCertificates(folder_->Join("b"), "elsewhere.test", *wrongHost_));
    }
    static void TearDownTestSuite()
    {
        delete trusted_;
        delete wrongHost_;
        delete folder_;
    }
    void SetUp() override
    {
        ASSERT_TRUE(http_.Listening());
        ASSERT_TRUE(kHTTPDownloaderComponent.create({}));
        platform::net::SetExtraCertificateAuthorities(trusted_->authority);
    }
    void TearDown() override
    {
        kHTTPDownloaderComponent.release();
        platform::net::SetExtraCertificateAuthorities("");
    }

    std::intptr_t Call(int function, std::vector<std::intptr_t> args = {})
    {
        args.resize(2);
        // Starts at 77 so that a result left unwritten is not taken for an answer of 0 or 1.
        std::intptr_t result = 77;
        EXPECT_TRUE(kHTTPDownloaderComponent.library->Call(function, args.data(), &result)) << function;
        return result;
    }
    std::intptr_t Get(const std::string& url)
    {
        FakeString u(url);
        return Call(RequestGet, {u.Word()});
    }
    // Polls as a script does, for at most ten seconds.
    bool Finished()
    {
        for (int i = 0; i < 1000; ++i) {
            if (Call(IsDownloading) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // For use once Finished() is true: GetDataString answers 0 while a download runs, and the
    // check for 1 would fail.
    std::string Body()
    {
        FakeString out("unchanged");
        EXPECT_EQ(Call(GetDataString, {out.Word()}), 1);
        return out.text;
    }
    std::string Local(const std::string& path) const { return "127.0.0.1:" + std::to_string(http_.Port()) + path; }

    static testsupport::TempFolder* folder_;
    static testhttp::Certificates* trusted_;
    static testhttp::Certificates* wrongHost_;
    LoopbackServer http_{Serve};
};

testsupport::TempFolder* HTTPDownloaderTest::folder_;
testhttp::Certificates* HTTPDownloaderTest::trusted_;
testhttp::Certificates* HTTPDownloaderTest::wrongHost_;

TEST_F(HTTPDownloaderTest, UrlsSplitIntoHostAndObject)
{
    const struct {
        std::string url;
        bool secure;
        std::string host;
        std::string object;
    } cases[] = {
        {"http://127.0.0.1:9/dir/page", false, "127.0.0.1:9", "dir/page"},
        {"https://127.0.0.1:9/a/b?c=d", true, "127.0.0.1:9", "a/b?c=d"},
        {"127.0.0.1:9/x/y", false, "127.0.0.1:9", "x/y"},
        {"https://127.0.0.1:9", true, "127.0.0.1:9", ""},
        {"HTTP://127.0.0.1:9/p", false, "HTTP:", "/127.0.0.1:9/p"}, // the scheme is matched exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A request that cannot connect is still accepted with 1; the failure shows later, as an
        // empty body.
        EXPECT_EQ(Get(c.url), 1);
        httpdownloader::CApp& app = *GetHTTPDownloader();
        EXPECT_EQ(app.IsSecure(), c.secure);
        EXPECT_EQ(app.GetHost(), c.host);
        EXPECT_EQ(app.GetObjectName(), c.object);
        EXPECT_TRUE(Finished());
        EXPECT_EQ(Body(), ""); // nothing listens there
    }
}

TEST_F(HTTPDownloaderTest, GetAndPostAsTheServerSeesThem)
{
    EXPECT_EQ(Get("http://" + Local("/dir/page")), 1);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Body(), "GET /dir/page ");
    FakeString url("http://" + Local("/form")), data("a=1&b=%82%A0");
    EXPECT_EQ(Call(RequestPost, {url.Word(), data.Word()}), 1);
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Body(), "POST /form a=1&b=%82%A0");
    // "POST /form " has 11 characters and the data 12, which makes 23.
    EXPECT_EQ(Call(GetDataSize), 23);

    const std::vector<Request> requests = http_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const Request& r : requests) {
        EXPECT_EQ(r.headers.at("referer"), Local(""));
        EXPECT_EQ(r.headers.at("user-agent"), "Downloader");
        EXPECT_EQ(r.headers.at("cache-control"), "no-cache");
    }
    EXPECT_EQ(requests[0].headers.count("content-type"), 0u);
    EXPECT_EQ(requests[1].headers.at("content-type"), "application/x-www-form-urlencoded");
}

TEST_F(HTTPDownloaderTest, StopKeepsThePartialBody)
{
    EXPECT_EQ(Get(Local("/held")), 1);
    // This returns when the server has sent its first part, which the client may not have read
    // yet; hence the polling for 3000 bytes, up to about five seconds.
    http_.WaitUntilHeld();
    // The bytes so far are counted while the worker still owns the body.
    for (int i = 0; i < 500 && Call(GetDataSize) < 3000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Call(GetDataSize), 3000);
    EXPECT_EQ(Call(IsDownloading), 1);
    FakeString out("unchanged");
    EXPECT_EQ(Call(GetDataString, {out.Word()}), 0);
    EXPECT_EQ(out.text, "unchanged");
    // The server still holds the response, so a stop that waited for the end of the transfer would
    // run past the limit.
    const auto start = std::chrono::steady_clock::now();
    Call(StopDownload);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(Call(IsDownloading), 0);
    EXPECT_EQ(Body(), std::string(3000, 'p'));
    http_.Release();
}

TEST_F(HTTPDownloaderTest, ABodyWithAZeroByteIsCutAsText)
{
    Get(Local("/nul"));
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Call(GetDataSize), 5);
    EXPECT_EQ(Body(), "ab");
}

TEST_F(HTTPDownloaderTest, HttpsVerifiesThePeerAndItsName)
{
    LoopbackServer trusted(Serve, trusted_);
    LoopbackServer otherName(Serve, wrongHost_);
    const std::string port = std::to_string(trusted.Port());
    Get("https://localhost:" + port + "/secure");
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Body(), "GET /secure ");

    // The name in the certificate must be the host's, and its authority trusted.
    platform::net::SetExtraCertificateAuthorities(wrongHost_->authority);
    // This certificate now has a trusted authority but names elsewhere.test, so the host name
    // alone must make it fail. The request after it is the reverse: the name is right and the
    // authority is no longer the trusted one.
    Get("https://localhost:" + std::to_string(otherName.Port()) + "/secure");
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Body(), "");
    Get("https://localhost:" + port + "/secure");
    ASSERT_TRUE(Finished());
    EXPECT_EQ(Body(), "");
    // A refused handshake leaves no request on record, so just the first of the three is counted.
    EXPECT_EQ(otherName.Requests().size() + trusted.Requests().size(), 1u);
}

TEST_F(HTTPDownloaderTest, TextConversionsInPlace)
{
    // The letter pairs are base 26 with A as 0 and the high digit first: 65 = 2 * 26 + 13 gives
    // "CN", and 255 = 9 * 26 + 21 gives "JV". An odd number of letters is refused and the text
    // stays as it was.
    const struct {
        int function;
        std::string in;
        std::string out;
        std::intptr_t result;
    } cases[] = {
        {ConvertUTF8ToSJIS, "あa",
         "\x82\xA0"
         "a",
         1},
        {ConvertUTF8ToSJIS, "x\xF0\x9F\x98\x80y", "x y", 1}, // no Shift-JIS form: a space
        {ConvertUTF8ToSJIS, "", "", 1},
        {ConvertSJISToUTF8,
         "\x82\xA0"
         "a",
         "あa", 1},
        {ConvertSJISToUTF8, "", "", 1},
        {EncodeToLetters, "A", "CN", 1},
        {EncodeToLetters, "\xFF\x01", "JVAB", 1},
        {DecodeFromLetters, "CN", "A", 1},
        {DecodeFromLetters, "JVAB", "\xFF\x01", 1},
        {DecodeFromLetters, "CNA", "CNA", 0},
        {DecodeFromLetters, "AAAB", "", 1},   // a decoded 0 ends the text
        {DecodeFromLetters, "zz", "\x03", 1}, // other characters give other bytes: (26 * 57 + 57) % 256
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        FakeString text(c.in);
        EXPECT_EQ(Call(c.function, {text.Word()}), c.result);
        EXPECT_EQ(text.text, c.out);
    }
}

TEST(PlatformHttp, StallsAndOverlongBodiesEndTheTransfer)
{
    LoopbackServer server([](const Request& r) {
        return r.target == "/stall" ? Response{.body = "first", .holdAfterBody = true, .rest = "never"}
                                    : Response{.filler = 1 << 20};
    });
    platform::net::HttpRequest request;
    request.host = "127.0.0.1:" + std::to_string(server.Port());
    // The path goes in without its slash, and the server sees /stall. It sends "first" and then
    // nothing, so the one-second stall limit ends the transfer as Failed, with those five bytes
    // already delivered.
    request.path = "stall";
    request.stallTimeoutS = 1;
    std::string body;
    auto sink = [&body](const unsigned char* data, std::size_t size) {
        body.append(reinterpret_cast<const char*>(data), size);
        return true;
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::net::Perform(request, sink, {}), platform::net::HttpResult::Failed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(body, "first");

    body.clear();
    request.path = "big";
    // The server offers 1048576 bytes. Exactly 1000 reach the sink, and the result is Cut, which
    // sets this end apart from Failed.
    request.maxBodyBytes = 1000;
    EXPECT_EQ(platform::net::Perform(request, sink, {}), platform::net::HttpResult::Cut);
    EXPECT_EQ(body.size(), 1000u);
    server.Release();

    // Nothing listens: the connection fails at once.
    request.host = "127.0.0.1:1";
    EXPECT_EQ(platform::net::Perform(request, sink, {}), platform::net::HttpResult::Failed);
}

TEST(HTTPDownloaderLibrary, WithoutTheComponentNothingRuns)
{
    std::intptr_t args[2] = {}, result = 77;
    EXPECT_TRUE(kHTTPDownloaderComponent.library->Call(2, args, &result));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(kHTTPDownloaderComponent.library->Call(10, args, &result));
}

} // namespace
