/*
 * Builds the main window's content and connects it to TransferCommands. Buttons and menu items go
 * through run(), which, except for quitting, hands the table's selection to the file list,
 * performs the command and refreshes the table. Results come back through the MainView setters,
 * which write to the labels, buttons and progress bar. The file list counts items from 1 and the
 * table counts rows from 0, so each crossing between them adds or subtracts one. start() must be
 * called after construction, as it starts the commands and the timer that drives them.
 */
#include "MainComponent.h"

#include <list/FileList.h>

namespace zq
{
namespace
{
    // The default size of the whole window, not of its content: setSize() and resized() take 22
    // off each. MainWindow uses the same 674 by 373 when no position is stored, so the two places
    // must change together.
    constexpr int designWidth = 674;
    constexpr int designHeight = 373;
    // Marks a drag as rows of this table. The item numbers follow it, so dragging rows 0 and 2
    // gives "zq-rows:1,3".
    const char* const rowDragPrefix = "zq-rows:";
} // namespace

MainComponent::MainComponent (std::unique_ptr<dizoda::transfer::MidiService> midi, juce::File preferencesFile)
    : preferences (std::move (preferencesFile))
    , midiService (std::move (midi))
{
    setLookAndFeel (&lookAndFeel);
    // The commands keep working with this view, the MIDI service and the preferences, so they are
    // made after those and before the table gets its model, which asks for the row count.
    commands = std::make_unique<TransferCommands> (*this, *midiService, preferences);

    const auto button = [this] (juce::TextButton& b, const char* id, std::uint32_t code)
    {
        b.setComponentID (id);
        // The code is captured by value because the handler runs long after this lambda's
        // arguments are gone.
        b.onClick = [this, code]
        { run (code); };
        addAndMakeVisible (b);
    };
    button (sendButton, "1", command::send);
    button (receiveButton, "2", command::receive);
    button (confButton, "6", command::configure);
    button (loopButton, "13", command::loop);
    button (stereoButton, "14", command::stereo);
    button (waveformButton, "19", command::mono);
    button (openButton, "open", command::open);
    button (saveButton, "save", command::save);
    button (eraseButton, "ERAS", command::erase);
    button (turboButton, "TURB", command::turbo);
    // These three start disabled; the commands enable them through the setters of MainView.
    loopButton.setEnabled (false);
    stereoButton.setEnabled (false);
    waveformButton.setEnabled (false);

    table.setComponentID ("8");
    table.setModel (this);
    table.setMultipleSelectionEnabled (true);
    table.setOutlineThickness (1);
    auto& header = table.getHeader();
    // Columns are identified by the ids 1, 2 and 3, which paintCell() receives, so the user can
    // drag them into another order without mixing up the texts.
    header.addColumn ("FILE", 1, designWidth - 245, 60, -1, juce::TableHeaderComponent::notSortable);
    header.addColumn ("SIZE", 2, 70, 40, -1, juce::TableHeaderComponent::notSortable);
    header.addColumn ("TYPE", 3, 70, 40, -1, juce::TableHeaderComponent::notSortable);
    addAndMakeVisible (table);

    progressBar.setComponentID ("9");
    progressBar.setPercentageDisplay (false);
    addAndMakeVisible (progressBar);
    info.setComponentID ("10");
    info.setJustificationType (juce::Justification::topLeft);
    info.setColour (juce::Label::outlineColourId, juce::Colours::lightgrey);
    status.setComponentID ("11");
    receiveText.setComponentID ("12");
    speedLabel.setComponentID ("18");
    for (auto* label : { &info, &status, &receiveText, &speedLabel, &sampleTitle })
        addAndMakeVisible (label);

    sampleNumberField.setComponentID ("15");
    // Nine digits give at most 999999999, which still fits an int.
    sampleNumberField.setInputRestrictions (9, "0123456789");
    sampleNumberField.setJustification (juce::Justification::centred);
    sampleNumberField.setText ("0", false);
    // Return just ends the typing. The number is read from the field when sampleNumber() asks for
    // it, so no change handler is needed.
    sampleNumberField.onReturnKey = [this]
    { sampleNumberField.giveAwayKeyboardFocus(); };
    addAndMakeVisible (sampleNumberField);

    turboIndicator.setComponentID ("17");
    // It only displays what setSpeed() reports; without this a click would toggle it.
    turboIndicator.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (turboIndicator);

    // Kept last because setSize() calls resized(), which places the controls added above.
    setSize (designWidth - 22, designHeight - 22);
}

MainComponent::~MainComponent()
{
    // timerCallback() uses commands without a null check, so the ticks must end before commands
    // goes.
    stopTimer();
    setLookAndFeel (nullptr);
    // Each object goes before what it points to: the window shows config without owning it, and
    // config holds a reference to commands.
    configWindow = nullptr;
    config = nullptr;
    // Done here rather than left to member order: commands is declared before the controls, so it
    // would otherwise outlive them while still holding this object as its view.
    commands = nullptr;
}

juce::String MainComponent::start()
{
    // The timer starts whether or not this reports a problem, so the commands get their ten ticks
    // a second without MIDI too.
    const auto problem = commands->start();
    startTimer (100);
    return problem;
}

void MainComponent::quitting (const juce::Rectangle<int>& frame) { commands->savePreferences (frame); }

void MainComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xffececec)); }

void MainComponent::resized()
{
    // Laid out in proportion to the default window's content, 652 by 351; the FILE column takes what the other
    // two leave.
    const float sx = (float) getWidth() / (designWidth - 22), sy = (float) getHeight() / (designHeight - 22);
    // Scales a rectangle of the default layout. With content 1304 wide sx is 2, so the Send button
    // moves from x 8 to 16 and grows from 70 to 140.
    const auto place = [sx, sy] (juce::Component& c, int x, int y, int w, int h)
    {
        c.setBounds (juce::roundToInt ((float) x * sx), juce::roundToInt ((float) y * sy), juce::roundToInt ((float) w * sx), juce::roundToInt ((float) h * sy));
    };
    place (sendButton, 8, 8, 70, 26);
    place (receiveButton, 84, 8, 70, 26);
    place (openButton, 160, 8, 56, 26);
    place (saveButton, 220, 8, 56, 26);
    place (eraseButton, 280, 8, 56, 26);
    place (sampleTitle, 344, 8, 52, 26);
    place (sampleNumberField, 396, 10, 44, 22);
    place (turboButton, 446, 8, 52, 26);
    place (turboIndicator, 502, 8, 64, 26);
    place (speedLabel, 566, 8, 34, 26);
    place (confButton, 600, 8, 46, 26);
    place (table, 8, 42, 636, 190);
    place (info, 8, 238, 470, 48);
    place (loopButton, 486, 238, 76, 22);
    place (stereoButton, 568, 238, 76, 22);
    place (waveformButton, 486, 264, 158, 22);
    place (progressBar, 8, 294, 636, 14);
    place (status, 8, 314, 400, 26);
    place (receiveText, 412, 314, 232, 26);
    // Follows the real width instead of sx: the default 652 + 22 - 245 gives 429, the width set in
    // the constructor, and 100 more pixels of window give the column 100 more. It stays at 60 or
    // above, the column's minimum.
    table.getHeader().setColumnWidth (1, juce::jmax (60, getWidth() + 22 - 245));
}

//==============================================================================
void MainComponent::showInfo (const juce::String& text) { info.setText (text, juce::dontSendNotification); }
void MainComponent::setLoopTitle (const juce::String& title) { loopButton.setButtonText (title); }
void MainComponent::setStereoTitle (const juce::String& title) { stereoButton.setButtonText (title); }
void MainComponent::setLoopButtonEnabled (bool on) { loopButton.setEnabled (on); }
void MainComponent::setStereoButtonEnabled (bool on) { stereoButton.setEnabled (on); }
void MainComponent::setWaveformButtonEnabled (bool on) { waveformButton.setEnabled (on); }

// Brings the table in line with the file list: row count, selection and texts.
// syncSelectionFromTable() works in the other direction.
void MainComponent::listChanged()
{
    // Changing the table can report a new selection, for instance when selected rows fall off the
    // end. The guard makes selectedRowsChanged() ignore that; otherwise a half-updated selection
    // would be written back to the file list. The old value returns at the end of the scope.
    const juce::ScopedValueSetter<bool> guard (updatingTable, true);
    table.updateContent();
    juce::SparseSet<int> rows;
    // The range leaves out its end, so item 3 adds the single row 2.
    for (const int item : commands->fileList().selection())
        rows.addRange ({ item - 1, item });
    table.setSelectedRows (rows, juce::dontSendNotification);
    // Cell texts can change while the row count and selection stay the same, so the table is
    // repainted in any case.
    table.repaint();
}

void MainComponent::revealItem (int item) { table.scrollToEnsureRowIsOnscreen (item - 1); }

int MainComponent::sampleNumber() const
{
    // Whatever the field holds, the result lies between 0 and 999999999; an empty field gives 0.
    return digitsOnly (sampleNumberField.getText()).substring (0, 9).getIntValue();
}

void MainComponent::setSampleNumber (int number) { sampleNumberField.setText (juce::String (number), false); }
void MainComponent::setSendButtonTitle (const juce::String& title) { sendButton.setButtonText (title); }
void MainComponent::setReceiveButtonTitle (const juce::String& title) { receiveButton.setButtonText (title); }
// Just stores the range; the bar moves at the next setProgressValue().
void MainComponent::setProgressRange (int64_t maximum) { progressMaximum = maximum; }

void MainComponent::setProgressValue (int64_t value)
{
    // progressBar holds a reference to progress, so assigning the fraction is enough. A value of
    // 50 in a range of 200 gives 0.25, values past the end stay at 1, and a range of 0 or less
    // gives 0 instead of a division by zero.
    progress = progressMaximum > 0 ? juce::jlimit (0.0, 1.0, (double) value / (double) progressMaximum) : 0.0;
}

void MainComponent::setStatusText (const juce::String& text) { status.setText (text, juce::dontSendNotification); }
void MainComponent::setReceiveText (const juce::String& text) { receiveText.setText (text, juce::dontSendNotification); }

void MainComponent::setSpeed (const juce::String& label, bool turboOn)
{
    speedLabel.setText (label, juce::dontSendNotification);
    turboIndicator.setToggleState (turboOn, juce::dontSendNotification);
}

void MainComponent::addReceivedEntry (const juce::String& fileName, dizoda::transfer::EntryBytes data)
{
    commands->fileList().addData (fileName, std::move (data));
}

void MainComponent::setConfButtonEnabled (bool on) { confButton.setEnabled (on); }

void MainComponent::openConfigWindow (const ConfigState& state)
{
    config = std::make_unique<ConfigComponent> (*commands, state);
    // Without a display (tests) the content exists without its window.
    if (! isShowing())
        return;
    // The 0 asks for no title bar buttons: a plain DocumentWindow has no handling of its own for a
    // close button, so closing is left to closeConfigWindow().
    configWindow = std::make_unique<juce::DocumentWindow> ("Conf", juce::Colour (0xffececec), 0);
    configWindow->setUsingNativeTitleBar (true);
    // Ownership stays with the config member. The true fits the window to the content, which
    // therefore needs its size by now.
    configWindow->setContentNonOwned (config.get(), true);
    configWindow->centreAroundComponent (this, config->getWidth(), config->getHeight());
    configWindow->setVisible (true);
}

void MainComponent::closeConfigWindow()
{
    // The window goes once the click that closed it has returned.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComponent> (this)]
                                     {
        // Before this runs the component may have been destroyed, which makes the pointer null, or
        // the configuration may have been opened again, in which case the new window must stay.
        if (safe != nullptr && ! safe->commands->isConfigOpen())
        {
            safe->configWindow = nullptr;
            safe->config = nullptr;
        } });
}

void MainComponent::chooseFilesToOpen (std::function<void (juce::Array<juce::File>)> done)
{
    // launchAsync() returns at once and the chooser must live until the user answers, so it is
    // kept in a member rather than a local variable.
    chooser = std::make_unique<juce::FileChooser> ("Open", juce::File(), "*.syx;*.wav;*.aiff;*.aif;*.zq");
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectMultipleItems,
                          [done] (const juce::FileChooser& fc)
                          { done (fc.getResults()); });
}

void MainComponent::chooseFileToSave (const juce::String& proposedName, std::function<void (juce::File)> done)
{
    // Characters such as slashes are removed, so a name like "a/b.syx" proposes one file in the
    // home folder and not a path.
    const auto start = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (juce::File::createLegalFileName (proposedName));
    chooser = std::make_unique<juce::FileChooser> ("Save", start);
    // On cancel the callback still runs, with an empty juce::File, which the receiver has to check
    // for.
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting,
                          [done] (const juce::FileChooser& fc)
                          { done (fc.getResult()); });
}

//==============================================================================
juce::StringArray MainComponent::getMenuBarNames() { return { "File", "Edit", "Transfer" }; }

// Command codes serve as the item ids, and menuItemSelected() casts them back. JUCE takes id 0 to
// mean that nothing was chosen, so a menu command cannot have the code 0.
juce::PopupMenu MainComponent::getMenuForIndex (int index, const juce::String&)
{
    juce::PopupMenu menu;
    const auto item = [&menu] (std::uint32_t code, const char* text)
    { menu.addItem ((int) code, text); };
    if (index == 0)
    {
        item (command::open, "Open...");
        item (command::save, "Save...");
        menu.addSeparator();
        item (command::quit, "Quit");
    }
    else if (index == 1)
    {
        item (command::erase, "Erase");
        item (command::loop, "Loop");
        item (command::stereo, "Stereo");
        item (command::mono, "Waveform");
    }
    else
    {
        item (command::send, "Send");
        item (command::receive, "Receive");
        item (command::turbo, "Turbo");
        item (command::configure, "Configure...");
    }
    return menu;
}

void MainComponent::menuItemSelected (int itemId, int) { run ((std::uint32_t) itemId); }

void MainComponent::run (std::uint32_t code)
{
    if (code == command::quit)
    {
        // Quitting goes through the application, whose handler can save the window's state first.
        // There is no instance when the component runs outside a JUCE application.
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
        return;
    }
    // The file list keeps its own selection, so it must match the visible one before the command
    // runs. The refresh afterwards shows what the command changed before returning; work that
    // finishes later has to call listChanged() itself.
    syncSelectionFromTable();
    commands->perform (code);
    listChanged();
}

//==============================================================================
bool MainComponent::isInterestedInFileDrag (const juce::StringArray&) { return ! commands->engine().isSending(); }

void MainComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // Asked again at the drop, since sending may have started after the drag came in.
    if (commands->engine().isSending())
        return;
    juce::Array<juce::File> dropped;
    // juce::File expects an absolute path, so anything else is left out.
    for (const auto& f : files)
        if (juce::File::isAbsolutePath (f))
            dropped.add (juce::File (f));
    commands->fileList().addFiles (dropped, true);
    listChanged();
}

bool MainComponent::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString().startsWith (rowDragPrefix) && ! commands->engine().isSending();
}

// Turns the description back into item numbers, so "zq-rows:1,3" gives 1 and 3, and passes them on
// with the target item and the direction of the drag.
void MainComponent::itemDropped (const SourceDetails& details)
{
    std::vector<int> items;
    for (const auto& token : juce::StringArray::fromTokens (details.description.toString().fromFirstOccurrenceOf (rowDragPrefix, false, false), ",", {}))
        items.push_back (token.getIntValue());
    const auto inTable = table.getLocalPoint (this, details.localPosition);
    // A point on no row, for instance below the last one, gives -1 and is passed on as 0, which is
    // no item's number.
    const int row = table.getRowContainingPosition (inTable.x, inTable.y);
    // Both points are relative to this component, so their heights can be compared directly.
    const bool upwards = details.localPosition.y < dragStart.y;
    commands->fileList().reorder (items, row >= 0 ? row + 1 : 0, upwards);
    listChanged();
}

//==============================================================================
int MainComponent::getNumRows() { return commands != nullptr ? commands->fileList().size() : 0; }

void MainComponent::paintRowBackground (juce::Graphics& g, int, int, int, bool selected)
{
    g.fillAll (selected ? juce::Colour (0xffb5d0ee) : juce::Colours::white);
}

void MainComponent::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    const auto col = column == 1 ? FileList::fileColumn : column == 2 ? FileList::sizeColumn
                                                                      : FileList::typeColumn;
    g.setColour (juce::Colours::black);
    // The text grows with the row: a row 22 high gets a font of 14.3.
    g.setFont ((float) height * 0.65f);
    g.drawText (commands->fileList().cellText (row + 1, col), 4, 0, width - 8, height, juce::Justification::centredLeft, true);
}

void MainComponent::selectedRowsChanged (int lastRowSelected)
{
    if (updatingTable)
        return;
    syncSelectionFromTable();
    // The callback also comes when a row is deselected or nothing is left selected, so the row is
    // checked before it is reported. The selection was copied first, so the file list is already
    // up to date when itemSelected() runs.
    if (lastRowSelected >= 0 && table.isRowSelected (lastRowSelected))
        commands->fileList().itemSelected (lastRowSelected + 1);
}

void MainComponent::syncSelectionFromTable()
{
    std::set<int> items;
    const auto rows = table.getSelectedRows();
    // rows[i] is the i-th selected row, not a flag for row i: with rows 0 and 2 selected the loop
    // runs twice and inserts items 1 and 3.
    for (int i = 0; i < rows.size(); ++i)
        items.insert (rows[i] + 1);
    commands->fileList().setSelection (items);
}

juce::var MainComponent::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // A void description keeps the table from starting a drag at all.
    if (commands->engine().isSending())
        return {};
    // The table asks for the description as the drag begins, so this is the point itemDropped()
    // later compares with the drop.
    dragStart = getMouseXYRelative();
    juce::StringArray items;
    for (int i = 0; i < rows.size(); ++i)
        items.add (juce::String (rows[i] + 1));
    return rowDragPrefix + items.joinIntoString (",");
}

// Runs on JUCE's message thread, so a slow tick would hold up painting and input.
void MainComponent::timerCallback() { commands->statusTimerTick(); }
} // namespace zq
