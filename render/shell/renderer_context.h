#pragma once
// The renderer context of a plug-in PDEV, made as the shell's EnablePDEV makes it once its
// settings-interface manager is built and filled: the resource-string library taken, the trace
// settings read from the driver's configuration file, the device data loaded (lock 0), the
// magic values written, the colour byte read from "*RMColorDevice:" and the parameter overrides
// captured; then the creation dump of the trace (bit 0x10000, "<OUTPUT DEVMODE>"). The host and
// the tests make their contexts with it. The rest of the context's creation (paper geometry,
// fonts, the GDIINFO and DEVINFO answers) joins it with the code that uses it.

#include "platform/types.h"

struct XLPDEV;
class COemPDEVUni;

// The new context, kept in pdev->m_pXLPDEV too; null when the plug-in PDEV or its printer is
// missing or the model's device data cannot be loaded (nothing is left behind then).
XLPDEV* XLCreateRendererContext(COemPDEVUni* pdev);
// Frees the context made by XLCreateRendererContext with its device data, drops its reference
// on the resource-string library and clears the plug-in PDEV's pointer; null does nothing.
void XLFreeRendererContext(XLPDEV* context);
