// Downloads against a real HTTP server on 127.0.0.1.
#include "support/LogDir.h"
#include "updater/DLCallback.h"
#include "updater/Downloader.h"
#include "updater/TestHttpServer.h"
#include "updater/TestSigning.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavo {
namespace {

using test::CTestHttpServer;

class CRecordingTarget : public CDownloadNotifyTarget {
public:
    void PostDownloadStatus(int kind, std::uint64_t bytes) override
    {
        std::lock_guard lock(m_mutex);
        events.push_back({kind, bytes});
    }
    void PostDownloadComplete() override
    {
        std::lock_guard lock(m_mutex);
        events.push_back({0, 0});
    }
    std::mutex m_mutex;
    std::vector<std::pair<int, std::uint64_t>> events;
};

bool Exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string Pattern(std::size_t size)
{
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    return s;
}

TEST(Downloader, SlowLargeBodyArrivesWholeWithNotifications)
{
    CTestHttpServer server;
    const std::string body = Pattern(3'000'000);
    server.Serve("/pub/setup.bin", {200, body, CTestHttpServer::Response::kSlow, 200'000, 40});
    test::CTempDir dir;
    const std::string path = dir.Path() + "setup.bin";
    ASSERT_TRUE(test::WriteTestFile(path, "an old file in the way"));

    CDLCallback cb;
    CRecordingTarget target;
    cb.Reset(&target);
    ASSERT_TRUE(DownloadUrlToFile(server.Url("/pub/setup.bin?v=2"), path, &cb));
    EXPECT_EQ(test::ReadWholeFile(path), body);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(cb.GetStatus(), CDLCallback::kReleased);
    EXPECT_EQ(cb.StatusText(), server.Url("/pub/setup.bin?v=2"));
    ASSERT_GE(target.events.size(), 4u) << "begin, progress, end, complete";
    EXPECT_EQ(target.events.front(), std::make_pair(int(kDownloadBegin), std::uint64_t{body.size()}));
    std::uint64_t last = 0;
    for (std::size_t i = 1; i + 2 < target.events.size(); ++i) {
        EXPECT_EQ(target.events[i].first, kDownloadProgress);
        EXPECT_GT(target.events[i].second, last);
        last = target.events[i].second;
    }
    EXPECT_EQ(target.events[target.events.size() - 2], std::make_pair(int(kDownloadEnd), std::uint64_t{body.size()}));
    EXPECT_EQ(target.events.back().first, 0);
}

TEST(Downloader, FailuresLeaveNoFile)
{
    CTestHttpServer server;
    server.Serve("/error", CTestHttpServer::Response{500, "server trouble"});
    test::CTempDir dir;
    const std::string path = dir.Path() + "out.bin";
    struct Case {
        std::string url;
        std::string why;
    } cases[] = {
        {server.Url("/missing.bin"), "404"},
        {server.Url("/error"), "500"},
        {"http://127.0.0.1:1/refused.bin", "connection refused"},
        {"nosuchscheme://x/y.bin", "unsupported scheme"},
        {"not a url", "no url"},
    };
    for (const auto& c : cases) {
        CDLCallback cb;
        CRecordingTarget target;
        cb.Reset(&target);
        EXPECT_FALSE(DownloadUrlToFile(c.url, path, &cb)) << c.why;
        EXPECT_FALSE(Exists(path)) << c.why;
        // The callback is still released exactly once.
        ASSERT_FALSE(target.events.empty()) << c.why;
        EXPECT_EQ(target.events.back().first, 0) << c.why;
        EXPECT_EQ(cb.GetStatus(), CDLCallback::kReleased) << c.why;
    }
}

TEST(Downloader, PathTakenBySymlinkIsReplacedNotFollowed)
{
    CTestHttpServer server;
    server.Serve("/a.bin", "fresh");
    test::CTempDir dir;
    const std::string victim = dir.Path() + "victim";
    ASSERT_TRUE(test::WriteTestFile(victim, "keep me"));
    const std::string path = dir.Path() + "a.bin";
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    ASSERT_TRUE(DownloadUrlToFile(server.Url("/a.bin"), path, nullptr));
    EXPECT_EQ(test::ReadWholeFile(victim), "keep me");
    EXPECT_EQ(test::ReadWholeFile(path), "fresh");
}

TEST(Downloader, AbortEndsAStalledDownload)
{
    for (const bool viaCallback : {true, false}) {
        SCOPED_TRACE(viaCallback ? "abort flag of the callback" : "abort predicate");
        CTestHttpServer server;
        server.Serve("/stall.bin", {200, Pattern(400'000), CTestHttpServer::Response::kStall});
        test::CTempDir dir;
        const std::string path = dir.Path() + "stall.bin";
        CDLCallback cb;
        CRecordingTarget target;
        cb.Reset(&target);
        std::atomic<bool> stop{false};
        auto result = std::async(std::launch::async, [&] {
            return DownloadUrlToFile(server.Url("/stall.bin"), path, &cb, [&] { return stop.load(); });
        });
        // Wait until data flowed, so the abort meets a transfer in progress.
        for (;;) {
            {
                std::lock_guard lock(target.m_mutex);
                if (!target.events.empty())
                    break;
            }
            ASSERT_NE(result.wait_for(std::chrono::milliseconds(10)), std::future_status::ready);
        }
        if (viaCallback)
            cb.RequestAbort();
        else
            stop = true;
        EXPECT_FALSE(result.get());
        EXPECT_FALSE(Exists(path));
        EXPECT_EQ(cb.GetStatus(), CDLCallback::kReleased);
        server.Stop();
    }
}

// A server that sends just often enough to escape the stall limit is held to
// the deadline its declared size allows; the same limits let a fair server
// through.
TEST(Downloader, ADownloadEndsAtTheDeadlineItsSizeAllows)
{
    CTestHttpServer server;
    // One byte every 0.8 s: never three seconds without a byte.
    server.Serve("/trickle.bin", {200, Pattern(64), CTestHttpServer::Response::kSlow, 1, 800});
    server.Serve("/fair.bin", {200, Pattern(200'000), CTestHttpServer::Response::kSlow, 50'000, 20});
    XDownloadLimits limits;
    limits.maxBytes = 1'000'000;
    limits.stallSeconds = 3;
    limits.deadlineBaseSeconds = 1;
    limits.minBytesPerSecond = 64; // the trickle's 64 bytes are due within 2 s
    struct Case {
        const char* url;
        bool ok;
        DownloadError kind;
    } cases[] = {
        {"/trickle.bin", false, DownloadError::TooSlow},
        {"/fair.bin", true, DownloadError::None},
    };
    test::CTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string path = dir.Path() + "out.bin";
        std::atomic<bool> giveUp{false};
        XDownloadFailure failure;
        auto result = std::async(std::launch::async, [&] {
            return DownloadUrlToFile(
                server.Url(c.url), path, nullptr, [&] { return giveUp.load(); }, limits, &failure);
        });
        // A hang fails the test instead of holding it.
        if (result.wait_for(std::chrono::seconds(40)) != std::future_status::ready) {
            giveUp = true;
            result.wait();
            FAIL() << "the download did not end by itself";
        }
        EXPECT_EQ(result.get(), c.ok);
        EXPECT_EQ(failure.kind, c.kind) << failure.detail;
        EXPECT_EQ(Exists(path), c.ok);
        if (c.kind == DownloadError::TooSlow) {
            EXPECT_NE(failure.detail.find("deadline of 2 s"), std::string::npos) << failure.detail;
        }
    }
}

} // namespace
} // namespace tavo
