#pragma once
// The configuration tab of the printer properties ("TAB_T001_Configuration") and the tray and
// output tab ("TAB_T016_TrayOutput", "TAB_T016_TrayOutput_Orsky"). Until their own behaviour
// comes they are tabs as every tab is; the configuration tab keeps two texts, empty from its
// construction, which go with it.

#include "ui/controls/display/CDspTab.h"

#include <string>

namespace Zqpf {

class CTabConfiguration : public CDspTab
{
public:
    using CDspTab::CDspTab;

    const std::u16string& FirstText() const { return m_firstText; }
    const std::u16string& SecondText() const { return m_secondText; }

protected:
    std::u16string m_firstText;
    std::u16string m_secondText;
};

class CTabTrayOutput : public CDspTab
{
public:
    using CDspTab::CDspTab;
};

} // namespace Zqpf
