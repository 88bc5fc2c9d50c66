#pragma once
#include <string>
#include <vector>

namespace tavo::cli {

// `tavoctl ports`: one line per port, "COM<N>\t<device>".
int RunPorts(const std::vector<std::string>& args);
// `tavoctl frame SLAVE TYPE [BYTE...]`: the stuffed request frame as hex pairs.
int RunFrame(const std::vector<std::string>& args);

} // namespace tavo::cli
