#include "ui/sheets/tabs/CDspAdvanced.h"

#include "framework/model/manager/IDataMgr.h"

namespace Zqpf {

namespace {

std::unique_ptr<CTreeTabWindow> PlainSubClass(HWND page)
{
    auto subclass = std::make_unique<CTreeTabWindow>();
    subclass->SubclassWindow(page);
    return subclass;
}

} // namespace

void CDspAdvanced::LoadTabName()
{
    SetCstHandler(m_data ? m_data->GetCstHandler() : nullptr);
    CDspTreeTab::LoadTabName();
}

std::unique_ptr<CTreeTabWindow> CDspAdvanced::CreateTabSubClass(HWND page)
{
    return PlainSubClass(page);
}

void CDspAdvancedConfiguration::LoadTabName()
{
    SetCstHandler(m_data ? m_data->GetCstHandler() : nullptr);
    CDspTreeTab::LoadTabName();
}

std::unique_ptr<CTreeTabWindow> CDspAdvancedConfiguration::CreateTabSubClass(HWND page)
{
    return PlainSubClass(page);
}

} // namespace Zqpf
