#pragma once
#include <string>

namespace tavo {

// One CSV field (RFC 4180): quoted only when it holds a separator, a quote or a line break.
inline std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace tavo
