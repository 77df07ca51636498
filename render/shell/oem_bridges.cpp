#include "render/shell/oem_bridges.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/resource_dlls.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "render/shell/COemPDEVUni.h"

#include "platform/errors.h"

#include "platform/registry.h"
#include "platform/spooler.h"

#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace {

// Copies `value` and its terminator into `buffer` when both fit.
int CopyOut(const std::string& value, DWORD size, char* buffer)
{
    if (!buffer || value.size() + 1 > size) return 0;
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return 1;
}

int CopyOut(const std::u16string& value, size_t capacity, WCHAR* buffer)
{
    if (!buffer || value.empty() || value.size() + 1 > capacity) return 0;
    std::memcpy(buffer, value.c_str(), (value.size() + 1) * sizeof(WCHAR));
    return 1;
}

// The text of the printer's data value `name`, empty when it is missing or no text.
std::u16string PrinterDataText(HANDLE printer, const WCHAR* name)
{
    if (!printer) return {};
    DWORD type = 0;
    DWORD needed = 0;
    if (GetPrinterDataW(printer, name, &type, nullptr, 0, &needed) != ERROR_MORE_DATA ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || needed < sizeof(WCHAR))
        return {};
    std::vector<WCHAR> text(needed / sizeof(WCHAR) + 1, 0);
    if (GetPrinterDataW(printer, name, &type, reinterpret_cast<BYTE*>(text.data()), needed, &needed) !=
        ERROR_SUCCESS)
        return {};
    return std::u16string(text.data());
}

} // namespace

int OemGetDeviceKeyword(COemPDEVUni* pdev, const char* keyword, DWORD size, char* buffer)
{
    if (!pdev || !pdev->m_pDeviceModel || !keyword) return 0;
    std::string value;
    if (pdev->m_pDeviceModel->GetGlobalAttributeString(keyword, value) != S_OK) return 0;
    return CopyOut(value, size, buffer);
}

int OemGetOptionKeyword(COemPDEVUni* pdev, const char* feature, const char* key, DWORD size, char* buffer)
{
    if (!pdev || !pdev->m_pDeviceModel || !feature || !key) return 0;
    Zqpf::CDeviceModelMgr* model = pdev->m_pDeviceModel;
    std::string option;
    if (model->GetOptionString(feature, option) != S_OK || option.empty()) return 0;
    std::list<std::string> values;
    if (model->GetOptionAttributeString(feature, option, key, values) != S_OK || values.empty()) return 0;
    return CopyOut(values.front(), size, buffer);
}

int OemGetResourceStringDll(COemPDEVUni* pdev, WCHAR* buffer)
{
    if (!pdev || !buffer) return 0;
    HANDLE printer = pdev->m_hPrinter;
    if (!printer && pdev->m_pDeviceModel) printer = pdev->m_pDeviceModel->GetContext();
    std::u16string name = PrinterDataText(printer, u"ResourseStringdll");
    if (name.empty() && pdev->m_pDeviceModel) {
        std::u16string list;
        if (Zqpf::GetDefaultResourceDLLFromDescription(pdev->m_pDeviceModel->GetPlugInDescription(), "String",
                                                       list)) {
            const std::vector<std::u16string> names = Zqpf::SplitLibraryList(list);
            if (!names.empty()) name = names.front();
        }
    }
    return CopyOut(name, kOemResourceDllChars, buffer);
}
