/*
 * Carries window messages to the display objects, keeps the plug-in's manifest active for a scope,
 * and resets the units. Both window procedures meet in Route: at WM_INITDIALOG each takes the
 * display from its own form of lParam, and later messages find it through DWLP_USER.
 * CPlugInActivation builds on CreatePlugInActCtx and undoes its steps in reverse order.
 */
#include "ui/controls/display/display_support.h"

#include "ui/controls/base/module_instance.h"
#include "ui/controls/display/CDspTab.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/actctx.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/resources.h"

#include <list>

namespace Zqpf {

namespace {

INT_PTR Route(CDspBasic* display, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        if (!display) return 0;
        display->AttachWindow(window);
    } else {
        // Some messages, such as WM_SETFONT, come before WM_INITDIALOG; the slot is still null
        // then, and 0 leaves them to default handling.
        display = reinterpret_cast<CDspBasic*>(GetWindowLongPtrW(window, DWLP_USER));
        if (!display) return 0;
    }
    CMsgInfo record(message, wParam, lParam, window);
    return display->HandleMessage(record);
}

} // namespace

INT_PTR DspPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDspBasic* display = nullptr;
    if (message == WM_INITDIALOG && lParam)
        display = reinterpret_cast<CDspBasic*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    return Route(display, window, message, wParam, lParam);
}

INT_PTR DspDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Route(message == WM_INITDIALOG ? reinterpret_cast<CDspBasic*>(lParam) : nullptr, window, message,
                 wParam, lParam);
}

HANDLE CreatePlugInActCtx()
{
    const HMODULE module = ControlsModule();
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    // A path that does not fit returns the buffer size, so a length of MAX_PATH means a truncated
    // name.
    if (length == 0 || length >= MAX_PATH) return INVALID_HANDLE_VALUE;
    ACTCTXW context{};
    context.cbSize = sizeof context;
    // The module itself, loaded already, rather than its file found again by name.
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
    context.lpSource = path;
    context.hModule = module;
    context.lpResourceName = MAKEINTRESOURCEW(2);
    return CreateActCtxW(&context);
}

CPlugInActivation::CPlugInActivation() : m_context(CreatePlugInActCtx())
{
    m_active = m_context != INVALID_HANDLE_VALUE && ActivateActCtx(m_context, &m_cookie);
}

CPlugInActivation::~CPlugInActivation()
{
    // Must run on the constructing thread, since the cookie belongs to that thread's activation
    // stack.
    if (m_active) DeactivateActCtx(0, m_cookie);
    if (m_context != INVALID_HANDLE_VALUE) ReleaseActCtx(m_context);
}

void ResetUnits(IDataMgr* data)
{
    if (!data) return;
    std::list<std::string> defaults;
    std::string current;
    if (FAILED(data->GetFeatureAttributeString("Units", "DefaultOption", defaults)) || defaults.empty())
        return;
    // A current "Inches" with default "Millimeter" is overwritten; an equal or unreadable value
    // causes no write.
    if (FAILED(data->GetOptionString("Units", current)) || current == defaults.front()) return;
    data->SetOptionString("Units", defaults.front());
}

} // namespace Zqpf
