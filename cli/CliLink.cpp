/*
 * Registers itself as the program's main-window link for its lifetime and turns each command error
 * box into a stored one-line failure instead of asking anyone.
 */
#include "cli/CliLink.h"

#include <cstdio>

namespace tavo::cli {

CCliLink::CCliLink(bool verbose) : m_verbose(verbose)
{
    SetMainWindowLink(this);
}

CCliLink::~CCliLink()
{
    SetMainWindowLink(nullptr);
}

void CCliLink::SendText(const std::string& text)
{
    if (m_verbose)
        std::fprintf(stderr, "%s\n", text.c_str());
}

CommandErrorAnswer CCliLink::AskCommandError(const XCommandErrorBox& box)
{
    std::string line;
    bool space = false;
    // Runs of spaces and newlines collapse to one space, and leading and trailing ones are
    // dropped: "failed.\n  Command" becomes "failed. Command".
    for (char c : box.text) {
        if (c == '\n' || c == ' ') {
            space = !line.empty();
            continue;
        }
        if (space)
            line += ' ';
        space = false;
        line += c;
    }
    m_lastFailure = line;
    m_lastCode = box.code;
    return CommandErrorAnswer::GiveUp;
}

std::optional<std::string> CCliLink::TakeLastFailure()
{
    // A moved-from optional stays engaged, so it is reset to leave no failure behind.
    auto f = std::move(m_lastFailure);
    m_lastFailure.reset();
    return f;
}

} // namespace tavo::cli
