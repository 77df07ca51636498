/*
 * Gives access to single members of the public DEVMODE by numeric identifier. Each operation that
 * touches a field first gets the structure from PublicFields and fails when there is none, then
 * converts between the field's own width and the INT or text of the interface. Most of the care
 * goes into sign and width, as 16-bit fields travel in 32-bit values, and into the form name,
 * which is checked against the printer's papers before it is stored. Writes to the fields that are
 * read only succeed without looking at the structure at all.
 */
#include "framework/ddm/adapters/CDdmAdpt_DevmodeFields.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/errors.h"
#include "platform/utf.h"

#include <algorithm>
#include <iterator>
#include <list>
#include <string>
#include <vector>

namespace Zqpf {

namespace {

// A fixed text field up to its terminator (the whole field when it has none).
std::u16string FieldText(const WCHAR* field, size_t capacity)
{
    // The search stops at the field's capacity, so a field filled to its last character without a
    // NUL yields all its characters and nothing beyond them is read.
    return std::u16string(field, std::find(field, field + capacity, u'\0'));
}

} // namespace

// --- dmFields ---------------------------------------------------------------------------------

void CDdmAdpt_DMFields::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(6);
}

HRESULT CDdmAdpt_DMFields::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    DEVMODEW* dm = PublicFields(devmode, size);
    if (!dm || !value) return E_FAIL;
    *value = static_cast<INT>(dm->dmFields);
    return S_OK;
}

HRESULT CDdmAdpt_DMFields::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    DEVMODEW* dm = PublicFields(devmode, size);
    if (!dm) return E_FAIL;
    // The whole mask is replaced, not merged: a caller who wants to add one flag must read the
    // value, set the bit and write the result back.
    dm->dmFields = static_cast<DWORD>(value);
    return S_OK;
}

// --- dmFormName -------------------------------------------------------------------------------

void CDdmAdpt_FormName::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(19);
}

HRESULT CDdmAdpt_FormName::GetStringValue(DEVMODEW* devmode, DWORD size, WORD, std::u16string& value)
{
    DEVMODEW* dm = PublicFields(devmode, size);
    if (!dm) return E_FAIL;
    value = FieldText(dm->dmFormName, std::size(dm->dmFormName));
    return S_OK;
}

// Walks the printer's papers and compares the name with each paper's "FormName" attribute, not
// with the option name, so an option's internal name is accepted only if it equals some form name.
bool CDdmAdpt_FormName::OfferedForm(const std::u16string& name, std::u16string* offered)
{
    std::vector<std::string> papers;
    // A missing manager, a failed query and an empty list all count as having no papers.
    if (!m_manager || m_manager->GetOptionNames("PaperSize", papers, 0) != S_OK || papers.empty()) {
        // A model without a paper list has nothing to hold the name against.
        *offered = name;
        return true;
    }
    for (const std::string& paper : papers) {
        // The paper's form name is a wide text.
        DWORD type = 0, bytes = 0;
        PBYTE data = nullptr;
        // A paper without a form name is passed over rather than ending the search, as a later one
        // may still match.
        if (m_manager->GetOptionAttribute("PaperSize", paper.c_str(), "FormName", &type, &data, &bytes) != S_OK ||
            !data)
            continue;
        const std::u16string form = WideTextOfBytes(data, bytes);
        // The first match ends the search, and it is the printer's text that is handed back, so a
        // request for "a4" is stored as "A4" where the printer spells it so.
        if (PlvEqualsNoCase(form, name)) {
            *offered = form;
            return true;
        }
    }
    return false;
}

HRESULT CDdmAdpt_FormName::SetStringValue(DEVMODEW* devmode, DWORD size, WORD, const std::u16string& value)
{
    DEVMODEW* dm = PublicFields(devmode, size);
    // The field keeps its terminator: a name of 32 characters does not fit. A form this printer
    // does not offer is refused as its paper would be: the printer has no such paper to print on.
    std::u16string form;
    // The field has 32 places, so 31 characters are the most that pass. The length of the
    // printer's spelling is tested as well, because that text, not the caller's, is copied below.
    if (!dm || value.size() >= std::size(dm->dmFormName) || !OfferedForm(value, &form) ||
        form.size() >= std::size(dm->dmFormName))
        return E_FAIL;
    // Clearing the whole field first supplies the terminator and removes the old tail; without it,
    // "A4" written over "Letter" would read "A4tter".
    std::fill(std::begin(dm->dmFormName), std::end(dm->dmFormName), u'\0');
    std::copy(form.begin(), form.end(), dm->dmFormName);
    return S_OK;
}

// --- dmPrintQuality and dmYResolution ---------------------------------------------------------

void CDdmAdpt_ResolutionPQYR::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(20);
    ids.push_back(21);
}

HRESULT CDdmAdpt_ResolutionPQYR::GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value)
{
    DEVMODEW* dm = PublicFields(devmode, size);
    // The identifier must be tested here because the choice below treats anything but 20 as
    // dmYResolution.
    if (!dm || !value || (id != 20 && id != 21)) return E_FAIL;
    *value = id == 20 ? dm->dmPrintQuality : dm->dmYResolution;
    return S_OK;
}

HRESULT CDdmAdpt_ResolutionPQYR::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    DEVMODEW* dm = PublicFields(devmode, size);
    if (!dm || (id != 20 && id != 21)) return E_FAIL;
    // The low half is reinterpreted as signed: 600 stays 600, 66136 (65536 + 600) becomes 600, and
    // 0xFFFC becomes -4, the form in which DEVMODE keeps its device-independent qualities.
    const SHORT low = static_cast<SHORT>(static_cast<WORD>(value & 0xFFFF));
    (id == 20 ? dm->dmPrintQuality : dm->dmYResolution) = low;
    return S_OK;
}

void CDdmAdpt_PrintQuality::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(14);
}

// Packs both fields into one value: 600 by 600 gives 600 * 65536 + 600 = 39322200. The sum is
// formed in 64 bits because -32768 * 65536 plus a negative dmYResolution would not fit in an INT;
// the result is then cut to its low 32 bits.
HRESULT CDdmAdpt_PrintQuality::GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value)
{
    DEVMODEW* dm = PublicFields(devmode, size);
    if (id != 14 || !dm || !value) return E_FAIL;
    *value = static_cast<INT>(
        static_cast<UINT32>(static_cast<INT64>(dm->dmPrintQuality) * 65536 + dm->dmYResolution));
    return S_OK;
}

HRESULT CDdmAdpt_PrintQuality::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    DEVMODEW* dm = PublicFields(devmode, size);
    if (id != 14 || !dm) return E_FAIL;
    // For 39322200 the shift gives 600; the low half of the value is dropped.
    dm->dmPrintQuality = static_cast<SHORT>(value >> 16);
    return S_OK;
}

// --- dmPaperWidth and dmPaperLength -----------------------------------------------------------

void CDdmAdpt_PaperWidthLength::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(10);
    ids.push_back(9);
}

// The fields are signed 16-bit, so the cast to WORD keeps large sizes positive: 40000 is held as
// -25536 and reads 40000 again.
HRESULT CDdmAdpt_PaperWidthLength::GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value)
{
    DEVMODEW* dm = PublicFields(devmode, size);
    if (!dm || !value || (id != 10 && id != 9)) return E_FAIL;
    *value = static_cast<WORD>(id == 10 ? dm->dmPaperWidth : dm->dmPaperLength);
    return S_OK;
}

HRESULT CDdmAdpt_PaperWidthLength::SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value)
{
    DEVMODEW* dm = PublicFields(devmode, size);
    if (!dm || (id != 10 && id != 9)) return E_FAIL;
    // Stores the bit pattern that the read above turns back: 40000 goes in as -25536. Values above
    // 65535 lose their high bits.
    const SHORT low = static_cast<SHORT>(static_cast<WORD>(value & 0xFFFF));
    (id == 10 ? dm->dmPaperWidth : dm->dmPaperLength) = low;
    return S_OK;
}

// --- read-only fields -------------------------------------------------------------------------

void CDdmAdpt_DMDriverVersion::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(3);
}

HRESULT CDdmAdpt_DMDriverVersion::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    DEVMODEW* dm = PublicFields(devmode, size);
    if (!dm || !value) return E_FAIL;
    *value = dm->dmDriverVersion;
    return S_OK;
}

HRESULT CDdmAdpt_DMDriverVersion::SetIntValue(DEVMODEW*, DWORD, WORD, INT)
{
    // Succeeds even when there is no DEVMODE, unlike the read, so a caller that writes back every
    // setting is not stopped by this one.
    return S_OK;
}

void CDdmAdpt_DeviceName::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(1);
}

HRESULT CDdmAdpt_DeviceName::GetStringValue(DEVMODEW* devmode, DWORD size, WORD, std::u16string& value)
{
    DEVMODEW* dm = PublicFields(devmode, size);
    if (!dm) return E_FAIL;
    value = FieldText(dm->dmDeviceName, std::size(dm->dmDeviceName));
    return S_OK;
}

HRESULT CDdmAdpt_DeviceName::SetStringValue(DEVMODEW*, DWORD, WORD, const std::u16string&)
{
    // The name given is dropped without a check of its length or content.
    return S_OK;
}

void CDdmAdpt_SpecVersion::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(2);
}

HRESULT CDdmAdpt_SpecVersion::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    DEVMODEW* dm = PublicFields(devmode, size);
    if (!dm || !value) return E_FAIL;
    *value = dm->dmSpecVersion;
    return S_OK;
}

HRESULT CDdmAdpt_SpecVersion::SetIntValue(DEVMODEW*, DWORD, WORD, INT)
{
    return S_OK;
}

} // namespace Zqpf
