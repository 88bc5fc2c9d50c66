#include "models/ProfileFile.h"

#include <sys/stat.h>

namespace tavo {

bool OpenProfileForUpdate(CProfile& profile, const std::string& path)
{
    if (profile.Load(path))
        return true;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return true; // a new file
    // Only an empty regular file may start empty; anything else is kept as it is.
    return S_ISREG(st.st_mode) && st.st_size == 0;
}

} // namespace tavo
