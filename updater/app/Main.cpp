/*
 * Makes JUCE's program entry point, which runs ZelkFirmwareUpdaterApplication.
 */
#include "ZelkFirmwareUpdaterApplication.h"

START_JUCE_APPLICATION (ZelkFirmwareUpdaterApplication)
