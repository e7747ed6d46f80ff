#include <BinaryData.h>
#include <SysexReader.h>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

TEST (FactoryArchive, EveryEntryIsAPresetBelowTheTopFolder)
{
    juce::MemoryInputStream stream (BinaryData::Zelk_Music_zip, (size_t) BinaryData::Zelk_Music_zipSize, false);
    juce::ZipFile archive (stream);
    ASSERT_GT (archive.getNumEntries(), 20);

    juce::StringArray folders, names;
    int files = 0;

    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const auto* entry = archive.getEntry (i);
        EXPECT_TRUE (entry->filename.startsWith ("Zelk Music/")) << entry->filename;

        if (entry->filename.endsWithChar ('/'))
            continue;

        ++files;
        EXPECT_TRUE (entry->filename.endsWith (".syx")) << entry->filename;
        EXPECT_EQ (entry->uncompressedSize, 756) << entry->filename;
        folders.addIfNotAlreadyThere (entry->filename.upToLastOccurrenceOf ("/", false, false));

        std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (i));
        ASSERT_NE (in, nullptr);
        juce::MemoryBlock bytes;
        in->readIntoMemoryBlock (bytes);

        SysexReader reader;
        ASSERT_TRUE (reader.fillPresetFromMemory (bytes)) << entry->filename << ": " << reader.getLastError();
        EXPECT_EQ (reader.getPresetName() + ".syx", entry->filename.fromLastOccurrenceOf ("/", false, false));
        EXPECT_GT (reader.getPresetCategory(), 0) << entry->filename;
        names.addIfNotAlreadyThere (reader.getPresetName());
    }

    // A few folders of presets, each with its own name.
    EXPECT_GE (folders.size(), 3);
    EXPECT_EQ (names.size(), files);
}
