/*
 * Keeps the main editor, its resize border and the host-visible container at matching sizes. A
 * border drag or fold() changes the window's bounds; JUCE reports that to childBoundsChanged(),
 * and fitToWindow() sizes the editor, border, librarian lists and container from the window's
 * width. The container's own resized() then refits the limits and starts a timer that repaints
 * once. These calls nest, so isFolded has to be right before the window's bounds change. The
 * constructor restores size and fold state from the properties file, and the destructor writes
 * them back.
 */
#include "PluginAudioProcessorEditorContainer.h"

#include "HardwareBank.h"
#include "PanelLibrarian.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "PresetsDisplay.h"
#include "Presetsbrowser.h"

namespace
{
// lo below lo, hi above hi (hi wins when the bounds cross and v is not below lo), else v.
template <typename T>
T clampTo (T v, T lo, T hi)
{
    // Crossed bounds are allowed here, which juce::jlimit asserts against: with lo 720 and hi 711,
    // 700 gives 720 and 1440 gives 711. restoreWindowSize() meets this on a narrow monitor.
    return v < lo ? lo : (v > hi ? hi : v);
}

PluginAudioProcessorEditorContainer::DisplayAreas systemDisplayAreas (const juce::Component& c)
{
    PluginAudioProcessorEditorContainer::DisplayAreas areas;
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    // Both areas stay empty without a display; getMonitor() and clampStoredPosition() each have a
    // fallback for that.
    if (displays.displays.isEmpty())
        return areas;

    areas.monitor = c.getParentMonitorArea();
    for (const auto& d : displays.displays)
        areas.allDisplays = areas.allDisplays.isEmpty() ? d.totalArea : areas.allDisplays.getUnion (d.totalArea);

    return areas;
}

PluginAudioProcessorEditorContainer::DisplayAreaProvider& displayAreaProvider()
{
    // One provider shared by all containers, made on first use. It is returned by reference so
    // that setDisplayAreaProvider() can replace it.
    static PluginAudioProcessorEditorContainer::DisplayAreaProvider provider = systemDisplayAreas;
    return provider;
}

std::function<bool()>& rightButtonProbe()
{
    static std::function<bool()> probe = [] { return juce::ModifierKeys::getCurrentModifiersRealtime().isRightButtonDown(); };
    return probe;
}

// 1440 divided by a width, kept in single precision as the scale is stored.
float scaleFor (int width)
{
    // The scale is the inverse of a zoom: width 720 gives 2.0 and width 1440 gives 1.0. A width of
    // 0, as the window has before its first bounds, counts as 1 so the division stays defined.
    return (float) (1440.0 / (double) juce::jmax (1, width));
}

int heightAt (int designHeight, float scale)
{
    // The fraction is cut off: at width 960 the scale is 1.5, so 852 gives 568 and 536 gives 357.
    // Callers clamp the result where a minimum height applies.
    return (int) ((double) designHeight / (double) scale);
}
} // namespace

void PluginAudioProcessorEditorContainer::setDisplayAreaProvider (DisplayAreaProvider provider)
{
    // A null provider brings back the system's displays, so a test can undo its replacement.
    displayAreaProvider() = provider != nullptr ? std::move (provider) : DisplayAreaProvider (systemDisplayAreas);
}

void PluginAudioProcessorEditorContainer::setRightButtonProbe (std::function<bool()> probe)
{
    rightButtonProbe() = probe != nullptr ? std::move (probe)
                                          : [] { return juce::ModifierKeys::getCurrentModifiersRealtime().isRightButtonDown(); };
}

juce::Point<int> PluginAudioProcessorEditorContainer::clampStoredPosition (juce::Point<int> position, juce::Rectangle<int> all)
{
    if (all.isEmpty())
        return { clampTo (position.x, 0, 1000), clampTo (position.y, 0, 1000) };

    // Keep at least 100 pixels of the window's top-left corner on a display.
    const int reach = 100;
    // On a display spanning 0..1920, x 1900 is stored as 1820. The jmax keeps the upper bound from
    // falling below the lower one when the area is under 100 pixels wide or high.
    return { clampTo (position.x, all.getX(), juce::jmax (all.getX(), all.getRight() - reach)),
             clampTo (position.y, all.getY(), juce::jmax (all.getY(), all.getBottom() - reach)) };
}

PluginAudioProcessorEditorContainer::DisplayAreas PluginAudioProcessorEditorContainer::getDisplayAreas() const
{
    return displayAreaProvider() (*this);
}

juce::Rectangle<int> PluginAudioProcessorEditorContainer::getMonitor() const
{
    const auto monitor = getDisplayAreas().monitor;
    // The limits and clamps are computed from this size, so an empty monitor must not reach them.
    return monitor.isEmpty() ? fallbackMonitor() : monitor;
}

bool PluginAudioProcessorEditorContainer::isCubaseHost() const
{
    return processor != nullptr && processor->hostType.isCubase();
}

//==============================================================================
PluginAudioProcessorEditorContainer::PluginAudioProcessorEditorContainer (PluginAudioProcessor* p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    // The menu arrives as const, so a copy is shown. The call returns at once; `chosen` runs
    // later, with 0 when the menu is dismissed.
    showMenu = [] (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options, std::function<void (int)> chosen) {
        juce::PopupMenu (menu).showMenuAsync (options, [chosen] (int result) { chosen (result); });
    };

    addFoldButton();
    addWindowAndBorder();

    // Calls resized(), which lays out the button, window and border, so these are made first.
    setSize (designWidth, designHeight);
    // The button was added before the window and the border, which would otherwise lie over it and
    // take its clicks.
    foldButton->setAlwaysOnTop (true);
    frameBottomImage = loadEditorImage ("move_frameBottom_png");
    frameBottomClosedImage = loadEditorImage ("move_frameBottomClosed_png");
    frameLeftImage = loadEditorImage ("move_frameLeft_png");
    frameRightImage = loadEditorImage ("move_frameRight_png");

    // Setting the window's bounds in here already runs fitToWindow(); the border is then fitted
    // once more with the 290 minimum, whereas resized() uses 300.
    restoreWindowSize();
    fitBorderToWindow (290);
    resizableBorderComponent->setBorderThickness (juce::BorderSize<int> (10));
}

// The fold button is invisible: its handle is drawn by the bottom frame strip over it.
void PluginAudioProcessorEditorContainer::addFoldButton()
{
    isFolded = false;
    foldButton = std::make_unique<juce::TextButton> (juce::String());
    foldButton->setButtonText ({});
    // Alpha 00 makes both background colours fully transparent.
    foldButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00e85e5e));
    foldButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00eeeeee));
    foldButton->setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    foldButton->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    foldButton->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                   | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    // Clicks arrive in buttonClicked(). The listener needs no removal, since the button is
    // destroyed before the container.
    foldButton->addListener (this);
    addAndMakeVisible (foldButton.get());
}

// The window holds the editor; the border around it resizes the window within the limits.
void PluginAudioProcessorEditorContainer::addWindowAndBorder()
{
    constrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
    constrainer->setSizeLimits (720, 290, designWidth, designHeight);

    // The name is needed: childBoundsChanged() ignores children without one, and the window's
    // bounds drive the whole layout.
    window = std::make_unique<juce::Component> ("window");
    addAndMakeVisible (window.get());
    editor = std::make_unique<PluginAudioProcessorEditor> (processor);
    window->addAndMakeVisible (editor.get());

    // The border keeps plain pointers to the window and the limits, so both must exist by now. The
    // limits act on border drags only; a direct setBounds() bypasses them, which is why the code
    // below clamps sizes itself.
    resizableBorderComponent = std::make_unique<juce::ResizableBorderComponent> (window.get(), constrainer.get());
    addAndMakeVisible (resizableBorderComponent.get());
    constrainer->setSizeLimits (720, 475, designWidth, designHeight);
    // From here on childBoundsChanged() also reacts to the border; until it has a name, its
    // changes are ignored.
    resizableBorderComponent->setName ("resizableBorderComponent");
}

// The remembered fold state and size, the size clamped to the monitor.
void PluginAudioProcessorEditorContainer::restoreWindowSize()
{
    const auto monitor = getMonitor();
    int w = designWidth, h = designHeight;

    if (auto* prefs = processor->getPropertiesFile())
    {
        // Read before the window gets its bounds, because fitToWindow() chooses its layout by this
        // flag. A missing key keeps the default, here and below.
        if (prefs->containsKey ("isFolded"))
            isFolded = prefs->getIntValue ("isFolded") != 0;
        if (prefs->containsKey ("previousWidth"))
            w = clampTo (prefs->getIntValue ("previousWidth"), 720, monitor.getWidth());
        if (prefs->containsKey ("previousHeight"))
            h = clampTo (prefs->getIntValue ("previousHeight"), 290, (int) (monitor.getWidth() / unfoldedRatio));
    }

    // At most nine tenths of the monitor's width: on a 1366 pixel monitor a width of 1440 becomes
    // 1229, and the height is then limited to 727 by the ratio.
    w = clampTo (w, 720, (int) (monitor.getWidth() * 0.9));

    // A monitor narrower than 800 pixels crosses the clamps: the window then keeps the smallest width.
    if (w < 720)
        w = 720;

    h = clampTo (h, 290, (int) (w / unfoldedRatio));

    if (w >= 720 && h >= 290)
        window->setBounds (0, 0, w, h);
}

// The limits for the fold state, and the border over the window at the window's width and the height of the
// fold state at that width.
void PluginAudioProcessorEditorContainer::fitBorderToWindow (int foldedMinimumHeight)
{
    // At window width 960 the border becomes 568 high unfolded and 357 folded. At 720 the computed
    // 426 and 268 are too low, so the minimums 475 and foldedMinimumHeight apply.
    const auto s = scaleFor (window->getWidth());
    applyLimits (isFolded, foldedMinimumHeight);

    const int height = isFolded ? clampTo (heightAt (foldedDesignHeight, s), foldedMinimumHeight, designHeight)
                                : clampTo (heightAt (designHeight, s), 475, designHeight);
    resizableBorderComponent->setBounds (0, 0, window->getWidth(), height);
}

// The remembered size and place are written here; the children then go with their members (the header says in
// which order).
PluginAudioProcessorEditorContainer::~PluginAudioProcessorEditorContainer()
{
    // No repaint callback should come in while the container is being taken down.
    stopTimer (1);

    if (auto* prefs = processor->getPropertiesFile())
    {
        // The window and editor still exist in the destructor's body, so their place and size can
        // be read here.
        const auto stored = clampStoredPosition (window->getScreenPosition(), getDisplayAreas().allDisplays);
        prefs->setValue ("previousX", stored.x);
        prefs->setValue ("previousY", stored.y);
        prefs->setValue ("previousWidth", clampTo (window->getWidth(), 720, designWidth));
        prefs->setValue ("previousHeight", clampTo (window->getHeight(), 290, designHeight));
        prefs->setValue ("isFolded", isFolded);
        prefs->saveIfNeeded();
    }
}

void PluginAudioProcessorEditorContainer::applyLimits (bool folded, int foldedMinimumHeight)
{
    const auto monitor = getMonitor();

    if (folded)
    {
        // Replaces the design-size maximum that fold() sets: after the next resized() a drag is
        // limited by the monitor instead.
        constrainer->setSizeLimits (720, foldedMinimumHeight, monitor.getWidth(), monitor.getHeight());
        constrainer->setFixedAspectRatio (foldedRatio);
    }
    else
    {
        constrainer->setSizeLimits (720, 475, monitor.getWidth(), monitor.getHeight());
        constrainer->setFixedAspectRatio (unfoldedRatio);
    }
}

//==============================================================================
void PluginAudioProcessorEditorContainer::paint (juce::Graphics&) {}

void PluginAudioProcessorEditorContainer::paintOverChildren (juce::Graphics& g)
{
    // Images are drawn with the opacity of the current colour, so an opaque one is set first.
    g.setColour (juce::Colours::black);
    g.drawImage (isFolded ? frameBottomClosedImage : frameBottomImage, getBottomStripBounds().toFloat());
    g.drawImage (frameLeftImage, getLeftStripBounds().toFloat());
    g.drawImage (frameRightImage, getRightStripBounds().toFloat());
}

juce::Rectangle<int> PluginAudioProcessorEditorContainer::getBottomStripBounds() const
{
    const auto s = (double) scaleFor (getWidth());
    const auto& bottom = isFolded ? frameBottomClosedImage : frameBottomImage;
    // The image's height is in design pixels and shrinks with the container; without an image 23
    // is used. At width 720 that makes 11.5, so with the bottom at 475 the strip starts at 463, or
    // 464 when folded, and is 11 high.
    const double stripHeight = bottom.isValid() ? bottom.getHeight() / s : 23.0 / s;
    const int y = (int) (getBottom() - stripHeight + (isFolded ? 1 : 0));
    // Reaches two pixels past the container on both sides, so no gap shows at the edges.
    return { -2, y, getWidth() + 4, (int) stripHeight };
}

juce::Rectangle<int> PluginAudioProcessorEditorContainer::getLeftStripBounds() const
{
    // This and the right strip use the fractions of frameLeft and frameRight in EditorLayout.h;
    // change them together. At width 1440 the left strip covers 0..8 and the right one 1430..1440.
    return { 0, 0, proportionOfWidth (0.0056f), getHeight() };
}

juce::Rectangle<int> PluginAudioProcessorEditorContainer::getRightStripBounds() const
{
    return { proportionOfWidth (0.9931f), 0, proportionOfWidth (0.0069f), getHeight() };
}

juce::Rectangle<int> PluginAudioProcessorEditorContainer::getVisibleArea() const
{
    const auto left = getLeftStripBounds().getRight();
    // At width 1440 this leaves x 8 to 1430, 1422 pixels. The jmin keeps the area inside the
    // container if the bottom strip starts below it.
    return { left, 0, getRightStripBounds().getX() - left, juce::jmin (getHeight(), getBottomStripBounds().getY()) };
}

void PluginAudioProcessorEditorContainer::resized()
{
    // The null checks here and below matter because a size change can arrive before the children
    // exist.
    if (foldButton != nullptr)
    {
        // Both sizes come from the width, so the button keeps its shape when folding changes the
        // height: 127 by 23 at width 1440.
        const int bw = proportionOfWidth (0.0882f), bh = proportionOfWidth (0.016f);
        foldButton->setBounds (proportionOfWidth (0.4522f), getHeight() - bh, bw, bh);
    }

    if (window == nullptr || resizableBorderComponent == nullptr)
        return;

    fitBorderToWindow (300);
    // Starting a running timer restarts it, so a stream of size changes ends in one repaint 100 ms
    // after the last.
    startTimer (1, 100);

    // Calls resized() again, which stops here the second time because the widths then agree.
    if (isCubaseHost() && getWidth() != window->getWidth())
        setSize (window->getWidth(), window->getHeight());
}

void PluginAudioProcessorEditorContainer::resizeLibrarianLists (float heightProportion)
{
    auto* librarian = editor != nullptr ? editor->panelLibrarian.get() : nullptr;
    if (librarian == nullptr)
        return;

    // Sizes are fractions of the librarian's current size, so fitToWindow() calls this after the
    // editor has its new bounds. Positions are left alone.
    const auto size = [&] (juce::Component* list, float widthProportion) {
        if (list != nullptr)
            list->setSize (librarian->proportionOfWidth (widthProportion), librarian->proportionOfHeight (heightProportion));
    };

    size (librarian->presetsBrowser.get(), 0.2347f);
    size (librarian->presetsDisplay.get(), 0.3896f);
    size (librarian->hardwareBank.get(), 0.3333f);
}

void PluginAudioProcessorEditorContainer::childBoundsChanged (juce::Component* child)
{
    // The fold button has no name and is skipped, as are changes during construction before the
    // window and editor exist.
    if (child == nullptr || child->getName().isEmpty() || window == nullptr || editor == nullptr)
        return;

    if (child == window.get())
    {
        if (keepsCubaseWindowAtDesignSize())
            return;

        fitToWindow();
    }
    else if (child == resizableBorderComponent.get() && window->getPosition() != juce::Point<int>())
    {
        // The border changed while the window was away from the corner. The window goes back to 0,
        // 0 with the border's width, which comes in here again as a window change; its position is
        // then zero, so this branch does not repeat.
        const auto s = scaleFor (window->getWidth());
        const int h = isFolded ? foldedDesignHeight : designHeight;
        const int lo = isFolded ? 290 : 475;
        window->setBounds (0, 0, clampTo (child->getWidth(), 720, designWidth), clampTo (heightAt (h, s), lo, designHeight));
    }

    startTimer (1, 100);
}

// Cubase gets no window wider than the design: it is put back at the design size of its fold state.
bool PluginAudioProcessorEditorContainer::keepsCubaseWindowAtDesignSize()
{
    if (! isCubaseHost() || window->getWidth() <= designWidth)
        return false;

    if (isFolded)
    {
        // This calls childBoundsChanged() again with a width that now passes the check above, so
        // fitToWindow() runs in the nested call. Returning true keeps the outer call from doing it
        // twice.
        window->setSize (designWidth, foldedDesignHeight);
        setSize (designWidth, foldedDesignHeight);
    }
    else
    {
        window->setSize (designWidth, designHeight);
        editor->setSize (designWidth, designHeight);
        setSize (designWidth, designHeight);
    }

    return true;
}

// The editor, the border, the librarian's lists and the container follow the window's new size. Each size is read
// from the window when it is used: moving the window back to the corner comes back here first.
void PluginAudioProcessorEditorContainer::fitToWindow()
{
    const auto s = scaleFor (window->getWidth());
    // The editor keeps its full unfolded height even when folded; the shorter window clips it to
    // the upper part. At width 960 it is 568 high while the folded border is 357.
    editor->setBounds (0, 0, clampTo (window->getWidth(), 0, designWidth), clampTo (heightAt (designHeight, s), 0, designHeight));
    window->setTopLeftPosition (0, 0);

    if (isFolded)
    {
        resizableBorderComponent->setBounds (0, 0, clampTo (window->getWidth(), 0, designWidth),
                                             clampTo (heightAt (foldedDesignHeight, s), 290, designHeight));
        resizeLibrarianLists (0.39f);
        // The container comes last: its resized() works with the sizes of the window and children
        // set above.
        setSize (clampTo (window->getWidth(), 0, designWidth), clampTo (window->getHeight(), 0, foldedDesignHeight));
    }
    else
    {
        resizableBorderComponent->setBounds (0, 0, clampTo (window->getWidth(), 0, designWidth),
                                             clampTo (heightAt (designHeight, s), 475, designHeight));
        resizeLibrarianLists (0.8027f);
        // The 1 is taken off after the clamp, so a window 852 high gives a container of 851.
        setSize (clampTo (window->getWidth(), 0, designWidth), clampTo (window->getHeight(), 0, designHeight) - 1);
    }
}

void PluginAudioProcessorEditorContainer::fold (bool shouldFold)
{
    const auto s = scaleFor (getWidth());
    // Set before the window's bounds, since setBounds() runs fitToWindow() at once and that reads
    // the flag.
    isFolded = shouldFold;

    if (shouldFold)
    {
        constrainer->setSizeLimits (720, 290, designWidth, designHeight);
        constrainer->setFixedAspectRatio (foldedRatio);
        window->setBounds (0, 0, window->getWidth(), heightAt (foldedDesignHeight, s));
    }
    else
    {
        constrainer->setSizeLimits (720, 475, designWidth, designHeight);
        constrainer->setFixedAspectRatio (unfoldedRatio);
        window->setBounds (0, 0, clampTo (window->getWidth(), 720, designWidth), clampTo (heightAt (designHeight, s), 475, designHeight));
    }

    // Needed even if the bounds did not change, as the bottom strip's image depends on the fold
    // state.
    startTimer (1, 100);
}

void PluginAudioProcessorEditorContainer::timerCallback (int timerID)
{
    if (timerID != 1)
        return;

    // Makes the timer fire once; otherwise it would repaint every 100 ms.
    stopTimer (1);
    repaint();
}

void PluginAudioProcessorEditorContainer::buttonClicked (juce::Button* button)
{
    if (button != foldButton.get())
        return;

    auto* top = getTopLevelComponent();

    // The listener call carries no mouse event, so the button's state is asked for directly.
    if (rightButtonProbe()() && top != nullptr)
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Always on Top", true, top->isAlwaysOnTop());

        showMenu (menu, juce::PopupMenu::Options().withTargetScreenArea (foldButton->getScreenBounds()),
                  [safe = juce::Component::SafePointer<juce::Component> (top)] (int result) {
                      // The menu answers later, when the top-level window may be gone; the safe
                      // pointer is then null. The state is read again rather than taken from when
                      // the menu opened.
                      if (result == 1 && safe != nullptr)
                          safe->setAlwaysOnTop (! safe->isAlwaysOnTop());
                  });
        // A right click only opens the menu and leaves the fold state as it is.
        return;
    }

    fold (! isFolded);
}
