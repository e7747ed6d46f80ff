// The project's own sources and libraries against the layer boundaries (ArchitectureRules.cpp lists them).

#include "ArchitectureRules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace dizoda::architecture
{
namespace
{
    std::string listed (const std::vector<std::string>& lines)
    {
        std::string text;
        for (const auto& line : lines)
            text += "\n  " + line;
        return text;
    }
} // namespace

TEST (Architecture, EveryIncludeKeepsTheLayerBoundaries)
{
    const auto check = checkIncludes (DIZODA_SOURCE_DIR, projectRules(), checkedFolders());

    // A wrong source path would read nothing and pass: the engine alone has dozens of files and includes.
    ASSERT_GT (check.filesRead, 20) << "read from " << DIZODA_SOURCE_DIR;
    ASSERT_GT (check.includesResolved, 20);

    std::vector<std::string> broken;
    for (const auto& violation : check.violations)
        broken.push_back (violation.describe());
    EXPECT_TRUE (broken.empty()) << broken.size() << " include lines cross a boundary:" << listed (broken);
}

TEST (Architecture, NoLibraryLinksItselfThroughOthers)
{
    std::ifstream in (DIZODA_LINK_GRAPH_FILE);
    ASSERT_TRUE (in.good()) << DIZODA_LINK_GRAPH_FILE << " is missing: CMake writes it when it configures the build folder";
    std::stringstream text;
    text << in.rdbuf();
    const auto graph = parseLinkGraph (text.str());

    // The graph must be the project's: the engine is there, linking JUCE through the project's own library.
    ASSERT_EQ (graph.count ("dizoda_engine"), 1u) << text.str();
    EXPECT_EQ (graph.at ("dizoda_engine").count ("dizoda_juce"), 1u) << text.str();

    const auto cycles = findCycles (graph);
    EXPECT_TRUE (cycles.empty()) << "libraries that link each other in a cycle:" << listed (cycles);
}
} // namespace dizoda::architecture
