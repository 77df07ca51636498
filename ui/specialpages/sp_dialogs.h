#pragma once
// The display classes of the special-page dialogs that the sheets' dialog table makes: the
// covers, inserts and exceptions dialogs, the paper-size dialogs of the special pages, and the
// special-pages dialog.
//
// The covers, inserts and exceptions dialogs hold their flag "IsOpenAdd...Dialog" "True" while
// they are open. They open on a new page (their features reset to their defaults) or on the
// pages of the sheet's list being edited (their values copied into the features, with the
// no-change flags where several pages differ), and on OK hand their features to the list, which
// the settings then keep packed in "SpecialPagesSummary". A refused request keeps the dialog
// open; Cancel writes only the flag (the opener's backup restores every other setting).
// CDlgSpecifyPaperSize serves "DLG_D034_SpecifyPaperSize" and the row written
// "D032_InstallableOptions" (without the "DLG_" prefix, so that the installable-options dialog
// "DLG_D032_InstallableOptions" keeps the generic class).

#include "ui/controls/display/CDspTab.h"

#include <string>

namespace Zqpf {

class CDlgAddCovers : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    LRESULT OnInitDialog(CMsgInfo& message) override;
    void OnOK(CMsgInfo& message) override;
    void OnCancel(CMsgInfo& message) override;
    // The change through the rules: the option, then every pair the engine's solutions give.
    virtual void ApplyOption(const std::string& feature, const std::string& option);
    virtual void ApplyOptionValue(const std::string& feature, INT value);
    // The sheet's list is being edited (mode 4).
    virtual bool IsEditMode();
    // Whether the dialog opens on pages of the list.
    virtual bool HasEditTarget();
    // The values of those pages into the dialog's features.
    virtual void LoadFromElements();
    // The plug-in string `id` becomes the dialog's title.
    virtual void SetTitleFromString(UINT id);
};

class CDlgAddInserts : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    LRESULT OnInitDialog(CMsgInfo& message) override;
    void OnOK(CMsgInfo& message) override;
    void OnCancel(CMsgInfo& message) override;
    // The change through the rules: the option, then every pair the engine's solutions give.
    virtual void ApplyOption(const std::string& feature, const std::string& option);
    virtual void ApplyOptionValue(const std::string& feature, INT value);
    // The sheet's list is being edited (mode 4).
    virtual bool IsEditMode();
    // Whether the dialog opens on pages of the list.
    virtual bool HasEditTarget();
    // The values of those pages into the dialog's features.
    virtual void LoadFromElements();
    // The plug-in string `id` becomes the dialog's title.
    virtual void SetTitleFromString(UINT id);
};

class CDlgAddExceptions : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    LRESULT OnInitDialog(CMsgInfo& message) override;
    void OnOK(CMsgInfo& message) override;
    void OnCancel(CMsgInfo& message) override;
    // The change through the rules: the option, then every pair the engine's solutions give.
    virtual void ApplyOption(const std::string& feature, const std::string& option);
    virtual void ApplyOptionValue(const std::string& feature, INT value);
    // The sheet's list is being edited (mode 4).
    virtual bool IsEditMode();
    // Whether the dialog opens on pages of the list.
    virtual bool HasEditTarget();
    // The values of those pages into the dialog's features.
    virtual void LoadFromElements();
    // The plug-in string `id` becomes the dialog's title.
    virtual void SetTitleFromString(UINT id);
};

// The custom-size dialogs keep the length not shorter than the width: a wider than long size is
// shown message 87 and stored swapped before the dialog closes.
class CDlgSpecifyPaperSize : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    void OnOK(CMsgInfo& message) override;
};

// The special pages dialog reloads the sheet's list when it opens; its OK runs the special-page
// rule pass, as the special-pages tab does when it is left, whether or not the dialog closes.
class CDlgSepcialPage : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    LRESULT OnInitDialog(CMsgInfo& message) override;
    void OnOK(CMsgInfo& message) override;
};

class CDlgSPSpecifyPaperSize : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    void OnOK(CMsgInfo& message) override;
};

class CDlgSPSpecifyPaperSize2nd : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    void OnOK(CMsgInfo& message) override;
};

} // namespace Zqpf
