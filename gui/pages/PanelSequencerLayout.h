#pragma once

// Where everything on the sequencer page lies. The page places its children from this table and the artwork
// generator draws the page's background (field boxes, captions, the step grid) from it, so a caption always sits
// under its control. Plain data: no JUCE or engine includes, so the generator can include it as it is.
namespace sequencer_layout
{
constexpr int designWidth = 1440;
constexpr int designHeight = 328;

enum class Kind
{
    stepEditor,
    comboBox,
    pushButton,
    numberSlider,
    amountSlider,
    arrowUp,
    arrowDown
};

// The sections of the top band, each with its caption over its fields.
enum Section
{
    ratchetSection,
    stepSection,
    modulationSection,
    memorySection,
    pageSection,
    gridSection,
    numSections
};

constexpr const char* sectionCaptions[numSections] = { "RATCHET", "STEP SETTINGS", "MODULATION", "MEMORY", "SEQUENCER PAGE", "" };

// One child: its member name, its kind, its rectangle in proportions of the page (x, y, width, height), the
// caption drawn under it ("\n" breaks a line; empty for none), its section, and the field it belongs to (an
// arrow belongs to its slider's field; a field is drawn as one dark box around its members).
struct Item
{
    const char* name;
    Kind kind;
    float x, y, w, h;
    const char* caption;
    Section section;
    const char* field;
};

constexpr Item items[] = {
    { "stepComponent1", Kind::stepEditor, 0.0667f, 0.2652f, 0.0549f, 0.6494f, "", gridSection, "" },
    { "stepComponent2", Kind::stepEditor, 0.1208f, 0.2652f, 0.0549f, 0.6494f, "", gridSection, "" },
    { "stepComponent3", Kind::stepEditor, 0.175f, 0.2652f, 0.0549f, 0.6494f, "", gridSection, "" },
    { "stepComponent4", Kind::stepEditor, 0.2292f, 0.2652f, 0.0549f, 0.6494f, "", gridSection, "" },
    { "stepComponent5", Kind::stepEditor, 0.2833f, 0.2652f, 0.0549f, 0.6494f, "", gridSection, "" },
    { "stepComponent6", Kind::stepEditor, 0.3375f, 0.2652f, 0.0549f, 0.6494f, "", gridSection, "" },
    { "stepComponent7", Kind::stepEditor, 0.3917f, 0.2652f, 0.0549f, 0.6494f, "", gridSection, "" },
    { "stepComponent8", Kind::stepEditor, 0.4458f, 0.2652f, 0.0549f, 0.6494f, "", gridSection, "" },
    { "stepComponent9", Kind::stepEditor, 0.5f, 0.2652f, 0.0549f, 0.6494f, "", gridSection, "" },
    { "stepComponent10", Kind::stepEditor, 0.5542f, 0.2652f, 0.0549f, 0.6494f, "", gridSection, "" },
    { "stepComponent11", Kind::stepEditor, 0.6083f, 0.2652f, 0.0549f, 0.6494f, "", gridSection, "" },
    { "stepComponent12", Kind::stepEditor, 0.6625f, 0.2652f, 0.0549f, 0.6494f, "", gridSection, "" },
    { "stepComponent13", Kind::stepEditor, 0.7167f, 0.2652f, 0.0549f, 0.6494f, "", gridSection, "" },
    { "stepComponent14", Kind::stepEditor, 0.7708f, 0.2652f, 0.0549f, 0.6494f, "", gridSection, "" },
    { "stepComponent15", Kind::stepEditor, 0.825f, 0.2652f, 0.0549f, 0.6494f, "", gridSection, "" },
    { "stepComponent16", Kind::stepEditor, 0.8792f, 0.2652f, 0.0549f, 0.6494f, "", gridSection, "" },
    { "modDestCombo", Kind::comboBox, 0.2014f, 0.0945f, 0.1611f, 0.061f, "SEQUENCE MOD DESTINATION", modulationSection, "modDestCombo" },
    { "pageButton1", Kind::pushButton, 0.7708f, 0.0915f, 0.025f, 0.0732f, "1-16", pageSection, "" },
    { "pageButton2", Kind::pushButton, 0.825f, 0.0915f, 0.025f, 0.0732f, "17-32", pageSection, "" },
    { "pageButton3", Kind::pushButton, 0.8792f, 0.0915f, 0.025f, 0.0732f, "33-48", pageSection, "" },
    { "pageButton4", Kind::pushButton, 0.9333f, 0.0915f, 0.025f, 0.0732f, "49-64", pageSection, "" },
    { "modOnlyButton", Kind::pushButton, 0.4472f, 0.0915f, 0.025f, 0.0732f, "MOD\nONLY", modulationSection, "" },
    { "loadButton", Kind::pushButton, 0.5278f, 0.0915f, 0.025f, 0.0732f, "LOAD\nSEQUENCE", memorySection, "" },
    { "saveButton", Kind::pushButton, 0.5819f, 0.0915f, 0.025f, 0.0732f, "SAVE\nSEQUENCE", memorySection, "" },
    { "discardButton", Kind::pushButton, 0.6361f, 0.0915f, 0.025f, 0.0732f, "DISCARD\nCHANGES", memorySection, "" },
    { "randomizeButton", Kind::pushButton, 0.6903f, 0.0915f, 0.025f, 0.0732f, "RANDOMIZE", memorySection, "" },
    { "lastStepSlider", Kind::numberSlider, 0.141f, 0.0976f, 0.0278f, 0.061f, "LAST STEP", stepSection, "lastStepSlider" },
    { "firstStepSlider", Kind::numberSlider, 0.0875f, 0.0976f, 0.0278f, 0.061f, "FIRST STEP", stepSection, "firstStepSlider" },
    { "modAmountSlider", Kind::amountSlider, 0.3778f, 0.0976f, 0.0403f, 0.061f, "MOD AMT", modulationSection, "modAmountSlider" },
    { "firstStepUpButton", Kind::arrowUp, 0.1181f, 0.0823f, 0.0118f, 0.0396f, "", stepSection, "firstStepSlider" },
    { "firstStepDownButton", Kind::arrowDown, 0.1181f, 0.1311f, 0.0118f, 0.0396f, "", stepSection, "firstStepSlider" },
    { "lastStepUpButton", Kind::arrowUp, 0.1715f, 0.0823f, 0.0118f, 0.0396f, "", stepSection, "lastStepSlider" },
    { "lastStepDownButton", Kind::arrowDown, 0.1715f, 0.1311f, 0.0118f, 0.0396f, "", stepSection, "lastStepSlider" },
    { "modAmountUpButton", Kind::arrowUp, 0.4125f, 0.0823f, 0.0118f, 0.0396f, "", modulationSection, "modAmountSlider" },
    { "modAmountDownButton", Kind::arrowDown, 0.4125f, 0.1311f, 0.0118f, 0.0396f, "", modulationSection, "modAmountSlider" },
    { "ratchetSlider", Kind::numberSlider, 0.0222f, 0.0976f, 0.0278f, 0.061f, "MULTIPLE", ratchetSection, "ratchetSlider" },
    { "ratchetUpButton", Kind::arrowUp, 0.0528f, 0.0823f, 0.0118f, 0.0396f, "", ratchetSection, "ratchetSlider" },
    { "ratchetDownButton", Kind::arrowDown, 0.0528f, 0.1311f, 0.0118f, 0.0396f, "", ratchetSection, "ratchetSlider" },
};

constexpr int numItems = (int) (sizeof (items) / sizeof (items[0]));

// A proportion of a length in whole pixels, rounded to the nearest (as the page lays out).
constexpr int pixels (float proportion, int length)
{
    return (int) ((float) length * proportion + 0.5f);
}

// The step grid under the top band: sixteen columns, each under one step editor, and the rows of a step editor
// (in proportions of the step editor's height, as the step editor places its controls) with their captions and
// the marks drawn where its switches lie (left and right half of the column).
constexpr int gridColumns = 16;
constexpr int gridLeft = 96;
constexpr int gridColumnWidth = 78;

struct GridRow
{
    const char* caption;
    float y, h;
    const char* leftMark;
    const char* rightMark;
};

constexpr GridRow gridRows[] = {
    { "STEP NUMBER", 0.0f, 0.0939f, "", "" },
    { "PITCH 1", 0.1033f, 0.1362f, "", "" },
    { "PITCH 2", 0.2535f, 0.1362f, "", "" },
    { "VELOCITY", 0.4038f, 0.1362f, "", "" },
    { "MODULATION", 0.554f, 0.1362f, "", "" },
    { "REST / TIE", 0.7042f, 0.1362f, "R", "T" },
    { "SKIP / RATCHET", 0.8545f, 0.1362f, "SK", "RT" },
};

constexpr int numGridRows = (int) (sizeof (gridRows) / sizeof (gridRows[0]));

// The switches' halves of a column, in proportions of the step editor's width.
constexpr float switchLeftX = 0.0253f, switchRightX = 0.519f, switchWidth = 0.4557f;
} // namespace sequencer_layout
