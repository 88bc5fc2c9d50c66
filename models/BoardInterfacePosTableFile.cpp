// The position table text file: one line of 23 numbers per used item.
#include "models/BoardInterface.h"
#include "models/ProfileFile.h"
#include "models/ProgInterface.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tavo {

namespace {

constexpr const char* kPosTableSection = "PosTable";
constexpr std::size_t kLineChars = 1024; // at most 1023 characters are read

std::vector<std::string> SplitTokens(const std::string& line)
{
    std::vector<std::string> tokens;
    std::string token;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!token.empty())
                tokens.push_back(std::move(token));
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        tokens.push_back(std::move(token));
    return tokens;
}

// Leading signed decimal number of a token, wide enough for the unsigned
// 32-bit fields the writer prints; 0 without leading digits.
std::int64_t TokenValue(const std::string& token)
{
    return std::strtoll(token.c_str(), nullptr, 10);
}

template <class T>
void Take(const std::vector<std::string>& tokens, std::size_t& next, T& field)
{
    const std::int64_t v = next < tokens.size() ? TokenValue(tokens[next]) : 0;
    ++next;
    field = static_cast<T>(static_cast<std::make_unsigned_t<T>>(v)); // truncated to the field's width
}

PosTableItem ParseItemLine(const std::string& line)
{
    PosTableItem r = PosTableItem::Erased();
    const std::vector<std::string> tokens = SplitTokens(line);
    std::size_t i = 0;
    Take(tokens, i, r.command);
    Take(tokens, i, r.position);
    Take(tokens, i, r.lowSpeed);
    Take(tokens, i, r.highSpeed);
    Take(tokens, i, r.accelTime);
    Take(tokens, i, r.decelTime);
    Take(tokens, i, r.waitTime);
    Take(tokens, i, r.continuous);
    Take(tokens, i, r.jumpTarget);
    Take(tokens, i, r.jpt0);
    Take(tokens, i, r.jpt1);
    Take(tokens, i, r.jpt2);
    Take(tokens, i, r.loopCount);
    Take(tokens, i, r.loopJumpTarget);
    Take(tokens, i, r.ptSet);
    Take(tokens, i, r.loopClearItem);
    Take(tokens, i, r.checkInpos);
    Take(tokens, i, r.triggerPos);
    Take(tokens, i, r.triggerTime);
    Take(tokens, i, r.pushRatio);
    Take(tokens, i, r.pushSpeed);
    Take(tokens, i, r.pushPosition);
    Take(tokens, i, r.pushMode);
    return r;
}

} // namespace

bool CBoardInterface::SavePosTableToFile(const std::string& path)
{
    CProfile profile;
    if (!OpenProfileForUpdate(profile, path))
        return false;
    const std::uint32_t count = GetPosTableCount();
    for (std::uint32_t item = 0; item < count; ++item) {
        const PosTableItem* r = GetPosTableItem(item);
        if (r && !r->IsEmpty())
            profile.SetString(kPosTableSection, std::to_string(item), FormatPosTableLine(*r));
    }
    return profile.Save(path);
}

bool CBoardInterface::LoadPosTableFromFile(const std::string& path, CProgInterface* progress)
{
    const std::uint32_t count = GetPosTableCount();
    if (count == 0)
        return false;
    CProfile profile;
    profile.Load(path);
    if (progress) {
        progress->SetBarRange(0, static_cast<int>(count));
        progress->SetBarStep(1);
        progress->SetBarPosition(0);
    }
    for (std::uint32_t item = 0; item < count; ++item) {
        const std::string line = profile.GetString(kPosTableSection, std::to_string(item), "", kLineChars);
        // An item the file does not hold is erased on the drive.
        const PosTableItem record = line.empty() ? PosTableItem::Erased() : ParseItemLine(line);
        if (!PosTableWriteItem(item, record, false))
            return false;
        if (progress)
            progress->Advance();
    }
    return true;
}

} // namespace tavo
