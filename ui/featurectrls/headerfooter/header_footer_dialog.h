#pragma once
// Test support for the font-size and header/footer controls: the test resource script's dialog
// 956 (the printed-items list 301, the font 302, size 303 and colour 306 boxes, bold 304 and
// italic 305, the position buttons 311 to 316 of group 310, the font-setup size box 320, OK and
// Cancel) open beside the fields dialog, over a table-made model whose data manager also answers
// the printer's device fonts.

#include "ui/controls/testhelpers/fields_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace plvtest {

inline const std::string kHeaderFooterLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_D056_HeaderFooter
{
    *ListBox: LST_D056_HFPrintedItems
    {
        *Resource: RESDLL.Layouts.301
        *Feature: HFPrintedItems
    }
    *ComboBox: CMB_D056_HFFont
    {
        *Resource: RESDLL.Layouts.302
        *Feature: HFFont
    }
    *EditComboBox: CMB_D056_HFFontSize
    {
        *Resource: RESDLL.Layouts.303
        *Feature: HFFontSize
    }
    *CheckBox: CHK_D056_HFFontBold
    {
        *Resource: RESDLL.Layouts.304
        *Feature: HFFontBold
    }
    *CheckBox: CHK_D056_HFFontItalic
    {
        *Resource: RESDLL.Layouts.305
        *Feature: HFFontItalic
    }
    *ComboBox: CMB_D056_HFFontColor
    {
        *Resource: RESDLL.Layouts.306
        *Feature: HFFontColor
    }
    *RadioButtons: RBN_D056_HFPosition
    {
        *Resource: RESDLL.Layouts.310
        *Feature: HFDatePosition
        *RadioButton: RBN_D056_HFPosition_LeftTop
        {
            *Resource: RESDLL.Layouts.311
        }
        *RadioButton: RBN_D056_HFPosition_Top
        {
            *Resource: RESDLL.Layouts.312
        }
        *RadioButton: RBN_D056_HFPosition_RightTop
        {
            *Resource: RESDLL.Layouts.313
        }
        *RadioButton: RBN_D056_HFPosition_LeftBottom
        {
            *Resource: RESDLL.Layouts.314
        }
        *RadioButton: RBN_D056_HFPosition_Bottom
        {
            *Resource: RESDLL.Layouts.315
        }
        *RadioButton: RBN_D056_HFPosition_RightBottom
        {
            *Resource: RESDLL.Layouts.316
        }
    }
}
*Dialog: DLG_D054_FontSetup
{
    *EditComboBox: CMB_D054_FontSetupNotAppFontSize
    {
        *Resource: RESDLL.Layouts.320
        *Feature: FontSetupNotAppFontSize
    }
}
)";

// The facade of the tables that also lists device fonts (keyword, display name).
class CFontsDataMgr : public CControlsDataMgr
{
public:
    std::vector<std::pair<std::string, std::u16string>> fonts;

    HRESULT GetDeviceFontNames(std::vector<std::string>& names) override
    {
        for (const auto& [keyword, name] : fonts) names.push_back(keyword);
        return S_OK;
    }
    HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, PBYTE* data,
                                   DWORD* size) override
    {
        if (!font || !attribute || std::strcmp(attribute, "DisplayName") != 0 || !data || !size)
            return E_FAIL;
        for (auto& [keyword, name] : fonts) {
            if (keyword != font) continue;
            if (type) *type = 3;
            *data = reinterpret_cast<PBYTE>(name.data());
            *size = static_cast<DWORD>(name.size() * sizeof(char16_t));
            return S_OK;
        }
        return E_FAIL;
    }
};

class CHeaderFooterDialogTest : public CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        CFieldsDialogTest::SetUp();
        hf = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(956), nullptr, &FieldsProc, 0);
        ASSERT_NE(hf, nullptr);
        RECT rect{};
        GetWindowRect(hf, &rect);
        MoveWindow(hf, 600, 0, rect.right - rect.left, rect.bottom - rect.top, FALSE);
        data.libraries["String"] = u"S.DLL";
        data.strings[20540] = u"Courier";
        data.strings[20555] = u"DejaVu Sans";
        const char16_t* positions[] = {u"Upper left", u"Top",    u"Upper right",
                                       u"Lower left", u"Bottom", u"Lower right"};
        for (UINT i = 0; i < 6; ++i) data.strings[20521 + i] = positions[i];
        data.fonts = {{"Times", u"Times"}, {"Courier", u"Courier"}, {"Helvetica", u"Helvetica"}};
    }
    void TearDown() override
    {
        CloseControls();
        DestroyWindow(hf);
        CFieldsDialogTest::TearDown();
    }
    // The description's rules over the tables, reached through the fonts' facade.
    void Use(const std::string& rules = std::string())
    {
        model.Rules(kHeaderFooterLayout + rules);
        data.SetDeviceModelMgr(&t);
        data.SetCstHandler(model.handler.get());
        data.SetLayoutHandler(model.layout.get());
    }
    // A control of the dialog, bound and shown as its display opens it, handed its notifications.
    template <typename T, typename... Args> T* OpenHF(const std::string& name, Args... args)
    {
        auto control = std::make_unique<T>(&info, &data, hf, name, args...);
        EXPECT_TRUE(control->InitControl(nullptr)) << name;
        Zqpf::CMsgInfo init(WM_INITDIALOG, 0, 0, hf);
        control->RefreshBeforeFocus(init);
        T* raw = control.get();
        made.push_back(std::move(control));
        Routed().push_back(raw);
        return raw;
    }
    HWND HF(int id) { return GetDlgItem(hf, id); }
    // The rows of a combo box's list.
    std::vector<std::u16string> ComboRows(int box)
    {
        std::vector<std::u16string> rows;
        for (LRESULT i = 0; i < SendMessageW(HF(box), CB_GETCOUNT, 0, 0); ++i) {
            WCHAR text[64] = {};
            SendMessageW(HF(box), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            rows.emplace_back(text);
        }
        return rows;
    }
    std::u16string HFText(int id)
    {
        WCHAR text[256] = {};
        GetWindowTextW(HF(id), text, 256);
        return text;
    }
    // The user types into an editable box and moves the focus to `to`.
    void TypeAndLeave(int box, std::u16string_view text, HWND to)
    {
        SetFocus(HF(box));
        SendMessageW(HF(box), CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
        PlvUserType(text);
        SetFocus(to);
        PlvPumpMessages();
    }

    CFontsDataMgr data;
    HWND hf = nullptr;
};

} // namespace plvtest
