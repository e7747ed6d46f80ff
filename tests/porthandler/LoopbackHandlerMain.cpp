// The handler's test build: the same application on the loopback backend, with its time-outs taken from the
// command line so lifecycle tests run in well under a second.
//   <pipe name> --world <world pipe> [--inputs "A|B"] [--outputs "C|D"] [--keepalive ms] [--lostquit ms]
#include "DizodaMidiPortHandlerApplication.h"
#include "LoopbackHandlerPortLayer.h"

namespace
{
juce::String option (const juce::StringArray& arguments, const char* name, const juce::String& fallback)
{
    const auto i = arguments.indexOf (name);
    return i >= 0 && i + 1 < arguments.size() ? arguments[i + 1] : fallback;
}

class LoopbackPortHandler final : public dizoda::porthandler::DizodaMidiPortHandlerApplication
{
    std::unique_ptr<dizoda::porthandler::HandlerPortLayer> createPortLayer (const juce::StringArray& arguments) override
    {
        return dizoda::porthandler::loopback::createLoopbackHandlerPortLayer (
            option (arguments, "--world", {}),
            juce::StringArray::fromTokens (option (arguments, "--inputs", "Loop Dizoda|Loop Keyboard"), "|", {}),
            juce::StringArray::fromTokens (option (arguments, "--outputs", "Loop Dizoda|Loop Dead"), "|", {}));
    }

    Timing getTiming (const juce::StringArray& arguments) override
    {
        Timing result;
        result.keepAliveMs = option (arguments, "--keepalive", "4000").getIntValue();
        result.quitAfterLostMs = option (arguments, "--lostquit", "10000").getIntValue();
        return result;
    }
};
} // namespace

START_JUCE_APPLICATION (LoopbackPortHandler)
