#pragma once

// The librarian page's geometry, in units of its 1440 x 750 design: the page places its children from this table
// and the artwork generator draws the background's captions and recesses from it, so they always line up.
// Plain data: no engine or JUCE includes.
namespace librarianpage
{
constexpr int designWidth = 1440;
constexpr int designHeight = 750;

enum class Kind
{
    table, ///< a list in a recessed well
    button, ///< a 36 x 24 key with its caption below
    toggle, ///< a key that stays lit while on, caption below
    smallToggle, ///< an 11 x 11 switch, caption below
    smallButton, ///< a small image button, no caption
    textField, ///< a text field in a recessed well, caption below
    hitArea, ///< an invisible button; its caption (if any) is the column title it sits on
    hidden ///< built but not shown
};

struct Item
{
    const char* name;
    Kind kind;
    int x, y, w, h;
    const char* caption;
};

// The categories editor takes the preset table's place when the categories button is on.
inline constexpr Item items[] = {
    { "categoriesEditor", Kind::table, 358, 122, 561, 602, "" },
    { "presetTable", Kind::table, 358, 122, 561, 602, "" },
    { "autoSend", Kind::toggle, 1160, 41, 36, 24, "AUTO SEND" },
    { "folderBrowser", Kind::table, 12, 122, 338, 602, "" },
    { "bankTable", Kind::table, 940, 122, 480, 602, "" },
    { "searchField", Kind::textField, 664, 42, 184, 19, "SEARCH" },
    // Below the design's visible area in the original placement; placed where they can be reached.
    { "searchSubfolders", Kind::smallToggle, 884, 47, 11, 11, "SUB-FOLDERS" },
    { "clearSearch", Kind::smallButton, 847, 44, 18, 18, "" },
    { "arrowUp", Kind::hidden, 1103, 780, 17, 17, "" },
    { "arrowDown", Kind::hidden, 1086, 780, 17, 17, "" },
    { "close", Kind::smallButton, 1416, 8, 14, 14, "" },
    { "sort1", Kind::smallButton, 416, 109, 10, 8, "" },
    { "sort2", Kind::smallButton, 585, 109, 10, 8, "" },
    { "restore", Kind::button, 52, 41, 36, 24, "RESTORE" },
    { "backup", Kind::button, 144, 41, 36, 24, "BACKUP" },
    { "newFolder", Kind::button, 236, 41, 36, 24, "NEW FOLDER" },
    { "share", Kind::button, 328, 41, 36, 24, "SHARE" },
    { "categories", Kind::toggle, 420, 41, 36, 24, "CATEGORIES" },
    { "get", Kind::button, 980, 41, 36, 24, "GET" },
    { "send", Kind::button, 1070, 41, 36, 24, "SEND" },
    { "folderDeselect", Kind::hitArea, 12, 102, 345, 21, "FOLDERS" },
    { "header1", Kind::hitArea, 360, 104, 176, 16, "CATEGORY" },
    { "header2", Kind::hitArea, 540, 104, 379, 16, "NAME" },
    { "bankSlotHeader", Kind::hidden, 944, 104, 66, 16, "SLOT" },
    { "bankNameHeader", Kind::hidden, 1014, 104, 300, 16, "NAME" },
};

constexpr int numItems = (int) (sizeof (items) / sizeof (items[0]));

// The section titles above the three parts of the page.
struct Title
{
    const char* text;
    int x, y, w, h;
};

inline constexpr Title titles[] = {
    { "PRESET LIBRARY", 12, 10, 600, 20 },
    { "HARDWARE BANK", 940, 10, 480, 20 },
};

inline const Item* find (const char* name)
{
    for (const auto& item : items)
    {
        const char* a = item.name;
        const char* b = name;

        while (*a != 0 && *a == *b)
        {
            ++a;
            ++b;
        }

        if (*a == 0 && *b == 0)
            return &item;
    }

    return nullptr;
}
} // namespace librarianpage
