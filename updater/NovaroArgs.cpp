#include "updater/NovaroArgs.h"

namespace tavo {

CNovaroArgs ParseNovaroArgs(const std::vector<std::string>& argv)
{
    CNovaroArgs args;
    std::string* positional[] = {&args.manifestUrl, &args.guid, &args.programPath, &args.windowTitle};
    std::size_t next = 0;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        if (argv[i] == "--screenshot" && i + 1 < argv.size()) {
            args.screenshotPath = argv[++i];
            continue;
        }
        if (next < 4)
            *positional[next++] = argv[i];
    }
    return args;
}

} // namespace tavo
