#include "EditorLook.h"

#include "EmbeddedFonts.h"

EditorLook::EditorLook()
{
    using namespace dizoda::fonts;
    futuraFont = makeFont (futura());
    digitalFont = makeFont (digital());
    digitalBoldFont = makeFont (digitalBold());
    quartzProBoldFont = makeFont (quartzProBold());
    quartzMonoFont = makeFont (quartzMono());
    gothamBookFont = makeFont (gothamBook());

    futuraFont.setHeight (13.0f);
    digitalFont.setHeight (13.0f);
    digitalBoldFont.setHeight (13.0f);
    quartzProBoldFont.setHeight (16.0f);
    quartzMonoFont.setHeight (windowsFontHeights ? 20.0f : 11.0f);
    gothamBookFont.setHeight (13.0f);
}

EditorLook::~EditorLook() = default;
