// Nothing hides under the frame: every control a page shows and every caption its background prints for them lie
// in the part of the window the frame strips leave visible, at the design size, at the smallest width, folded and
// unfolded again.
#include "EditorFixture.h"
#include "support/MessagePump.h"
#include "PanelEditorLayout.h"
#include "PanelExtendedLayout.h"
#include "PanelSetupLayout.h"

using namespace dizoda;
using namespace dizoda::test;

namespace
{
// Something a page shows: a control, or a caption printed on its background (in container pixels).
struct Shown
{
    juce::String what;
    juce::Rectangle<float> bounds;
    bool isCaption;
};

// The captions of a page's background at design size, as its layout table places them.
std::vector<std::pair<juce::String, juce::Rectangle<float>>> designCaptions (const juce::Component& page, const PluginAudioProcessorEditor& e)
{
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> result;

    if (&page == e.panelEditor.get())
    {
        for (const auto& c : panel_editor_layout::controls)
            if (c.captionPlace != panel_editor_layout::CaptionPlace::none && *c.caption != 0)
            {
                const auto a = panel_editor_layout::captionArea (c);
                result.push_back ({ c.caption, { a.x, a.y, a.w, a.h } });
            }
    }
    else if (&page == e.panelExtended.get())
    {
        for (const auto& c : panel_extended_layout::controls)
            if (*c.caption != 0)
            {
                const auto a = panel_extended_layout::captionArea (c);
                result.push_back ({ c.caption, { a.x, a.y, a.w, a.h } });
            }
    }
    else if (&page == e.panelSetup.get())
    {
        namespace layout = dizoda::setup_layout;
        for (const auto& c : layout::controls)
            if (c.place != layout::Place::none)
                result.push_back ({ c.caption, layout::captionArea (c) });
        for (const auto& b : layout::boxes)
            result.push_back ({ b.title, layout::boxTitleBand (b.x, b.y, b.w, b.h) });
    }

    return result;
}

juce::Point<int> designSizeOf (const juce::Component& page, const PluginAudioProcessorEditor& e)
{
    if (&page == e.panelEditor.get())
        return { panel_editor_layout::designWidth, panel_editor_layout::designHeight };
    if (&page == e.panelExtended.get())
        return { panel_extended_layout::designWidth, panel_extended_layout::designHeight };
    return { dizoda::setup_layout::designWidth, dizoda::setup_layout::designHeight };
}

// Every control of the page that can be seen (children inside the page's own bounds; the extended page keeps some
// bound controls below itself, where they are never drawn) and every caption of its background.
std::vector<Shown> shownBy (const juce::Component& container, const juce::Component& page, const PluginAudioProcessorEditor& e)
{
    std::vector<Shown> shown;

    for (auto* child : page.getChildren())
        if (child->isVisible() && page.getLocalBounds().intersects (child->getBounds()))
            shown.push_back ({ child->getName().isNotEmpty() ? child->getName() : juce::String ("unnamed child"),
                               container.getLocalArea (&page, child->getBounds()).toFloat(), false });

    const auto design = designSizeOf (page, e);
    const float sx = (float) page.getWidth() / (float) design.x, sy = (float) page.getHeight() / (float) design.y;

    for (const auto& [text, r] : designCaptions (page, e))
    {
        const juce::Rectangle<float> scaled (r.getX() * sx, r.getY() * sy, r.getWidth() * sx, r.getHeight() * sy);
        shown.push_back ({ "caption \"" + text.replace ("\n", " ") + "\"", container.getLocalArea (&page, scaled), true });
    }

    return shown;
}

juce::Component* windowOf (juce::Component& container)
{
    for (auto* child : container.getChildren())
        if (child->getName() == "window")
            return child;
    return nullptr;
}

// Checks what the pages show against the visible area of the container in its present state.
void expectEverythingVisible (EditorRig& rig, const juce::String& state)
{
    auto& container = *rig.getContainer();
    auto& e = *rig.editor();

    const std::pair<juce::ImageButton*, juce::Component*> pages[] = {
        { e.showEditor_k.get(), e.panelExtended.get() },   { e.showSequencer_k.get(), e.panelSequencer.get() },
        { e.showSetup_k.get(), e.panelSetup.get() },       { e.showMapping_k.get(), e.panelMapping.get() },
        { e.showLibrarian_k.get(), e.panelLibrarian.get() },
    };

    for (const auto& [button, lower] : pages)
    {
        button->setToggleState (true, juce::sendNotificationSync);
        drainMessages();
        ASSERT_TRUE (lower->isVisible());

        // A page of the lower half unfolds the window: what is visible is taken once the page shows.
        const auto visible = container.getVisibleArea().toFloat();
        SCOPED_TRACE ((state + ", " + button->getName() + ", " + (container.getIsFolded() ? "folded" : "unfolded") + ", container "
                       + container.getBounds().toString() + ", visible " + visible.toString())
                          .toStdString());

        // Folded, only the upper panel (or the librarian page over it) is left in the window.
        std::vector<const juce::Component*> inView;
        if (lower == e.panelLibrarian.get())
            inView = { lower };
        else if (container.getIsFolded())
            inView = { e.panelEditor.get() };
        else
            inView = { e.panelEditor.get(), lower };

        for (const auto* page : inView)
        {
            // The upper panel ends where the lower pages begin.
            auto area = visible;
            if (page == e.panelEditor.get() && ! container.getIsFolded())
                area = area.withBottom (juce::jmin (area.getBottom(), (float) lower->getY()));

            for (const auto& item : shownBy (container, *page, e))
            {
                // A caption's area is wider than its text: only its height is checked against the side strips.
                const bool inside = item.isCaption ? item.bounds.getY() >= area.getY() - 1.0f && item.bounds.getBottom() <= area.getBottom() + 1.0f
                                                   : area.expanded (1.0f).contains (item.bounds);
                EXPECT_TRUE (inside) << button->getName() << " shows " << item.what << " at " << item.bounds.toString()
                                     << " outside the visible " << area.toString();
            }
        }

        // A picture of each page in each state, to look at (build/tests/editor/screenshots/frame-*.png).
        rig.screenshot ("frame-" + state.retainCharacters ("0123456789abcdefghijklmnopqrstuvwxyz") + "-" + button->getName());
    }

    e.showEditor_k->setToggleState (true, juce::sendNotificationSync);
    drainMessages();
}
} // namespace

TEST (FrameStrips, LeaveEveryControlAndCaptionOfEveryPageVisible)
{
    for (const int width : { 1440, 1100, 806, 720 })
    {
        EditorRig rig;
        rig.openEditor();
        auto& container = *rig.getContainer();
        auto* window = windowOf (container);
        ASSERT_NE (window, nullptr);

        // The window at this width, as a drag of the border or a restored size leaves it.
        window->setBounds (0, 0, width, (int) (852.0 * width / 1440.0));
        drainMessages();
        ASSERT_EQ (container.getWidth(), width);

        const auto size = juce::String (width) + " wide";
        expectEverythingVisible (rig, size);

        container.fold (true);
        drainMessages();
        ASSERT_TRUE (container.getIsFolded());
        expectEverythingVisible (rig, size + ", folded");

        container.fold (false);
        drainMessages();
        ASSERT_FALSE (container.getIsFolded());
        expectEverythingVisible (rig, size + ", unfolded again");
    }
}
