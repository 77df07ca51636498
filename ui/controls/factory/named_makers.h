#pragma once
// The makers of the named-control rows that take only what every row's request holds: the
// control alone, a button with the display's layout name, a text with its tag, a radio group
// (tag 3), a decimal field with its digits, scale and unit conversion; and the maker of a menu
// entry class. Each library that registers rows uses them (`using namespace NamedMakers;`)
// beside its own.

#include "ui/controls/factory/named_controls.h"

#include <memory>
#include <string>

namespace Zqpf::NamedMakers {

using CRequest = CNamedControlRequest;

template <typename T> std::unique_ptr<CCtrlBase> Make(const CRequest& r)
{
    return std::make_unique<T>(r.owner, r.data, r.dialogWindow, r.controlName);
}
// A button keeps the layout name of the display that holds it.
template <typename T> std::unique_ptr<CCtrlBase> MakeButton(const CRequest& r)
{
    return std::make_unique<T>(r.owner, r.data, r.dialogWindow, r.controlName, r.displayName);
}
// A text keeps the layout name of the display being built.
template <typename T, INT Tag> std::unique_ptr<CCtrlBase> MakeText(const CRequest& r)
{
    return std::make_unique<T>(r.owner, r.data, r.dialogWindow, r.controlName, r.displayName, Tag);
}
template <typename T> std::unique_ptr<CCtrlBase> MakeRadio(const CRequest& r)
{
    return std::make_unique<T>(r.owner, r.data, r.dialogWindow, r.controlName, 3);
}
template <typename T, WORD Digits, INT32 Scale, bool ConvertUnits>
std::unique_ptr<CCtrlBase> MakeDecimal(const CRequest& r)
{
    return std::make_unique<T>(r.owner, r.data, r.dialogWindow, r.controlName, Digits, Scale, ConvertUnits);
}
// A menu entry class registered by name (RegisterMenuEntryClass) with its first command id.
template <typename T>
std::unique_ptr<CMenuEntry> MakeEntry(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                      const std::string& name, WORD firstId)
{
    return std::make_unique<T>(owner, data, dialog, name, firstId);
}

} // namespace Zqpf::NamedMakers
