/*
 * Keeps one file logger for the whole process behind a lock. Enabling swaps in a logger for the
 * given device, stopping takes it away, and vfu_log writes through whichever is present, adding a
 * local time stamp.
 */
#include "UpdaterLog.h"

#include "DizodaVersions.h"

namespace
{
juce::CriticalSection& logLock()
{
    static juce::CriticalSection lock;
    return lock;
}

std::unique_ptr<juce::FileLogger>& theLogger()
{
    static std::unique_ptr<juce::FileLogger> logger;
    return logger;
}

constexpr const char* logFolderName = "Zelk Firmware Updater";
constexpr juce::int64 maxInitialLogSize = 1024 * 1024;

// Lower case without spaces: "Model A 2" gives "vfu-modela2".
juce::String logFileName (const juce::String& deviceName)
{
    return "vfu-" + deviceName.toLowerCase().removeCharacters (" ");
}
} // namespace

juce::File vfu_log_file (const juce::String& deviceName)
{
    // Must build the same path as createDefaultAppLogger does in vfu_log_enable, so folder and
    // file name come from the same constants and helper.
    return juce::FileLogger::getSystemLogFileFolder().getChildFile (logFolderName).getChildFile (logFileName (deviceName));
}

void vfu_log_enable (juce::String deviceName)
{
    std::unique_ptr<juce::FileLogger> fresh (juce::FileLogger::createDefaultAppLogger (logFolderName,
                                                                                       logFileName (deviceName),
                                                                                       "Zelk Firmware Updater for " + deviceName + " v" + dizoda::versions::updater,
                                                                                       maxInitialLogSize));
    // Declared outside the locked block so that the old logger is destroyed, and its file closed,
    // after the lock is released.
    std::unique_ptr<juce::FileLogger> old;
    {
        const juce::ScopedLock sl (logLock());
        old = std::move (theLogger());
        theLogger() = std::move (fresh);
    }
}

void vfu_log_stop()
{
    std::unique_ptr<juce::FileLogger> old;
    {
        const juce::ScopedLock sl (logLock());
        old = std::move (theLogger());
    }
}

void vfu_log (const juce::String& message)
{
    const juce::ScopedLock sl (logLock());

    if (auto& logger = theLogger())
        logger->logMessage (juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S - ") + message);
}
