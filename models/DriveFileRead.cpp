/*
 * Reads drive files and judges whether they arrived whole. This suite's saves carry a Suite key in
 * [Info] and an [End] section that counts every other entry; WriteEndMark computes that count and
 * ReadDriveFileFrame recounts it. The frame reader refuses files that are unreadable, in UTF-16 or
 * unparsable, and a header without a model. It records a missing or mismatched end mark in `cut`,
 * and the two wrappers decide whether `cut` or a wrong model refuses the file.
 */
#include "models/DriveFileRead.h"

#include "models/DriveFileLimits.h"
#include "models/IniText.h"
#include "models/ModelFileHeader.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cerrno>

namespace tavo {

namespace {

// A byte order mark in either order answers at once. Otherwise at least a third of the first 64
// bytes must be zero, over at least 4 bytes: "AB" in UTF-16 is 4 bytes with 2 zeros, and 2 * 3 = 6
// >= 4.
bool IsUtf16(const std::string& text)
{
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF')))
        return true;
    // Without a byte order mark: ASCII text in UTF-16 has a zero in every other byte.
    const std::size_t probe = std::min<std::size_t>(text.size(), 64);
    std::size_t zeros = 0;
    for (std::size_t i = 0; i < probe; ++i)
        zeros += text[i] == '\0';
    return probe >= 4 && zeros * 3 >= probe;
}

} // namespace

void WriteEndMark(CProfile& profile)
{
    // The old end section is removed first so its own Entries key is not counted. With 3 keys in
    // [Info] and 10 in another section, Entries becomes 13.
    profile.DeleteSection(kEndSection);
    std::size_t entries = 0;
    for (const std::string& section : profile.Sections())
        entries += profile.Keys(section).size();
    profile.SetString(kEndSection, kEntriesKey, std::to_string(entries));
}

void RefreshEndMark(CProfile& profile)
{
    // Only a file that already carries the suite's mark gets a new end mark; other files are left
    // unmarked.
    if (profile.HasKey(kInfoSection, kSuiteKey))
        WriteEndMark(profile);
}

std::string XDriveFileText::Warning(const std::string& path) const
{
    if (checkedWhole || cut)
        return {};
    return path + " was not saved by " + kSuiteName + " (or by an older version): it cannot be checked whole";
}

std::optional<XFileProblem> ReadDriveFileFrame(const std::string& path, XDriveFileText& out)
{
    out = {};
    std::string error;
    if (!ReadWholeFile(path, kMaxDriveFileBytes, out.text, &error)) {
        // errno is matched to give a plain cause for the common refusals; any other failure keeps
        // the reader's own error text.
        switch (errno) {
        case ENOENT:
            return XFileProblem{0, "the file does not exist"};
        case EISDIR:
            return XFileProblem{0, "this is a folder, not a file"};
        case EINVAL:
            return XFileProblem{0, "this is not a regular file (a pipe, a device or a socket)"};
        case EFBIG:
            return XFileProblem{0, "the file is larger than " + std::to_string(kMaxDriveFileBytes) +
                                       " bytes, which no drive file is"};
        default:
            return XFileProblem{0, error};
        }
    }
    if (IsUtf16(out.text))
        return XFileProblem{0, "the file is in UTF-16; only plain text (ASCII or UTF-8) is read"};
    CIniText ini;
    if (auto problem = ini.Parse(out.text))
        return problem;
    if (const CIniText::Entry* e = ini.Find(kInfoSection, kModelKey))
        out.model = e->value;
    if (const CIniText::Entry* e = ini.Find(kInfoSection, kBackupIdKey))
        out.backupId = e->value;
    // A header was always written with its model: one without is cut short.
    if (ini.HasSection(kInfoSection) && out.model.empty())
        return XFileProblem{ini.SectionLine(kInfoSection), "the [Info] header names no drive model: the file was "
                                                           "cut short or damaged"};
    const CIniText::Entry* suite = ini.Find(kInfoSection, kSuiteKey);
    if (!suite)
        return std::nullopt; // a file from before the mark: loads, unchecked
    const CIniText::Entry* end = ini.Find(kEndSection, kEntriesKey);
    if (!end) {
        out.cut = XFileProblem{0, "the file lacks its end mark ([" + std::string(kEndSection) + "]): it was cut short"};
        return std::nullopt;
    }
    const std::vector<const CIniText::Entry*> all = ini.Entries();
    std::size_t counted = 0;
    // Entries of [End] itself are not counted, matching WriteEndMark. An entry below the end line
    // means text was added after the mark.
    for (const CIniText::Entry* e : all) {
        if (EqualNoCase(e->section, kEndSection))
            continue;
        if (e->line > end->line) {
            out.cut = XFileProblem{e->line, "an entry after the end mark on line " + std::to_string(end->line)};
            return std::nullopt;
        }
        ++counted;
    }
    // The value must parse as a whole number equal to the count; "12" against 13 counted entries,
    // or "x", is recorded as cut.
    const auto entries = ParseWholeNumber(end->value);
    if (!entries || *entries != static_cast<std::int64_t>(counted)) {
        out.cut = XFileProblem{end->line, "the end mark counts " + end->value + " entries, the file holds " +
                                              std::to_string(counted) + ": it was cut or changed"};
        return std::nullopt;
    }
    out.checkedWhole = true;
    return std::nullopt;
}

std::optional<XFileProblem> ReadDriveFileText(const std::string& path, XDriveFileText& out)
{
    if (auto problem = ReadDriveFileFrame(path, out))
        return problem;
    // A cut file is refused here only after the frame check found nothing worse.
    return out.cut;
}

std::optional<XFileProblem> ReadDriveFileFor(const std::string& path, const std::string& modelName, XDriveFileText& out)
{
    if (auto problem = ReadDriveFileFrame(path, out))
        return problem;
    if (out.model.empty())
        return XFileProblem{0, "the file names no drive model"};
    if (!EqualNoCase(out.model, modelName))
        return XFileProblem{0, "the file is for a " + out.model + " drive, not a " + modelName};
    return std::nullopt; // `cut` left to the caller
}

} // namespace tavo
