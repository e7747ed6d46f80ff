// The program's entry point: one standalone editor per user, then JUCE's application run.
#include "DizodaEditorApplication.h"
#include "InstanceLock.h"

static juce::JUCEApplicationBase* createApplication()
{
    return new DizodaEditorApplication();
}

int main (int argc, char* argv[])
{
    // Held until the process ends. A second launch ends here: no window, no processor.
    const dizoda::standalone::InstanceLock instanceLock (DizodaEditorApplication::applicationName);

    if (instanceLock.isHeldByAnotherProcess())
        return 0;

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
