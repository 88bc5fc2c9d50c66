#include "models/ProfileFile.h"

#include <filesystem>
#include <fstream>

namespace tavo {

bool OpenProfileForUpdate(CProfile& profile, const std::string& path)
{
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (profile.Load(path))
        return true;
    if (exists) {
        // An empty file loads as nothing; anything else that failed is kept as it is.
        std::ifstream in(path, std::ios::binary);
        return in.is_open() && in.peek() == std::ifstream::traits_type::eof();
    }
    return true;
}

} // namespace tavo
