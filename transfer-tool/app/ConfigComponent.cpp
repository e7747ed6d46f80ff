/*
 * Shows a ConfigState in editable controls and hands an edited copy to TransferCommands when OK is
 * clicked. The constructor fills the controls, and currentState() reads them back by the same
 * numbering, in which ports and combo box items count from 1 and 0 means none. Close sends its
 * command without the edits. The reload box is the exception, as it reports each click at once.
 */
#include "ConfigComponent.h"

#include "TransferCommands.h"

namespace zq
{
// One port list: the names of the sources or destinations.
struct ConfigComponent::PortModel : juce::ListBoxModel
{
    explicit PortModel (juce::StringArray n)
        : names (std::move (n)) {}
    int getNumRows() override { return names.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (selected)
            g.fillAll (juce::Colour (0xff3a6ea5));
        g.setColour (selected ? juce::Colours::white : juce::Colours::black);
        g.setFont ((float) height * 0.7f);
        // StringArray gives an empty string for an index out of range, so a row beyond the names
        // draws no text. The width leaves 4 pixels free on both sides.
        g.drawText (names[row], 4, 0, width - 8, height, juce::Justification::centredLeft, true);
    }
    juce::StringArray names;
};

namespace
{
    void digitsField (juce::TextEditor& field, const juce::String& text, const juce::String& id)
    {
        // Nine digits at most keep a typed number within a 32-bit int. The field can still be left
        // empty.
        field.setInputRestrictions (9, "0123456789");
        field.setText (text, false);
        field.setComponentID (id);
    }
} // namespace

ConfigComponent::ConfigComponent (TransferCommands& c, const ConfigState& state)
    : commands (c), initial (state)
{
    setLookAndFeel (&lookAndFeel);
    inputModel = std::make_unique<PortModel> (state.inputs);
    outputModel = std::make_unique<PortModel> (state.outputs);
    // The list box keeps a bare pointer, so the component holds the models for as long as the
    // lists use them.
    inputList.setModel (inputModel.get());
    outputList.setModel (outputModel.get());
    inputList.setComponentID ("103");
    outputList.setComponentID ("104");
    for (auto* list : { &inputList, &outputList })
    {
        list->setOutlineThickness (1);
        list->setColour (juce::ListBox::outlineColourId, juce::Colours::grey);
    }
    // The state counts ports from 1 and the list counts rows from 0: a chosen input of 2 selects
    // row 1. The model must be set before this, as a list ignores rows it does not have.
    if (state.chosenInput > 0)
        inputList.selectRow (state.chosenInput - 1);
    if (state.chosenOutput > 0)
        outputList.selectRow (state.chosenOutput - 1);

    reloadFiles.setComponentID ("105");
    reloadFiles.setToggleState (state.reloadFiles, juce::dontSendNotification);
    reloadFiles.onClick = [this]
    { commands.reloadFilesClicked (reloadFiles.getToggleState()); };
    digitsField (delay, state.delay, "106");
    turboLimit.setComponentID ("107");
    const char* const turboItems[] = { "20 x", "8 x", "6.7 x", "5 x", "4 x", "3.3 x", "2 x", "Normal" };
    // A combo box keeps ID 0 for "nothing selected", so IDs start at 1: "20 x" is 1 and "Normal"
    // is 8.
    for (int i = 0; i < 8; ++i)
        turboLimit.addItem (turboItems[i], i + 1);
    turboLimit.setSelectedId (state.turboItem, juce::dontSendNotification);
    handshake.setComponentID ("108");
    handshake.setToggleState (state.handshake, juce::dontSendNotification);
    digitsField (deviceNumber, state.deviceNumber, "109");
    sdsFormat.setComponentID ("110");
    const char* const formats[] = { "SysEx", "WAV", "AIFF", "SysEx, one entry" };
    for (int i = 0; i < 4; ++i)
        sdsFormat.addItem (formats[i], i + 1);
    sdsFormat.setSelectedId (state.sdsFormat, juce::dontSendNotification);
    sendFileName.setComponentID ("111");
    sendFileName.setToggleState (state.sendFileName, juce::dontSendNotification);

    okButton.onClick = [this]
    { commands.configurationAccepted (currentState()); };
    closeButton.onClick = [this]
    { commands.perform (command::close); };

    // The list's type is spelled out because the pointers have different types, from which no
    // common one would be deduced.
    for (juce::Component* child : std::initializer_list<juce::Component*> { &inputTitle, &outputTitle, &delayTitle, &deviceTitle, &turboTitle, &sdsTitle, &inputList, &outputList, &reloadFiles, &handshake, &sendFileName, &delay, &deviceNumber, &turboLimit, &sdsFormat, &okButton, &closeButton })
        addAndMakeVisible (child);
    // Comes last, as it triggers resized(), which places the children.
    setSize (520, 360);
}

// Starts from the state given at construction, so fields without a control here, such as the port
// names, come back unchanged.
ConfigState ConfigComponent::currentState() const
{
    ConfigState s = initial;
    // No selection is row -1 and so becomes 0, which the constructor reads as no port chosen.
    s.chosenInput = inputList.getSelectedRow() + 1;
    s.chosenOutput = outputList.getSelectedRow() + 1;
    s.reloadFiles = reloadFiles.getToggleState();
    s.handshake = handshake.getToggleState();
    s.sendFileName = sendFileName.getToggleState();
    s.delay = delay.getText();
    s.deviceNumber = deviceNumber.getText();
    s.turboItem = turboLimit.getSelectedId();
    // With nothing selected the ID is 0, which is raised to 1, "SysEx". The turbo item above is
    // passed on as it is, even when 0.
    s.sdsFormat = juce::jmax (1, sdsFormat.getSelectedId());
    return s;
}

void ConfigComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xffececec)); }

void ConfigComponent::resized()
{
    // Laid out in proportion to a 520 by 360 design.
    const float sx = (float) getWidth() / 520.0f, sy = (float) getHeight() / 360.0f;
    // Each edge and size is scaled and rounded by itself. At 1040 by 360, sx is 2 and sy is 1, so
    // the close button moves from x 300 to 600 and widens from 96 to 192, while its height stays
    // 28.
    const auto place = [sx, sy] (juce::Component& c, int x, int y, int w, int h)
    {
        c.setBounds (juce::roundToInt ((float) x * sx), juce::roundToInt ((float) y * sy), juce::roundToInt ((float) w * sx), juce::roundToInt ((float) h * sy));
    };
    place (inputTitle, 12, 8, 240, 20);
    place (outputTitle, 268, 8, 240, 20);
    place (inputList, 12, 30, 240, 150);
    place (outputList, 268, 30, 240, 150);
    place (delayTitle, 12, 192, 110, 22);
    place (delay, 124, 192, 60, 22);
    place (deviceTitle, 12, 222, 110, 22);
    place (deviceNumber, 124, 222, 60, 22);
    place (turboTitle, 12, 252, 110, 22);
    place (turboLimit, 124, 252, 110, 22);
    place (sdsTitle, 12, 282, 110, 22);
    place (sdsFormat, 124, 282, 140, 22);
    place (reloadFiles, 290, 192, 200, 22);
    place (handshake, 290, 222, 200, 22);
    place (sendFileName, 290, 252, 200, 22);
    place (closeButton, 300, 320, 96, 28);
    place (okButton, 412, 320, 96, 28);
}
} // namespace zq
