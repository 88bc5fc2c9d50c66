/*
 * Collects the COM port numbers the platform lists, replacing whatever the vector held.
 */
#include "link/PortEnumeration.h"

#include "platform/ComPorts.h"

namespace tavo {

void EnumerateComPorts(std::vector<unsigned>& ports)
{
    ports.clear();
    for (const auto& entry : ListComPorts())
        ports.push_back(entry.number);
}

} // namespace tavo
