#pragma once
// Test support for the tables of named-control rows: the checks of what a row's construction
// passed to the control it made (its tag, the display it keeps, a decimal field's digits, scale
// and unit conversion, a tray list's automatic entry, an icon's offset, a summary button's
// summary), each over the made control and the control context the row was made with.

#include "ui/controls/base/CCtrlBase.h"
#include "ui/controls/buttons/CButton.h"
#include "ui/controls/combos/CComboBox_InputBinAndPaperInfo.h"
#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/statics/CIconCtrl.h"
#include "ui/controls/statics/CStaticText.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace plvtest {

// The display the row tables make their controls in.
inline constexpr const char* kRowsDisplay = "DLG_Rows";

using CRowCheck = std::function<void(Zqpf::CCtrlBase& made, void* context)>;

inline const CRowCheck none = [](Zqpf::CCtrlBase&, void*) {};

inline CRowCheck tag(INT expected)
{
    return [expected](Zqpf::CCtrlBase& made, void*) { EXPECT_EQ(made.GetTag(), expected); };
}

// A text with its tag, keeping the display being built.
inline CRowCheck text(INT expected)
{
    return [expected](Zqpf::CCtrlBase& made, void*) {
        EXPECT_EQ(made.GetTag(), expected);
        EXPECT_EQ(dynamic_cast<Zqpf::CStaticText&>(made).DisplayName(), kRowsDisplay)
            << "the display being built";
    };
}

inline CRowCheck decimal(WORD digits, INT32 scale, bool convert)
{
    return [=](Zqpf::CCtrlBase& made, void*) {
        auto& box = dynamic_cast<Zqpf::CSpinEditBox_Decimal&>(made);
        EXPECT_EQ(box.FractionDigits(), digits);
        EXPECT_EQ(box.GetScale(), scale);
        EXPECT_EQ(box.ConvertsUnits(), convert);
    };
}

inline CRowCheck trays(bool showAuto)
{
    return [=](Zqpf::CCtrlBase& made, void*) {
        EXPECT_EQ(dynamic_cast<Zqpf::CComboBox_InputBinAndPaperInfo&>(made).ShowsAuto(), showAuto);
    };
}

inline CRowCheck offsets(INT x, INT y)
{
    return [=](Zqpf::CCtrlBase& made, void*) {
        const POINT offset = dynamic_cast<Zqpf::CClickIconCtrl&>(made).IconOffset();
        EXPECT_EQ(offset.x, x);
        EXPECT_EQ(offset.y, y);
    };
}

// A summary button with the display that owns its summary box and that box's name, tag 0.
inline CRowCheck summary(const std::string& owner, const std::string& box)
{
    return [=](Zqpf::CCtrlBase& made, void*) {
        auto& summaryButton = dynamic_cast<Zqpf::CButtonSummary&>(made);
        EXPECT_EQ(summaryButton.GetDisplayName(), owner);
        EXPECT_EQ(summaryButton.Anchor(), box);
        EXPECT_EQ(made.GetTag(), 0);
    };
}

// Every check of `checks`, in order.
inline CRowCheck all(std::initializer_list<CRowCheck> checks)
{
    std::vector<CRowCheck> list(checks);
    return [list](Zqpf::CCtrlBase& made, void* context) {
        for (const CRowCheck& check : list) check(made, context);
    };
}

} // namespace plvtest
