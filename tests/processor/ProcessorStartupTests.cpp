/*
 * Checks what constructing a processor leaves on disk and in memory, and what a later one makes of
 * it. Construction creates the data folder, unpacks the factory presets when they are missing,
 * opens the preferences and resets the keys that describe the current run. Destruction writes
 * preferences back, so several tests build a processor in an inner scope, change files once it is
 * gone, and build another to see the result. TempHome comes first in every test, because the
 * processor looks for its folders while it is being constructed.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace dizoda;

TEST (ProcessorStartup, FirstStartInAnEmptyDataFolder)
{
    test::TempHome home;
    PluginAudioProcessor processor;
    const auto data = home.dataFolder();

    // The processor must have chosen the temporary home. If it hadn't, the file checks below would
    // look at a folder it never used.
    EXPECT_EQ (processor.dataFolder, data);
    EXPECT_TRUE (data.getChildFile ("Hardware bank").isDirectory());
    EXPECT_TRUE (data.getChildFile ("Presets Library/User").isDirectory());
    // Exact sizes catch any change in what is written, even one that would still load.
    EXPECT_EQ (data.getChildFile ("PresetCategories.xml").getSize(), 729);
    EXPECT_EQ (data.getChildFile ("Dizoda Editor Standalone.prefs").getSize(), 4132);
    EXPECT_TRUE (processor.getStartupProblems().isEmpty()) << processor.getStartupProblems().joinIntoString ("\n");

    // The factory library: 377 presets of 756 bytes below "Zelk Music", in five collections.
    const auto factory = data.getChildFile ("Presets Library/Zelk Music");
    const auto presets = factory.findChildFiles (juce::File::findFiles, true, "*");
    EXPECT_EQ (presets.size(), 377);

    for (const auto& file : presets)
    {
        EXPECT_EQ (file.getSize(), 756) << file.getFullPathName();
        EXPECT_EQ (file.getFileExtension(), ".syx");
        // Reads the name stored inside the preset and compares it with the file name, so renaming
        // one without the other fails here.
        SysexReader reader (file);
        EXPECT_EQ (reader.getPresetName(), file.getFileNameWithoutExtension());
    }

    // Counts direct sub-folders only, while the search for presets above goes through all levels.
    EXPECT_EQ (factory.getNumberOfChildFiles (juce::File::findDirectories), 5);

    // The plug-ins' preferences are open, with the run keys reset.
    auto* prefs = processor.getPropertiesFile();
    EXPECT_EQ (prefs->getFile(), data.getChildFile ("Dizoda Editor.prefs"));
    EXPECT_EQ (prefs->getValue ("HardwareIsConnected"), "0");
    EXPECT_EQ (prefs->getValue ("FirmwareVersion"), "disconnected");

    // The built-in trees and tables.
    EXPECT_EQ (processor.ccMapping.getNumProperties(), 73);
    EXPECT_EQ (processor.cvSpecialValues.getNumProperties(), 97);
    EXPECT_EQ (processor.globalSettings.getType().toString(), "DATA");
    EXPECT_EQ (processor.globalSettings.getNumChildren(), 59);
    // The result is the parameter's index, the same 98 under which the host sees "Filter Cutoff".
    // A name that matches no parameter gives -1, so callers have to check before using it as an
    // index.
    EXPECT_EQ (processor.getParameterIDFromName ("p_Filter_Cutoff"), 98);
    EXPECT_EQ (processor.getParameterIDFromName (""), -1);
    EXPECT_EQ (processor.getParameterIDFromName ("knob_mode"), -1);
}

// These are the values before any host call or editor. Other tests build on them, for example on
// stateRestoredAndLoaded being false until a preset is restored or an editor opens.
TEST (ProcessorStartup, MembersHoldTheirStartValues)
{
    test::TempHome home;
    PluginAudioProcessor p;

    EXPECT_EQ (p.editor, nullptr);
    EXPECT_EQ (p.panelLibrarian, nullptr);
    EXPECT_TRUE (p.sendingEnabled);
    EXPECT_FALSE (p.stateRestoredAndLoaded);
    // Active from the start, so an instance can send before any editor has opened. It turns quiet
    // through a restored state or through the instance rule.
    EXPECT_TRUE (p.pluginInstanceIsActive);
    EXPECT_TRUE (p.programChangeSettled);
    EXPECT_FALSE (p.parametersChanged);
    EXPECT_FALSE (p.sysexReceived);
    EXPECT_EQ (p.currentPreset, -1);
    EXPECT_EQ (p.currentProgram, 0);
    // The centre of the wheel's range of 0 to 16383, not zero, which would be fully down.
    EXPECT_EQ (p.pitchWheel, 8192);
    EXPECT_EQ (p.transportMode, 0);
    EXPECT_EQ (p.numBytesSoFar, 0);
    EXPECT_NE (p.presetReader, nullptr);
    EXPECT_NE (p.messageHandler, nullptr);
    EXPECT_NE (p.automationTimers, nullptr);
    EXPECT_NE (p.automationLoopFixer, nullptr);
    EXPECT_EQ (p.programChangeFolder, juce::File());
    EXPECT_EQ (p.categoriesFile.getFileName(), "PresetCategories.xml");
    EXPECT_EQ (p.presetsLibraryFolder.getFileName(), "Presets Library");
    // The constructor starts this timer itself, with an interval of five seconds, so it runs
    // without an editor or prepareToPlay.
    EXPECT_TRUE (p.isTimerRunning (4));
    EXPECT_EQ (p.getTimerInterval (4), 5000);
}

// The decision to unpack looks at the factory folder and whether it has sub-folders, not at single
// files. A preset the user deletes therefore stays deleted, while a missing or emptied library is
// restored.
TEST (ProcessorStartup, FactoryExtractionOnTheSecondStart)
{
    test::TempHome home;
    const auto factory = home.dataFolder().getChildFile ("Presets Library/Zelk Music");

    {
        // Constructing is enough to unpack the library. The processor is gone again before the
        // test touches the files.
        PluginAudioProcessor first;
    }

    // Listed before anything is deleted, so its size is the full count that later starts are
    // compared with.
    const auto extracted = factory.findChildFiles (juce::File::findFiles, true, "*.syx");
    ASSERT_FALSE (extracted.isEmpty());
    const auto sample = extracted.getFirst();

    // Present with sub-folders: nothing is extracted again.
    ASSERT_TRUE (sample.deleteFile());
    {
        PluginAudioProcessor second;
    }
    EXPECT_FALSE (sample.exists());

    // Missing: extracted again.
    ASSERT_TRUE (factory.deleteRecursively());
    {
        PluginAudioProcessor third;
    }
    EXPECT_EQ ((int) factory.findChildFiles (juce::File::findFiles, true, "*.syx").size(), extracted.size());

    // Present but without a sub-folder: extracted again, the user's own file stays as it is.
    for (const auto& folder : factory.findChildFiles (juce::File::findDirectories, false))
        ASSERT_TRUE (folder.deleteRecursively());

    // Lies directly in the factory folder, so the folder exists but has no sub-folder, and
    // unpacking has to work around a file it didn't write.
    const auto loose = factory.getChildFile ("kept.syx");
    ASSERT_TRUE (loose.replaceWithText ("mine"));
    {
        PluginAudioProcessor fourth;
    }
    EXPECT_EQ (loose.loadFileAsString(), "mine");
    // One more than the full count: the whole library came back beside the user's file.
    EXPECT_EQ ((int) factory.findChildFiles (juce::File::findFiles, true, "*.syx").size(), extracted.size() + 1);
}

TEST (ProcessorStartup, ExistingPreferencesAreKeptAndRunKeysReset)
{
    test::TempHome home;
    const auto prefsFile = home.dataFolder().getChildFile ("Dizoda Editor.prefs");

    {
        PluginAudioProcessor first;
        // An ordinary user setting, which must survive. The two keys after it describe a
        // connection that ended with the last run, so the next start resets them.
        first.getPropertiesFile()->setValue ("KnobBehavior", "Rotary");
        first.getPropertiesFile()->setValue ("HardwareIsConnected", true);
        first.getPropertiesFile()->setValue ("FirmwareVersion", "1.2.3");
        first.getPropertiesFile()->setValue ("CCMAPPING", "not xml at all");
        // A missing key gets its default back at the next start, seen below as "1".
        first.getPropertiesFile()->removeValue ("TooltipsActive");
        first.getPropertiesFile()->setValue ("expandView", "");
    }

    // Destruction marked the instrument disconnected on disk.
    EXPECT_TRUE (prefsFile.loadFileAsString().contains ("<VALUE name=\"HardwareIsConnected\" val=\"0\"/>"));

    PluginAudioProcessor second;
    auto* prefs = second.getPropertiesFile();
    EXPECT_EQ (prefs->getValue ("KnobBehavior"), "Rotary");
    EXPECT_EQ (prefs->getValue ("HardwareIsConnected"), "0");
    EXPECT_EQ (prefs->getValue ("FirmwareVersion"), "disconnected");
    EXPECT_EQ (prefs->getValue ("TooltipsActive"), "1");
    EXPECT_EQ (prefs->getValue ("expandView", "x"), "");
    EXPECT_EQ (second.ccMapping.getType().toString(), "CCMAPPING");
    // Unreadable text gives an empty tree of the right type. It does not fall back to the 73
    // built-in entries.
    EXPECT_EQ (second.ccMapping.getNumProperties(), 0);
}

// The tables are read once per process, but every processor owns its trees: a change made in one is never seen by
// another, and a mapping stored by one reaches the processors made after it.
TEST (ProcessorStartup, ProcessorsShareWhatTheyReadNotWhatTheyChange)
{
    test::TempHome home;
    PluginAudioProcessor first, second;
    constexpr int cutoff = 98;
    // Read before any change and compared at the very end, to show that entry 7 wasn't "Filter
    // Cutoff" from the start.
    const auto mappedFirst = second.ccMapping["7"];

    const auto defaultCutoff = second.parametersManager.getValue (cutoff);
    const auto firstSetting = second.globalSettings.getChild (0);
    const auto settingDefault = firstSetting["Default"];
    const auto firstLabel = second.cvSpecialValues["100"];
    // A ValueTree is a handle to shared data, so a plain copy would follow later changes.
    // createCopy makes a separate tree to compare with.
    const auto mappingBefore = second.ccMapping.createCopy();
    ASSERT_GT (mappingBefore.getNumProperties(), 0);

    first.parametersManager.setValue (cutoff, defaultCutoff + 5.0f);
    first.globalSettings.getChild (0).setProperty ("Default", "changed", nullptr);
    first.cvSpecialValues.setProperty ("100", "CHANGED", nullptr);
    first.ccMapping.setProperty ("7", "Filter Cutoff", nullptr);
    first.parametersManager.getProgramBankTree().getChild (0).setProperty ("changed", 1, nullptr);

    // Built after the changes: had first altered the tables kept for the process, this one would
    // start with the altered values, even if second looked untouched.
    PluginAudioProcessor later;

    for (auto* other : { &second, &later })
    {
        EXPECT_EQ (other->parametersManager.getValue (cutoff), defaultCutoff);
        EXPECT_EQ (other->parametersManager.getParameterTree().getChild (cutoff)["Value"],
                   second.parametersManager.getParameterTree().getChild (cutoff)["Value"]);
        EXPECT_EQ (other->globalSettings.getChild (0)["Default"], settingDefault);
        EXPECT_EQ (other->cvSpecialValues["100"], firstLabel);
        EXPECT_TRUE (other->ccMapping.isEquivalentTo (mappingBefore));
        EXPECT_FALSE (other->parametersManager.getProgramBankTree().getChild (0).hasProperty ("changed"));
    }

    // Shows that the change did reach first's own tree. Otherwise the comparisons above could pass
    // because setValue had done nothing.
    EXPECT_EQ ((float) (double) first.parametersManager.getParameterTree().getChild (cutoff)["Value"], defaultCutoff + 5.0f);

    // A mapping one processor stores is what the next one starts with; another stored later replaces it again.
    first.getPropertiesFile()->setValue ("CCMAPPING", first.ccMapping.toXmlString (juce::XmlElement::TextFormat().singleLine()));
    // The next processor reads the mapping from the file, so it must be on disk before third is
    // constructed.
    ASSERT_TRUE (first.getPropertiesFile()->saveIfNeeded());
    PluginAudioProcessor third;
    EXPECT_TRUE (third.ccMapping.isEquivalentTo (first.ccMapping));
    EXPECT_EQ (third.ccMapping["7"], juce::var ("Filter Cutoff"));

    // The live tree and the stored text now differ on purpose. The next processor matches the
    // stored mapping, so a change to ccMapping alone isn't passed on.
    third.ccMapping.setProperty ("7", "Osc1 Level", nullptr);
    third.getPropertiesFile()->setValue ("CCMAPPING", mappingBefore.toXmlString (juce::XmlElement::TextFormat().singleLine()));
    ASSERT_TRUE (third.getPropertiesFile()->saveIfNeeded());
    EXPECT_TRUE (PluginAudioProcessor().ccMapping.isEquivalentTo (mappingBefore));
    EXPECT_EQ (first.ccMapping["7"], juce::var ("Filter Cutoff"));
    EXPECT_NE (mappedFirst, juce::var ("Filter Cutoff"));
}

TEST (ProcessorStartup, AnUnwritableDataFolderIsReportedAndTheProcessorRuns)
{
    test::TempHome home;
    // A file named .config blocks the path, so the data folder below it can't be created.
    ASSERT_TRUE (home.folder.getChildFile (".config").replaceWithText ("a file where the folder should be"));

    PluginAudioProcessor processor;

    const auto problems = processor.getStartupProblems().joinIntoString ("\n");
    EXPECT_TRUE (problems.contains ("Could not create the folder")) << problems;
    EXPECT_TRUE (problems.contains ("Dizoda Editor.prefs")) << problems;

    // The preferences live in memory and the processor works.
    EXPECT_EQ (processor.getPropertiesFile()->getValue ("FirmwareVersion"), "disconnected");
    EXPECT_EQ (processor.getNumParameters(), 196);
    // The full size of a normal state: saving doesn't depend on the data folder.
    EXPECT_EQ (test::stateOf (processor).getSize(), 809u);
}

TEST (ProcessorStartup, InstanceNumbersAndTheActiveNumber)
{
    test::TempHome home;
    // The counters outlive single tests, so the test compares with this snapshot and assumes no
    // fixed numbers.
    const auto before = PluginAudioProcessor::getInstanceCounters();

    auto a = std::make_unique<PluginAudioProcessor>();
    auto b = std::make_unique<PluginAudioProcessor>();
    EXPECT_EQ (b->instanceID, a->instanceID + 1);
    EXPECT_EQ (PluginAudioProcessor::getInstanceCounters().howMuchInstances, before.howMuchInstances + 2);

    // Applies the rule that opening an editor brings into play, without needing the editor shell.
    a->applyInstanceRuleForEditor();
    EXPECT_EQ (PluginAudioProcessor::getInstanceCounters().activeInstanceID, a->instanceID);

    // Copied because a is destroyed before its number is used for the last time.
    const int aNumber = a->instanceID;
    b.reset();
    // Destroying an instance that doesn't hold the number leaves it with its holder. Only when a
    // goes does it become -1.
    EXPECT_EQ (PluginAudioProcessor::getInstanceCounters().activeInstanceID, aNumber);

    a.reset();
    EXPECT_EQ (PluginAudioProcessor::getInstanceCounters().activeInstanceID, -1);

    PluginAudioProcessor c;
    // Numbers aren't reused: with a as n and b as n + 1, the next is n + 2 although both are gone.
    EXPECT_EQ (c.instanceID, aNumber + 2);
}
