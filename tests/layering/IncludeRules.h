#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {

// The include order of the source folders: a folder may include only the
// folders it builds on, and the Qt headers only in the Qt programs.
class CIncludeRules {
public:
    struct Violation {
        std::string file; // relative to the source root
        int line;
        std::string include; // the text between the quotes or brackets
        std::string reason;
    };

    // The top source folders the rules know, in no particular order.
    static const std::vector<std::string>& SourceFolders();
    // The folder whose rules a file follows: its top folder, or the layer of
    // the application it is in ("app/views/motion/X.cpp" -> "app/views",
    // "app/main.cpp" -> "app"); none for a file outside them.
    static std::optional<std::string> FolderOf(const std::string& relativePath);

    // Why an include of that file is not allowed; none when it is.
    static std::optional<std::string> Check(const std::string& relativePath, const std::string& includeLine);

    // Every include line of every source file under root.
    static std::vector<Violation> Scan(const std::filesystem::path& root, std::size_t& filesRead,
                                       std::vector<std::string>& foldersSeen);
};

} // namespace tavo::test
