#pragma once
// The adapters of what the printer and its driver are: versions, names, the model identifier,
// the network address and the colour printing the printer language allows.
//
//   CDdmAdpt_DriverVersion    258               the driver's version "6.9.0.4" packed into 16
//                                               bits: (first & 0xF) << 12 | (second & 0x3F)
//                                               << 6 | (third & 0x3F), 25152; read only
//   CDdmAdpt_DMStructVersion  257, 8204, 1793   the low 16 bits of setting 258; read only
//   CDdmAdpt_ModelName        259               the printer's driver name (32 characters at
//                                               most: a longer one fails, never cut); read only
//   CDdmAdpt_ModelID          5137              the description's "*ModelID:"; read only
//   CDdmAdpt_NetworkAddress   8209, 8213        "NetworkAddress": 8209 an IPv4 address or host
//                                               name, 8213 an IPv6 address (one with ":")
//   CDdmAdpt_FewColorPrint    5153, 5126        5126 always 516; 5153 0 for the model's PDL
//                                               kind "PCL", else 1; read only
//   CDdmAdpt_ConfigEnableBidi 5199              the bidirectional link with the device: 1 "On",
//                                               0 "Off" of "BiDirectionalCommunication" while
//                                               "pfsst_FeatureSet" is "MN", else of
//                                               "GetTrayInfomation"
// Read-only settings answer a write with S_OK and change nothing.

#include "framework/ddm/CDdmAdapter.h"

#include <list>
#include <string_view>

namespace Zqpf {

class CDdmAdpt_DriverVersion : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    // The packed form of a version text "a.b.c[.d]" (missing parts count 0).
    static WORD PackVersion(std::string_view text);
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

class CDdmAdpt_DMStructVersion : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

// The name is read from the printer of the manager (GetContext) at each call; E_FAIL when the
// printer cannot be asked, has no driver name or the name does not fit the capacity (the last
// character is the terminator's when the text is handed over in a buffer).
class CDdmAdpt_ModelName : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value) override;
    HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

// E_FAIL without the attribute and for any other identifier.
class CDdmAdpt_ModelID : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

// A read of the identifier that does not match the address gives the empty text. A write of
// the empty text changes nothing (S_OK); any other text is written as the address, whichever
// identifier names it.
class CDdmAdpt_NetworkAddress : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value) override;
    HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

// Always S_OK.
class CDdmAdpt_FewColorPrint : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

// Get: an unreadable "pfsst_FeatureSet" or feature fails; any option but "On" reads 0. Set: 1 and
// 0 only (else E_FAIL); an unreadable "pfsst_FeatureSet" writes "GetTrayInfomation".
class CDdmAdpt_ConfigEnableBidi : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

} // namespace Zqpf
