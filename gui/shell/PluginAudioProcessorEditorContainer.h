#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class PluginAudioProcessor;
class PluginAudioProcessorEditor;

// What the host receives as the plug-in's editor (and the standalone application shows as its content): it holds
// the main editor in a resizable window at one of two fixed aspect ratios, folds it to the upper panel, offers
// "Always on Top" on the fold handle and remembers its size, place and fold state.
class PluginAudioProcessorEditorContainer : public juce::AudioProcessorEditor,
                                            public juce::MultiTimer,
                                            public juce::Button::Listener
{
public:
    explicit PluginAudioProcessorEditorContainer (PluginAudioProcessor* processor);
    ~PluginAudioProcessorEditorContainer() override;

    PluginAudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    // Folds (true) to the upper panel or unfolds (false).
    void fold (bool shouldFold);
    bool getIsFolded() const noexcept { return isFolded; }

    // Where the frame strips are drawn over the editor (bottom, left, right), and the part of the container they
    // leave visible: everything the pages show must lie inside it.
    juce::Rectangle<int> getBottomStripBounds() const;
    juce::Rectangle<int> getLeftStripBounds() const;
    juce::Rectangle<int> getRightStripBounds() const;
    juce::Rectangle<int> getVisibleArea() const;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void timerCallback (int timerID) override;
    void buttonClicked (juce::Button* button) override;

    // The display areas the container sizes and places itself by: the monitor that holds it and the union of
    // all displays (empty when unknown). Tests replace the provider so they run without a display.
    struct DisplayAreas
    {
        juce::Rectangle<int> monitor;
        juce::Rectangle<int> allDisplays;
    };
    using DisplayAreaProvider = std::function<DisplayAreas (const juce::Component&)>;
    static void setDisplayAreaProvider (DisplayAreaProvider provider);

    // Whether the right mouse button is down at this moment (the fold handle's menu); tests replace it.
    static void setRightButtonProbe (std::function<bool()> probe);

    // Shows the fold handle's "Always on Top" menu; tests replace it to answer without a menu.
    std::function<void (const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>)> showMenu;

    // The design size and the folded height.
    static constexpr int designWidth = 1440, designHeight = 852, foldedDesignHeight = 536;
    static constexpr double unfoldedRatio = 1.6901408450704225, foldedRatio = 2.6865671641791047;

    // The monitor used when the display is unknown (no display at all).
    static juce::Rectangle<int> fallbackMonitor() { return { 0, 0, 1920, 1080 }; }

    // Where the window stood on the screen, clamped for storing in "previousX"/"previousY": into the union of the
    // displays (keeping at least a corner of the window on a display), or to 0..1000 when the displays are unknown.
    static juce::Point<int> clampStoredPosition (juce::Point<int> screenPosition, juce::Rectangle<int> allDisplays);

    //==============================================================================
    // The members go in the reverse of this order: the fold button first, then the editor before the window that
    // holds it (a window deleted first tells every component of the editor that its parents changed, and every
    // list rebuilds its text box for nothing), the limits and last the border that uses them.
    std::unique_ptr<juce::ResizableBorderComponent> resizableBorderComponent;
    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    std::unique_ptr<juce::Component> window;
    std::unique_ptr<PluginAudioProcessorEditor> editor;
    // The design's name for it, which JUCE's editor base also gives its processor reference.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow-field")
    PluginAudioProcessor* processor = nullptr;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    bool isFolded = false;
    juce::Image frameBottomImage, frameBottomClosedImage, frameLeftImage, frameRightImage;
    std::unique_ptr<juce::TextButton> foldButton;

private:
    DisplayAreas getDisplayAreas() const;
    juce::Rectangle<int> getMonitor() const;
    bool isCubaseHost() const;
    void addFoldButton();
    void addWindowAndBorder();
    void restoreWindowSize();
    void fitBorderToWindow (int foldedMinimumHeight);
    void applyLimits (bool folded, int foldedMinimumHeight);
    bool keepsCubaseWindowAtDesignSize();
    void fitToWindow();
    void resizeLibrarianLists (float heightProportion);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginAudioProcessorEditorContainer)
};
