#include "StartupInputs.h"

namespace dizoda::startup
{
StartupInputs startupInputs (HostKind host, const std::optional<RememberedPorts>& remembered, const juce::StringArray& inputNames,
                             const juce::StringArray& outputNames)
{
    StartupInputs inputs;

    if (host != HostKind::proTools || ! remembered.has_value())
        return inputs;

    if (remembered->input.isNotEmpty())
        inputs.openings.push_back ({ remembered->input, 1, false });

    if (remembered->keyboardInput.isNotEmpty() && remembered->keyboardInput != remembered->input)
        inputs.openings.push_back ({ remembered->keyboardInput, 2, false });

    // Without a remembered input or output the instrument may sit on any port: its own name finds it.
    inputs.searchedByName = remembered->input.isEmpty() || remembered->output.isEmpty();

    if (! inputs.searchedByName)
        return inputs;

    const auto foundInput = lastInstrumentPortName (inputNames);
    const bool outputFound = lastInstrumentPortName (outputNames).isNotEmpty();

    // The instrument counts as found only with both its ports listed, as in the engine's own search at start-up.
    if (foundInput.isNotEmpty() && outputFound)
        inputs.openings.push_back ({ foundInput, 1, true });

    return inputs;
}
} // namespace dizoda::startup
