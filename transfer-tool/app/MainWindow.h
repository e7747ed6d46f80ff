#pragma once

#include "MainComponent.h"

namespace zq
{
// The main window: placed from the preferences, saves them when it closes.
class MainWindow : public juce::DocumentWindow
{
public:
    MainWindow (std::unique_ptr<MainComponent> content);
    ~MainWindow() override;

    void closeButtonPressed() override;
    MainComponent& getMain() { return *main; }
    // Saves the preferences with the window's frame (at quit).
    void saveState();

private:
    MainComponent* main;
    bool saved = false;
};
} // namespace zq
