#pragma once
// The adapters of where the finisher staples, punches and leaves the binding margin, and of the
// mailbox the job goes to. Each reads and writes the DEVMODE given (the model's own settings
// without one) and answers for its one identifier whatever identifier it is handed.
//
//   CDdmAdpt_StapleEdge     326   the staple position as a code of two bytes (below), over
//                                 "StapleInMenu", "1Staple" and "2Staple"; 1542 and 1799 are
//                                 the mixed-size stapling of setting 342 (1 and 2)
//   CDdmAdpt_PunchEdge      344   the punch position: 0 no punching, the "2Staple" positions
//                                 257, 514, 771 and 1028, and 1542 the mixed-size punching of
//                                 setting 343
//   CDdmAdpt_MarginEdge     325   the binding edge of the document (1 to 4, 0 none) over the
//                                 device's binding code, setting 267 (0 to 8)
//   CDdmAdpt_KnowledgeBoxNo 435   "MailboxNumber", a text of 5 characters
//
// Staple codes: 0 off; one staple ("Staple1" and "1Staple") 774 "P_TL_L_TL", 259 "P_TL_L_TR",
// 260 "P_TR_L_BR", 515 "P_BL_L_TL", 516 "P_BR_L_BL"; two staples ("Staple2" and "2Staple") 257
// "P_T_L_R", 514 "P_B_L_L", 771 "P_L_L_T", 1028 "P_R_L_B"; four staples ("Staple4" and
// "2Staple") 2313, 2570, 2827 and 3084 on the same four positions.
//
// A write of several options that fails part-way keeps what it wrote before the failing step.

#include "framework/ddm/CDdmAdapter.h"

namespace Zqpf {

// Get: 1542 or 1799 while setting 342 reads 1 or 2, whatever "StapleInMenu" holds; an
// unreadable "StapleInMenu" reads 0 (no stapling) with S_OK; a position option not named above
// reads as the last code of its kind (516, 1028, 3084); an unreadable position fails (E_FAIL).
// Set: a one- or two-staple code writes "StapleInMenu", then the position, and answers the
// position's write; a four-staple code writes setting 342 = 0, "StapleInMenu" = "Staple4" and
// the position, all three, and answers the first failure of the position, then of
// "StapleInMenu", then of 342; 1542 and 1799 write setting 342 only; any other value: E_FAIL,
// nothing written. Values: the codes above in the order 0, 774, 259, 260, 516, 515, 257, 514,
// 771, 1028, the four-staple codes only while "StapleInMenu" has "Staple4", then 1542, 1799.
class CDdmAdpt_StapleEdge : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// Get: "PunchHoleInMenu" "None" reads 0 (an unreadable one is passed over), else 1542 while
// setting 343 reads 1, else the "2Staple" position (another option, or none: E_FAIL). Set: 0
// writes "PunchHoleInMenu" "None", a position writes "2Staple" only, 1542 writes setting 343 = 1;
// another value: E_FAIL.
class CDdmAdpt_PunchEdge : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// Get: device code 0 reads 0, 1 and 3 read 3, 2 and 7 read 4, 4 and 8 read 2, 5 and 6 read 1;
// another code or a failed read of 267: E_FAIL. Set: 0 writes code 0; 1 to 4 the code for the
// orientation (setting 7: 1 portrait, 2 landscape; 1 when unreadable) and the pages per sheet
// (setting 295; 1 when unreadable), which either keep the sheet's orientation (1, 4, 9, 16) or
// turn it (2, 8, 32); any other orientation or pages per sheet, or another value: E_FAIL.
class CDdmAdpt_MarginEdge : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// The device's binding code (setting 267, 0 to 8) kept in step with the edge the user chooses in
// "MarginShiftPosition", which the job header names: it stands in front of the adapter that
// stores the code (`stored`, not owned) on models that have that feature. The code names the
// document's edge (1 and 3 left, 2 and 7 right, 4 and 8 top, 5 and 6 bottom); the option names
// the edge of the sheet as it is fed ("Portrait_Left" its left edge, "Landscape_Top" the top of
// a landscape page, which lies along that same edge).
// Set: a code 0 to 8 writes the option of its edge ("NoShift" for 0; a "Landscape_" option for
// a landscape page where the model has it) and then code 0 into the store, so that a later
// choice of the user's is the one that counts; a code without such an option, or outside 0 to
// 8, goes to the store as it is. Get: the stored code when it is not 0; else the code of the
// chosen edge for the orientation (setting 7) and the pages per sheet (setting 295), as the
// document-edge adapter (325) writes it; 0 for "NoShift" and options naming no edge. The value
// list, type and the other operations are the store's. It lists 267 and is registered last;
// the store (the description's adapter) leaves 267 to it and no longer lists it.
class CDdmAdpt_BindingCode : public CDdmAdapter
{
public:
    CDdmAdpt_BindingCode(CDeviceModelMgr* manager, CDdmAdapter* stored);
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    DWORD GetDataType(WORD id, INT* kind) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
    bool GetValueInfo(WORD id, std::string& feature, INT* dataType, DWORD* byteSize) override;
    HRESULT SetData(DEVMODEW* devmode, DWORD size, WORD id, const char* text, DWORD length) override;
    HRESULT GetDataNode(DEVMODEW* devmode, DWORD size, WORD id, LPCWSTR* text) override;
    HRESULT GetData(DEVMODEW* devmode, DWORD size, WORD id, char* buffer, DWORD* length) override;
    HRESULT GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value) override;
    HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value) override;

private:
    CDdmAdapter* m_stored;
};

// The text as the feature holds it (UTF-8 widened); a write answers the feature's write. The
// base's text operations refuse a text longer than the capacity.
class CDdmAdpt_KnowledgeBoxNo : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value) override;
    HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

} // namespace Zqpf
