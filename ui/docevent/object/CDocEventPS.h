#pragma once
// CDocEventPS: the document events of a device context of the PostScript core.
//
// The core's part of the DEVMODE carries its 16-bit size at its offset 114, read when the driver
// extra holds it (117 bytes or more); the plug-in's part follows. The renderer's image of such a
// DEVMODE is query 4. The handlers are the base's.

#include "ui/docevent/object/CDocEvent.h"

namespace Zqpf {

class CDocEventPS : public CDocEvent
{
public:
    explicit CDocEventPS(HANDLE printer) : CDocEvent(printer, 1) {}

    void LocatePrivatePart() override;
    // 0 for a driver extra of 116 bytes or less, else the word at dmSize + 114.
    WORD GetPrivatePartOffset(const BYTE* devmode, DWORD size) override;
    INT GetDevmodeQueryCode() override { return 4; }
};

} // namespace Zqpf
