#pragma once
#include <vector>

namespace tavo {

// Fills `ports` with the COM numbers present, in the order found.
void EnumerateComPorts(std::vector<unsigned>& ports);

} // namespace tavo
