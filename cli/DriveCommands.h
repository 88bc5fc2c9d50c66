#pragma once
#include <string>
#include <vector>

namespace tavo::cli {

class CCliSession;
using Args = std::vector<std::string>;

int RunScan(CCliSession& session, const Args& args);
int RunStatus(CCliSession& session, const Args& args);
int RunWatch(CCliSession& session, const Args& args);
int RunParam(CCliSession& session, const Args& args);
int RunParamDiff(CCliSession& session, const Args& args);
int RunBackup(CCliSession& session, const Args& args);
int RunRestore(CCliSession& session, const Args& args);
// journal: the fault journal (no line needed).
int RunJournal(const Args& args, bool json);
// line check DIR: the line against a backup.
int RunLine(CCliSession& session, const Args& args);
int RunIo(CCliSession& session, const Args& args);
int RunPosTable(CCliSession& session, const Args& args);
// The scope's capture of one drive into the scope's CSV.
int RunRecord(CCliSession& session, const Args& args);
// move, jog, origin, stop, estop, servo, alarm-reset, clear-pos
int RunMotion(CCliSession& session, const std::string& command, const Args& args);
bool IsMotionCommand(const std::string& command);

} // namespace tavo::cli
