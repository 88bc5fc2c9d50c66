/*
 * Writes a scope capture as CSV text: comment lines about the drive, a header row naming time, the
 * chosen traces and the flag columns, then one row per sample. ScopeTraceColumn and
 * ScopeTraceValue map each trace to its column name and sample field, and each flag column is read
 * as a single bit of the sample's axis status.
 */
#include "models/ScopeCsv.h"

#include <cstdio>

namespace tavo {

const char* ScopeTraceColumn(ScopeTrace trace)
{
    switch (trace) {
    case ScopeTrace::CommandPos:
        return "command_pos_pulse";
    case ScopeTrace::ActualPos:
        return "actual_pos_pulse";
    case ScopeTrace::ActualVel:
        return "actual_vel_pps";
    case ScopeTrace::PosError:
        return "pos_error_pulse";
    }
    // Reached only for a value outside the four named traces.
    return "";
}

std::int32_t ScopeTraceValue(const XScopeSample& sample, ScopeTrace trace)
{
    switch (trace) {
    case ScopeTrace::CommandPos:
        return sample.commandPos;
    case ScopeTrace::ActualPos:
        return sample.actualPos;
    case ScopeTrace::ActualVel:
        return sample.actualVel;
    case ScopeTrace::PosError:
        return sample.posError;
    }
    return 0;
}

namespace {
// A flag name goes into one CSV field: no separators or quotes in it.
std::string FieldName(const std::string& name)
{
    std::string out;
    // Each separator or quote becomes '_', so "a,b" gives "a_b"; other characters are kept.
    for (char c : name)
        out += (c == ',' || c == '"' || c == '\n' || c == '\r') ? '_' : c;
    return out;
}
} // namespace

std::string ScopeCsvFlagColumn(const std::string& flagName)
{
    return FieldName(flagName);
}

std::string ScopeCsvText(const XScopeCsvHeader& header, std::span<const XScopeSample> samples,
                         std::span<const ScopeTrace> traces, std::span<const XScopeFlagColumn> flags)
{
    std::string text;
    char line[160];
    std::snprintf(line, sizeof line, "# drive: COM%u slave %u\n# model: %s\n# baud: %u\n", header.port,
                  header.slave, FieldName(header.model).c_str(), header.baud);
    text += line;
    // Notes are written as given, without passing through FieldName.
    for (const std::string& note : header.notes)
        text += "# " + note + "\n";
    text += "time_s";
    for (ScopeTrace t : traces)
        text += std::string(",") + ScopeTraceColumn(t);
    for (const auto& f : flags)
        text += "," + FieldName(f.name);
    text += '\n';
    // Time zero is the header's instant, else the first sample, else 0 when there are no samples;
    // with t0 at 1000000000 ns, a sample at 1500000000 ns is written as 0.500000.
    const std::int64_t t0 = header.timeZeroNs ? *header.timeZeroNs : samples.empty() ? 0 : samples.front().timeNs;
    for (const XScopeSample& s : samples) {
        std::snprintf(line, sizeof line, "%.6f", static_cast<double>(s.timeNs - t0) / 1e9);
        text += line;
        for (ScopeTrace t : traces)
            text += "," + std::to_string(ScopeTraceValue(s, t));
        for (const auto& f : flags)
            text += (s.axisStatus >> f.bit) & 1u ? ",1" : ",0";
        text += '\n';
    }
    return text;
}

} // namespace tavo
