/*
 * Parses the text as INI and turns its [Parameter] section into one checked value per parameter,
 * returning the first problem with its line. The count comes from ParamCnt when present, else from
 * the model. Every other key must be a parameter number below that count, given once, with a
 * 32-bit value the definitions accept. A last pass reports the first number never given. `values`
 * is cleared first and filled as entries pass, so after a problem it may hold part of the file.
 */
#include "models/ParamFileCheck.h"
#include "models/IniText.h"

#include <climits>

namespace tavo {

namespace {
constexpr const char* kSection = "Parameter";
constexpr const char* kCountKey = "ParamCnt";
} // namespace

std::optional<XFileProblem> CheckParameterFile(std::string_view text, const CDefaultParam& definitions,
                                               unsigned modelCount, std::vector<XParamFileValue>& values)
{
    values.clear();
    CIniText ini;
    if (auto problem = ini.Parse(text))
        return problem;
    const auto entries = ini.EntriesOf(kSection);
    if (entries.empty())
        return XFileProblem{ini.SectionLine(kSection), "the file holds no [Parameter] values"};

    // Without ParamCnt the file must hold exactly the model's count, and a missing parameter is
    // then reported at the section header line.
    unsigned count = modelCount;
    unsigned countLine = ini.SectionLine(kSection);
    if (const CIniText::Entry* e = ini.Find(kSection, kCountKey)) {
        const auto n = ParseWholeNumber(e->value);
        if (!n)
            return XFileProblem{e->line, "ParamCnt \"" + e->value + "\" is not a number"};
        if (*n < 1 || *n > modelCount)
            return XFileProblem{e->line, "ParamCnt " + e->value + " does not fit this drive (1 to " +
                                             std::to_string(modelCount) + " parameters)"};
        count = static_cast<unsigned>(*n);
        countLine = e->line;
    }

    values.assign(count, {});
    std::vector<bool> seen(count, false);
    for (const CIniText::Entry* e : entries) {
        if (EqualNoCase(e->key, kCountKey))
            continue;
        const auto p = ParseWholeNumber(e->key);
        // A leading sign is refused even when the number would be in range, so a key such as "+3"
        // is not a parameter number.
        if (!p || *p < 0 || *p >= count || e->key.front() == '+' || e->key.front() == '-')
            return XFileProblem{e->line, "key " + e->key + " is not a parameter number below ParamCnt " +
                                             std::to_string(count)};
        // values[p].line was set when p was first stored, so the message can point at both lines.
        if (seen[static_cast<std::size_t>(*p)])
            return XFileProblem{e->line, "parameter " + std::to_string(*p) + " is given twice (first on line " +
                                             std::to_string(values[static_cast<std::size_t>(*p)].line) + ")"};
        const auto v = ParseWholeNumber(e->value);
        if (!v)
            return XFileProblem{e->line, "parameter " + e->key + ": \"" + e->value + "\" is not a number"};
        // The range is checked on the wide parsed value before the narrowing casts just below.
        if (*v < INT32_MIN || *v > INT32_MAX)
            return XFileProblem{e->line, "parameter " + e->key + ": " + e->value + " is beyond 32 bits"};
        const auto param = static_cast<std::uint32_t>(*p);
        const auto value = static_cast<std::int32_t>(*v);
        if (!definitions.CheckValue(param, value)) {
            const CParamItemInfo* info = definitions.GetItem(param);
            return XFileProblem{e->line, "parameter " + e->key + ": " + e->value + " is out of its range" +
                                             (info ? " (" + std::to_string(info->GetMin()) + " to " +
                                                         std::to_string(info->GetMax()) + ")"
                                                   : std::string())};
        }
        values[param] = {value, e->line};
        seen[param] = true;
    }
    // Runs after all entries, so a gap is reported only when no line anywhere in the section
    // filled it.
    for (unsigned p = 0; p < count; ++p)
        if (!seen[p])
            return XFileProblem{countLine, "parameter " + std::to_string(p) + " is missing (the file should hold " +
                                               std::to_string(count) + ")"};
    return std::nullopt;
}

} // namespace tavo
