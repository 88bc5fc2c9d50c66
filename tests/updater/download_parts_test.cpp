// Byte sizes, the download callback, installer signatures and the command line.
#include "support/LogDir.h"
#include "updater/ByteSize.h"
#include "updater/DLCallback.h"
#include "updater/InstallerSignature.h"
#include "updater/NovaroArgs.h"
#include "updater/TestSigning.h"

#include <gtest/gtest.h>
#include <vector>

namespace tavo {
namespace {

TEST(ByteSize, ThreeSignificantDigitsCutNotRounded)
{
    struct Case {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},
        {532, "532 bytes"},
        {999, "999 bytes"},
        {1000, "0.97 KB"},
        {1024, "1.00 KB"},
        {1340, "1.30 KB"},
        {10239, "9.99 KB"},
        {10240, "10.0 KB"},
        {1023999, "999 KB"},
        {1024000, "0.97 MB"},
        {1289749, "1.23 MB"}, {1289748, "1.22 MB"},
        {5000000, "4.76 MB"},
        {2400016, "2.28 MB"},
        {1073741824, "1.00 GB"},
        {5ULL * 1024 * 1024 * 1024 * 1024, "5120 GB"},
        {UINT64_MAX, "17179869183 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
}

class CRecordingTarget : public CDownloadNotifyTarget {
public:
    void PostDownloadStatus(int kind, std::uint64_t bytes) override { events.push_back({kind, bytes}); }
    void PostDownloadComplete() override { events.push_back({0, 0}); }
    std::vector<std::pair<int, std::uint64_t>> events;
};

TEST(DLCallback, ProgressAtMostEvery200MsThenEndAndComplete)
{
    std::uint32_t now = 0xFFFFFF00u; // close to wrapping, as a real tick may be
    CDLCallback cb([&] { return now; });
    CRecordingTarget target;
    cb.Reset(&target);
    cb.AddRef();
    cb.AddRef();
    ASSERT_TRUE(cb.OnBegin(5000, "http://host/setup.bin"));
    EXPECT_EQ(cb.GetStatus(), CDLCallback::kDownloading);
    EXPECT_EQ(cb.StatusText(), "http://host/setup.bin");
    EXPECT_EQ(cb.TotalBytes(), 5000u);

    // (time after begin, bytes, posted?)
    struct Step {
        std::uint32_t at;
        std::uint64_t bytes;
        bool posted;
    } steps[] = {{100, 100, false}, {200, 200, false}, {201, 300, true}, {350, 400, false},
                 {402, 500, true},  {402, 600, false}, {700, 700, true}};
    const std::uint32_t start = now;
    std::size_t expectedEvents = 1;
    for (const auto& s : steps) {
        now = start + s.at;
        ASSERT_TRUE(cb.OnData(s.bytes));
        EXPECT_EQ(cb.BytesReceived(), s.bytes);
        if (s.posted) {
            ++expectedEvents;
            ASSERT_EQ(target.events.size(), expectedEvents) << s.at;
            EXPECT_EQ(target.events.back(), std::make_pair(int(kDownloadProgress), s.bytes));
        } else {
            EXPECT_EQ(target.events.size(), expectedEvents) << s.at;
        }
    }
    ASSERT_TRUE(cb.OnEnd(5000));
    EXPECT_EQ(cb.GetStatus(), CDLCallback::kEnded);
    cb.Release();
    EXPECT_EQ(cb.GetStatus(), CDLCallback::kEnded) << "released only once of twice";
    cb.Release();
    EXPECT_EQ(cb.GetStatus(), CDLCallback::kReleased);
    ASSERT_GE(target.events.size(), 3u);
    EXPECT_EQ(target.events.front(), std::make_pair(int(kDownloadBegin), std::uint64_t{5000}));
    EXPECT_EQ(target.events[target.events.size() - 2], std::make_pair(int(kDownloadEnd), std::uint64_t{5000}));
    EXPECT_EQ(target.events.back().first, 0);
}

TEST(DLCallback, AbortFlagStopsEveryReportAndResetClearsIt)
{
    CDLCallback cb([] { return 0u; });
    CRecordingTarget target;
    cb.Reset(&target);
    cb.RequestAbort();
    EXPECT_FALSE(cb.OnBegin(10, "x"));
    EXPECT_FALSE(cb.OnData(5));
    EXPECT_FALSE(cb.OnEnd(10));
    EXPECT_EQ(cb.GetStatus(), CDLCallback::kAborted);
    EXPECT_TRUE(target.events.empty());

    cb.Reset(&target);
    EXPECT_FALSE(cb.AbortRequested());
    EXPECT_EQ(cb.GetStatus(), CDLCallback::kNone);
    EXPECT_TRUE(cb.OnBegin(10, "x"));
}

class SignatureTest : public ::testing::Test {
protected:
    std::string File(const std::string& name, const std::string& content)
    {
        std::string path = m_dir.Path() + name;
        EXPECT_TRUE(test::WriteTestFile(path, content));
        return path;
    }
    test::CTempDir m_dir;
};

TEST_F(SignatureTest, SignedFileVerifiesAndAnyChangeFails)
{
    const std::string secret = test::TestSecretKey();
    const std::string pk = test::TestPublicKey();
    ASSERT_FALSE(pk.empty());
    std::string content(200000, 'x');
    content += "#!/bin/sh\nexit 0\n";
    std::string path = File("setup.bin", content);
    auto sig = SignFile(path, secret);
    ASSERT_TRUE(sig);
    EXPECT_TRUE(IsWellFormedSignature(*sig));
    EXPECT_TRUE(VerifyFileSignature(path, *sig, pk));
    // Line breaks inside the base64 text are harmless.
    EXPECT_TRUE(VerifyFileSignature(path, "\n  " + sig->substr(0, 40) + "\n" + sig->substr(40) + "\n", pk));

    std::string flipped = content;
    flipped[123456] ^= 1;
    EXPECT_FALSE(VerifyFileSignature(File("flipped.bin", flipped), *sig, pk));
    EXPECT_FALSE(VerifyFileSignature(File("longer.bin", content + "\n"), *sig, pk));
    EXPECT_FALSE(VerifyFileSignature(File("empty.bin", ""), *sig, pk));
    EXPECT_FALSE(VerifyFileSignature(m_dir.Path() + "missing.bin", *sig, pk));

    CSigningKeyPair other = GenerateSigningKeyPair();
    EXPECT_FALSE(VerifyFileSignature(path, *sig, other.publicKey));
    EXPECT_FALSE(VerifyFileSignature(path, *SignFile(path, other.secretKey), pk));
}

TEST_F(SignatureTest, MalformedKeysAndSignaturesAreRejected)
{
    std::string path = File("setup.bin", "payload");
    const std::string pk = test::TestPublicKey();
    auto sig = SignFile(path, test::TestSecretKey());
    ASSERT_TRUE(sig);
    const std::string badSignatures[] = {"", "not base64!", sig->substr(0, sig->size() - 4),
                                         *sig + "AAAA", std::string(sig->size(), 'A')};
    for (const auto& bad : badSignatures)
        EXPECT_FALSE(VerifyFileSignature(path, bad, pk)) << bad;
    EXPECT_FALSE(IsWellFormedSignature(""));
    EXPECT_FALSE(IsWellFormedSignature("c2ln"));
    for (const std::string& badKey : {std::string(), std::string("AAAA"), pk + "AAAA", *sig})
        EXPECT_FALSE(VerifyFileSignature(path, *sig, badKey)) << badKey;
    EXPECT_EQ(SignFile(path, "AAAA"), std::nullopt);
    EXPECT_EQ(PublicKeyOfSecret(pk), std::nullopt);
}

// The tests' build is configured without a publisher key (the test key is
// never built in): such a Novaro trusts no signature at all.
TEST(BuiltInKey, ABuildWithoutAPublisherKeyTrustsNoSignature)
{
    test::CTempDir dir;
    std::string path = dir.Path() + "setup.sh";
    ASSERT_TRUE(test::WriteTestFile(path, "data"));
    EXPECT_NE(BuiltInPublicKey(), test::TestPublicKey());
    for (const std::string& secret : {test::TestSecretKey(), GenerateSigningKeyPair().secretKey}) {
        auto sig = SignInstaller(path, "setup.sh", "9.0.0.0", secret);
        ASSERT_TRUE(sig);
        EXPECT_TRUE(VerifyInstaller(path, "setup.sh", "9.0.0.0", 4, *sig, *PublicKeyOfSecret(secret)));
        EXPECT_FALSE(VerifyInstaller(path, "setup.sh", "9.0.0.0", 4, *sig, BuiltInPublicKey()));
    }
}

TEST(NovaroArgs, PositionalArgumentsAndScreenshotOption)
{
    struct Fields {
        std::string manifestUrl, guid, programPath, windowTitle, screenshotPath;
    };
    struct Case {
        std::vector<std::string> argv;
        Fields expected;
    } cases[] = {
        {{"Novaro"}, {}},
        {{"Novaro", "http://h/u.xml"}, {"http://h/u.xml", "", "", "", ""}},
        {{"Novaro", "u", "g", "/opt/TavoMOTION", "Tavo MOTION - [COM3]"},
         {"u", "g", "/opt/TavoMOTION", "Tavo MOTION - [COM3]", ""}},
        {{"Novaro", "u", "g", "--screenshot", "/tmp/s.png", "p", "t"}, {"u", "g", "p", "t", "/tmp/s.png"}},
        {{"Novaro", "--screenshot", "/tmp/s.png"}, {"", "", "", "", "/tmp/s.png"}},
        {{"Novaro", "u", "g", "p", "t", "surplus"}, {"u", "g", "p", "t", ""}},
        // Qt-looking words stay arguments.
        {{"Novaro", "-platform", "-style", "-reverse", ""}, {"-platform", "-style", "-reverse", "", ""}},
    };
    for (const auto& c : cases) {
        CNovaroArgs a = ParseNovaroArgs(c.argv);
        EXPECT_EQ(a.manifestUrl, c.expected.manifestUrl);
        EXPECT_EQ(a.guid, c.expected.guid);
        EXPECT_EQ(a.programPath, c.expected.programPath);
        EXPECT_EQ(a.windowTitle, c.expected.windowTitle);
        EXPECT_EQ(a.screenshotPath, c.expected.screenshotPath);
    }
}

TEST(NovaroArgs, ACommandLineThatCannotRunIsNamed)
{
    struct Case {
        std::vector<std::string> argv;
        bool help;
        std::string error; // empty: it runs
    } cases[] = {
        {{"Novaro", "u", "g", "/opt/TavoMOTION", "Tavo MOTION - [COM3]"}, false, ""},
        {{"Novaro", "-platform", "-style", "-reverse", ""}, false, ""},
        {{"Novaro", "--screenshot", "/tmp/s.png"}, false, ""},
        {{"Novaro"}, false, "no arguments"},
        {{"Novaro", "--help"}, true, ""},
        {{"Novaro", "http://h/u.xml"}, false, "missing arguments"},
        {{"Novaro", "u", "g", "p", "t", "surplus"}, false, "unexpected argument \"surplus\""},
        {{"Novaro", "u", "g", "p", "t", "--verbose"}, false, "unknown option --verbose"},
        {{"Novaro", "u", "g", "p", "t", "--screenshot"}, false, "--screenshot needs a file name"},
    };
    for (const auto& c : cases) {
        const CNovaroArgs a = ParseNovaroArgs(c.argv);
        EXPECT_EQ(a.help, c.help) << c.argv.size();
        EXPECT_EQ(a.error, c.error) << c.argv.size();
    }
    EXPECT_NE(std::string(NovaroUsage()).find("MANIFEST-URL APPLICATION-ID PROGRAM-PATH WINDOW-TITLE"),
              std::string::npos);
}

} // namespace
} // namespace tavo
