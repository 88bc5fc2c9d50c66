#pragma once
#include <string>
#include <vector>

namespace tavo::cli {

// `tavoctl ports`: one line per port, "COM<N>\t<device>" (or one JSON document).
int RunPorts(const std::vector<std::string>& args, bool json);
// `tavoctl frame SLAVE TYPE [BYTE...]`: the stuffed request frame as hex pairs
// (or its bytes as JSON numbers).
int RunFrame(const std::vector<std::string>& args, bool json);

} // namespace tavo::cli
