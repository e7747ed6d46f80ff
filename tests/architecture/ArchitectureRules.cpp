/*
 * Finds include lines that cross folder boundaries, and cycles among linked libraries. For the
 * includes, readTree first lists the source files, then checkIncludes takes the lines of each file
 * from includeLines, lets SourceTree::resolve find the file they name, and asks the FolderSets of
 * the rules about both ends. The link graph is a separate path: parseLinkGraph turns text into a
 * map that findCycles searches. Files are known throughout by their path relative to the root with
 * '/' separators, which is what lets a plain prefix comparison stand for "lies in this folder".
 */
#include "ArchitectureRules.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace dizoda::architecture
{
namespace
{
    // A text shorter than the prefix is simply unequal, since compare() cuts the length to what is
    // there. An empty prefix matches any text.
    bool startsWith (const std::string& text, const std::string& prefix)
    {
        return text.compare (0, prefix.size(), prefix) == 0;
    }

    // Removes the '\r' too, so files with Windows line ends give the same lines as others. A text
    // of blanks alone becomes empty.
    std::string trimmed (const std::string& text)
    {
        const auto first = text.find_first_not_of (" \t\r\n");
        if (first == std::string::npos)
            return {};
        const auto last = text.find_last_not_of (" \t\r\n");
        return text.substr (first, last - first + 1);
    }

    // The comparison is case-sensitive and the extension includes its dot, so "Knob.h" passes and
    // "Knob.H" does not.
    bool isSourceFile (const fs::path& path)
    {
        static const std::set<std::string> extensions { ".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".mm", ".inl" };
        return extensions.count (path.extension().string()) != 0;
    }

    // JUCE's modules that draw or make windows. juce_audio_processors reaches juce_gui_basics too (the plug-in's
    // editor is a Component), but the engine needs it for the processor, so only the GUI modules themselves count.
    bool isJuceGuiHeader (const std::string& included)
    {
        // The closing slash ties the match to the module's folder, as in
        // "juce_graphics/juce_graphics.h".
        static const std::vector<std::string> guiModules { "juce_gui_basics/", "juce_gui_extra/", "juce_opengl/", "juce_graphics/" };
        return std::any_of (guiModules.begin(), guiModules.end(), [&] (const auto& module) { return startsWith (included, module); });
    }

    // Two views of the same paths, filled together by readTree and only read afterwards.
    struct SourceTree
    {
        // Being sorted, it also gives checkIncludes a fixed order of files to report in.
        std::set<std::string> files;                             // relative, '/'-separated
        std::map<std::string, std::vector<std::string>> byName;  // file name -> files of that name

        // Which files of the tree an include of `file` names: beside the including file first (the compiler's first
        // place for a quoted include), then any file whose path ends with the include's path.
        std::vector<std::string> resolve (const std::string& file, const std::string& included, bool quoted) const
        {
            if (quoted)
            {
                // Works on the text of the path and removes "..": from gui/pages/models/,
                // "../PanelSequencer.h" becomes gui/pages/PanelSequencer.h.
                const auto beside = (fs::path (file).parent_path() / included).lexically_normal().generic_string();
                // Returning here keeps files of the same name elsewhere from making the include
                // ambiguous. updater/app/MainComponent.cpp gets its own header although
                // transfer-tool/app/ has one too.
                if (files.count (beside) != 0)
                    return { beside };
            }
            const auto name = fs::path (included).filename().string();
            const auto found = byName.find (name);
            // No file of that name in the tree, as with <vector>.
            if (found == byName.end())
                return {};
            std::vector<std::string> matches;
            // The character before the matched ending must be a slash, or "core/BankFile.h" would
            // also match a folder such as "hardcore/". The size test comes first because the
            // subtractions after it would wrap around for a shorter candidate.
            for (const auto& candidate : found->second)
                if (candidate == included || (candidate.size() > included.size()
                                               && candidate.compare (candidate.size() - included.size(), included.size(), included) == 0
                                               && candidate[candidate.size() - included.size() - 1] == '/'))
                    matches.push_back (candidate);
            return matches;
        }
    };

    SourceTree readTree (const fs::path& root, const std::vector<std::string>& folders)
    {
        SourceTree tree;
        for (const auto& folder : folders)
        {
            const auto top = root / folder;
            std::error_code error;
            // A listed folder may be absent; it then adds no files and is no error.
            if (! fs::is_directory (top, error))
                continue;
            for (auto it = fs::recursive_directory_iterator (top, fs::directory_options::skip_permission_denied, error);
                 it != fs::recursive_directory_iterator(); it.increment (error))
            {
                if (error)
                    break;
                if (it->is_directory() && startsWith (it->path().filename().string(), "."))
                {
                    // Must be called before the iterator moves on; with the continue alone, the
                    // walk would still go down into the hidden folder.
                    it.disable_recursion_pending();
                    continue;
                }
                if (! it->is_regular_file() || ! isSourceFile (it->path()))
                    continue;
                const auto relative = it->path().lexically_relative (root).generic_string();
                // If the given folders overlap, a file is met twice. Entering it by name just once
                // matters, because a second entry would make each include of it look ambiguous.
                if (tree.files.insert (relative).second)
                    tree.byName[it->path().filename().string()].push_back (relative);
            }
        }
        return tree;
    }

    struct IncludeLine
    {
        int line;
        std::string text;
        std::string included;
        bool quoted;
    };

    // The include lines of a file. A line comment never matches (the line does not start with '#'); a block comment
    // that starts a line is skipped to its end, so an include written inside one is not taken for code.
    std::vector<IncludeLine> includeLines (const fs::path& path)
    {
        // The first group is the opening quote or bracket, which tells the two forms apart, and
        // the second is the path. Blanks are allowed around the '#', so "#  include <x.h>"
        // matches.
        static const std::regex includePattern (R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
        std::vector<IncludeLine> found;
        std::ifstream in (path);
        std::string line;
        bool inBlockComment = false;
        // The count starts at 1 and goes up in the loop header, so lines passed over with continue
        // are counted as well.
        for (int number = 1; std::getline (in, line); ++number)
        {
            auto text = trimmed (line);
            if (inBlockComment || startsWith (text, "/*"))
            {
                const auto end = text.find ("*/", inBlockComment ? 0 : 2);
                inBlockComment = end == std::string::npos;
                continue;
            }
            std::smatch match;
            // The match points into text, which ends with this pass of the loop, so the parts are
            // stored as strings of their own.
            if (std::regex_search (text, match, includePattern))
                found.push_back ({ number, text, match[2].str(), match[1].str() == "\"" });
        }
        return found;
    }

    std::string joined (const std::vector<std::string>& items, const std::string& separator)
    {
        std::string text;
        for (const auto& item : items)
            text += (text.empty() ? "" : separator) + item;
        return text;
    }
} // namespace

// With the forbidden set of the librarian core's rule, librarian/PanelLibrarian.h is held through
// "librarian/", while librarian/core/BankFile.h is taken out again by the exception. A set without
// folders holds nothing.
bool FolderSet::holds (const std::string& relativePath) const
{
    const auto under = [&] (const std::string& folder) { return startsWith (relativePath, folder); };
    return std::any_of (folders.begin(), folders.end(), under) && std::none_of (except.begin(), except.end(), under);
}

// A file can fall under several rules, as librarian/core/ does under its own and the librarian's,
// and each is checked. Folders here need their closing slash: "gui" alone would also match a
// folder that merely begins with it.
const std::vector<IncludeRule>& projectRules()
{
    static const std::vector<IncludeRule> rules {
        { "the engine includes no GUI",
          { { "engine/", "outside/", "alsa/", "threads/" }, {} },
          { { "gui/", "librarian/" }, {} },
          true },
        { "the controls include no page, shell or librarian",
          { { "gui/controls/" }, {} },
          { { "gui/pages/", "gui/shell/", "librarian/" }, {} },
          false },
        { "the pages and the librarian include no shell header",
          { { "gui/pages/", "librarian/" }, {} },
          { { "gui/shell/" }, {} },
          false },
        { "the librarian core includes no GUI",
          { { "librarian/core/" }, {} },
          { { "gui/", "librarian/" }, { "librarian/core/" } },
          true },
        { "the pages' models include no GUI",
          { { "gui/pages/models/" }, {} },
          { { "gui/", "librarian/" }, { "gui/pages/models/", "librarian/core/" } },
          true },
        { "the other programs include nothing of the engine",
          { { "transfer-tool/", "updater/", "porthandler/" }, {} },
          { { "engine/" }, {} },
          false },
    };
    return rules;
}

// These names are appended to the root and so carry no slash at the end. The list also limits what
// an include can resolve to: a file outside these folders is treated like a system header.
const std::vector<std::string>& checkedFolders()
{
    static const std::vector<std::string> folders { "engine", "outside", "alsa", "threads", "gui", "librarian", "porthandler",
                                                    "transfer-tool", "updater", "standalone", "plugin-FX", "plugin-VI" };
    return folders;
}

std::string Violation::describe() const
{
    return file + ":" + std::to_string (line) + ": " + includeLine + " (" + included + ") breaks \"" + rule + "\"";
}

IncludeCheck checkIncludes (const fs::path& root, const std::vector<IncludeRule>& rules, const std::vector<std::string>& folders)
{
    // The whole tree has to be known before the first include is resolved, since a file may
    // include one that comes later in the order.
    const auto tree = readTree (root, folders);
    IncludeCheck check;
    for (const auto& file : tree.files)
    {
        ++check.filesRead;
        for (const auto& include : includeLines (root / file))
        {
            const auto targets = tree.resolve (file, include.included, include.quoted);
            // With several candidates there is no single file to hold against the rules, so the
            // ambiguity is reported once and the rules are skipped. Such an include is not counted
            // as resolved.
            if (targets.size() > 1)
            {
                check.violations.push_back ({ file, include.line, include.text, joined (targets, ", "),
                                              "an include names one file of the tree" });
                continue;
            }
            if (! targets.empty())
                ++check.includesResolved;
            for (const auto& rule : rules)
            {
                if (! rule.from.holds (file))
                    continue;
                // The JUCE test applies to headers that are not in the tree; a header found there
                // is judged by its folder instead. Past the ambiguity check there is at most one
                // target, so front() is that one.
                if (targets.empty() && rule.noJuceGui && isJuceGuiHeader (include.included))
                    check.violations.push_back ({ file, include.line, include.text, include.included, rule.name });
                else if (! targets.empty() && rule.forbidden.holds (targets.front()))
                    check.violations.push_back ({ file, include.line, include.text, targets.front(), rule.name });
            }
        }
    }
    return check;
}

LinkGraph parseLinkGraph (const std::string& text)
{
    LinkGraph graph;
    std::istringstream lines (text);
    std::string line;
    while (std::getline (lines, line))
    {
        line = trimmed (line);
        if (line.empty() || line[0] == '#')
            continue;
        const auto colon = line.find (':');
        // The line is trimmed already, so a colon at position 0 means that no name stands before
        // it.
        if (colon == std::string::npos || colon == 0)
            throw std::runtime_error ("not a line of the link graph: \"" + line + "\"");
        // Looking the target up creates its entry, so "dizoda_juce:" is kept with an empty set. A
        // target that appears on two lines gets the dependencies of both.
        auto& dependencies = graph[trimmed (line.substr (0, colon))];
        std::istringstream names (line.substr (colon + 1));
        for (std::string name; names >> name;)
            dependencies.insert (name);
    }
    return graph;
}

std::vector<std::string> findCycles (const LinkGraph& graph)
{
    // Tarjan's strongly connected components; each component of more than one target, or a target that links
    // itself, holds a cycle. The one reported is the shortest through the component's first target by name.
    std::map<std::string, int> index, lowLink;
    // Holds the same names as the stack, for a quick lookup; the two must change together.
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::vector<std::set<std::string>> components;
    int next = 0;
    // dependenciesOf returns a reference, so a name without a line of its own needs an empty set
    // that outlives the call.
    static const std::set<std::string> none;
    const auto dependenciesOf = [&] (const std::string& target) -> const std::set<std::string>& {
        const auto found = graph.find (target);
        return found == graph.end() ? none : found->second;
    };

    // A std::function, because a lambda has no name of its own to call itself by. It gives the
    // target the next number, visits its dependencies, and lowers lowLink to the smallest number
    // on the stack that it finds a way back to.
    std::function<void (const std::string&)> visit = [&] (const std::string& target) {
        index[target] = lowLink[target] = next++;
        stack.push_back (target);
        onStack.insert (target);
        for (const auto& dependency : dependenciesOf (target))
        {
            if (index.count (dependency) == 0)
            {
                visit (dependency);
                lowLink[target] = std::min (lowLink[target], lowLink[dependency]);
            }
            else if (onStack.count (dependency) != 0)
                lowLink[target] = std::min (lowLink[target], index[dependency]);
        }
        // No way leads back to an earlier target, so this one and all above it on the stack form a
        // component. For "app: pages", "pages: shell engine", "shell: pages" the numbers are app
        // 0, pages 1, engine 2, shell 3; shell falls to 1 through pages, and pages then takes both
        // off the stack.
        if (lowLink[target] == index[target])
        {
            std::set<std::string> component;
            std::string member;
            do
            {
                member = stack.back();
                stack.pop_back();
                onStack.erase (member);
                component.insert (member);
            } while (member != target);
            components.push_back (component);
        }
    };
    // Starts from each target not yet reached, so separate parts of the graph are covered too.
    for (const auto& entry : graph)
        if (index.count (entry.first) == 0)
            visit (entry.first);

    std::vector<std::string> cycles;
    for (const auto& component : components)
    {
        const auto& start = *component.begin();
        // A single target is a component even without any cycle; it counts only if it links
        // itself.
        if (component.size() == 1 && dependenciesOf (start).count (start) == 0)
            continue;
        // Breadth first from the start within the component, until a target that links the start is reached.
        std::map<std::string, std::string> cameFrom;
        std::deque<std::string> queue { start };
        // Stays empty until the way back is found. The members of a component reach each other, so
        // the search does find one.
        std::string last;
        while (! queue.empty() && last.empty())
        {
            const auto current = queue.front();
            queue.pop_front();
            for (const auto& dependency : dependenciesOf (current))
            {
                if (dependency == start)
                {
                    last = current;
                    break;
                }
                // Names outside the component cannot lead back to the start. An entry in cameFrom
                // also marks a name as visited, and the first one stays, which keeps the path
                // shortest.
                if (component.count (dependency) != 0 && cameFrom.count (dependency) == 0)
                {
                    cameFrom[dependency] = current;
                    queue.push_back (dependency);
                }
            }
        }
        std::vector<std::string> path { start };
        // Walks backwards from the last target, so each name goes in right behind the start: for a
        // -> b -> c -> a, the path grows from "a" to "a c" to "a b c". A target that links itself
        // has last equal to start and skips the loop.
        for (auto at = last; at != start; at = cameFrom[at])
            path.insert (path.begin() + 1, at);
        path.push_back (start);
        auto text = joined (path, " -> ");
        // The path holds the start twice, so a cycle through the whole component has one entry
        // more than the component. With three members and the path librarian, pages, librarian, 4
        // is greater than 3 and the members are listed.
        if (component.size() + 1 > path.size())
            text += " (these reach each other: " + joined ({ component.begin(), component.end() }, ", ") + ")";
        cycles.push_back (text);
    }
    // Components come in the order the search closes them; sorting makes the result depend on the
    // names alone.
    std::sort (cycles.begin(), cycles.end());
    return cycles;
}
} // namespace dizoda::architecture
