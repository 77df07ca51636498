/*
 * Fetches keyword texts from the device description through the plug-in PDEV and turns them into
 * numbers, flags or newly allocated wide texts, and builds the registry path of the context's
 * printer. The keyword readers go through ReadKeyword, which folds a missing context, a missing
 * plug-in PDEV and an absent keyword into one false. The registry function takes another path,
 * through the printer handle, and needs no plug-in PDEV.
 */
#include "render/engine/params/device_keys.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/system_probes.h"
#include "render/engine/XLPDEV.h"
#include "render/engine/global_memory.h"
#include "render/engine/text_conversions.h"
#include "render/shell/bridges/oem_bridges.h"

#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace {

constexpr DWORD kKeywordBuffer = 256;

// The keyword's value, or false when the context has no plug-in PDEV or the keyword is absent.
bool ReadKeyword(XLPDEV* pdev, const char* keyword, std::string& value)
{
    if (!pdev || !pdev->pluginPdev) return false;
    char buffer[kKeywordBuffer] = {};
    if (!OemGetDeviceKeyword(pdev->pluginPdev, keyword, kKeywordBuffer, buffer)) return false;
    // The bounded length keeps the copy inside the buffer even if a value fills all 256 bytes and
    // leaves no terminator.
    value.assign(buffer, strnlen(buffer, kKeywordBuffer));
    return true;
}

} // namespace

int XLReadColorDeviceKey(XLPDEV* pdev, BYTE* value)
{
    std::string text;
    if (!value || !ReadKeyword(pdev, "*RMColorDevice:", text)) return 1;
    if (text == "BW")
        *value = 1;
    else if (text == "COLOR")
        *value = 2;
    else if (text == "COLORONLY")
        *value = 18;
    else
        return 1;
    return 0;
}

int XLReadDeviceModeKey(XLPDEV* pdev, DWORD* value)
{
    // The position in this array is the number delivered, so "MF_MN" gives 3 and reordering the
    // texts would renumber the modes.
    static constexpr std::string_view kModes[] = {"PRINTER", "DIRECTFAX", "PRINTER_MN", "MF_MN"};
    std::string text;
    if (!value || !ReadKeyword(pdev, "*RMDeviceMode:", text)) return 1;
    for (DWORD i = 0; i < 4; ++i) {
        if (text == kModes[i]) {
            *value = i;
            return 0;
        }
    }
    return 1;
}

int XLReadRenderDllKey(XLPDEV* pdev, int which, WCHAR** text)
{
    const char* keyword = which == 1   ? "*RMNieDLL:"
                          : which == 4 ? "*RMNieIFDLL:"
                          : which == 5 ? "*RMMMRDLL:"
                                       : nullptr;
    std::string value;
    if (!keyword || !text || !ReadKeyword(pdev, keyword, value)) return 1;
    // Conversion goes into a local pointer so that *text stays untouched when it fails.
    WCHAR* wide = nullptr;
    if (!XLAnsiToWideAlloc(value.c_str(), &wide, nullptr) || !wide) return 1;
    *text = wide;
    return 0;
}

int XLReadFontStreamKey(XLPDEV* pdev, LONG* value)
{
    std::string text;
    if (!value || !ReadKeyword(pdev, "*RMFontStream:", text)) return 1;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    INT64 number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Past 0x7FFFFFFF the number is pinned to 0x80000000 at each digit, so a long run of
        // digits cannot overflow 64 bits. The pin sits one above the largest LONG so that
        // "-2147483648" comes out exact, while "2147483648" is cut to 2147483647 below.
        number = number * 10 + (text[i] - '0');
        if (number > 0x7FFFFFFF) number = 0x80000000LL; // saturates, as the C library does
    }
    if (negative) number = -number;
    if (number > 0x7FFFFFFF) number = 0x7FFFFFFF;
    if (number < -0x7FFFFFFFLL - 1) number = -0x7FFFFFFFLL - 1;
    *value = static_cast<LONG>(number);
    return 0;
}

int XLGetUserRegistryRoot(XLPDEV* pdev, WCHAR** root)
{
    if (!root) return 1;
    *root = nullptr;
    if (!pdev || !pdev->printer) return 1;
    std::u16string path;
    // An exception from the path lookup ends here as the ordinary failure answer, with *root
    // already null.
    try {
        path = Zqpf::GetDriverRegistryPath(pdev->printer);
    } catch (const std::exception&) {
        return 1;
    }
    if (path.empty()) return 1;
    path += u'\\';
    if (path.size() > 512) path.resize(512);
    auto* copy = static_cast<WCHAR*>(XLAllocZero((path.size() + 1) * sizeof(WCHAR)));
    if (!copy) return 1;
    // The copy leaves out the last allocated character; the zeroed allocation makes it the
    // terminator.
    std::memcpy(copy, path.data(), path.size() * sizeof(WCHAR));
    *root = copy;
    return 0;
}

bool XLIsWindowsXPOrLater()
{
    return Zqpf::IsOSVersionOrLater(5, 1);
}

int XLReadFontHeaderMetricsKey(XLPDEV* pdev, bool* value)
{
    std::string text;
    if (!value || !ReadKeyword(pdev, "*CapSupport_FONTHDR_WO_METRICS:", text)) return 1;
    *value = text == "True";
    return 0;
}
