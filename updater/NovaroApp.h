#pragma once
#include "updater/NovaroArgs.h"

#include <string>
#include <vector>

namespace tavo {

// Novaro's application object: reads the command line, shows the updater
// window and ends when it closes.
class CNovaroApp {
public:
    CNovaroApp(int argc, char** argv);
    int Run();

private:
    std::vector<std::string> m_argv;
    CNovaroArgs m_args;
};

} // namespace tavo
