#pragma once
// The display classes of the special-page dialogs that the sheets' dialog table makes: the
// covers, inserts and exceptions dialogs, the paper-size dialogs of the special pages, and the
// special-pages dialog. Until their own behaviour comes they are dialogs as every dialog is.
// CDlgSpecifyPaperSize serves "DLG_D034_SpecifyPaperSize" and the row written
// "D032_InstallableOptions" (without the "DLG_" prefix, so that the installable-options dialog
// "DLG_D032_InstallableOptions" keeps the generic class).

#include "ui/controls/display/CDspTab.h"

namespace Zqpf {

class CDlgAddCovers : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
};

class CDlgAddInserts : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
};

class CDlgAddExceptions : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
};

class CDlgSpecifyPaperSize : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
};

// Its OK, when it comes, runs the special-page rule pass before it ends the dialog, as the
// special-pages tab does when it is left: LoadSPCapabilityLists (GetDataMgr()) on its stack,
// EvaluateSPConstraints, then CDspDlg::OnOK (ui/controls/sprules/SPCapabilityLists.h).
class CDlgSepcialPage : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
};

class CDlgSPSpecifyPaperSize : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
};

class CDlgSPSpecifyPaperSize2nd : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
};

} // namespace Zqpf
