/*
 * Validates an I/O map file against a drive's pin and logic counts and turns it into per-pin
 * settings. The text is parsed by CIniText, then inputs and then outputs are walked pin by pin:
 * pins below the fixed count need a Level, the rest a LogicNo, and each value is range-checked
 * before an XPinFileSetting is appended. A final pass rejects pin sections numbered beyond the
 * drive's count. The first problem found ends the check, leaving `pins` with the pins accepted so
 * far.
 */
#include "models/IOMapFileCheck.h"
#include "models/IniText.h"

#include <cstdint>
#include <map>

namespace tavo {

std::string PinFileSection(bool output, unsigned pin)
{
    // For example (true, 3) gives "OUTPUT3_MAP"; CIniText matches it ignoring case.
    return (output ? "OUTPUT" : "INPUT") + std::to_string(pin) + "_MAP";
}

std::optional<XFileProblem> CheckIOMapFile(std::string_view text, const CIOInfo& io,
                                           std::vector<XPinFileSetting>& pins)
{
    pins.clear();
    CIniText ini;
    if (auto problem = ini.Parse(text))
        return problem;
    // A present but keyless [INPUT0_MAP] also fails here, since only its entries are counted.
    if (ini.EntriesOf(PinFileSection(false, 0)).empty())
        return XFileProblem{0, "the file has no [INPUT0_MAP] section"};

    for (int side = 0; side < 2; ++side) {
        const bool output = side == 1;
        const char* kind = output ? "output" : "input";
        const unsigned count = output ? io.GetOutputPinCount() : io.GetInputPinCount();
        const unsigned fixed = output ? io.GetFixedOutputPinCount() : io.GetFixedInputPinCount();
        const unsigned logics = output ? io.GetOutputLogicCount() : io.GetInputLogicCount();
        // Kept per side, so an input logic and an output logic with the same number never clash.
        std::map<std::uint32_t, unsigned> wiredAt; // logic -> line
        for (unsigned pin = 0; pin < count; ++pin) {
            const std::string section = PinFileSection(output, pin);
            if (!ini.HasSection(section))
                return XFileProblem{0, "section [" + section + "] is missing"};
            // The line starts as the section header's and moves to the LogicNo line when one is
            // given.
            XPinFileSetting s{output, pin, pin < fixed, 0, 0, ini.SectionLine(section)};
            const CIniText::Entry* level = ini.Find(section, "Level");
            const CIniText::Entry* logic = ini.Find(section, "LogicNo");
            if (s.fixed && !level)
                return XFileProblem{s.line, "[" + section + "] has no Level"};
            if (!s.fixed && !logic)
                return XFileProblem{s.line, "[" + section + "] has no LogicNo"};
            if (level) {
                const auto v = ParseWholeNumber(level->value);
                if (!v || *v < 0 || *v > UINT32_MAX)
                    return XFileProblem{level->line, "Level \"" + level->value + "\" of " + kind + " pin " +
                                                         std::to_string(pin) + " is not a level"};
                s.level = static_cast<std::uint32_t>(*v);
            }
            if (logic) {
                const auto v = ParseWholeNumber(logic->value);
                if (!v)
                    return XFileProblem{logic->line, "LogicNo \"" + logic->value + "\" is not a number"};
                // logics itself is allowed: 0 means unwired and 1 to logics are logic numbers, so
                // with 32 logics a LogicNo of 33 fails.
                if (*v < 0 || *v > logics)
                    return XFileProblem{logic->line, "LogicNo " + logic->value + " is not an " + kind +
                                                         " logic of this drive (0 to " + std::to_string(logics) +
                                                         ")"};
                s.logic = static_cast<std::uint32_t>(*v);
                s.line = logic->line;
                // Logics 1 to fixed are tied to the fixed pins: with 3 fixed inputs, LogicNo 2 is
                // reported as fixed input pin 1's.
                if (s.logic != 0 && s.logic <= fixed)
                    return XFileProblem{logic->line, "LogicNo " + logic->value + " belongs to fixed " + kind +
                                                         " pin " + std::to_string(s.logic - 1)};
                if (s.logic != 0) {
                    const auto [it, added] = wiredAt.emplace(s.logic, logic->line);
                    if (!added)
                        return XFileProblem{logic->line, "LogicNo " + logic->value + " is wired on line " +
                                                             std::to_string(it->second) + " already"};
                }
            }
            pins.push_back(s);
        }
    }
    // A pin this drive does not have is a file of another drive.
    for (int side = 0; side < 2; ++side) {
        const bool output = side == 1;
        const unsigned count = output ? io.GetOutputPinCount() : io.GetInputPinCount();
        // Section numbers are searched up to 255 only.
        for (unsigned pin = count; pin < 256; ++pin) {
            const std::string section = PinFileSection(output, pin);
            if (ini.HasSection(section))
                return XFileProblem{ini.SectionLine(section), "this drive has no pin for [" + section + "]"};
        }
    }
    return std::nullopt;
}

} // namespace tavo
