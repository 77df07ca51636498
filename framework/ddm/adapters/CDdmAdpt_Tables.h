#pragma once
// The table-driven adapters: each views one feature through two setting identifiers, with the
// value of each identifier per option in its table (kTable, handed over with SetTable by the
// adapter's creator). Reading and the value lists are the table's; each writes by rules of its
// own, so that a write to one identifier keeps what the other says where the feature allows.
//
//   CDdmAdpt_OffsetCatch        "OffsetStacking"     331 offset per job or set, 474 per page
//                                                    or collated set (written only while 331
//                                                    is 0)
//   CDdmAdpt_WatermarkOptions   "WatermarkOptions"   1287 transparent, 1338 in the background
//                                                    (only where the feature has "Background")
//   CDdmAdpt_EnableJBA          "AccountingSystem"   5203 accounting on, 5186 through the tool
//   CDdmAdpt_FoldingType        "FoldingType"        448 the fold kind, 450 the side (0 inside,
//                                                    1 outside)
//   CDdmAdpt_ProfileInputImage  "ProfileInputImage"  1304 a profile is used, 1305 the monitor's
//   CDdmAdpt_SeparatorOptions   "SeparatorOptions"   1313 separators, 441 printed ones
//   CDdmAdpt_CenterMargin       "CenterMargin"       1291 a centre margin, 1292 an automatic one
// A write that names no option answers as each class says below; a write that the DEVMODE
// refuses answers the manager's failure.

#include "framework/ddm/CDdmAdpt_MultiIDs.h"

namespace Zqpf {

// 331: 0 "None", 1 "OffsetPerJob", 2 "OffsetPerSet"; 474 while setting 331 reads 0: 0 "None",
// 1 "OffsetPerPage", 2 "OffsetPerCollate". Anything else (another value, 474 while 331 is set
// or unreadable, another identifier) changes nothing and answers S_OK.
class CDdmAdpt_OffsetCatch : public CDdmAdpt_MultiIDs
{
public:
    static const CDdmTable kTable;
    using CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
};

// 0 while the identifier reads 0 changes nothing; 1338 on a feature without "Background"
// changes nothing; otherwise the table's first row of the value (E_FAIL when none has it).
class CDdmAdpt_WatermarkOptions : public CDdmAdpt_MultiIDs
{
public:
    static const CDdmTable kTable;
    using CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
};

// 5203: 0 "None", 1 "Standard" while "None" is current (else nothing changes); 5186: 1
// "UseTool", 0 "Standard" while "UseTool" is current (else nothing changes). Other values and
// identifiers: E_FAIL.
class CDdmAdpt_EnableJBA : public CDdmAdpt_MultiIDs
{
public:
    static const CDdmTable kTable;
    using CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
};

// 448, the fold kind, keeps the side that 450 reads: 0 "Off"; 2, 3 and 4 the inside or outside
// option of the kind; 5 the multiple bi-fold, with staples while setting 465 reads 2. 450, the
// side, changes the option only while the kind is 2, 3 or 4 (else nothing changes). A side other
// than 0 and 1, written or read, is refused (E_FAIL); so are other kinds and failed reads.
// Other identifiers change nothing.
class CDdmAdpt_FoldingType : public CDdmAdpt_MultiIDs
{
public:
    static const CDdmTable kTable;
    using CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;

private:
    // The option of fold kind `kind` on side `side`; false when the kind has no such pair.
    bool OptionOf(INT kind, INT side, const char** option) const;
};

// From "None": 1304 = 1 "FileName", 1305 = 1 "Monitor"; from "FileName": 1304 = 0 "None",
// 1305 = 1 "Monitor"; from any other option: 1304 = 0 "None", 1305 = 0 "FileName". Every other
// combination changes nothing (S_OK).
class CDdmAdpt_ProfileInputImage : public CDdmAdpt_MultiIDs
{
public:
    static const CDdmTable kTable;
    using CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
};

// A value of 0 or 1 that the identifier already reads changes nothing; anything else is the
// table's first row of the value (441 = 0 from "Printed" gives "None", not "Blank").
class CDdmAdpt_SeparatorOptions : public CDdmAdpt_MultiIDs
{
public:
    static const CDdmTable kTable;
    using CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
};

// A value that agrees with what the identifier reads (both 0, or both not 0) changes nothing;
// anything else is the table's first row of the value.
class CDdmAdpt_CenterMargin : public CDdmAdpt_MultiIDs
{
public:
    static const CDdmTable kTable;
    using CDdmAdpt_MultiIDs::CDdmAdpt_MultiIDs;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
};

} // namespace Zqpf
