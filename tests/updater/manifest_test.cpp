// Manifest reading: entry selection, version texts, installer URLs.
#include "updater/AppDescriptor.h"
#include "updater/UrlPaths.h"
#include "updater/VersionText.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

struct VersionCase {
    const char* text;
    const char* separators;
    std::optional<UpdateVersion> expected;
};

TEST(VersionText, SplitsAtSeparatorsAndFillsMissingParts)
{
    const VersionCase cases[] = {
        {"6.1.0.3", "", UpdateVersion{6, 1, 0, 3}},
        {"6.1", "", UpdateVersion{6, 1, 0, 0}},
        {"6_2_0_1", "", UpdateVersion{6, 2, 0, 1}},
        {"6,2 0_1", "", UpdateVersion{6, 2, 0, 1}},
        // One hyphen as the only separator: underscores no longer split.
        {"6_2_0_1", "-", UpdateVersion{6, 0, 0, 0}},
        {"6-2-0-1", "-", UpdateVersion{6, 2, 0, 1}},
        {"7-1.5", "-", UpdateVersion{7, 1, 0, 0}},
        // Runs of separators and surplus parts.
        {"..6..1", "", UpdateVersion{6, 1, 0, 0}},
        {"1.2.3.4.5", "", UpdateVersion{1, 2, 3, 4}},
        // Parts are read as decimal numbers up to the first non-digit.
        {"6.1beta.2", "", UpdateVersion{6, 1, 2, 0}},
        {"v6.1", "", UpdateVersion{0, 1, 0, 0}},
        {"99999999999.1", "", UpdateVersion{UINT32_MAX, 1, 0, 0}},
        // A long Separator attribute counts only its first nine characters.
        {"1x2y3", "abcdefghixy", UpdateVersion{1, 0, 0, 0}},
        {"1i2", "abcdefghi", UpdateVersion{1, 2, 0, 0}},
        {"", "", std::nullopt},
        {"._ ,", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.separators);
        EXPECT_EQ(ParseVersionText(c.text, c.separators), c.expected);
    }
}

TEST(VersionText, WeightedComparisonOrdersLikeTuples)
{
    struct Case {
        UpdateVersion offered, current;
        int sum;
    } cases[] = {
        {{6, 1, 0, 0}, {6, 0, 9, 9}, 100 - 10 - 1},
        {{6, 1, 0, 0}, {6, 1, 0, 0}, 0},
        {{5, 9, 9, 9}, {6, 0, 0, 0}, -1000 + 100 + 10 + 1},
        {{6, 0, 0, 1}, {6, 0, 0, 0}, 1},
        {{UINT32_MAX, 0, 0, 0}, {1, 0, 0, 0}, 1000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareVersions(c.offered, c.current), c.sum);
        EXPECT_EQ(CompareVersions(c.offered, c.current) > 0, c.offered > c.current);
    }
}

const char* kTwoEntries = R"(<?xml version="1.0"?>
<Other/>
<Novaro>
  <Note>before the first application</Note>
  <Application>
    <GUID>{11111111-AAAA-BBBB-CCCC-000000000001}</GUID>
    <Title>Other tool</Title>
    <Version><VerNo>9.9.9.9</VerNo></Version>
    <Output><URL>http://example.org/other/setup.bin</URL></Output>
  </Application>
  <Application>
    <GUID>{22222222-aaaa-bbbb-cccc-000000000002}</GUID>
    <Title>TavoMOTION</Title>
    <Version><VerNo Separator="-">6-1-0-3</VerNo></Version>
    <Output>
      <URL relative="Yes">setup.bin</URL>
      <Signature>c2ln</Signature>
    </Output>
  </Application>
</Novaro>)";

TEST(AppDescriptor, SecondEntryIsUsedWhenItHoldsTheGuidIgnoringCase)
{
    CAppDescriptor d("http://example.org/software/update.xml");
    ASSERT_TRUE(d.Parse(kTwoEntries));
    ASSERT_TRUE(d.SelectEntry("{22222222-AAAA-BBBB-CCCC-000000000002}"));
    EXPECT_EQ(d.Title(), "TavoMOTION");
    EXPECT_EQ(d.Version(), (UpdateVersion{6, 1, 0, 3}));
    EXPECT_EQ(d.InstallerUrl(), "http://example.org/software/setup.bin");
    EXPECT_EQ(d.InstallerSignature(), "c2ln");

    EXPECT_FALSE(d.SelectEntry("{33333333-0000-0000-0000-000000000003}"));
    EXPECT_FALSE(d.Found());
    EXPECT_FALSE(d.SelectEntry(""));
}

TEST(AppDescriptor, EntriesBeforeTheFirstApplicationAreNotConsidered)
{
    // Any element after the first Application may be the entry; one before it may not.
    const char* xml = R"(<Novaro>
      <Item><GUID>early</GUID><Version><VerNo>1</VerNo></Version></Item>
      <Application><GUID>first</GUID></Application>
      <Item><GUID>late</GUID><Version><VerNo>2</VerNo></Version><Output><URL>u</URL></Output></Item>
    </Novaro>)";
    CAppDescriptor d;
    ASSERT_TRUE(d.Parse(xml));
    EXPECT_FALSE(d.SelectEntry("early"));
    ASSERT_TRUE(d.SelectEntry("late"));
    EXPECT_EQ(d.Version(), (UpdateVersion{2, 0, 0, 0}));
}

TEST(AppDescriptor, RootMustBeNovaroAndNamesAreCaseSensitive)
{
    const char* wrong[] = {
        "<novaro><Application><GUID>g</GUID></Application></novaro>",
        "<Novaro><application><GUID>g</GUID></application></Novaro>",
        "<Novaro><Application><guid>g</guid></Application></Novaro>",
        "<Updates><Application><GUID>g</GUID></Application></Updates>",
    };
    for (const char* xml : wrong) {
        CAppDescriptor d;
        ASSERT_TRUE(d.Parse(xml)) << xml;
        EXPECT_FALSE(d.SelectEntry("g")) << xml;
    }
}

TEST(AppDescriptor, InstallerUrlForms)
{
    const std::string base = "http://example.org/software/update.xml";
    struct Case {
        const char* output;
        std::string manifestUrl;
        std::optional<std::string> expected;
    } cases[] = {
        {"<URL>setup.exe</URL>", base, "setup.exe"},
        {"<URL relative=\"true\">setup.exe</URL>", base, "http://example.org/software/setup.exe"},
        {"<URL relative=\"TRUE\">../pub/./a%7e.exe</URL>", base, "http://example.org/pub/a~.exe"},
        {"<URL relative=\"1\">/root.exe</URL>", base, "http://example.org/root.exe"},
        {"<URL relative=\"no\">setup.exe</URL>", base, "setup.exe"},
        {"<URL relative=\"0\">setup.exe</URL>", base, "setup.exe"},
        {"<URL relative=\"false\">http://other.org/x.exe</URL>", base, "http://other.org/x.exe"},
        // Relative without a known manifest URL: taken as it stands.
        {"<URL relative=\"yes\">setup.exe</URL>", "", "setup.exe"},
        // A base that cannot take a relative reference.
        {"<URL relative=\"yes\">setup.exe</URL>", "not a url", std::nullopt},
        {"<URL relative=\"yes\">setup.exe</URL>", "relative/path.xml", std::nullopt},
        {"<URL></URL>", base, std::nullopt},
        {"<Link>setup.exe</Link>", base, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.output) + " @ " + c.manifestUrl);
        CAppDescriptor d(c.manifestUrl);
        std::string xml = std::string("<Novaro><Application><GUID>g</GUID><Output>") + c.output +
                          "</Output></Application></Novaro>";
        ASSERT_TRUE(d.Parse(xml));
        ASSERT_TRUE(d.SelectEntry("g"));
        EXPECT_EQ(d.InstallerUrl(), c.expected);
    }
}

TEST(AppDescriptor, OverlongUrlsAreRefusedNotCut)
{
    const std::string longName(250, 'a');
    for (const bool relative : {false, true}) {
        CAppDescriptor d("http://example.org/software/update.xml");
        std::string url = relative ? longName : "http://example.org/" + longName;
        std::string xml = std::string("<Novaro><Application><GUID>g</GUID><Output><URL relative=\"") +
                          (relative ? "yes" : "no") + "\">" + url + "</URL></Output></Application></Novaro>";
        ASSERT_TRUE(d.Parse(xml));
        ASSERT_TRUE(d.SelectEntry("g"));
        EXPECT_EQ(d.InstallerUrl(), std::nullopt) << url;
    }
}

TEST(AppDescriptor, MissingVersionReadsAsNone)
{
    const char* xmls[] = {
        "<Novaro><Application><GUID>g</GUID></Application></Novaro>",
        "<Novaro><Application><GUID>g</GUID><Version/></Application></Novaro>",
        "<Novaro><Application><GUID>g</GUID><Version><VerNo></VerNo></Version></Application></Novaro>",
        "<Novaro><Application><GUID>g</GUID><Version><VerNo>...</VerNo></Version></Application></Novaro>",
    };
    for (const char* xml : xmls) {
        CAppDescriptor d;
        ASSERT_TRUE(d.Parse(xml));
        ASSERT_TRUE(d.SelectEntry("g"));
        EXPECT_EQ(d.Version(), std::nullopt) << xml;
    }
}

TEST(AppDescriptor, BrokenXmlDoesNotParse)
{
    for (const char* text : {"", "not xml at all", "<Novaro><Application>", "<Novaro></Other>"}) {
        CAppDescriptor d;
        EXPECT_FALSE(d.Parse(text)) << text;
        EXPECT_FALSE(d.SelectEntry("g"));
    }
}

} // namespace
} // namespace tavo

namespace tavo {
namespace {

TEST(DownloadUrl, OnlyHttpsOrPlainHttpFromThisMachine)
{
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://updates.example.com/novaro/update.xml", true},
        {"HTTPS://updates.example.com/x", true},
        {"http://127.0.0.1:8080/update.xml", true},
        {"http://updates.example.com/update.xml", false},
        {"http://localhost/update.xml", false},
        {"http://127.0.0.2/update.xml", false},
        {"http://127.0.0.1.example.com/x", false},
        {"https://user:secret@updates.example.com/x", false},
        {"ftp://updates.example.com/x", false},
        {"file:///etc/passwd", false},
        {"https:///no-host", false},
        {"not a url", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAllowedDownloadUrl(c.url), c.allowed) << c.url;
    EXPECT_FALSE(IsAllowedDownloadUrl("https://e.com/" + std::string(kMaxUrlLength, 'a')));
}

TEST(AppDescriptor, InstallerSizeIsAPlainDecimalNumber)
{
    const struct {
        const char* size; // nullptr: no element
        std::optional<std::uint64_t> read;
    } cases[] = {
        {"4000", 4000u}, {"0", 0u}, {"18446744073709551615", UINT64_MAX}, {"18446744073709551616", std::nullopt},
        {"-1", std::nullopt}, {"12 MB", std::nullopt}, {"", std::nullopt}, {nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string xml = "<Novaro><Application><GUID>g</GUID><Output><URL>https://e.com/s.run</URL>";
        if (c.size)
            xml += std::string("<Size>") + c.size + "</Size>";
        xml += "</Output></Application></Novaro>";
        CAppDescriptor d;
        ASSERT_TRUE(d.Parse(xml));
        ASSERT_TRUE(d.SelectEntry("G"));
        EXPECT_EQ(d.InstallerSize(), c.read) << (c.size ? c.size : "(none)");
    }
}

} // namespace
} // namespace tavo
