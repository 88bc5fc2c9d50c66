/*
 * Compares, defaults, reads and exports a drive's parameters through CBoardInterface. Values are
 * indexed by parameter number. CompareParameters yields difference rows that FormatParamDiffCsv
 * turns into CSV, and defaults come from each parameter's CParamItemInfo, taken as 0 where a
 * parameter has none.
 */
#include "models/ParamCompare.h"

#include "models/BoardInterface.h"
#include "models/CsvField.h"

namespace tavo {

std::vector<XParamDiff> CompareParameters(const CBoardInterface& drive, const std::vector<std::int32_t>& other)
{
    std::vector<XParamDiff> rows;
    const std::uint32_t count = drive.GetParameterCount();
    // Stops at the shorter of the drive's count and other, so a short other list compares only its
    // prefix.
    for (std::uint32_t p = 0; p < count && p < other.size(); ++p) {
        const std::int32_t mine = drive.GetParameter(p);
        if (mine == other[p])
            continue;
        const CParamItemInfo* info = drive.GetParamItemInfo(p);
        rows.push_back({p, mine, other[p], info ? info->GetDefault() : 0});
    }
    return rows;
}

std::vector<std::int32_t> DefaultParameterValues(const CBoardInterface& drive)
{
    std::vector<std::int32_t> values;
    const std::uint32_t count = drive.GetParameterCount();
    for (std::uint32_t p = 0; p < count; ++p) {
        const CParamItemInfo* info = drive.GetParamItemInfo(p);
        values.push_back(info ? info->GetDefault() : 0);
    }
    return values;
}

bool WriteDefaultParameters(CBoardInterface& drive)
{
    // LoadAllParameters must succeed before any write starts.
    if (!drive.LoadAllParameters())
        return false;
    for (std::uint32_t p = 0; p < drive.GetParameterCount(); ++p)
        if (const CParamItemInfo* info = drive.GetParamItemInfo(p))
            if (!drive.SetParameter(p, info->GetDefault()))
                return false;
    return true;
}

bool ReadParameterValues(CBoardInterface& drive, std::vector<std::int32_t>& values)
{
    // On a failed read, values keeps the ones read before it.
    values.clear();
    const std::uint32_t count = drive.GetParameterCount();
    for (std::uint32_t p = 0; p < count; ++p) {
        if (!drive.ReadParameter(p))
            return false;
        values.push_back(drive.GetParameter(p));
    }
    return true;
}

std::string FormatParamDiffCsv(const CBoardInterface& drive, const std::vector<XParamDiff>& rows,
                               const std::string& thisTitle, const std::string& otherTitle)
{
    // Rows end with CRLF; titles, names and units pass through CsvField while numbers are written
    // bare.
    std::string csv = "No.,Name,Unit," + CsvField(thisTitle) + "," + CsvField(otherTitle) + ",Default\r\n";
    for (const XParamDiff& row : rows) {
        const CParamItemInfo* info = drive.GetParamItemInfo(row.param);
        csv += std::to_string(row.param) + "," + CsvField(info ? info->GetName() : std::string()) + "," +
               CsvField(info ? info->GetUnit() : std::string()) + "," + std::to_string(row.mine) + "," +
               std::to_string(row.other) + "," + std::to_string(row.def) + "\r\n";
    }
    return csv;
}

} // namespace tavo
