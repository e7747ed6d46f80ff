// Where the main editor places its children and its frame images, as fractions of its current size. Plain data:
// the editor's resized() and paint() and the artwork generator (which draws the header captions at the buttons)
// read the same table, so picture and layout cannot drift apart.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace dizoda::layout
{
struct EditorRect
{
    const char* name;
    float x, y, w, h;
    int extraY; // pixels added after rounding
};

// Indices into editorRects.
enum EditorChild
{
    upperPanel,
    lowerPages,
    librarianPage,
    progressOverlay,
    showEditorButton,
    showSequencerButton,
    showSetupButton,
    showMappingButton,
    showLibrarianButton,
    presetSelector,
    categorySelector,
    categoryLabel,
    categoryIncrement,
    categoryDecrement,
    saveButton,
    saveAsButton,
    captureButton,
    randomizeButton,
    initButton,
    midiLight,
    numEditorChildren
};

inline constexpr EditorRect editorRects[numEditorChildren] = {
    { "PanelEditor", 0.0f, 0.0f, 1.0f, 0.6174f, 0 },
    { "lower pages", 0.0f, 0.615f, 1.0f, 0.385f, 0 },
    { "PanelLibrarian", 0.0f, 0.1197f, 1.0f, 0.8803f, 0 },
    { "ProgressWindow", 0.0f, 0.0f, 1.0f, 1.0f, 0 },
    { "showEditor_k", 0.0215f, 0.0505f, 0.025f, 0.0282f, 0 },
    { "showSequencer_k", 0.0771f, 0.0505f, 0.025f, 0.0282f, 0 },
    { "showSetup_k", 0.1326f, 0.0505f, 0.025f, 0.0282f, 0 },
    { "showMapping_k", 0.1889f, 0.0505f, 0.025f, 0.0282f, 0 },
    { "showLibrarian_k", 0.2438f, 0.0505f, 0.025f, 0.0282f, 0 },
    { "presetSelector_k", 0.3035f, 0.0352f, 0.1444f, 0.0516f, 0 },
    { "categorySelector_k", 0.4604f, 0.0599f, 0.1444f, 0.0258f, 2 },
    { "categorySelectorLabel_l", 0.4604f, 0.0563f, 0.1333f, 0.0282f, 2 },
    { "categoryIncrement_k", 0.5924f, 0.0552f, 0.0111f, 0.0188f, 0 },
    { "categoryDecrement_k", 0.5924f, 0.0751f, 0.0111f, 0.0188f, 0 },
    { "save_k", 0.6181f, 0.0505f, 0.025f, 0.0282f, 0 },
    { "saveAs_k", 0.6806f, 0.0505f, 0.025f, 0.0282f, 0 },
    { "captureHardwareSettings_k", 0.7431f, 0.0505f, 0.025f, 0.0282f, 0 },
    { "randomize_k", 0.8056f, 0.0505f, 0.025f, 0.0282f, 0 },
    { "initPreset_k", 0.8674f, 0.0505f, 0.025f, 0.0282f, 0 },
    { "MidiLed", 0.9382f, 0.0293f, 0.0417f, 0.0704f, 0 },
};

// The header captions the top bar carries above its buttons, with the button each one names.
struct HeaderCaption
{
    const char* text;
    EditorChild button;
};

inline constexpr HeaderCaption headerCaptions[] = {
    { "EDITOR", showEditorButton },   { "SEQUENCER", showSequencerButton }, { "SETUP", showSetupButton },
    { "MAPPING", showMappingButton }, { "LIBRARIAN", showLibrarianButton }, { "SAVE", saveButton },
    { "SAVE AS", saveAsButton },      { "CAPTURE", captureButton },         { "RANDOM", randomizeButton },
    { "INIT", initButton },
};

// The images the editor paints itself.
enum PaintArea
{
    topBarArea,
    frameBottomArea,
    frameLeftArea,
    frameRightArea,
    numPaintAreas
};

inline constexpr EditorRect paintRects[numPaintAreas] = {
    { "topBar", 0.0f, 0.0f, 1.0f, 0.1082f, 0 },
    { "frameBottom", 0.0f, 0.973f, 1.0f, 0.027f, 0 },
    { "frameLeft", 0.0f, 0.0f, 0.0056f, 1.0f, 0 },
    { "frameRight", 0.9931f, 0.0f, 0.0069f, 1.0f, 0 },
};

// A proportion of a length, rounded as juce::Component::proportionOfWidth does (single precision, ties to even).
inline int proportionOf (float proportion, int length)
{
    return juce::roundToInt (proportion * (float) length);
}

inline juce::Rectangle<int> editorRectangle (const EditorRect& r, int width, int height)
{
    return { proportionOf (r.x, width), proportionOf (r.y, height) + r.extraY, proportionOf (r.w, width), proportionOf (r.h, height) };
}
} // namespace dizoda::layout
