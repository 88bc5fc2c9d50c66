/*
 * Turns values into one JSON text. JsonString quotes and escapes a string and replaces every byte
 * that is not part of well-formed UTF-8. CJsonWriter appends keys, values and brackets to one
 * growing text in call order, keeping a flag per open container so commas come out right.
 * PrintJsonLine then puts that text on stdout.
 */
#include "cli/CliJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tavo::cli {

namespace {

// Length of the well-formed UTF-8 sequence at `s`, or 0: no overlong forms,
// no surrogates, nothing above U+10FFFF.
std::size_t Utf8Length(std::string_view s)
{
    // The lead byte sets the length; 0x80–0xC1 and 0xF5–0xFF fall to the else branch, so C0 and
    // C1, which only start overlong forms of ASCII, are refused.
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF; // the second byte's range
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        // After E0 the next byte must be A0..BF, which rules out overlong three-byte forms; after
        // ED it may reach only 9F, which refuses the surrogates D800–DFFF.
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        // After F0 the next byte must be 90 or more (no overlong four-byte forms); after F4 it may
        // reach only 8F, so nothing passes U+10FFFF.
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid.
    if (s.size() < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (i == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF))
            return 0;
    }
    return n;
}

} // namespace

std::string JsonString(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t n = Utf8Length(text.substr(i));
            // A bad sequence is replaced and only its first byte is skipped, so the next byte is
            // tried afresh: C3 41 gives U+FFFD then "A".
            if (n == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        ++i;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

void CJsonWriter::BeforeValue()
{
    // A value right after a key gets no comma; any comma that was due went before the key.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // Inside a container every element but the first gets a comma; at top level nothing is added.
    // BeginObject, Field("a",1), Field("b",2) gives {"a":1,"b":2}.
    if (!m_empty.empty()) {
        if (!m_empty.back())
            m_text += ',';
        m_empty.back() = false;
    }
}

CJsonWriter& CJsonWriter::BeginObject()
{
    BeforeValue();
    m_text += '{';
    m_empty.push_back(true);
    return *this;
}

CJsonWriter& CJsonWriter::EndObject()
{
    m_text += '}';
    m_empty.pop_back();
    return *this;
}

CJsonWriter& CJsonWriter::BeginArray()
{
    BeforeValue();
    m_text += '[';
    m_empty.push_back(true);
    return *this;
}

CJsonWriter& CJsonWriter::EndArray()
{
    m_text += ']';
    m_empty.pop_back();
    return *this;
}

CJsonWriter& CJsonWriter::Key(std::string_view key)
{
    BeforeValue();
    m_text += JsonString(key);
    m_text += ':';
    m_afterKey = true;
    return *this;
}

CJsonWriter& CJsonWriter::Value(std::string_view text)
{
    BeforeValue();
    m_text += JsonString(text);
    return *this;
}

CJsonWriter& CJsonWriter::Value(const char* text)
{
    return text ? Value(std::string_view(text)) : Null();
}

CJsonWriter& CJsonWriter::Value(bool v)
{
    BeforeValue();
    m_text += v ? "true" : "false";
    return *this;
}

CJsonWriter& CJsonWriter::Value(double v)
{
    // JSON has no NaN or infinity, so they are written as null.
    if (!std::isfinite(v))
        return Null();
    BeforeValue();
    char digits[32];
    // to_chars without a format writes the shortest text that reads back as the same double.
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    m_text.append(digits, end);
    return *this;
}

CJsonWriter& CJsonWriter::Null()
{
    BeforeValue();
    m_text += "null";
    return *this;
}

void PrintJsonLine(const CJsonWriter& json)
{
    std::fputs(json.Text().c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace tavo::cli
