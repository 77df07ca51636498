/*
 * Answers settings about the driver and its printer, taking each from its own source: a built-in
 * version text, the print system, the model description or options of the DEVMODE. The structure
 * version is not kept separately but read back through setting 258, so it follows the driver
 * version. Only the network address and the bidirectional link write anything; both pass through
 * ReadOption and WriteOption. The other adapters accept a write without effect, so a caller that
 * writes back all it has read meets no error.
 */
#include "framework/ddm/adapters/CDdmAdpt_Printer.h"

#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/strings.h"
#include "framework/model/devmode/CDevmodeHandler.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/errors.h"

#include <cstdlib>
#include <list>

namespace Zqpf {

// --- versions ---------------------------------------------------------------------------------

WORD CDdmAdpt_DriverVersion::PackVersion(std::string_view text)
{
    INT parts[3] = {0, 0, 0};
    for (INT& part : parts) {
        const size_t dot = text.find('.');
        // The piece is copied to a string because atoi needs a terminator, which a string_view
        // does not promise. Without a further dot the piece is the whole rest.
        part = std::atoi(std::string(text.substr(0, dot)).c_str());
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return static_cast<WORD>((parts[0] & 0xF) << 12 | (parts[1] & 0x3F) << 6 | (parts[2] & 0x3F));
}

void CDdmAdpt_DriverVersion::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(258);
}

HRESULT CDdmAdpt_DriverVersion::GetIntValue(DEVMODEW*, DWORD, WORD, INT* value)
{
    if (!value) return E_FAIL;
    *value = PackVersion(kPartVersionText);
    return S_OK;
}

HRESULT CDdmAdpt_DriverVersion::SetIntValue(DEVMODEW*, DWORD, WORD, INT)
{
    return S_OK;
}

void CDdmAdpt_DMStructVersion::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(257);
    ids.push_back(8204);
    ids.push_back(1793);
}

HRESULT CDdmAdpt_DMStructVersion::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    INT version = 0;
    // The pointer is tested first, so a null one fails without a read; on failure the caller's
    // value stays as it was.
    if (!value || ReadSetting(devmode, size, 258, &version) != S_OK) return E_FAIL;
    *value = version & 0xFFFF;
    return S_OK;
}

HRESULT CDdmAdpt_DMStructVersion::SetIntValue(DEVMODEW*, DWORD, WORD, INT)
{
    return S_OK;
}

// --- names ------------------------------------------------------------------------------------

void CDdmAdpt_ModelName::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(259);
}

HRESULT CDdmAdpt_ModelName::GetStringValue(DEVMODEW*, DWORD, WORD id, std::u16string& value)
{
    if (!m_manager) return E_FAIL;
    CPrinterInfo info(m_manager->GetContext(), 2);
    // The order counts: Update fills the data that GetInfo2 hands out, and each pointer is tested
    // before the next step uses it.
    if (!info.Update() || !info.GetInfo2() || !info.GetInfo2()->pDriverName) return E_FAIL;
    const std::u16string name = info.GetInfo2()->pDriverName;
    // A name exactly as long as the capacity fails too: with a capacity of n, n - 1 characters are
    // the most that pass. The caller's text is set only after this test.
    if (name.size() >= GetDataType(id, nullptr)) return E_FAIL;
    value = name;
    return S_OK;
}

HRESULT CDdmAdpt_ModelName::SetStringValue(DEVMODEW*, DWORD, WORD, const std::u16string&)
{
    return S_OK;
}

// --- the model identifier ---------------------------------------------------------------------

void CDdmAdpt_ModelID::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(5137);
}

HRESULT CDdmAdpt_ModelID::GetIntValue(DEVMODEW*, DWORD, WORD id, INT* value)
{
    std::string text;
    // One E_FAIL covers a wrong identifier, a null pointer, no manager and a missing attribute;
    // the value is untouched in each case.
    if (id != 5137 || !value || !m_manager || m_manager->GetGlobalAttributeString("*ModelID:", text) != S_OK)
        return E_FAIL;
    *value = static_cast<INT>(StringToULong(text));
    return S_OK;
}

HRESULT CDdmAdpt_ModelID::SetIntValue(DEVMODEW*, DWORD, WORD, INT)
{
    return S_OK;
}

// --- the network address ----------------------------------------------------------------------

void CDdmAdpt_NetworkAddress::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(8209);
    ids.push_back(8213);
}

HRESULT CDdmAdpt_NetworkAddress::GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value)
{
    std::string address;
    // The read's own failure is passed on, unlike the address of the wrong kind below, which is a
    // success with an empty text.
    const HRESULT hr = ReadOption(devmode, size, "NetworkAddress", address);
    if (hr != S_OK) return hr;
    const bool ipv6 = address.find(':') != std::string::npos;
    // At most one of the two identifiers gives a text, so a caller may ask both and use the one
    // that is not empty.
    if ((id == 8209 && ipv6) || (id == 8213 && !ipv6)) address.clear();
    value = Utf8ToWString(address);
    return S_OK;
}

HRESULT CDdmAdpt_NetworkAddress::SetStringValue(DEVMODEW* devmode, DWORD size, WORD,
                                                const std::u16string& value)
{
    if (value.empty()) return S_OK;
    return WriteOption(devmode, size, "NetworkAddress", WStringToUtf8(value));
}

// --- colour printing --------------------------------------------------------------------------

void CDdmAdpt_FewColorPrint::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(5153);
    ids.push_back(5126);
}

HRESULT CDdmAdpt_FewColorPrint::GetIntValue(DEVMODEW*, DWORD, WORD id, INT* value)
{
    // A null pointer is no error here, in contrast to the other number adapters of this group.
    if (!value) return S_OK;
    if (id == 5126) {
        *value = 516;
        return S_OK;
    }
    // The result of the model read is dropped on purpose: if the kind stays empty, it is not "PCL"
    // and the answer is 1.
    std::string kind;
    (void)ReadModelOption("PDLKind", kind);
    *value = kind == "PCL" ? 0 : 1;
    return S_OK;
}

HRESULT CDdmAdpt_FewColorPrint::SetIntValue(DEVMODEW*, DWORD, WORD, INT)
{
    return S_OK;
}

// --- the bidirectional link -------------------------------------------------------------------

void CDdmAdpt_ConfigEnableBidi::AppendSupportedIds(std::list<WORD>& ids)
{
    ids.push_back(5199);
}

HRESULT CDdmAdpt_ConfigEnableBidi::GetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT* value)
{
    std::string set;
    std::string option;
    // The feature set must be read first, since it decides which of two features holds the link
    // state.
    if (!value || ReadOption(devmode, size, "pfsst_FeatureSet", set) != S_OK) return E_FAIL;
    const char* feature = set == "MN" ? "BiDirectionalCommunication" : "GetTrayInfomation";
    if (ReadOption(devmode, size, feature, option) != S_OK) return E_FAIL;
    *value = option == "On" ? 1 : 0;
    return S_OK;
}

HRESULT CDdmAdpt_ConfigEnableBidi::SetIntValue(DEVMODEW* devmode, DWORD size, WORD, INT value)
{
    // Refused before anything is read or written, so a bad value leaves both features alone.
    if (value != 0 && value != 1) return E_FAIL;
    std::string set;
    // The choice of feature must agree with GetIntValue, or a written state would not be read
    // back. A failed read counts as a set other than "MN".
    const bool mn = ReadOption(devmode, size, "pfsst_FeatureSet", set) == S_OK && set == "MN";
    return WriteOption(devmode, size, mn ? "BiDirectionalCommunication" : "GetTrayInfomation", value ? "On" : "Off");
}

// The same two values that SetIntValue accepts, added after whatever the list already holds.
bool CDdmAdpt_ConfigEnableBidi::GetValueList(WORD, std::list<INT32>& values)
{
    values.insert(values.end(), {0, 1});
    return true;
}

} // namespace Zqpf
