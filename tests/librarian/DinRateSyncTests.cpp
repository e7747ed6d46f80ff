#include "LibrarianTestSupport.h"

namespace dizoda::test
{
// A whole bank fetched over a MIDI cable at the DIN rate, with the sync's own timers: 203800 bytes take 65.2 s.
TEST (DinRateSync, WholeBankEndToEnd)
{
    struct ProgressView : RecordingView
    {
        void syncDisplayChanged() override
        {
            RecordingView::syncDisplayChanged();
            if (sync != nullptr && sync->getDisplay().progressAsPercentage)
                percentages.push_back (sync->getDisplay().progress);
        }
        HardwareSync* sync = nullptr;
        std::vector<double> percentages;
    };

    ProgressView view;
    SyncRig rig (SyncRig::Link::dinRate);
    rig.replaceSync (std::make_unique<HardwareSync> (*rig.processor, rig.mirrorFolder(), view));
    view.sync = rig.sync.get();

    const auto start = juce::Time::getMillisecondCounterHiRes();
    rig.sync->pressGet();
    ASSERT_TRUE (pumpUntil ([&]
                            { return rig.sync->isSynced(); },
                            150000));
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

    // The connection check waits one second for the globals; then the bank crosses the cable.
    const double wire = DinRateLayer::wireSeconds (bank::bankSize);
    EXPECT_GT (seconds, wire);
    EXPECT_LT (seconds, 1.0 + wire * 1.1);

    for (int slot = 0; slot < 256; ++slot)
    {
        const auto preset = rig.instrument->getStoredPreset (slot);
        ASSERT_EQ (presetBytesOfFile (rig.mirrorFolder().getChildFile (bank::slotFileName (slot))),
                   juce::MemoryBlock (static_cast<const char*> (preset.sysexData.getData()) + 23, 732))
            << "slot " << slot;
    }

    // The progress bar followed the bytes as they came, from the fourth second on.
    ASSERT_GT (view.percentages.size(), 30u);
    EXPECT_TRUE (std::is_sorted (view.percentages.begin(), view.percentages.end()));
    EXPECT_GT (view.percentages.back(), 0.9);
    EXPECT_FALSE (rig.sync->getDisplay().progressVisible);
    EXPECT_FALSE (rig.sync->getDisplay().statusVisible);
    EXPECT_TRUE (view.alerts.isEmpty());
}
} // namespace dizoda::test
