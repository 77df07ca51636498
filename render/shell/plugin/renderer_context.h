#pragma once
// The renderer context of a plug-in PDEV made as the shell's EnablePDEV makes it once its
// settings-interface manager is built and filled, with GDIINFO and DEVINFO answers the caller
// does not need (the parameter views of the main job, the tests).

#include "platform/types.h"

struct XLPDEV;
class COemPDEVUni;

// The new context, kept in pdev->m_pXLPDEV too; null when the plug-in PDEV or its printer is
// missing or the context cannot be set up (nothing is left behind then).
XLPDEV* XLCreateRendererContext(COemPDEVUni* pdev);
// Disables the context made by XLCreateRendererContext (OEMDisablePDEV); null does nothing.
void XLFreeRendererContext(XLPDEV* context);
