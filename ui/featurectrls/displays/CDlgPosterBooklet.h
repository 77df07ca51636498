#pragma once
// CDlgPosterBooklet: the poster/booklet dialog ("DLG_D061_PosterBooklet" and its variants with
// the trimmer and the creep). While it is open "IsOpenPosterBookletDialog" is "True", so that
// the description's rules for the open dialog apply; it goes back to "False" when the dialog
// object goes, however the dialog was closed. Always uses tool tips.

#include "ui/controls/display/CDspTab.h"

namespace Zqpf {

class CDlgPosterBooklet : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    ~CDlgPosterBooklet() override;

    LRESULT OnInitDialog(CMsgInfo& message) override;
    bool UseToolTip() override { return true; }
};

// CPropPageEdgeErase: the edge-erase page ("CTAB_C004_EdgeErase"). "IsOpenEdgeErasePropPage"
// is "True" from its activation until it is left; a page that refuses to be left keeps it.
class CPropPageEdgeErase : public CDspPropPage
{
public:
    using CDspPropPage::CDspPropPage;

    LRESULT OnSetActive(CMsgInfo& message) override;
    LRESULT OnKillActive(CMsgInfo& message) override;
};

} // namespace Zqpf
