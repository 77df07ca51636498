/*
 * Gathers what a print-time message needs: the constructor picks the owner window, ties model,
 * layout and resources to one data manager, and looks up the string libraries last, once the
 * resource handler is set.
 */
#include "ui/docevent/jobstart/print_time_context.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CResourceHandler.h"
#include "framework/model/layout/CLayoutHandler.h"

namespace Zqpf {

HWND PrintTimeOwnerWindow()
{
    HWND owner = GetActiveWindow();
    return owner ? owner : GetForegroundWindow();
}

CPrintTimeContext::CPrintTimeContext(IDeviceModelMgr* model, CDeviceDescription_PlugIn* description)
    : m_owner(PrintTimeOwnerWindow())
{
    m_data.SetDeviceModelMgr(model);
    if (description) {
        m_layout = std::make_unique<CLayoutHandler>();
        (void)m_layout->Initialize(description, model);
        m_resources = std::make_unique<CResourceHandler>(description->GetDescriptionFolder());
        m_data.SetLayoutHandler(m_layout.get());
        m_data.SetResourceHandler(m_resources.get());
    }
    if (!m_data.GetDefaultResourceDLL("String", m_strings)) m_strings.clear();
}

// Defaulted here, where the handler types are complete; the header only declares them, and
// unique_ptr cannot delete an incomplete type.
CPrintTimeContext::~CPrintTimeContext() = default;

} // namespace Zqpf
