#pragma once

#include <juce_core/juce_core.h>

// The updater's log: one process-wide file logger, one file per instrument model in the user's log folder
// ("Zelk Firmware Updater/vfu-<device>"). Writing does nothing while no logger is open.
void vfu_log_enable (juce::String deviceName);
void vfu_log_stop();
void vfu_log (const juce::String& message);

// The file the log of a device is written to.
juce::File vfu_log_file (const juce::String& deviceName);
