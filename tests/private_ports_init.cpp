// Linked into every test program: its pseudo-terminals are registered in a
// folder of its own, so test programs running side by side never meet, and the
// alarms its drives raise go into a fault journal of its own, not the one a
// user of the build tree reads.
#include "support/PtyLine.h"

#include <cstdlib>
#include <string>

namespace {
const bool g_privatePorts = [] {
    const std::string dir = tavo::test::UsePrivatePortsDir();
    ::setenv("TAVO_FAULT_JOURNAL", (dir + "/fault-journal.sqlite").c_str(), 0);
    return true;
}();
} // namespace
