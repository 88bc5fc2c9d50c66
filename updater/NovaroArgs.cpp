/*
 * Turns the command line into CNovaroArgs: options are matched first, every other word fills the
 * next positional field, and only the first problem found is kept as the error.
 */
#include "updater/NovaroArgs.h"

namespace tavo {

CNovaroArgs ParseNovaroArgs(const std::vector<std::string>& argv)
{
    CNovaroArgs args;
    // Positional words fill manifest URL, GUID, program path and window title in that order,
    // wherever options stand between them.
    std::string* positional[] = {&args.manifestUrl, &args.guid, &args.programPath, &args.windowTitle};
    std::size_t next = 0;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        // A trailing --screenshot with no file name does not match here and is reported by the
        // "--" check below.
        if (argv[i] == "--screenshot" && i + 1 < argv.size()) {
            args.screenshotPath = argv[++i];
            continue;
        }
        if (argv[i] == "--help") {
            args.help = true;
            continue;
        }
        // No argument TavoMOTION passes begins with "--" (single dashes stay
        // arguments: a title may begin with one).
        if (argv[i].rfind("--", 0) == 0) {
            if (args.error.empty())
                args.error = argv[i] == "--screenshot" ? "--screenshot needs a file name" : "unknown option " + argv[i];
            continue;
        }
        if (next < 4)
            *positional[next++] = argv[i];
        else if (args.error.empty())
            args.error = "unexpected argument \"" + argv[i] + "\"";
    }
    // With --screenshot, missing positionals are allowed: "Novaro --screenshot a.png" has no
    // error, while "Novaro url id" gets "missing arguments".
    if (args.error.empty() && !args.help && next < 4 && args.screenshotPath.empty())
        args.error = next == 0 ? "no arguments" : "missing arguments";
    return args;
}

const char* NovaroUsage()
{
    return "usage: Novaro MANIFEST-URL APPLICATION-ID PROGRAM-PATH WINDOW-TITLE [--screenshot PNG]\n"
           "       Novaro --screenshot PNG\n"
           "       Novaro --help\n"
           "Checks the update manifest at MANIFEST-URL for a newer version of the program\n"
           "APPLICATION-ID installed at PROGRAM-PATH and, when the user agrees, closes its\n"
           "window WINDOW-TITLE and runs the installer. TavoMOTION starts it this way.\n";
}

} // namespace tavo
