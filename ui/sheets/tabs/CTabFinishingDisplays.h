#pragma once
// The displays of the watermark, perfect-binding and tray-selection settings:
//
// CTabLayoutWatermark ("TAB_T006_LayoutWatermark") and CTabWatermarkForm
// ("TAB_T014_WatermarkForm"): on activation, a watermark that came with the document's settings
// is brought into line with the user's list and the preview takes the page settings.
//
// CTabPerfectBinding ("TAB_T018_PerfectBinding"): at its first activation in a sheet (never for
// a "KVL" printer), when the settings hold special pages, the special-page rules run again with
// their dialogs marked open and the sheet's special-pages list is reloaded.
//
// CDlgBodyFinishingSettings ("CTAB_C008_BodyFinishingSettings"): a page that, when it opens with
// a finishing, body or cover paper size that is unlisted or hidden, returns the perfect-binding
// tab to its defaults; it refuses to close (message 117) while one of them is hidden, and swaps a
// finishing length shorter than the width.
//
// CDlgAdvancedTraySelection ("DLG_D066_AdvancedTraySelection"): "IsOpenAdvancedTraySelection"
// is "True" while it is open, so that the description's rules for the open dialog apply, and
// "False" again once it is gone.

#include "ui/controls/display/CDspTab.h"

namespace Zqpf {

class CTabLayoutWatermark : public CDspTab
{
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& message) override;
};

class CTabWatermarkForm : public CDspTab
{
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& message) override;
};

class CTabPerfectBinding : public CDspTab
{
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& message) override;

    bool FirstActivationDone() const { return m_activated; }

private:
    bool m_activated = false;
};

class CDlgBodyFinishingSettings : public CDspPropPage
{
public:
    using CDspPropPage::CDspPropPage;
    LRESULT OnInitDialog(CMsgInfo& message) override;
    LRESULT OnApply(CMsgInfo& message) override;
};

class CDlgAdvancedTraySelection : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    ~CDlgAdvancedTraySelection() override;
    LRESULT OnInitDialog(CMsgInfo& message) override;
};

} // namespace Zqpf
