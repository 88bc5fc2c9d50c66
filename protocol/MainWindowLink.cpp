#include "protocol/MainWindowLink.h"

#include <atomic>

namespace tavo {

namespace {
std::atomic<CMainWindowLink*> g_mainWindowLink{nullptr};
}

void SetMainWindowLink(CMainWindowLink* link)
{
    g_mainWindowLink.store(link);
}

CMainWindowLink* GetMainWindowLink()
{
    return g_mainWindowLink.load();
}

CommandErrorAnswer ReportCommandError(const std::string& command, std::uint8_t code, bool onWorkerThread,
                                      std::uint32_t portSlave)
{
    // The worker never opens a box: it acts on the code itself.
    if (onWorkerThread)
        return CommandErrorAnswer::GiveUp;
    CMainWindowLink* link = GetMainWindowLink();
    if (!link)
        return CommandErrorAnswer::GiveUp;
    XCommandErrorBox box = MakeCommandErrorBox(command, code);
    box.portSlave = portSlave;
    CommandErrorAnswer answer = link->AskCommandError(box);
    // Only a retryable box can bring the command back.
    if (box.buttons != ErrorBoxButtons::RetryCancel)
        return CommandErrorAnswer::GiveUp;
    return answer;
}

} // namespace tavo
