#pragma once
// The configuration tab of the printer properties ("TAB_T001_Configuration") and the tray and
// output tab ("TAB_T016_TrayOutput", "TAB_T016_TrayOutput_Orsky").
//
// The configuration tab remembers, when it opens, whether the previous account settings show
// again in the user-details pop-up ("DisplayPreviousAccountSettings_Admin" and "_User"); an
// apply that changed either sets the pop-up's features with one default to it and transfers the
// pop-up store (class 4) for the sheet's printer, then applies as every tab does.
#include "ui/controls/display/CDspTab.h"

#include <string>

namespace Zqpf {

class CTabConfiguration : public CDspTab
{
public:
    using CDspTab::CDspTab;

    LRESULT OnInitDialog(CMsgInfo& message) override;
    LRESULT OnApply(CMsgInfo& message) override;

    const std::string& FirstText() const { return m_firstText; }
    const std::string& SecondText() const { return m_secondText; }

protected:
    // "DisplayPreviousAccountSettings_Admin" and "_User" as they stood at open.
    std::string m_firstText;
    std::string m_secondText;
};

class CTabTrayOutput : public CDspTab
{
public:
    using CDspTab::CDspTab;
};

} // namespace Zqpf
