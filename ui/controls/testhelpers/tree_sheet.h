#pragma once
// Test support for the tree tabs: the dialogs a tree opens, answered at once without showing,
// and the common property-sheet UI's sheet with one tree tab's page, on which a test acts
// before the sheet is cancelled. One test at a time.

#include "ui/controls/display/CDspCreator.h"
#include "ui/controls/display/CDspTab.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/tree/CDspTreeTab.h"

#include "platform/compstui.h"
#include "platform/controls/prsht.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plvtest {

// The dialogs opened, in order; the answer each gives; what each does while it is open.
struct CAnsweredDialogs
{
    std::vector<std::string> opened;
    INT_PTR answer = IDOK;
    std::function<void()> whileOpen;
};

inline CAnsweredDialogs& AnsweredDialogs()
{
    static CAnsweredDialogs dialogs;
    return dialogs;
}

class CAnsweringDlg : public Zqpf::CDspDlg
{
public:
    using Zqpf::CDspDlg::CDspDlg;
    INT_PTR Open() override
    {
        AnsweredDialogs().opened.push_back(GetName());
        if (AnsweredDialogs().whileOpen) AnsweredDialogs().whileOpen();
        return AnsweredDialogs().answer;
    }
};

inline std::unique_ptr<Zqpf::CDspDlg> MakeAnsweringDlg(const Zqpf::CDisplayRequest& r)
{
    return std::make_unique<CAnsweringDlg>(r.owner, r.data, r.name, r.permission);
}

// Shows the sheet with `tab`'s page (titled `title`); `user` acts on the sheet and the page,
// then the sheet is cancelled. The tab's sheet function is set in `info`.
inline void RunTreeSheet(Zqpf::CSystemUIInfo& info, Zqpf::CDspTreeTab& tab, const char16_t* title,
                         const std::function<void(HWND sheet, HWND page)>& user)
{
    struct CRun
    {
        Zqpf::CSystemUIInfo* info;
        Zqpf::CDspTreeTab* tab;
        const char16_t* title;
    };
    static CRun* current = nullptr;
    CRun run{&info, &tab, title};
    current = &run;
    PlvSetDialogHook([&](HWND sheet, const PlvDialogRecord&) {
        const HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        user(sheet, page);
        if (IsWindow(sheet)) PlvUserClick(GetDlgItem(sheet, IDCANCEL));
    });
    const auto function = [](PROPSHEETUI_INFO* sheet, LPARAM lParam) -> LONG_PTR {
        if (sheet->Reason == PROPSHEETUI_REASON_INIT) {
            current->info->sheetHandle = sheet->hComPropSheet;
            current->info->sheetFunction = sheet->pfnComPropSheet;
            return current->tab->Create() ? 1 : 0;
        }
        if (sheet->Reason == PROPSHEETUI_REASON_GET_INFO_HEADER)
            reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->pTitle = current->title;
        return 1;
    };
    DWORD result = 0;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, function, 0, &result), 1);
    PlvSetDialogHook({});
    current = nullptr;
}

} // namespace plvtest
