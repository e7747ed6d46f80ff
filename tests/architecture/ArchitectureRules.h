#pragma once

// The layer boundaries of the project's own sources, and a check of the include lines and the library graph against
// them. Plain C++: the check reads the source tree and the link graph CMake writes, nothing of JUCE.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace dizoda::architecture
{
// A group of files by folder, relative to the source tree with '/' separators ("gui/pages/"): a file belongs to the
// group when its path starts with one of the folders and with none of the exceptions.
struct FolderSet
{
    std::vector<std::string> folders;
    std::vector<std::string> except;

    bool holds (const std::string& relativePath) const;
};

// One boundary: no file of `from` includes a file of `forbidden`, nor (when `noJuceGui` is set) a JUCE GUI header.
struct IncludeRule
{
    std::string name;
    FolderSet from;
    FolderSet forbidden;
    bool noJuceGui = false;
};

// The project's boundaries.
const std::vector<IncludeRule>& projectRules();

// The folders whose files are checked (the project's own code; never tests, benchmarks or build folders).
const std::vector<std::string>& checkedFolders();

struct Violation
{
    std::string file;        // relative to the source tree
    int line = 0;
    std::string includeLine; // the line as it stands, trimmed
    std::string included;    // the file it names (relative), or the JUCE header
    std::string rule;

    std::string describe() const;
};

struct IncludeCheck
{
    std::vector<Violation> violations;
    int filesRead = 0;
    int includesResolved = 0; // quoted or angled includes that named a file of the tree
};

// Reads every source file below the checked folders of `root` and checks each include line against `rules`. A
// quoted include is looked up like the compiler does: beside the including file first, then by its path anywhere in
// the checked folders (includes go through include directories by bare file name or by a short path such as
// "pages/PanelEditorLayout.h"). An include that names more than one file of the tree is reported as a violation of
// its own, because which file it gets then depends on the order of the include directories. Includes that name no
// file of the tree (the standard library, the system, generated headers) are left alone, apart from JUCE's GUI
// modules. A rule whose folders hold no file simply finds nothing.
IncludeCheck checkIncludes (const std::filesystem::path& root,
                            const std::vector<IncludeRule>& rules,
                            const std::vector<std::string>& folders);

// The project's targets and the project targets each links, as CMake writes them at configure time (one line per
// target: "<target>: <dependency> <dependency> ...", lines starting with '#' are comments).
using LinkGraph = std::map<std::string, std::set<std::string>>;

LinkGraph parseLinkGraph (const std::string& text);

// Every cycle of the graph, one per group of targets that reach each other, each written as
// "a -> b -> c -> a"; a target that links itself counts too. Empty when there is none.
std::vector<std::string> findCycles (const LinkGraph& graph);
} // namespace dizoda::architecture
