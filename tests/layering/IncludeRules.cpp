/*
 * Checks #include lines against a layering table. Allowed maps each rule folder, which is either a
 * top folder or one of the application's sub-layers, to the folders it may include. FolderOf
 * resolves a path to its rule folder, preferring a two-level key such as "app/views" to the top
 * folder. Check parses one line: bracketed includes are tested only against the Qt rule, quoted
 * ones against the form, upward-path, unknown-folder and layer rules. Scan walks each top folder
 * under a root, sends every line mentioning "include" to Check, and reports violations by relative
 * path and 1-based line number.
 */
#include "layering/IncludeRules.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <regex>
#include <set>

namespace tavo::test {

namespace {

// base is taken by value, so the static core set is copied and never changed.
std::set<std::string> With(std::set<std::string> base, std::initializer_list<std::string> more)
{
    base.insert(more);
    return base;
}

// What each folder may include besides itself. Programs never include each
// other; the simulator speaks the protocol without the program's drive models.
// Inside the application: widgets know no drive window, the kit is the base of
// every drive window, the views build on it and the shell hosts them all.
const std::map<std::string, std::set<std::string>>& Allowed()
{
    // The five lower layers; every application layer and the cli may include all of them.
    static const std::set<std::string> core = {"platform", "link", "protocol", "models", "master"};
    // A folder including itself is allowed by Check's same-folder test, not by these sets. Keys
    // containing '/' are the application's layers.
    static const std::map<std::string, std::set<std::string>> allowed = {
        {"platform", {}},
        {"link", {"platform"}},
        {"protocol", {"platform", "link"}},
        {"models", {"platform", "link", "protocol"}},
        {"master", {"platform", "link", "protocol", "models"}},
        {"app/widgets", core},
        {"app/kit", With(core, {"app/widgets"})},
        {"app/views", With(core, {"app/widgets", "app/kit"})},
        {"app/shell", With(core, {"app/widgets", "app/kit", "app/views"})},
        {"app", With(core, {"app/widgets", "app/kit", "app/views", "app/shell"})},
        {"cli", core},
        // The Python module runs the simulator in-process as well.
        {"python", With(core, {"sim"})},
        {"sim", {"platform", "link", "protocol"}},
        {"updater", {"platform", "link"}},
        {"framebench", {"platform", "link"}},
    };
    return allowed;
}

// Returns everything before the first '/', or the whole string if it has none: "app/views" gives
// "app".
std::string TopOf(const std::string& unit)
{
    return unit.substr(0, unit.find('/'));
}

// The Qt rules test the top folder, so every application layer counts as a Qt folder.
const std::set<std::string> kQtFolders = {"app", "updater", "framebench"};

// The name must be longer than the extension, so a file called just ".h" is skipped.
bool IsSourceFile(const std::filesystem::path& p)
{
    const std::string name = p.filename().string();
    for (const char* ext : {".h", ".hpp", ".cpp", ".cpp.in", ".h.in"})
        if (name.size() > std::strlen(ext) && name.ends_with(ext))
            return true;
    return false;
}

} // namespace

// Built from the Allowed keys that have no '/', so the list follows the map's sorted key order.
const std::vector<std::string>& CIncludeRules::SourceFolders()
{
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> f;
        for (const auto& [name, _] : Allowed())
            if (name.find('/') == std::string::npos)
                f.push_back(name);
        return f;
    }();
    return folders;
}

// Worked cases: "app/views/motion/X.cpp" has top "app" and second slash at 9, and "app/views" is a
// key, so that is returned. "python/src/Module.cpp" falls back to "python", because "python/src"
// is not a key. "tests/app/x.cpp" has an unknown top folder and "README.md" has no slash, so both
// give none.
std::optional<std::string> CIncludeRules::FolderOf(const std::string& relativePath)
{
    const std::size_t slash = relativePath.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const std::string top = relativePath.substr(0, slash);
    if (Allowed().count(top) == 0)
        return std::nullopt;
    const std::size_t next = relativePath.find('/', slash + 1);
    if (next != std::string::npos) {
        const std::string sub = relativePath.substr(0, next);
        if (Allowed().count(sub) != 0)
            return sub;
    }
    return top;
}

std::optional<std::string> CIncludeRules::Check(const std::string& relativePath, const std::string& includeLine)
{
    static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
    static const std::regex bracketed(R"(^\s*#\s*include\s*<([^>]+)>)");
    const std::optional<std::string> folder = FolderOf(relativePath);
    // Files outside every rule folder are not checked at all.
    if (!folder)
        return std::nullopt;
    std::smatch m;
    // Bracketed includes are tested first. Non-Qt system headers always pass. regex_match must
    // cover the whole name, so <QString> and <QtWidgets/QDialog> are Qt, while a name such as
    // <Queue.hpp> is not.
    if (std::regex_search(includeLine, m, bracketed)) {
        const std::string header = m[1];
        const bool qt = std::regex_match(header, std::regex(R"(Q[A-Za-z0-9]*(\.h)?|Qt[A-Za-z0-9]*/.*)"));
        if (qt && kQtFolders.count(TopOf(*folder)) == 0)
            return "Qt header outside the Qt programs";
        return std::nullopt;
    }
    // Lines in neither form pass, for example a comment that merely mentions include.
    if (!std::regex_search(includeLine, m, quoted))
        return std::nullopt;
    const std::string header = m[1];
    // "ui_" headers are treated as Qt forms; this runs before the slash test, because such forms
    // sit beside the file.
    if (header.starts_with("ui_") && kQtFolders.count(TopOf(*folder)) == 0)
        return "Qt form outside the Qt programs";
    if (header.find("..") != std::string::npos)
        return "include by a path from the source root, not upwards";
    if (header.find('/') == std::string::npos)
        return std::nullopt; // beside the file, or generated for it
    const std::optional<std::string> targetFolder = FolderOf(header);
    // The message names the header's first path component, for example "unknown folder vendor".
    if (!targetFolder)
        return "unknown folder " + header.substr(0, header.find('/'));
    const std::string& target = *targetFolder;
    if (target == *folder)
        return std::nullopt;
    // at() cannot throw here, because FolderOf only returns keys of Allowed.
    if (Allowed().at(*folder).count(target) == 0)
        return *folder + " may not include " + target;
    return std::nullopt;
}

// filesRead is reset, not added to. A missing folder is skipped, and foldersSeen lists only the
// folders where at least one source file was read, in sorted order.
std::vector<CIncludeRules::Violation> CIncludeRules::Scan(const std::filesystem::path& root, std::size_t& filesRead,
                                                          std::vector<std::string>& foldersSeen)
{
    std::vector<Violation> violations;
    std::set<std::string> seen;
    filesRead = 0;
    for (const std::string& folder : SourceFolders()) {
        const std::filesystem::path dir = root / folder;
        if (!std::filesystem::is_directory(dir))
            continue;
        std::vector<std::filesystem::path> files;
        // Scanning "app" also reads its layers' files; Check resolves each file to its own layer
        // through FolderOf.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
            if (entry.is_regular_file() && IsSourceFile(entry.path()))
                files.push_back(entry.path());
        // The directory iterator's order is unspecified; sorting makes the report order stable.
        std::sort(files.begin(), files.end());
        for (const auto& path : files) {
            const std::string relative = std::filesystem::relative(path, root).generic_string();
            std::ifstream in(path);
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                // A cheap filter, so the regexes run only on lines that mention include.
                if (line.find("include") == std::string::npos)
                    continue;
                if (auto reason = Check(relative, line)) {
                    std::smatch m;
                    // Takes the text between the first quote or bracket pair for the report, and
                    // falls back to the whole line.
                    std::regex_search(line, m, std::regex(R"([<"]([^>"]+)[>"])"));
                    violations.push_back({relative, number, m.size() > 1 ? m[1].str() : line, *reason});
                }
            }
            ++filesRead;
            seen.insert(folder);
        }
    }
    foldersSeen.assign(seen.begin(), seen.end());
    return violations;
}

} // namespace tavo::test
