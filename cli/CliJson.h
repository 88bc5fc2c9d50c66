#pragma once
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::cli {

// The text of `text` as a JSON string, quotes included. Bytes that are not
// UTF-8 (a name from a file written in another code page) become U+FFFD, so
// that the document stays valid for every parser.
std::string JsonString(std::string_view text);

// One JSON document written in order: the writer puts the commas and colons,
// the caller the structure.
class CJsonWriter {
public:
    CJsonWriter& BeginObject();
    CJsonWriter& EndObject();
    CJsonWriter& BeginArray();
    CJsonWriter& EndArray();
    CJsonWriter& Key(std::string_view key);

    CJsonWriter& Value(std::string_view text);
    CJsonWriter& Value(const std::string& text) { return Value(std::string_view(text)); }
    CJsonWriter& Value(const char* text); // null for a null pointer
    CJsonWriter& Value(bool v);
    CJsonWriter& Value(double v); // null for NaN and infinities
    template <std::integral T>
    requires(!std::same_as<T, bool>) CJsonWriter& Value(T v)
    {
        BeforeValue();
        m_text += std::to_string(v);
        return *this;
    }
    CJsonWriter& Null();

    template <typename T>
    CJsonWriter& Field(std::string_view key, const T& v)
    {
        return Key(key).Value(v);
    }

    const std::string& Text() const { return m_text; }

private:
    void BeforeValue();

    std::string m_text;
    std::vector<bool> m_empty; // per open object or array: nothing in it yet
    bool m_afterKey = false;
};

// The document on stdout as one line, flushed: a reader of a stream of them
// gets each as soon as it is whole.
void PrintJsonLine(const CJsonWriter& json);

} // namespace tavo::cli
