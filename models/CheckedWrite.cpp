/*
 * Writes parameter values one by one, then reads back each value the drive accepted. The progress
 * bar allows two steps per requested value, one for the write and one for the read-back. Refused
 * writes are reported and skipped in the read-back, so the bar stops short. For example, with 5
 * values and 1 refused, the range is 10 and the bar ends at 9. A cancel stops the writes but not
 * the read-back.
 */
#include "models/CheckedWrite.h"

#include "models/BoardInterface.h"
#include "models/ProgInterface.h"

namespace tavo {

XCheckedWriteReport WriteParametersChecked(CBoardInterface& drive, const std::vector<XParamWrite>& writes,
                                           CProgInterface* progress)
{
    XCheckedWriteReport report;
    if (progress) {
        progress->SetBarRange(0, static_cast<int>(writes.size() * 2));
        progress->SetBarStep(1);
        progress->SetBarPosition(0);
    }
    std::vector<XParamWrite> written;
    for (const XParamWrite& w : writes) {
        if (progress && progress->IsCancelled()) {
            report.cancelled = true;
            break;
        }
        if (drive.SetParameter(w.param, w.value))
            written.push_back(w);
        else
            report.failures.push_back("parameter " + std::to_string(w.param) + " = " + std::to_string(w.value) +
                                      " was not written");
        if (progress)
            progress->Advance();
    }
    CheckParametersHeld(drive, written, report, progress);
    return report;
}

void CheckParametersHeld(CBoardInterface& drive, const std::vector<XParamWrite>& wanted, XCheckedWriteReport& report,
                         CProgInterface* progress)
{
    for (const XParamWrite& w : wanted) {
        if (progress)
            progress->Advance();
        // A failed read and a value mismatch each add one line. The comparison uses the cached
        // value that ReadParameter has just refreshed.
        if (!drive.ReadParameter(w.param))
            report.failures.push_back("parameter " + std::to_string(w.param) + " could not be read back");
        else if (drive.GetParameter(w.param) != w.value)
            report.failures.push_back("parameter " + std::to_string(w.param) + ": wrote " + std::to_string(w.value) +
                                      ", the drive holds " + std::to_string(drive.GetParameter(w.param)));
    }
}

} // namespace tavo
