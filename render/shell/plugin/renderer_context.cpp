#include "render/shell/plugin/renderer_context.h"

#include "render/engine/XLPDEV.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/hooks/oem_hooks.h"

#include "platform/ddi.h"

XLPDEV* XLCreateRendererContext(COemPDEVUni* pdev)
{
    if (!pdev || !pdev->m_hPrinter) return nullptr;
    GDIINFO gdi{};
    DEVINFO dev{};
    // The context needs an engine handle; the device object stands for one here.
    return OEMEnablePDEV(pdev, nullptr, 0, nullptr, sizeof gdi, &gdi, sizeof dev, &dev, pdev, nullptr);
}

void XLFreeRendererContext(XLPDEV* context)
{
    if (!context) return;
    COemPDEVUni* pdev = context->pluginPdev;
    if (pdev && pdev->m_pXLPDEV == context) OEMDisablePDEV(pdev);
}
