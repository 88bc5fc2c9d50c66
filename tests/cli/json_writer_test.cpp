// tavoctl's JSON writer, read back by Python's json module.
#include "cli/CliJson.h"
#include "support/LogDir.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>

using namespace tavo::cli;
using namespace tavo::test;

namespace {

// Python's reading of `doc` (strict UTF-8, no NaN) through `body`, which sees it as `d`.
ProcessResult ReadWithPython(const CTempDir& dir, const std::string& doc, const std::string& body)
{
    const std::string file = dir.Path() + "doc.json";
    std::ofstream(file, std::ios::binary) << doc;
    const std::string script = "import json, sys\n"
                               "def no_constant(name): raise ValueError('not JSON: ' + name)\n"
                               "d = json.loads(open(sys.argv[1], 'rb').read().decode('utf-8'), "
                               "parse_constant=no_constant)\n" +
                               body;
    return RunProgramAt("/usr/bin/env", {"python3", "-c", script, file});
}

std::string Hex(const std::string& bytes)
{
    std::string hex;
    for (unsigned char c : bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

} // namespace

// Every text comes back as itself; each byte that is not part of a UTF-8
// character comes back as U+FFFD, and the document stays valid UTF-8.
TEST(CliJson, StringsComeBackAsWrittenAndBadBytesAsReplacementCharacters)
{
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    const struct Case {
        std::string in;
        std::string back;
    } cases[] = {
        {"", ""},
        {"plain name", "plain name"},
        {"\"quoted\" \\ / '", "\"quoted\" \\ / '"},
        {"\n\r\t\b\f", "\n\r\t\b\f"},
        {std::string("\x00\x01\x1F\x7F", 4), std::string("\x00\x01\x1F\x7F", 4)},
        {"\xC3\xA9 \xED\x95\x9C \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
         "\xC3\xA9 \xED\x95\x9C \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
        {"\xC0\xAF", r + r},                 // overlong '/'
        {"\xE0\x80\xAF", r + r + r},         // overlong, three bytes
        {"\xED\xA0\x80", r + r + r},         // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r}, // above U+10FFFF
        {"\xF5\x80", r + r},
        {"a\xE2\x82", "a" + r + r}, // cut short at the end
        {"\xE2\x82z", r + r + "z"}, // cut short before another character
        {"\x80", r},                // a lone continuation byte
        {"\xFFx\xC3", r + "x" + r}, // a Latin-1 or code-page byte
    };
    CJsonWriter json;
    json.BeginArray();
    std::string expected;
    for (const Case& c : cases) {
        json.Value(c.in);
        expected += Hex(c.back) + "\n";
    }
    json.EndArray();
    CTempDir dir;
    auto py = ReadWithPython(dir, json.Text(), "for s in d: print(s.encode('utf-8').hex())\n");
    ASSERT_EQ(py.exitCode, 0) << py.err << json.Text();
    EXPECT_EQ(py.out, expected);
}

// Nesting, keys and every kind of value, as a parser reads them: integers of
// any width as numbers (a byte too), doubles exactly, no NaN.
TEST(CliJson, ValuesKeepTheirTypeAndExactValue)
{
    CJsonWriter json;
    json.BeginObject()
        .Key("empty_array")
        .BeginArray()
        .EndArray()
        .Key("empty_object")
        .BeginObject()
        .EndObject()
        .Key("nested")
        .BeginArray()
        .Value(1)
        .BeginArray()
        .Value(2)
        .BeginObject()
        .EndObject()
        .EndArray()
        .BeginObject()
        .Key("d")
        .Null()
        .EndObject()
        .EndArray()
        .Field("min", std::numeric_limits<std::int64_t>::min())
        .Field("max", std::numeric_limits<std::uint64_t>::max())
        .Field("byte", std::uint8_t{255})
        .Field("small", std::int8_t{-1})
        .Field("word", std::uint32_t{0x80000000u})
        .Field("yes", true)
        .Field("no", false)
        .Field("tenth", 0.1)
        .Field("big", 1e300)
        .Field("tiny", 5e-324)
        .Field("negative", -2.5)
        .Field("nan", std::nan(""))
        .Field("inf", std::numeric_limits<double>::infinity())
        .Field("none", static_cast<const char*>(nullptr))
        .Field("k\"ey\n", "v")
        .EndObject();
    CTempDir dir;
    auto py = ReadWithPython(dir, json.Text(), R"(
expected = {'empty_array': [], 'empty_object': {}, 'nested': [1, [2, {}], {'d': None}],
            'min': -2**63, 'max': 2**64 - 1, 'byte': 255, 'small': -1, 'word': 2**31,
            'yes': True, 'no': False, 'tenth': 0.1, 'big': 1e300, 'tiny': 5e-324, 'negative': -2.5,
            'nan': None, 'inf': None, 'none': None, 'k"ey\n': 'v'}
assert d == expected, d
for k in ('min', 'max', 'byte', 'small', 'word'):
    assert type(d[k]) is int, k
for k in ('tenth', 'big', 'tiny', 'negative'):
    assert type(d[k]) is float, k
assert d['yes'] is True and d['no'] is False
assert list(d) == list(expected), list(d)
print('ok')
)");
    ASSERT_EQ(py.exitCode, 0) << py.err << json.Text();
    EXPECT_EQ(py.out, "ok\n");
}
