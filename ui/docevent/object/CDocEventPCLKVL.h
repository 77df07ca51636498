#pragma once
// CDocEventPCLKVL: the document events of a device context of the Unidrv core.
//
// The core keeps its own part of the DEVMODE first in the driver extra; the 16-bit size of that
// part stands at dmSize + 8 when the driver extra holds it (11 bytes or more), and the plug-in's
// part follows it. The renderer's image of such a DEVMODE is query 3. The handlers are the
// base's.

#include "ui/docevent/object/CDocEvent.h"

namespace Zqpf {

class CDocEventPCLKVL : public CDocEvent
{
public:
    explicit CDocEventPCLKVL(HANDLE printer) : CDocEvent(printer, 3) {}

    void LocatePrivatePart() override;
    // 0 for a driver extra of 10 bytes or less, else the word at dmSize + 8.
    WORD GetPrivatePartOffset(const BYTE* devmode, DWORD size) override;
    INT GetDevmodeQueryCode() override { return 3; }
};

} // namespace Zqpf
