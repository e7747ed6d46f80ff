/*
 * Runs the application's commands end to end without a window or hardware: a recording view takes
 * the place of the main window, a virtual MIDI service that of the instruments, and a temporary
 * folder holds preferences and sound files. A test writes its preferences, starts the app,
 * performs commands, then checks what reached the view, the list, the engine, the wire or the
 * disk. Preferences take effect when the app starts, so they must be written first. List entries
 * are numbered from 1.
 */
#include "AudioFixtures.h"

#include <app/PropertyList.h>
#include <app/TransferCommands.h>
#include <gtest/gtest.h>
#include <midi/VirtualMidiService.h>

using namespace zqtest;

namespace
{
// The main window without a display: records what the commands show and answers the file choosers.
struct RecordingMainView : zq::MainView
{
    juce::String info, loopTitle, stereoTitle, sendTitle = "Send", receiveTitle = "Receive", status, receiveText, speed;
    bool loopEnabled = false, stereoEnabled = false, waveformEnabled = false, confEnabled = true, turboOn = false;
    int listChanges = 0, number = 0, configOpened = 0;
    zq::ConfigState config;
    juce::Array<juce::File> filesToOpen; // what the open dialog answers (empty: cancel)
    juce::File fileToSave; // what the save dialog answers (none: cancel)
    juce::StringArray proposedNames;
    std::vector<std::pair<juce::String, dizoda::transfer::EntryBytes>> received;

    void showInfo (const juce::String& t) override { info = t; }
    void setLoopTitle (const juce::String& t) override { loopTitle = t; }
    void setStereoTitle (const juce::String& t) override { stereoTitle = t; }
    void setLoopButtonEnabled (bool on) override { loopEnabled = on; }
    void setStereoButtonEnabled (bool on) override { stereoEnabled = on; }
    void setWaveformButtonEnabled (bool on) override { waveformEnabled = on; }
    void listChanged() override { ++listChanges; }
    void revealItem (int) override {}
    int sampleNumber() const override { return number; }
    void setSampleNumber (int n) override { number = n; }

    void setSendButtonTitle (const juce::String& t) override { sendTitle = t; }
    void setReceiveButtonTitle (const juce::String& t) override { receiveTitle = t; }
    void setProgressRange (int64_t) override {}
    void setProgressValue (int64_t) override {}
    void setStatusText (const juce::String& t) override { status = t; }
    void setReceiveText (const juce::String& t) override { receiveText = t; }
    void setSpeed (const juce::String& label, bool on) override
    {
        speed = label;
        turboOn = on;
    }
    void addReceivedEntry (const juce::String& name, dizoda::transfer::EntryBytes data) override { received.emplace_back (name, data); }

    void setConfButtonEnabled (bool on) override { confEnabled = on; }
    void openConfigWindow (const zq::ConfigState& state) override
    {
        config = state;
        ++configOpened;
    }
    void closeConfigWindow() override {}
    // Both choosers call back before they return, so what a command does with the answer is
    // finished when perform returns.
    void chooseFilesToOpen (std::function<void (juce::Array<juce::File>)> done) override { done (filesToOpen); }
    void chooseFileToSave (const juce::String& proposed, std::function<void (juce::File)> done) override
    {
        proposedNames.add (proposed);
        done (fileToSave);
    }
};

// Leaves the app unstarted, so that a test can put its preferences file in place first. The app is
// built on the view, the MIDI service and the preferences and is therefore declared after them:
// members are destroyed in reverse order.
struct AppFixture : ::testing::Test
{
    juce::TemporaryFile folderHolder;
    juce::File folder;
    dizoda::transfer::VirtualMidiService midi;
    // One element per call of the "Synth in" callback. A long message may come in pieces, so add
    // up sizes rather than counting elements.
    std::vector<std::vector<std::uint8_t>> wire;
    RecordingMainView view;
    std::unique_ptr<zq::Preferences> prefs;
    std::unique_ptr<zq::TransferCommands> app;

    // Output choice 1 is "Synth in", whose bytes are kept, and choice 2 is "Other in", whose bytes
    // are dropped. Preferences only needs its path here; the contents come in with startApp, which
    // is why one object can serve several files in turn.
    void SetUp() override
    {
        folder = folderHolder.getFile();
        folder.createDirectory();
        prefs = std::make_unique<zq::Preferences> (folder.getChildFile ("prefs.plist"));
        midi.addSource ("Synth out", "Synth");
        midi.addDestination (
            "Synth in", [this] (const std::uint8_t* b, std::size_t n)
            { wire.emplace_back (b, b + n); },
            "Synth");
        midi.addDestination ("Other in", [] (const std::uint8_t*, std::size_t) {});
    }
    void TearDown() override
    {
        app.reset();
        folder.deleteRecursively();
    }

    // The last argument receives work from the app and runs it at once on the calling thread, so
    // the tests need no message loop.
    void startApp()
    {
        app = std::make_unique<zq::TransferCommands> (view, midi, *prefs, [] (std::function<void()> f)
                                                      { f(); });
        app->start();
    }

    juce::File make (const juce::String& name, const Bytes& bytes)
    {
        auto f = folder.getChildFile (name);
        f.replaceWithData (bytes.data(), bytes.size());
        return f;
    }

    void writePrefs (const juce::String& text) { folder.getChildFile ("prefs.plist").replaceWithText (text); }
    juce::var readPrefs() { return zq::plist::parse (folder.getChildFile ("prefs.plist").loadFileAsString()); }
};

// The body goes in unescaped, so it must already be valid XML.
juce::String plistOf (const juce::String& body) { return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>"; }
} // namespace

// The values would break a careless writer: the text needs XML escapes, the number needs more than
// 32 bits, and the array holds a dictionary.
TEST (PropertyList, RoundTripAndRefusals)
{
    auto d = zq::plist::makeDictionary();
    zq::plist::set (d, "Text", "a < b & \"c\"");
    zq::plist::set (d, "Number", (juce::int64) -1234567890123);
    zq::plist::set (d, "On", true);
    juce::Array<juce::var> items;
    auto inner = zq::plist::makeDictionary();
    zq::plist::set (inner, "File", "/x/y.wav");
    items.add (inner);
    zq::plist::set (d, "File Array", items);
    const auto back = zq::plist::parse (zq::plist::write (d));
    EXPECT_EQ (back["Text"].toString(), "a < b & \"c\"");
    EXPECT_EQ ((juce::int64) back["Number"], -1234567890123);
    EXPECT_TRUE ((bool) back["On"]);
    ASSERT_NE (back["File Array"].getArray(), nullptr);
    EXPECT_EQ (back["File Array"][0]["File"].toString(), "/x/y.wav");

    // The standard property-list DOCTYPE is part of the format; any other DOCTYPE, deep nesting or a processing
    // instruction never reaches the XML parser.
    const juce::String standard ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict><key>a</key><integer>7</integer></dict></plist>");
    EXPECT_EQ ((int) zq::plist::parse (standard)["a"], 7);
    // A recursive parser would need a nested call for each of these 100000 open levels and could
    // exhaust the stack.
    const juce::String deep = juce::String ("<plist>") + juce::String::repeatedString ("<array>", 100000);
    const juce::String hostile[] = { "<!DOCTYPE plist SYSTEM \"/dev/zero\"><plist><true/></plist>", deep, "<plist><?x?>text<true/></plist>",
                                     "<plist><b=\"<?x?>y\"/></plist>" };
    for (auto& bad : hostile)
    {
        juce::String error;
        EXPECT_TRUE (zq::plist::parse (bad, &error).isVoid());
        EXPECT_TRUE (error.startsWith ("Property list: ")) << error;
    }

    // In order: no text, a key without a value, characters after a number, a wrong root element, a
    // value without a key, and text that ends early. The result must be void, not a half-read
    // dictionary.
    for (const char* bad : { "", "<plist><dict><key>a</key></dict></plist>", "<plist><integer>12x</integer></plist>", "<notplist/>", "<plist><dict><string>a</string><true/></dict></plist>", "<plist><dict><key>a</key><integer>" })
    {
        juce::String error;
        EXPECT_TRUE (zq::plist::parse (bad, &error).isVoid()) << bad;
        EXPECT_FALSE (error.isEmpty());
    }
}

// Saving after a start without a file writes a complete one. That includes an empty "File Array",
// because a file lacking this key counts as defaults, as "no file array" in the next test shows.
TEST_F (AppFixture, NoPreferencesFile)
{
    startApp();
    EXPECT_TRUE (prefs->usedDefaults());
    EXPECT_EQ (prefs->settings.locationX, -1);
    EXPECT_EQ (app->engine().getChosenOutput(), 0);
    EXPECT_EQ (app->fileList().size(), 0);
    app->savePreferences ({ 10, 20, 674, 373 });
    const auto written = readPrefs();
    EXPECT_EQ ((int) written["Version"], 1);
    EXPECT_FALSE ((bool) written["Reload Files"]);
    EXPECT_TRUE ((bool) written["Ignore Handshake"]);
    EXPECT_EQ (written["Delay"].toString(), "0");
    EXPECT_EQ ((int) written["Location X"], 10);
    EXPECT_EQ ((int) written["Window W"], 674);
    ASSERT_NE (written["File Array"].getArray(), nullptr);
}

// Each case starts the app on a file, compares the settings in effect, then saves and reads the
// new file. The cases share one Preferences object, so a start must also undo earlier values: "out
// of range values" leaves device 127, and the next case, which has no such key, expects 0.
TEST_F (AppFixture, PreferenceFilesAgainstTheSettingsInEffect)
{
    struct Case
    {
        const char* name;
        juce::String text;
        int input, output, turbo, sds, device;
        // copyKept goes with defaults: when a file counts as unusable or incomplete, saving must
        // leave its exact text in prefs.plist.old.
        bool ignoreHandshake, defaults, copyKept;
    };
    // A bad value is corrected without giving up the file. With one source and two destinations,
    // input -3 and output 5 become 0; turbo 99 becomes 11, SDS format 9 becomes 4 and device 300
    // becomes 127. Reals are accepted, but 1e300 and nan must be caught first, since converting
    // them to int is undefined. "No file array" lies in between: its output 2 and format 3 are
    // used, yet the old file is kept.
    const std::vector<Case> cases = {
        { "wrong version", plistOf ("<key>Version</key><integer>2</integer><key>Selected MIDI Interfaces Out</key><integer>1</integer><key>File Array</key><array/>"), 0, 0, 11, 1, 0, true, true, true },
        { "not a property list", "garbage", 0, 0, 11, 1, 0, true, true, true },
        { "no file array", plistOf ("<key>Version</key><integer>1</integer><key>Selected MIDI Interfaces Out</key><integer>2</integer><key>SDS format</key><integer>3</integer>"), 0, 2, 11, 3, 0, true, true, true },
        { "out of range values", plistOf ("<key>Version</key><integer>1</integer><key>Selected MIDI Interfaces In</key><integer>-3</integer><key>Selected MIDI Interfaces Out</key><integer>5</integer>"
                                          "<key>Turbo limit</key><integer>99</integer><key>SDS format</key><integer>9</integer><key>Device Number</key><string>300</string><key>Delay</key><string>-5x</string>"
                                          "<key>Ignore Handshake</key><false/><key>File Array</key><array/>"),
          0,
          0,
          11,
          4,
          127,
          false,
          false,
          false },
        { "reals and not-a-number", plistOf ("<key>Version</key><real>1.0</real><key>Selected MIDI Interfaces Out</key><real>1e300</real><key>Turbo limit</key><real>nan</real>"
                                             "<key>SDS format</key><real>-1e300</real><key>Ignore Handshake</key><real>0</real><key>File Array</key><array/>"),
          0,
          0,
          11,
          1,
          0,
          false,
          false,
          false },
        { "good file", plistOf ("<key>Version</key><integer>1</integer><key>Selected MIDI Interfaces In</key><integer>1</integer><key>Selected MIDI Interfaces Out</key><integer>2</integer>"
                                "<key>Turbo limit</key><integer>7</integer><key>Addr</key><integer>123456</integer><key>File Array</key><array><dict><key>File</key><string>/nowhere</string><key>Addr</key><integer>99999</integer></dict></array>"),
          1,
          2,
          7,
          1,
          0,
          true,
          false,
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A copy left by an earlier case would hide that this save made none.
        folder.getChildFile ("prefs.plist.old").deleteFile();
        writePrefs (c.text);
        app.reset();
        startApp();
        EXPECT_EQ (prefs->usedDefaults(), c.defaults);
        EXPECT_EQ (app->engine().getChosenInput(), c.input);
        EXPECT_EQ (app->engine().getChosenOutput(), c.output);
        EXPECT_EQ (prefs->settings.turboLimit, c.turbo);
        EXPECT_EQ (prefs->settings.sdsFormat, c.sds);
        EXPECT_EQ (prefs->settings.deviceNumberValue(), c.device);
        EXPECT_EQ (app->engine().getSettings().deviceNumber, c.device);
        EXPECT_EQ (prefs->settings.ignoreHandshake, c.ignoreHandshake);
        EXPECT_EQ (app->fileList().size(), 0);

        app->savePreferences ({ 0, 0, 700, 400 });
        EXPECT_EQ (folder.getChildFile ("prefs.plist.old").existsAsFile(), c.copyKept);
        if (c.copyKept)
        {
            EXPECT_EQ (folder.getChildFile ("prefs.plist.old").loadFileAsString(), c.text);
        }
        const auto written = readPrefs();
        EXPECT_EQ ((int) written["Version"], 1);
        EXPECT_EQ ((int) written["Turbo limit"], c.turbo);
        EXPECT_EQ ((int) written["SDS format"], c.sds);
        EXPECT_NE (written["File Array"].getArray(), nullptr);
    }
    EXPECT_EQ (readPrefs()["Device Number"].toString(), "0");
}

// One of three saved entries survives: the second names a file that is gone, and the third has a
// bare name with no such file behind it.
TEST_F (AppFixture, ReloadFilesKeepsOnlyFilesThatStillExist)
{
    const auto kept = make ("kept.syx", { 0xf0, 0x01, 0xf7 });
    writePrefs (plistOf ("<key>Version</key><integer>1</integer><key>Reload Files</key><true/><key>File Array</key><array>"
                         "<dict><key>File</key><string>"
                         + kept.getFullPathName() + "</string><key>Loop</key><integer>7</integer><key>Stereo</key><integer>1</integer><key>Addr</key><integer>4096</integer></dict>"
                                                    "<dict><key>File</key><string>"
                         + folder.getChildFile ("gone.syx").getFullPathName() + "</string></dict>"
                                                                                "<dict><key>File</key><string>Received data 1.syx</string></dict></array>"));
    startApp();
    ASSERT_EQ (app->fileList().size(), 1);
    EXPECT_EQ (app->fileList().entry (1).file, kept.getFullPathName());
    EXPECT_EQ (app->fileList().entry (1).loop, 0); // clamped
    EXPECT_EQ (app->fileList().entry (1).stereo, 1);
    EXPECT_EQ (app->fileList().entry (1).size(), 3u);
    app->savePreferences ({ 0, 0, 700, 400 });
    EXPECT_EQ ((int) readPrefs()["File Array"][0]["Addr"], 0);
}

TEST_F (AppFixture, ConfigurationWindow)
{
    writePrefs (plistOf ("<key>Version</key><integer>1</integer><key>Turbo limit</key><integer>9</integer><key>File Array</key><array/>"));
    startApp();
    EXPECT_TRUE (app->perform (zq::command::configure));
    EXPECT_FALSE (view.confEnabled);
    // Items run against the limits: limit 9 shows as item 1, and item 2, accepted below, becomes
    // limit 7.
    EXPECT_EQ (view.config.turboItem, 1);
    EXPECT_EQ (view.config.outputs.size(), 2);
    // The window shows the opposite of the stored setting, which by default ignores the handshake.
    EXPECT_FALSE (view.config.handshake);
    app->perform (zq::command::configure);
    EXPECT_EQ (view.configOpened, 1); // only one can be open

    auto state = view.config;
    state.chosenInput = 1;
    state.chosenOutput = 2;
    state.turboItem = 2;
    state.handshake = true;
    // The settings keep this text as typed; the limit applies on the way to the engine, which gets
    // 127.
    state.deviceNumber = "300";
    state.delay = "12";
    app->configurationAccepted (state);
    EXPECT_TRUE (view.confEnabled);
    EXPECT_EQ (prefs->settings.turboLimit, 7);
    EXPECT_FALSE (prefs->settings.ignoreHandshake);
    EXPECT_EQ (prefs->settings.deviceNumber, "300");
    EXPECT_EQ (app->engine().getSettings().deviceNumber, 127);
    EXPECT_EQ (app->engine().getSettings().delayTicks, 12);
    EXPECT_EQ (app->engine().getChosenOutput(), 2);
    app->savePreferences ({ 0, 0, 700, 400 });
    EXPECT_FALSE ((bool) readPrefs()["Ignore Handshake"]);
    EXPECT_EQ ((int) readPrefs()["Selected MIDI Interfaces Out"], 2);

    // The two conversions are not exact inverses: item 8 gives index 1, yet index 0 is shown as
    // item 8. Item 9 lies past the list and gives -1.
    EXPECT_EQ (zq::turboIndexForItem (0), 0);
    EXPECT_EQ (zq::turboIndexForItem (8), 1);
    EXPECT_EQ (zq::turboIndexForItem (9), -1);
    EXPECT_EQ (zq::turboItemForIndex (0), 8);
    EXPECT_EQ (zq::turboItemForIndex (4), 5);
    EXPECT_EQ (zq::turboItemForIndex (11), 1);
}

// With nothing selected, both files from the dialog join the list, the first becomes the
// selection, and the send goes on with that one.
TEST_F (AppFixture, SendWithNothingSelectedOpensTheDialogAndSendsTheFirstFile)
{
    writePrefs (plistOf ("<key>Version</key><integer>1</integer><key>Selected MIDI Interfaces Out</key><integer>1</integer><key>File Array</key><array/>"));
    startApp();
    view.filesToOpen = { make ("one.syx", { 0xf0, 0x01, 0x02, 0xf7 }), make ("two.syx", { 0xf0, 0x03, 0xf7 }) };
    app->perform (zq::command::send);
    EXPECT_EQ (app->fileList().size(), 2);
    EXPECT_EQ (app->fileList().collectSelection(), std::vector<int> { 1 });
    EXPECT_TRUE (app->engine().isSending() || ! wire.empty());
    // Moves the virtual clock on until the engine is done; the limit keeps a send that never ends
    // from hanging the test.
    midi.advanceUntil ([this]
                       { return ! app->engine().isSending(); },
                       5000);
    ASSERT_FALSE (wire.empty());
    EXPECT_EQ (wire.front(), (std::vector<std::uint8_t> { 0xf0, 0x01, 0x02, 0xf7 }));

    // Cancelling the dialog drops the pending send.
    app->fileList().setSelection ({});
    view.filesToOpen = {};
    wire.clear();
    app->perform (zq::command::send);
    midi.advance (1000);
    EXPECT_TRUE (wire.empty());
}

// Tries two ways to lose the data of a running send: the erase command, which must do nothing, and
// a list file that empties the list, which is allowed. The second works only if the send keeps the
// bytes alive itself.
TEST_F (AppFixture, EraseIsRefusedWhileSendingAndTheSendKeepsItsData)
{
    writePrefs (plistOf ("<key>Version</key><integer>1</integer><key>Selected MIDI Interfaces Out</key><integer>1</integer><key>File Array</key><array/>"));
    startApp();
    // One long SysEx message, so that the send is still running at the erase: at the standard MIDI
    // rate of 3125 bytes a second it takes about 6.4 seconds. The filler stays below 0x80, where
    // data bytes lie.
    Bytes big (20000, 0x01);
    big.front() = 0xf0;
    big.back() = 0xf7;
    // No selection is set and the dialog would answer with a cancel, so the send has to pick up
    // this entry.
    app->fileList().addFile (make ("big.syx", big));
    app->perform (zq::command::send);
    ASSERT_TRUE (app->engine().isSending());
    app->perform (zq::command::erase);
    EXPECT_EQ (app->fileList().size(), 1);
    // Reading a list file replaces the list while the send runs; the send still has its bytes.
    const auto lf = folder.getChildFile ("empty.zq");
    // The text holds zero bytes, so its size is given: 12 for the name and its zero, then 2 for
    // each "0" and its zero, 16 in all. The literal is split because \0 followed by a digit would
    // be read as one longer octal escape.
    lf.replaceWithData ("Zq Filelist\0"
                        "0\0"
                        "0\0",
                        16);
    EXPECT_TRUE (app->fileList().readListFile (lf));
    EXPECT_EQ (app->fileList().size(), 0);
    midi.advanceUntil ([this]
                       { return ! app->engine().isSending(); },
                       60000);
    std::size_t total = 0;
    for (const auto& w : wire)
        total += w.size();
    EXPECT_GE (total, big.size());
}

// Of five selected entries two are converted. A slot is used up only by an entry that succeeds, so
// "BASS.aiff" gets slot 1 although it is fourth in the list. "notes.syx" is passed over because it
// is not audio.
TEST_F (AppFixture, WaveformCommandUsesSlotsInOrder)
{
    startApp();
    std::vector<int> samples (256);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (int) (10000 * std::sin (2 * M_PI * (double) i / 256));
    auto& list = app->fileList();
    list.addFile (make ("PAD1.wav", wav (1, 44100, 16, samples)));
    list.addFile (make ("long.wav", wav (1, 44100, 16, std::vector<int> (20000, 0))));
    list.addFile (make ("notes.syx", { 0xf0, 0xf7 }));
    list.addFile (make ("BASS.aiff", aiff (1, 44100, 16, samples)));
    list.addFile (make ("back.wav", wav (1, 44100, 16, samples, { wavSampler (22676, true, 100, 50, 0) })));
    list.setSelection ({ 1, 2, 3, 4, 5 });
    EXPECT_EQ (app->makeWaveformDumps(), 2);
    EXPECT_EQ (list.entry (1).file, "PAD1.syx");
    EXPECT_EQ (list.entry (1).size(), 7027u);
    // Byte 9 of the dump holds the slot, counted from 0. The text for the user counts from 1, so
    // slot 1 is position 2.
    EXPECT_EQ ((*list.entry (1).data)[9], 0);
    EXPECT_TRUE (list.entry (1).isNew);
    EXPECT_EQ (list.entry (2).file, folder.getChildFile ("long.wav").getFullPathName()); // too long: skipped
    EXPECT_EQ (list.entry (4).file, "BASS.syx");
    EXPECT_EQ ((*list.entry (4).data)[9], 1);
    EXPECT_EQ (list.entry (5).file, folder.getChildFile ("back.wav").getFullPathName()); // loop end before start
    EXPECT_EQ (view.info, "\nLumora waveform at position 2");
    EXPECT_FALSE (view.waveformEnabled);
    EXPECT_EQ (list.cellText (1, zq::FileList::typeColumn), "VR");
}

// Slots run from 0 to 63. The list accepts the same file 66 times, and entry 64 takes the last
// slot; entry 65 still has the size of the WAV file, so a refused entry stays as it was.
TEST_F (AppFixture, TheSixtyFifthWaveformIsRefused)
{
    startApp();
    const auto file = make ("w.wav", wav (1, 44100, 8, { 1, -1, 2, -2 }));
    for (int i = 0; i < 66; ++i)
        app->fileList().addFile (file);
    std::set<int> all;
    for (int i = 1; i <= 66; ++i)
        all.insert (i);
    app->fileList().setSelection (all);
    EXPECT_EQ (app->makeWaveformDumps(), 64);
    EXPECT_EQ ((*app->fileList().entry (64).data)[9], 63);
    EXPECT_EQ (app->fileList().entry (65).size(), file.getSize());
    EXPECT_TRUE (view.info.startsWith ("No waveform slot left"));
}

// Does not use startApp, because the text that start returns is needed. MIDI has to be switched
// off before the start, and the two commands must then leave the send title at its initial value.
TEST_F (AppFixture, StartsWithoutMidiAndSaysSo)
{
    midi.setSystemMidiAvailable (false);
    app = std::make_unique<zq::TransferCommands> (view, midi, *prefs, [] (std::function<void()> f)
                                                  { f(); });
    const auto problem = app->start();
    EXPECT_FALSE (problem.isEmpty());
    EXPECT_TRUE (view.status.startsWith ("No MIDI available")) << view.status;
    app->perform (zq::command::send);
    app->perform (zq::command::receive);
    EXPECT_EQ (view.sendTitle, "Send");
}

// What is saved depends on the selection: with one, the entry's raw bytes under its own name;
// without one, the list itself.
TEST_F (AppFixture, SaveSelectedEntriesAndTheListFile)
{
    startApp();
    app->fileList().addData ("Received data 1.syx", std::make_shared<std::vector<std::uint8_t>> (Bytes { 0xf0, 0x11, 0xf7 }));
    app->fileList().setSelection ({ 1 });
    view.fileToSave = folder.getChildFile ("kept.syx");
    app->perform (zq::command::save);
    EXPECT_EQ (view.proposedNames, juce::StringArray { "Received data 1.syx" });
    EXPECT_EQ (folder.getChildFile ("kept.syx").getSize(), 3);
    app->fileList().setSelection ({});
    view.fileToSave = folder.getChildFile ("Filelist.zq");
    app->perform (zq::command::save);
    EXPECT_EQ (view.proposedNames[1], "Filelist.zq");
    EXPECT_TRUE (folder.getChildFile ("Filelist.zq").loadFileAsString().startsWith ("Zq Filelist"));
}
