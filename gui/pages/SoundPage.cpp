/*
 * Hands a page's mouse, key, slider, label and button callbacks to its binding, which does the
 * work on the page's own hover and pop-up members. Without a processor there is no binding, and
 * the callbacks do nothing.
 */
#include "SoundPage.h"

#include "PluginProcessor.h"

SoundPage::SoundPage (PluginAudioProcessor* p, SoundPageBinding::Options options)
    : processor (p)
{
    // The pop-up does not exist yet, so the binding must look at the page's own pointer each time.
    // It is declared after these members and so destroyed before them.
    if (processor != nullptr)
        binding = std::make_unique<SoundPageBinding> (*processor, *this, *this, SoundPageBinding::PageState { currentParamId, isDragging, valuePopup },
                                                      options);
}

SoundPage::~SoundPage() = default;

void SoundPage::bindPopupLabel()
{
    valuePopup->getLabel()->addListener (this);
    valuePopup->hide();
}

void SoundPage::returnSlidersToDefaultsOnDoubleClick()
{
    if (processor == nullptr)
        return;

    // Reaches direct children only, so the sliders must already have been added to the page.
    for (auto* child : getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            const int index = processor->getParameterIDFromName (slider->getName());

            if (index != -1)
                slider->setDoubleClickReturnValue (true, (double) processor->parametersManager.getDefaultValue (index));
        }
    }
}

void SoundPage::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The event may be relative to a child, while the binding looks up the component in page
    // coordinates.
    if (binding != nullptr)
        binding->openValueEditor (e.getEventRelativeTo (this).getPosition());
}

bool SoundPage::keyPressed (const juce::KeyPress& key)
{
    return binding != nullptr && binding->keyPressed (key);
}

void SoundPage::sliderDragStarted (juce::Slider* slider)
{
    if (binding != nullptr)
        binding->sliderDragStarted (*slider);
}

void SoundPage::sliderDragEnded (juce::Slider* slider)
{
    if (binding != nullptr)
        binding->sliderDragEnded (*slider);
}

void SoundPage::labelTextChanged (juce::Label* label)
{
    if (binding != nullptr)
        binding->labelTextChanged (*label);
}

void SoundPage::sliderValueChanged (juce::Slider* slider)
{
    if (binding != nullptr)
        binding->sliderValueChanged (*slider);
}

void SoundPage::buttonClicked (juce::Button* button)
{
    if (binding != nullptr)
        binding->buttonClicked (*button);
}
