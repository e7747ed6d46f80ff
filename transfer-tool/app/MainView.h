#pragma once

#include <engine/TransferView.h>
#include <functional>
#include <list/FileListView.h>

namespace zq
{
// What the configuration window shows when it opens, and what OK hands back.
struct ConfigState
{
    juce::StringArray inputs, outputs;
    int chosenInput = 0, chosenOutput = 0; // 1-based, 0 = none
    bool reloadFiles = false;
    bool handshake = false; // on: "Ignore Handshake" off
    bool sendFileName = false;
    juce::String delay = "0";
    juce::String deviceNumber = "0";
    int turboItem = 1; // "Turbo limit" popup item
    int sdsFormat = 1;
};

// The narrow interface between the commands (file list and transfer engine) and the windows. The main window
// implements it; tests use a recording one with no display.
class MainView : public FileListView, public dizoda::transfer::TransferView
{
public:
    void setSampleNumber (int number) override = 0;

    virtual void setConfButtonEnabled (bool on) = 0;
    virtual void openConfigWindow (const ConfigState& state) = 0;
    virtual void closeConfigWindow() = 0;

    // Asynchronous file choosers: the callback gets the chosen files, or none when the user cancelled.
    virtual void chooseFilesToOpen (std::function<void (juce::Array<juce::File>)> done) = 0;
    virtual void chooseFileToSave (const juce::String& proposedName, std::function<void (juce::File)> done) = 0;
};
} // namespace zq
