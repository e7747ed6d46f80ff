// The checker itself, on small trees of fake sources written into a temporary folder: each rule catches a file
// that breaks it, and a tree that keeps every boundary passes.

#include "ArchitectureRules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace dizoda::architecture
{
namespace
{
    using Files = std::vector<std::pair<std::string, std::string>>;

    // Holds one fake source tree on disk for the length of a test. The object owns its folder: the
    // constructor writes it, check() reads it back through the real checker, and the destructor
    // deletes it, so a failed assertion that leaves the test early still cleans up.
    class FixtureTree
    {
    public:
        // Builds the folder name from a random number and a running count, then writes the given
        // files below it through add().
        explicit FixtureTree (const Files& files)
        {
            // The count keeps trees of one process apart even if the random source repeats itself,
            // and the random part keeps test processes that run side by side apart. It is atomic
            // so that two threads could not draw the same number.
            static std::atomic<int> counter { 0 };
            root = fs::temp_directory_path()
                   / ("dizoda-architecture-" + std::to_string (std::random_device()()) + "-" + std::to_string (++counter));
            // root has to be set before this loop, because add() places each path below it.
            for (const auto& [path, content] : files)
                add (path, content);
        }

        // Deletes the whole folder. The overload with an error code is used because an exception
        // leaving a destructor would end the test program; if the removal fails, the folder just
        // stays in the temporary directory.
        ~FixtureTree()
        {
            std::error_code ignored;
            fs::remove_all (root, ignored);
        }

        // Writes one more file into the tree, also after construction, which is how the tests put
        // a single offending file beside the clean ones. A path that already exists is
        // overwritten. It is const because it changes the disk and not the object, so the tests
        // can keep their trees const.
        void add (const std::string& path, const std::string& content) const
        {
            // An output stream creates a file but no folders, so the missing parents come first.
            // For "gui/pages/PanelSetup.cpp" this makes root, gui and gui/pages as needed.
            fs::create_directories ((root / path).parent_path());
            // The stream is a temporary that closes at the end of the statement, so the content is
            // on disk before a following check() reads it.
            std::ofstream (root / path) << content;
        }

        // Runs the project's real rules and folders, not copies made for the test. The disk is
        // read anew on each call, so files added since the last one are seen.
        IncludeCheck check() const { return checkIncludes (root, projectRules(), checkedFolders()); }

        fs::path root;
    };

    // A small tree in the project's layout that keeps every boundary, with the includes that are allowed and the
    // look-alikes that must not be taken for a crossing.
    const Files cleanTree {
        { "engine/PluginProcessor.h", "#pragma once\n#include <juce_audio_processors/juce_audio_processors.h>\n#include \"PipeConnection.h\"\n#include <vector>\n" },
        { "engine/PluginProcessor.cpp", "#include \"PluginProcessor.h\"\n// #include <juce_gui_basics/juce_gui_basics.h>\n/* Once this read\n#include \"PluginEditor.h\"\n*/\n#include \"OutsideInput.h\"\n" },
        { "engine/EditorVocabulary.h", "#pragma once\n" },
        { "outside/OutsideInput.h", "#pragma once\n#include <juce_core/juce_core.h>\n" },
        { "alsa/SequencerOutput.h", "#pragma once\n#include <alsa/asoundlib.h>\n" },
        { "porthandler/pipe/PipeConnection.h", "#pragma once\n#include \"OutsideInput.h\"\n" },
        { "porthandler/app/HandlerApp.cpp", "#include \"PipeConnection.h\"\n#include \"SequencerOutput.h\"\n" },
        { "gui/controls/Knob.h", "#pragma once\n#include <juce_gui_basics/juce_gui_basics.h>\n#include \"PluginProcessor.h\"\n" },
        { "gui/pages/EditorDialogs.h", "#pragma once\n#include \"Knob.h\"\n" },
        { "gui/pages/PanelSequencer.h", "#pragma once\n#include \"EditorDialogs.h\"\n#include \"models/SequenceFile.h\"\n" },
        { "gui/pages/models/SequenceFile.h", "#pragma once\n#include <juce_data_structures/juce_data_structures.h>\n#include \"BankFile.h\"\n#include \"EditorVocabulary.h\"\n" },
        { "gui/shell/PluginEditor.h", "#pragma once\n#include \"PanelSequencer.h\"\n#include \"PanelLibrarian.h\"\n#include \"pages/EditorDialogs.h\"\n" },
        { "librarian/PanelLibrarian.h", "#pragma once\n#include \"EditorDialogs.h\"\n#include \"core/BankFile.h\"\n" },
        { "librarian/core/BankFile.h", "#pragma once\n#include \"PluginProcessor.h\"\n#include \"OutsideInput.h\"\n" },
        { "transfer-tool/core/AudioFile.h", "#pragma once\n" },
        { "transfer-tool/engine/TransferEngine.cpp", "#include \"engine/TransferEngine.h\"\n#include \"core/AudioFile.h\"\n" },
        { "transfer-tool/engine/TransferEngine.h", "#pragma once\n" },
        { "transfer-tool/app/MainComponent.h", "#pragma once\n#include <juce_gui_basics/juce_gui_basics.h>\n" },
        { "transfer-tool/app/MainComponent.cpp", "#include \"MainComponent.h\"\n" },
        { "updater/app/MainComponent.h", "#pragma once\n" },
        { "updater/app/MainComponent.cpp", "#include \"MainComponent.h\"\n" },
        { "standalone/Main.cpp", "#include \"PluginEditor.h\"\n#include <juce_opengl/juce_opengl.h>\n" },
        { "plugin-FX/Entry.cpp", "#include \"PluginEditor.h\"\n" },
        { "tests/engine/EngineTests.cpp", "#include \"PluginEditor.h\"\n#include <juce_gui_basics/juce_gui_basics.h>\n" },
        { "bench/EngineBench.cpp", "#include \"PanelLibrarian.h\"\n" },
    };

    // One row of the table below: a file that crosses a boundary, and the report expected for it.
    struct Crossing
    {
        // Shown by SCOPED_TRACE when the row fails; nothing is compared with it.
        const char* what;
        const char* file;      // added to the clean tree; its include is on line 3
        // The report gives the line back trimmed, so this text must have no blanks at its ends.
        // Blanks inside are kept, as in the row with "#  include".
        const char* include;
        // Must match a name in projectRules() letter for letter. The last row is the exception:
        // its text comes from checkIncludes itself, which reports an ambiguous include without
        // asking the rules.
        const char* rule;
        const char* included;  // what the report names as included
    };

    // Each row must break exactly one rule, since the test expects a single violation. An include
    // of PluginEditor.h from librarian/core/ would not fit here, because it breaks two. The
    // targets are files of cleanTree or JUCE headers, so renaming a file there can leave a row
    // with nothing to find.
    const Crossing crossings[] = {
        { "the engine takes a JUCE GUI module", "engine/PortHandlerDeployment.cpp", "#include <juce_gui_basics/juce_gui_basics.h>",
          "the engine includes no GUI", "juce_gui_basics/juce_gui_basics.h" },
        { "the outside-input checks draw", "outside/Utf8Check.cpp", "#include <juce_graphics/juce_graphics.h>",
          "the engine includes no GUI", "juce_graphics/juce_graphics.h" },
        { "the ALSA sender opens a window", "alsa/AlsaSequencerPort.cpp", "#  include <juce_opengl/juce_opengl.h>",
          "the engine includes no GUI", "juce_opengl/juce_opengl.h" },
        { "the engine includes a control", "engine/ParametersManager.cpp", "#include \"Knob.h\"",
          "the engine includes no GUI", "gui/controls/Knob.h" },
        { "the engine includes the librarian core", "engine/PluginProcessorPresets.cpp", "#include \"BankFile.h\"",
          "the engine includes no GUI", "librarian/core/BankFile.h" },
        { "a control includes a page", "gui/controls/Led.h", "#include \"PanelSequencer.h\"",
          "the controls include no page, shell or librarian", "gui/pages/PanelSequencer.h" },
        { "a control includes the shell", "gui/controls/Led.cpp", "#include \"PluginEditor.h\"",
          "the controls include no page, shell or librarian", "gui/shell/PluginEditor.h" },
        { "a control includes the librarian", "gui/controls/Table.h", "#include \"core/BankFile.h\"",
          "the controls include no page, shell or librarian", "librarian/core/BankFile.h" },
        { "a page includes the shell", "gui/pages/PanelSetup.cpp", "#include \"PluginEditor.h\"",
          "the pages and the librarian include no shell header", "gui/shell/PluginEditor.h" },
        { "the librarian includes the shell by its path", "librarian/HardwareBank.cpp", "#include \"shell/PluginEditor.h\"",
          "the pages and the librarian include no shell header", "gui/shell/PluginEditor.h" },
        { "the librarian core takes a JUCE GUI module", "librarian/core/HardwareSync.h", "#include <juce_gui_extra/juce_gui_extra.h>",
          "the librarian core includes no GUI", "juce_gui_extra/juce_gui_extra.h" },
        { "the librarian core includes a librarian component", "librarian/core/SlotSwap.cpp", "#include \"PanelLibrarian.h\"",
          "the librarian core includes no GUI", "librarian/PanelLibrarian.h" },
        { "the librarian core includes a page's model", "librarian/core/LibraryFiles.cpp", "#include \"SequenceFile.h\"",
          "the librarian core includes no GUI", "gui/pages/models/SequenceFile.h" },
        { "a page's model takes a JUCE GUI module", "gui/pages/models/MappingEdits.h", "#include <juce_graphics/juce_graphics.h>",
          "the pages' models include no GUI", "juce_graphics/juce_graphics.h" },
        { "a page's model includes its page", "gui/pages/models/SequencerEditing.cpp", "#include \"../PanelSequencer.h\"",
          "the pages' models include no GUI", "gui/pages/PanelSequencer.h" },
        { "a page's model includes a control", "gui/pages/models/SequenceSendCoalescer.h", "#include \"Knob.h\"",
          "the pages' models include no GUI", "gui/controls/Knob.h" },
        { "a page's model includes a librarian component", "gui/pages/models/Presets.h", "#include \"PanelLibrarian.h\"",
          "the pages' models include no GUI", "librarian/PanelLibrarian.h" },
        { "the transfer tool includes the engine", "transfer-tool/midi/AlsaMidiService.cpp", "#include \"PluginProcessor.h\"",
          "the other programs include nothing of the engine", "engine/PluginProcessor.h" },
        { "the updater includes the engine", "updater/core/UpdateEngine.cpp", "#include \"EditorVocabulary.h\"",
          "the other programs include nothing of the engine", "engine/EditorVocabulary.h" },
        { "the port handler includes the engine", "porthandler/app/SystemHandlerPortLayer.cpp", "#include \"PluginProcessor.h\"",
          "the other programs include nothing of the engine", "engine/PluginProcessor.h" },
        { "an include names two files", "standalone/InstanceLock.cpp", "#include \"MainComponent.h\"",
          "an include names one file of the tree", "transfer-tool/app/MainComponent.h, updater/app/MainComponent.h" },
    };
} // namespace

// Guards against false alarms. Among the traps are includes inside comments, two files named
// MainComponent.h that are each found beside their own .cpp, and "engine/TransferEngine.h", which
// resolves to transfer-tool/engine/ and so does not count as the engine's folder.
TEST (ArchitectureChecker, ATreeThatKeepsEveryBoundaryPasses)
{
    const FixtureTree tree (cleanTree);
    const auto check = tree.check();

    // Collects the reports so that a failure names the offending lines and not just that there
    // were some.
    std::string reported;
    for (const auto& violation : check.violations)
        reported += "\n  " + violation.describe();
    EXPECT_TRUE (check.violations.empty()) << reported;
    // The tests and benchmarks folders are not read; everything else is.
    EXPECT_EQ (check.filesRead, (int) cleanTree.size() - 2);
}

// Removes librarian/core/BankFile.h and the one file under gui/pages/models/, which leaves two
// rules without a file to check. The files that still include the removed headers stay in the
// tree; their includes now name nothing and are passed over.
TEST (ArchitectureChecker, TheRulesOfFoldersThatDoNotExistFindNothing)
{
    Files withoutCoreOrModels;
    for (const auto& file : cleanTree)
        if (file.first.find ("/core/BankFile.h") == std::string::npos && file.first.find ("/models/") == std::string::npos)
            withoutCoreOrModels.push_back (file);
    const FixtureTree tree (withoutCoreOrModels);

    EXPECT_TRUE (tree.check().violations.empty());
}

// Runs the table of crossings, with one offending file per tree.
TEST (ArchitectureChecker, EachRuleCatchesAFileThatBreaksIt)
{
    for (const auto& crossing : crossings)
    {
        // Adds the row's description to a failure inside this loop, as the assertions are the same
        // for all rows.
        SCOPED_TRACE (crossing.what);
        // A fresh tree per row keeps the crossing of one row out of the count of the next.
        const FixtureTree tree (cleanTree);
        tree.add (crossing.file, std::string ("#pragma once\n\n") + crossing.include + "\n#include <vector>\n");

        const auto check = tree.check();

        // ASSERT and not EXPECT, because front() on an empty list is undefined. It leaves the
        // whole test, so the rows after a failing one are not run. The exact count also shows that
        // no second rule fires for the same include.
        ASSERT_EQ (check.violations.size(), 1u);
        const auto& violation = check.violations.front();
        EXPECT_EQ (violation.file, crossing.file);
        EXPECT_EQ (violation.line, 3);
        EXPECT_EQ (violation.includeLine, crossing.include);
        EXPECT_EQ (violation.rule, crossing.rule);
        EXPECT_EQ (violation.included, crossing.included);
    }
}

TEST (ArchitectureChecker, TheReportNamesTheFileTheLineTheIncludeAndTheRule)
{
    const FixtureTree tree (cleanTree);
    tree.add ("gui/pages/PanelMapping.cpp", "#include \"PanelMapping.h\"\n#include \"PluginEditor.h\"\n");

    const auto check = tree.check();

    ASSERT_EQ (check.violations.size(), 1u);
    EXPECT_EQ (check.violations.front().describe(),
               "gui/pages/PanelMapping.cpp:2: #include \"PluginEditor.h\" (gui/shell/PluginEditor.h) breaks "
               "\"the pages and the librarian include no shell header\"");
}

// One file with three offending includes gives four violations, so the check must stop neither at
// the first bad line nor at the first broken rule.
TEST (ArchitectureChecker, EveryCrossingOfAFileIsReported)
{
    const FixtureTree tree (cleanTree);
    tree.add ("librarian/core/HardwareSync.cpp",
              "#include <juce_gui_basics/juce_gui_basics.h>\n#include \"PluginEditor.h\"\n#include \"Knob.h\"\n");

    std::vector<std::pair<int, std::string>> found;
    // The loop may run over a member of a temporary: binding the range to it keeps the whole
    // result alive until the loop ends.
    for (const auto& violation : tree.check().violations)
        found.emplace_back (violation.line, violation.rule);

    // The shell header breaks both the librarian's rule and its core's.
    const std::vector<std::pair<int, std::string>> expected {
        { 1, "the librarian core includes no GUI" },
        { 2, "the pages and the librarian include no shell header" },
        { 2, "the librarian core includes no GUI" },
        { 3, "the librarian core includes no GUI" },
    };
    EXPECT_EQ (found, expected);
}

// Covers what the parser lets pass: comments, empty lines, indentation, blanks around the colon,
// runs of blanks, and a target without dependencies, which still gets an entry with an empty set.
TEST (ArchitectureChecker, LinkGraphLinesAreReadWithTheirDependencies)
{
    const auto graph = parseLinkGraph ("# a comment\n\ndizoda_engine: dizoda_juce dizoda_outside\n"
                                       "dizoda_juce:\n  dizoda_pages :dizoda_engine  dizoda_controls \n");

    const LinkGraph expected {
        { "dizoda_engine", { "dizoda_juce", "dizoda_outside" } },
        { "dizoda_juce", {} },
        { "dizoda_pages", { "dizoda_engine", "dizoda_controls" } },
    };
    EXPECT_EQ (graph, expected);
    // Without a colon there is no telling the target from its dependencies, so the line is
    // refused, not skipped.
    EXPECT_THROW (parseLinkGraph ("dizoda_engine dizoda_juce\n"), std::runtime_error);
    // A colon in first place leaves the target without a name.
    EXPECT_THROW (parseLinkGraph (": dizoda_juce\n"), std::runtime_error);
}

// Each case goes through parseLinkGraph as text and compares the complete strings of findCycles,
// including their order.
TEST (ArchitectureChecker, CyclesOfTheLinkGraphAreFoundAndNamed)
{
    const struct
    {
        const char* what;
        const char* graph;
        // The expected texts, sorted, since findCycles sorts its result; empty where the graph has
        // no cycle.
        std::vector<std::string> cycles;
    } cases[] = {
        { "a layered graph with a diamond", "shell: pages librarian\npages: controls engine\nlibrarian: engine\ncontrols: engine\nengine: juce\n", {} },
        { "a dependency that is no target of its own", "engine: juce outside\n", {} },
        { "a library that links itself", "engine: engine juce\n", { "engine -> engine" } },
        { "two libraries that link each other", "app: pages\npages: shell engine\nshell: pages\n", { "pages -> shell -> pages" } },
        { "a cycle through three", "a: b\nb: c\nc: a\nd: a\n", { "a -> b -> c -> a" } },
        { "three libraries that each link the other two", "librarian: pages shell\npages: librarian shell\nshell: librarian pages\n",
          { "librarian -> pages -> librarian (these reach each other: librarian, pages, shell)" } },
        { "two cycles apart", "a: b\nb: a\nc: d\nd: c\ne: a c\n", { "a -> b -> a", "c -> d -> c" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // In the case of three libraries that link each other, the shortest way back from
        // librarian is through pages, which leaves shell out of the path; that is why the text
        // goes on to list all three. The cycle a, b, c passes through its whole group and gets no
        // such list.
        EXPECT_EQ (findCycles (parseLinkGraph (c.graph)), c.cycles);
    }
}
} // namespace dizoda::architecture
