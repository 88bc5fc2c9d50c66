// Local file names from URLs and the private download folder.
#include "support/LogDir.h"
#include "updater/UrlPaths.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavo {
namespace {

TEST(LocalFileName, LastPathSegmentOnlyPercentDecoded)
{
    struct Case {
        const char* url;
        const char* name;
    } cases[] = {
        {"http://example.org/software/update.xml", "update.xml"},
        {"https://example.org/a/b/Setup%20TavoMOTION.exe", "Setup TavoMOTION.exe"},
        {"http://example.org/setup.exe?version=6.1&x=/etc/passwd", "setup.exe"},
        {"http://example.org/setup.exe#../../frag", "setup.exe"},
        {"http://example.org/%E c.exe", nullptr},
        {"http://example.org/caf%C3%A9.bin", "caf\xC3\xA9.bin"},
        {"ftp://host/dir/file.tar.gz", "file.tar.gz"},
        {"relative/only.xml", "only.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto name = LocalFileNameFromUrl(c.url);
        if (c.name)
            EXPECT_EQ(name, std::string(c.name));
        else
            EXPECT_EQ(name, std::nullopt);
    }
}

TEST(LocalFileName, HostileNamesAreRefused)
{
    const char* urls[] = {
        "http://example.org/",
        "http://example.org",
        "http://example.org/dir/",
        "http://example.org/.",
        "http://example.org/..",
        "http://example.org/%2e%2e",
        "http://example.org/%2E",
        "http://example.org/..%2F..%2Fhome%2Fuser%2F.profile",
        "http://example.org/%2Fetc%2Fpasswd",
        "http://example.org/a%5Cb.exe",
        "http://example.org/setup%00.exe",
        "http://example.org/setup%0A.exe",
        "http://example.org/setup%1B%5B31m.exe",
        "http://example.org/setup%7F",
        "http://example.org/%zz.exe",
        "http://example.org/setup.exe%",
        "http:// spaces are not a url",
        "",
    };
    for (const char* url : urls)
        EXPECT_EQ(LocalFileNameFromUrl(url), std::nullopt) << url;
    const std::string longName(256, 'n');
    EXPECT_EQ(LocalFileNameFromUrl("http://e.org/" + longName), std::nullopt);
}

TEST(ResolveRelativeUrl, ReferenceResolutionAndNormalisation)
{
    struct Case {
        const char* base;
        const char* ref;
        std::optional<std::string> expected;
    } cases[] = {
        {"http://example.org/software/update.xml", "setup.exe", "http://example.org/software/setup.exe"},
        {"http://example.org/software/update.xml", "../bin/setup.exe", "http://example.org/bin/setup.exe"},
        {"http://example.org/software/update.xml", "../../../x.exe", "http://example.org/x.exe"},
        {"http://example.org/software/update.xml", "//cdn.example.org/s.exe", "http://cdn.example.org/s.exe"},
        {"HTTP://Example.ORG/a/./b/update.xml", "c/%7Euser.exe", "http://example.org/a/b/c/~user.exe"},
        {"http://example.org/software/update.xml", "https://other.org/s.exe", "https://other.org/s.exe"},
        {"http://example.org/software/update.xml", "setup.exe?x=1#f", "http://example.org/software/setup.exe?x=1#f"},
        {"/no/scheme/update.xml", "setup.exe", std::nullopt},
        {"http://example.org/software/update.xml", "bad ref", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.ref);
        EXPECT_EQ(ResolveRelativeUrl(c.base, c.ref), c.expected);
    }
    const std::string base = "http://example.org/" + std::string(200, 'd') + "/update.xml";
    EXPECT_EQ(ResolveRelativeUrl(base, std::string(60, 'f')), std::nullopt);
}

class PrivateFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TMPDIR");
        m_oldTmp = old ? old : "";
        m_hadTmp = old != nullptr;
        setenv("TMPDIR", m_dir.Path().c_str(), 1);
        m_private = m_dir.Path() + "novaro-" + std::to_string(getuid());
    }
    void TearDown() override
    {
        if (m_hadTmp)
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    test::CTempDir m_dir;
    std::string m_private;
    std::string m_oldTmp;
    bool m_hadTmp = false;
};

TEST_F(PrivateFolderTest, CreatedForTheOwnerOnly)
{
    auto path = LocalPathForUrl("http://example.org/x/setup.bin?q");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, m_private + "/setup.bin");
    struct stat st {};
    ASSERT_EQ(lstat(m_private.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PrivateFolderTest, LoosePermissionsAreTightened)
{
    ASSERT_EQ(mkdir(m_private.c_str(), 0777), 0);
    ASSERT_EQ(chmod(m_private.c_str(), 0777), 0);
    ASSERT_TRUE(PrivateDownloadFolder());
    struct stat st {};
    ASSERT_EQ(lstat(m_private.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PrivateFolderTest, SomethingElseAtThePathIsNotUsed)
{
    // A symbolic link planted where the folder belongs, pointing elsewhere.
    std::string elsewhere = m_dir.Path() + "elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), m_private.c_str()), 0);
    EXPECT_EQ(PrivateDownloadFolder(), std::nullopt);
    EXPECT_EQ(LocalPathForUrl("http://example.org/setup.bin"), std::nullopt);
    ASSERT_EQ(unlink(m_private.c_str()), 0);

    // A plain file.
    ASSERT_TRUE(test::ReadWholeFile(m_private).empty());
    FILE* f = fopen(m_private.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_EQ(PrivateDownloadFolder(), std::nullopt);
}

TEST_F(PrivateFolderTest, OverlongLocalPathIsRefused)
{
    std::string deep = m_dir.Path() + std::string(200, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    setenv("TMPDIR", deep.c_str(), 1);
    EXPECT_TRUE(LocalPathForUrl("http://e.org/short.bin"));
    EXPECT_EQ(LocalPathForUrl("http://e.org/" + std::string(60, 'n')), std::nullopt);
}

} // namespace
} // namespace tavo
