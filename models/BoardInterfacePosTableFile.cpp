// The position table text file: one line of 23 numbers per used item.
#include "models/BoardInterface.h"
#include "models/DriveFileRead.h"
#include "models/PosTableFileCheck.h"
#include "models/ProfileFile.h"
#include "models/ProgInterface.h"

#include <string>
#include <vector>

namespace tavo {

namespace {
// Section name under which every item line is stored, with the item's decimal index as its key.
constexpr const char* kPosTableSection = "PosTable";
} // namespace

// Only items that exist and are not empty get a key, so the file lists used items only. For
// example, if items 0 and 5 are used out of 64, the section holds just the keys "0" and "5".
void CBoardInterface::WritePosTableTo(CProfile& profile) const
{
    const std::uint32_t count = GetPosTableCount();
    for (std::uint32_t item = 0; item < count; ++item) {
        const PosTableItem* r = GetPosTableItem(item);
        if (r && !r->IsEmpty())
            profile.SetString(kPosTableSection, std::to_string(item), FormatPosTableLine(*r));
    }
}

// The profile must be opened first, then the table written, then the end mark refreshed, all
// before Save. A failed open returns false before anything is written.
bool CBoardInterface::SavePosTableToFile(const std::string& path)
{
    CProfile profile;
    if (!OpenProfileForUpdate(profile, path))
        return false;
    WritePosTableTo(profile);
    RefreshEndMark(profile);
    return profile.Save(path);
}

// The whole file is checked before any item is sent. A malformed file therefore leaves the drive
// unchanged. Once writing starts, it stops at the first item the drive refuses, and the items
// before it stay written.
bool CBoardInterface::LoadPosTableFromFile(const std::string& path, CProgInterface* progress)
{
    m_fileProblem.clear();
    const std::uint32_t count = GetPosTableCount();
    if (count == 0) {
        m_fileProblem = "this drive has no position table";
        return false;
    }
    std::string text;
    if (!ReadFileFrame(path, text))
        return false;
    std::vector<std::optional<PosTableItem>> items;
    if (auto problem = CheckPosTableFile(text, count, items)) {
        m_fileProblem = problem->Describe();
        return false;
    }
    if (IsFileCut())
        return false;
    if (progress) {
        progress->SetBarRange(0, static_cast<int>(count));
        progress->SetBarStep(1);
        progress->SetBarPosition(0);
    }
    // All count items are written, not only those the file lists. The progress bar moves once per
    // item.
    for (std::uint32_t item = 0; item < count; ++item) {
        // An item the file does not hold is erased on the drive.
        const PosTableItem record = items[item].value_or(PosTableItem::Erased());
        if (!PosTableWriteItem(item, record, false)) {
            m_fileProblem = "item " + std::to_string(item) + " was not written";
            return false;
        }
        if (progress)
            progress->Advance();
    }
    return true;
}

} // namespace tavo
