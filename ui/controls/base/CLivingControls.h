#pragma once
// The count of living controls and the bold title font they share.
//
// Every control counts itself in while it lives. The bold font of the controls' titles is made
// on first use from the title's own font and deleted when the last control goes. Sheets of two
// printers can run on two UI threads of one application, so the count and the font handle are
// kept under one lock: the font is made, handed out and deleted under it, and a thread that
// holds a living control never sees a font that the last control of another thread deleted
// (the count cannot reach 0 while its control lives).

#include "platform/gdi.h"
#include "platform/types.h"

namespace Zqpf {

class CLivingControls
{
public:
    // A control is made.
    static void Enter();
    // A control goes; the last one deletes the shared bold font.
    static void Leave();
    // The controls living now.
    static LONG Count();

    // The shared bold font, made from `like` (its LOGFONTW with weight 700) when there is none
    // yet; null when it cannot be made. Only a living control asks for it.
    static HFONT BoldFont(HFONT like);
};

} // namespace Zqpf
