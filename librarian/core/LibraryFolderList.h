#pragma once

#include "LibraryFiles.h"

#include <juce_events/juce_events.h>

#include <functional>

// The folders of the library's tree, walked on a thread (through a FolderGate: each real folder once, no links,
// bounded). `refresh()` starts a walk; the finished list reaches the message thread in one piece, and only the
// newest walk's list does: one that a later refresh or another folder made stale is dropped. The message thread
// never walks a folder.
class LibraryFolderList : private juce::TimeSliceClient, private juce::AsyncUpdater
{
public:
    explicit LibraryFolderList (juce::TimeSliceThread& thread);
    ~LibraryFolderList() override;

    // Points the list at a folder and reads it.
    void setDirectory (const juce::File& root);
    const juce::File& getDirectory() const noexcept { return root; }

    // Reads the folder again; the list shown stays until the new one is ready.
    void refresh();
    // True from a refresh until its list has been handed over.
    bool isStillLoading() const noexcept { return shownGeneration != requestedGeneration; }

    // Ends a walk under way (at its next folder entry) and waits for it; no list is handed over after this. The
    // thread's owner calls it before stopping the thread.
    void stopWalking();

    // The rows of the last list handed over.
    const std::vector<dizoda::library::FolderRow>& getFolders() const noexcept { return folders; }

    // Called on the message thread when a new list has been handed over.
    std::function<void()> onListed;

private:
    int useTimeSlice() override;
    void handleAsyncUpdate() override;

    juce::TimeSliceThread& thread;
    juce::File root;
    std::vector<dizoda::library::FolderRow> folders;
    int requestedGeneration = 0, shownGeneration = 0; // message thread

    // Between the message thread and the walk.
    std::mutex lock;
    std::atomic<bool> stop { false };
    bool walkPending = false;
    juce::File rootToWalk;
    int generationToWalk = 0, finishedGeneration = -1;
    std::vector<dizoda::library::FolderRow> finished;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryFolderList)
};
