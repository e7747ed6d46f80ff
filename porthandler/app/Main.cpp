/*
 * Hands the application class to JUCE, whose macro supplies the program's entry point.
 */
#include "DizodaMidiPortHandlerApplication.h"

START_JUCE_APPLICATION (dizoda::porthandler::DizodaMidiPortHandlerApplication)
