#pragma once
// The adapters of stamps, fonts and the adjusted object kinds: aliases of other settings and
// small conversions of option texts.
//
//   CDdmAdpt_StampNameList   298   the text of setting 297 (the stamp's name), read and written
//                                  through whichever adapter serves 297
//   CDdmAdpt_StampColor      301   setting 1855 (the stamp's colour)
//   CDdmAdpt_AdjustObject    273   a bit set of the adjusted object kinds (1, 2, 4), from
//                                  settings 1314 and 274 to 285; read only
//   CDdmAdpt_DefaultFontSize 385   "FontSetupNotAppFontSize", a size in points as decimal text
//                                  ("10.5"), in tenths of a point
//   CDdmAdpt_HeaderLFHeight  359   "HFFontSize", a whole number as text
//   CDdmAdpt_StampScale      1856  "wmScale", the stamp's scale in per cent as text, in tenths
//                                  of a per cent (a write cuts toward zero)

#include "framework/ddm/CDdmAdapter.h"

namespace Zqpf {

// A failed read of 297 is answered and the caller's text left as it was.
class CDdmAdpt_StampNameList : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value) override;
    HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

class CDdmAdpt_StampColor : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

// While setting 1314 is 1: bit 1 when any of 275, 279, 283 is not 0, bit 2 for 276, 280, 284,
// bit 4 for 277, 281, 285; otherwise 7 when any of 274, 278, 282 is not 0, else 0. A failed
// read of a setting it needs fails (E_FAIL). Values 0, 1, 2.
class CDdmAdpt_AdjustObject : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// Reads cut toward zero; a failed read answers S_OK with the value untouched. A write stores
// the value / 10 with one decimal ("%.1f").
class CDdmAdpt_DefaultFontSize : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

class CDdmAdpt_HeaderLFHeight : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

// An unreadable option fails (E_FAIL). No value list.
class CDdmAdpt_StampScale : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

} // namespace Zqpf
