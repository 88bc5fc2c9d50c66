/*
 * Checks a position table file by parsing it as INI and reading each [PosTable] entry. The key
 * must be an item number of the drive, listed once, and its value either empty, meaning erase, or
 * a blank-separated list of whole numbers. CLineReader walks that list in file order, converting
 * each token into the matching PosTableItem field and checking jump fields against the table size.
 * The first refusal ends the check with its line and field name. Items that pass are stored at
 * their number in `items`; the rest stay empty.
 */
#include "models/PosTableFileCheck.h"
#include "models/IniText.h"

#include <cstdint>
#include <limits>
#include <string>

namespace tavo {

namespace {

constexpr const char* kSection = "PosTable";
constexpr std::size_t kMaxLineChars = 1023; // what the loader has always read of a line
constexpr std::size_t kOldValues = 17;      // files without trigger and push fields
constexpr std::size_t kValues = 23;

// Blanks are space, tab, CR and LF; runs of them separate tokens and never yield an empty token.
std::vector<std::string_view> Tokens(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !(line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n'))
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Indexed by token position in file order, so it must follow the order of the Take and Target
// calls in CheckPosTableFile, not the record layout.
const char* const kFieldNames[kValues] = {
    "command",     "position",        "low speed",   "high speed",       "accel time",  "decel time",
    "wait time",   "continuous",      "jump target", "JPT 0",            "JPT 1",       "JPT 2",
    "loop count",  "loop jump target", "PT set",     "loop count clear", "check inpos", "trigger position",
    "trigger time", "push ratio",     "push speed",  "push position",    "push mode"};

class CLineReader {
public:
    CLineReader(const CIniText::Entry& e, std::vector<std::string_view> tokens, unsigned itemCount)
        : m_entry(e), m_tokens(std::move(tokens)), m_itemCount(itemCount)
    {
    }

    // Each call consumes the next token; past the last token the field becomes 0, which is how a
    // 17-value line gets zero trigger and push fields.
    template <class T>
    bool Take(T& field)
    {
        const std::size_t index = m_next++;
        if (index >= m_tokens.size()) {
            field = 0;
            return true;
        }
        const auto v = ParseWholeNumber(m_tokens[index]);
        if (!v)
            return Refuse(index, "is not a number");
        // The bounds are those of the field's type, so "70000" for a uint16_t field is refused as
        // outside 0 to 65535.
        if (*v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            *v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
            return Refuse(index, "does not fit its field (" + std::to_string(std::numeric_limits<T>::min()) + " to " +
                                     std::to_string(std::numeric_limits<T>::max()) + ")");
        field = static_cast<T>(*v);
        return true;
    }

    // A jump field: none, an item of the table, or 10000 plus one.
    bool Target(std::uint16_t& field, bool offsetAllowed)
    {
        // Take advances m_next, so the index is saved first for Refuse to name this token.
        const std::size_t index = m_next;
        if (!Take(field))
            return false;
        // Accepts 65535, an item number, or, with the offset allowed, 10000 plus an item; with 64
        // items, 63 and 10063 pass, while 64 and 10064 do not.
        if (field == PosTableItem::kNoTarget || field < m_itemCount ||
            (offsetAllowed && field >= PosTableItem::kJumpTargetOffset &&
             field < PosTableItem::kJumpTargetOffset + m_itemCount))
            return true;
        return Refuse(index, "is not an item of the table (0 to " + std::to_string(m_itemCount - 1) +
                                 (offsetAllowed ? ", 10000 plus one, or 65535)" : ", or 65535)"));
    }

    const std::optional<XFileProblem>& Problem() const { return m_problem; }

private:
    // Returns false so the chain of && in CheckPosTableFile stops at the first bad field.
    bool Refuse(std::size_t index, const std::string& why)
    {
        m_problem = XFileProblem{m_entry.line, "item " + m_entry.key + ", value " + std::to_string(index + 1) + " (" +
                                                   kFieldNames[index] + ") \"" + std::string(m_tokens[index]) +
                                                   "\" " + why};
        return false;
    }

    // Held by reference, and the tokens view the entry's value, so the reader must not outlive the
    // entry.
    const CIniText::Entry& m_entry;
    std::vector<std::string_view> m_tokens;
    unsigned m_itemCount;
    std::size_t m_next = 0;
    std::optional<XFileProblem> m_problem;
};

} // namespace

std::optional<XFileProblem> CheckPosTableFile(std::string_view text, unsigned itemCount,
                                              std::vector<std::optional<PosTableItem>>& items)
{
    items.assign(itemCount, std::nullopt);
    CIniText ini;
    if (auto problem = ini.Parse(text))
        return problem;
    // Line of each item's first listing; 0 marks an item not yet seen.
    std::vector<unsigned> givenAt(itemCount, 0);
    for (const CIniText::Entry* e : ini.EntriesOf(kSection)) {
        const auto item = ParseWholeNumber(e->key);
        if (!item || *item < 0 || *item >= itemCount || e->key.front() == '+' || e->key.front() == '-')
            return XFileProblem{e->line, "key " + e->key + " is not an item of this drive (0 to " +
                                             std::to_string(itemCount ? itemCount - 1 : 0) + ")"};
        // "5" and "05" name one item: which of them would count is anyone's guess.
        unsigned& first = givenAt[static_cast<std::size_t>(*item)];
        if (first)
            return XFileProblem{e->line, "item " + std::to_string(*item) + " is given twice (first on line " +
                                             std::to_string(first) + ")"};
        // Recorded before the empty check, so an item listed empty and again later is still a
        // duplicate.
        first = e->line;
        if (e->value.empty())
            continue; // an empty item is erased
        if (e->value.size() > kMaxLineChars)
            return XFileProblem{e->line, "item " + e->key + " is longer than " + std::to_string(kMaxLineChars) +
                                             " characters"};
        std::vector<std::string_view> tokens = Tokens(e->value);
        // Exactly 17 or at least 23: 20 values are refused, while 25 are accepted and cut to 23
        // below.
        if (tokens.size() != kOldValues && tokens.size() < kValues)
            return XFileProblem{e->line, "item " + e->key + " has " + std::to_string(tokens.size()) + " values, " +
                                             std::to_string(kOldValues) + " or " + std::to_string(kValues) +
                                             " expected"};
        tokens.resize(std::min(tokens.size(), kValues));

        // Starting from the erased record leaves the reserved bytes at 0xFF; the reader then sets
        // every named field.
        PosTableItem r = PosTableItem::Erased();
        CLineReader in(*e, std::move(tokens), itemCount);
        const bool ok = in.Take(r.command) && in.Take(r.position) && in.Take(r.lowSpeed) && in.Take(r.highSpeed) &&
                        in.Take(r.accelTime) && in.Take(r.decelTime) && in.Take(r.waitTime) &&
                        in.Take(r.continuous) && in.Target(r.jumpTarget, true) && in.Target(r.jpt0, true) &&
                        in.Target(r.jpt1, true) && in.Target(r.jpt2, true) && in.Take(r.loopCount) &&
                        in.Target(r.loopJumpTarget, true) && in.Take(r.ptSet) &&
                        in.Target(r.loopClearItem, false) && in.Take(r.checkInpos) && in.Take(r.triggerPos) &&
                        in.Take(r.triggerTime) && in.Take(r.pushRatio) && in.Take(r.pushSpeed) &&
                        in.Take(r.pushPosition) && in.Take(r.pushMode);
        if (!ok)
            return in.Problem();
        items[static_cast<std::size_t>(*item)] = r;
    }
    return std::nullopt;
}

} // namespace tavo
