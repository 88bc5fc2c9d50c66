// Linked into every test program: its pseudo-terminals are registered in a
// folder of its own, so test programs running side by side never meet.
#include "support/PtyLine.h"

namespace {
const bool g_privatePorts = (tavo::test::UsePrivatePortsDir(), true);
}
