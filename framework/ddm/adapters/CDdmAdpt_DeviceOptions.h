#pragma once
// The adapters of the device's installed options: the tray module and the memory, each as the
// position of its option in the feature's option list (0 the first), or, for a feature that
// holds a number instead of options (a memory size in megabytes), as that number.
//
//   CDdmAdpt_TrayModuleSelect        4357  the position of "TrayComposition"
//   CDdmAdpt_TrayModuleSelect_Kisyu  4357  "TrayComposition" of the model groups whose trays
//                                          are "4Tray" (1) or "4TrayHC" (2)
//   CDdmAdpt_MemorySelect            4355  the position of "InstalledMemory"
//
// The registry takes the second tray-module adapter instead of the first for the model groups
// (the description's "*ModelID:" masked with 0xFFF0) 0x7B0, 0x7C0, 0x7D0 and 0x860
// (IsTrayModuleGroup).

#include "framework/ddm/CDdmAdapter.h"

namespace Zqpf {

// Whether the model group `group` (already masked) has the two-module tray set.
bool IsTrayModuleGroup(DWORD group);

// Get: the position of the current option in the option list; an unreadable option, a list that
// cannot be had or an option not in it reads 0 with E_FAIL. Set: the option at the position;
// a list that cannot be had or a position outside it: E_FAIL, nothing written. Values: 0 to
// count - 1 (false when the list cannot be had). A feature of numbers ("*InputType: Integer" with
// "*MinValue:" and "*MaxValue:") has no option list: get reads the number, set writes a number
// within the range (outside it: E_FAIL, nothing written), the values are the minimum and the
// maximum.
class CDdmAdpt_OptionPosition : public CDdmAdapter
{
public:
    CDdmAdpt_OptionPosition(CDeviceModelMgr* manager, INT dataType, DWORD byteSize, const char* feature, WORD id);
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;

private:
    // The range of a feature of numbers; false for a feature of options.
    bool NumberRange(INT* low, INT* high);

    const char* m_feature;
    WORD m_id;
};

class CDdmAdpt_TrayModuleSelect : public CDdmAdpt_OptionPosition
{
public:
    CDdmAdpt_TrayModuleSelect(CDeviceModelMgr* manager, INT dataType, DWORD byteSize);
};

class CDdmAdpt_MemorySelect : public CDdmAdpt_OptionPosition
{
public:
    CDdmAdpt_MemorySelect(CDeviceModelMgr* manager, INT dataType, DWORD byteSize);
};

// The model identifier (setting 5137, masked; 0 when unreadable) of 0x7C0 and 0x860 has one
// module: the value is 1 and a write selects "4Tray". Otherwise "4TrayHC" reads 2 and any other
// option (or none) 1, always with S_OK; a write of 2 selects "4TrayHC", any other value "4Tray".
// The value list is filled ({1}, or {1, 2}) but the answer is false: no list to offer, as the
// other adapters of the kind answer when the module cannot be chosen from a list.
class CDdmAdpt_TrayModuleSelect_Kisyu : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

} // namespace Zqpf
