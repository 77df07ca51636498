/*
 * Creation fills a new context step by step and hands it to the plug-in PDEV near the end, once
 * the device data has loaded; freeing takes the same ties apart. The context owns its device data
 * and one use of the resource module, while the plug-in PDEV and the printer handle are only
 * borrowed.
 */
#include "render/shell/renderer_context.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/device_keys.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/probes/locks.h"
#include "render/engine/probes/resource_module.h"
#include "render/engine/trace/trace_log.h"
#include "render/shell/COemPDEVUni.h"
#include "render/shell/temp_file_registry.h"

#include <new>
#include <string>

XLPDEV* XLCreateRendererContext(COemPDEVUni* pdev)
{
    if (!pdev || !pdev->m_hPrinter) return nullptr;
    auto* context = new (std::nothrow) XLPDEV{};
    if (!context) return nullptr;
    context->printer = pdev->m_hPrinter;
    context->pluginPdev = pdev;
    XLLoadResourceModule(pdev);
    XLFindDriverCfgFile(pdev->m_hPrinter);
    {
        const CXLLockGuard lock(kXLLockDeviceData);
        context->deviceData = XLLoadDeviceData(pdev->m_hPrinter);
    }
    if (!context->deviceData) {
        // The PDEV does not point to the context yet, so giving back the resource module and the
        // memory is enough here.
        XLReleaseResourceModule();
        delete context;
        return nullptr;
    }
    // Both point inside deviceData, so they are valid only while it lives and are not freed by
    // themselves.
    context->deviceKeys = &context->deviceData->keys;
    context->deviceValues = &context->deviceData->values;
    context->leadingMagic = context->trailingMagic = kXLPDEVMagic;
    // The driver's registry path of the temporary-file records.
    WCHAR* root = nullptr;
    // A failure here does not stop creation; the registry path is then left as it was. On success
    // one trailing backslash is dropped, so "A\B\" is stored as "A\B".
    if (XLGetUserRegistryRoot(context, &root) == 0) {
        std::u16string path(root);
        if (!path.empty() && path.back() == u'\\') path.pop_back();
        XLSetTempFileRegistryPath(path);
    }
    XLFreeBuffer(root);
    (void)XLReadColorDeviceKey(context, &context->colorDevice);
    XLInitParamOverrides(context, true);
    pdev->m_pXLPDEV = context;
    XLTraceDevmode(kXLTraceAtCreation, "<OUTPUT DEVMODE>", context);
    return context;
}

void XLFreeRendererContext(XLPDEV* context)
{
    if (!context) return;
    // Cleared only while it still names this context, so freeing an older one leaves a newer one
    // attached.
    if (context->pluginPdev && context->pluginPdev->m_pXLPDEV == context)
        context->pluginPdev->m_pXLPDEV = nullptr;
    XLFreeDeviceData(context->deviceData);
    XLReleaseResourceModule();
    delete context;
}
