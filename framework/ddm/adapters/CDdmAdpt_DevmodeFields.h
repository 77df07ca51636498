#pragma once
// The adapters of public DEVMODE fields. Each reads and writes the field in the DEVMODE given,
// or in the manager's public DEVMODE when none is given; without either, or with a DEVMODE too
// small for its public part, an operation fails with E_FAIL. Read-only fields answer a write
// with S_OK and change nothing. An adapter of one field answers for it whatever the identifier;
// those of two fields (and 14) answer E_FAIL for an identifier they do not name.
//
//   CDdmAdpt_DMFields           6         dmFields
//   CDdmAdpt_FormName           19        dmFormName, a text of 32 characters
//   CDdmAdpt_ResolutionPQYR     20, 21    dmPrintQuality, dmYResolution (signed 16-bit)
//   CDdmAdpt_PrintQuality       14        dmPrintQuality * 65536 + dmYResolution
//   CDdmAdpt_PaperWidthLength   10, 9     dmPaperWidth, dmPaperLength (unsigned 16-bit)
//   CDdmAdpt_DMDriverVersion    3         dmDriverVersion, read only
//   CDdmAdpt_DeviceName         1         dmDeviceName, a text of 32 characters, read only
//   CDdmAdpt_SpecVersion        2         dmSpecVersion, read only

#include "framework/ddm/CDdmAdapter.h"

namespace Zqpf {

class CDdmAdpt_DMFields : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

// The form name up to its terminator. The field holds 31 characters and a NUL: a longer name
// is refused (E_FAIL, the field unchanged), never cut. A write takes only the form name of a
// paper the printer offers (an option of "PaperSize", by its "FormName", compared without
// regard to ASCII case and written as the printer spells it); any other name is refused, the
// field unchanged. A model without papers takes any name.
class CDdmAdpt_FormName : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value) override;
    HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;

private:
    // The printer's spelling of a form it offers by `name`; false when it offers none.
    bool OfferedForm(const std::u16string& name, std::u16string* offered);
};

// Reads widen the signed field; writes keep the value's low 16 bits.
class CDdmAdpt_ResolutionPQYR : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

// Both resolutions in one value; a write sets dmPrintQuality to the value's high half
// (arithmetic shift) and keeps dmYResolution.
class CDdmAdpt_PrintQuality : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

// Reads take the field as unsigned; writes keep the value's low 16 bits.
class CDdmAdpt_PaperWidthLength : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

class CDdmAdpt_DMDriverVersion : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

class CDdmAdpt_DeviceName : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value) override;
    HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

class CDdmAdpt_SpecVersion : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

} // namespace Zqpf
