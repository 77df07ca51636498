#pragma once
// Test support for the name fields and pictures: the dialog of the test resource script's
// template 940 (a drop-down combo box 131, an edit box 132, pictures 160 and 161, OK and Cancel),
// open beside the fields dialog over the same table-made model and handing its controls their
// notifications in the same way.

#include "ui/controls/testhelpers/fields_dialog.h"

#include <gtest/gtest.h>

#include <string>

namespace plvtest {

inline const std::string kNamesLayout = kFieldsLayout + R"(
*Dialog: DLG_Names
{
    *EditComboBox: CMB_Size
    {
        *Resource: RESDLL.Layouts.131
        *Feature: FontSize
    }
    *EditComboBox: CMB_Favorite
    {
        *Resource: RESDLL.Layouts.131
        *Feature: FavoriteName
    }
    *Bitmap: BMP_Orientation
    {
        *Resource: RESDLL.Layouts.160
        *Feature: Orientation
    }
    *Bitmap: BMP_Finishing
    {
        *Resource: RESDLL.Layouts.161
        *Feature: Finishing
    }
}
)";

class CNamesDialogTest : public CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        CFieldsDialogTest::SetUp();
        names = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(940), nullptr, &FieldsProc, 0);
        ASSERT_NE(names, nullptr);
        // Beside the fields dialog, so that the pointer finds its windows.
        RECT rect{};
        GetWindowRect(names, &rect);
        MoveWindow(names, 600, 0, rect.right - rect.left, rect.bottom - rect.top, FALSE);
    }
    void TearDown() override
    {
        CloseControls();
        DestroyWindow(names);
        CFieldsDialogTest::TearDown();
    }
    // A control of the names dialog, bound and shown as its display opens it.
    template <typename T, typename... Args> T* OpenName(const std::string& name, Args... args)
    {
        std::swap(dialog, names);
        T* control = Open<T>(name, args...);
        std::swap(dialog, names);
        return control;
    }
    HWND NameItem(int id) { return GetDlgItem(names, id); }

    HWND names = nullptr;
};

} // namespace plvtest
