// The standalone's tests need X: each run of this program starts an Xvfb server of its own (listing the tests
// does not) and points DISPLAY at it, for its own windows and for the programs it starts.
#include "XSession.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    std::unique_ptr<dizoda::test::XvfbServer> server;

    if (! ::testing::GTEST_FLAG (list_tests))
    {
        server = std::make_unique<dizoda::test::XvfbServer>();

        if (! server->isRunning())
        {
            std::fprintf (stderr, "Xvfb could not be started\n");
            return 1;
        }

        setenv ("DISPLAY", server->getDisplayName().toRawUTF8(), 1);
        dizoda::test::prepareXlibForTests();
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }
    return result;
}
