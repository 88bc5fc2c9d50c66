#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tavo {

class CBoardInterface;

// One parameter whose value on this drive differs from the other side.
struct XParamDiff {
    std::uint32_t param = 0;
    std::int32_t mine = 0;
    std::int32_t other = 0;
    std::int32_t def = 0;
};

// The rows where the drive's cached values differ from `other` (values by
// parameter number; parameters past its end are not compared).
std::vector<XParamDiff> CompareParameters(const CBoardInterface& drive, const std::vector<std::int32_t>& other);

// The definitions' default of every parameter of the drive.
std::vector<std::int32_t> DefaultParameterValues(const CBoardInterface& drive);

// Writes the definitions' default into every parameter of the drive's RAM,
// each a checked write; false at the first that failed.
bool WriteDefaultParameters(CBoardInterface& drive);

// Reads every parameter from the drive (the cache follows); false when one
// could not be read.
bool ReadParameterValues(CBoardInterface& drive, std::vector<std::int32_t>& values);

// The comparison as CSV text: number, name, unit, this drive, the other, default.
std::string FormatParamDiffCsv(const CBoardInterface& drive, const std::vector<XParamDiff>& rows,
                               const std::string& thisTitle, const std::string& otherTitle);

} // namespace tavo
