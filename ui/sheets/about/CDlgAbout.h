#pragma once
// The About dialog ("DLG_D029_About"); until its own behaviour comes it is a dialog as every
// dialog is, and its texts and logo are the controls' own.

#include "ui/controls/display/CDspTab.h"

namespace Zqpf {

class CDlgAbout : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
};

} // namespace Zqpf
