/*
 * Answers questions about the printer model by reading its description keywords through the
 * plug-in PDEV and turning the text into flags, numbers or a path. Failures come back as 0, null
 * or an empty string, so a caller learns that there is no answer but not why. No state is kept
 * between calls, and the range reader writes its outputs only after both texts have been read and
 * parsed.
 */
#include "render/engine/probes/device_probes.h"

#include "framework/foundation/CLog.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "render/engine/XLPDEV.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/device_keys.h"
#include "render/engine/text_conversions.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/bridges/oem_bridges.h"

#include "platform/errors.h"

#include <charconv>
#include <cstring>
#include <list>
#include <string>
#include <string_view>

namespace {

struct CCapKey
{
    DWORD bit;
    const char* key;
};

// The high values overlap as bit patterns (0xFFFF0024 also contains 0x20000000), so a row is found
// by comparing the whole value, not by masking.
constexpr CCapKey kCapKeys[] = {
    {0x400, "*CapSupport_BOOKLET_ORDER_FACEUP:"},
    {0x800, "*CapSupport_RYOBI_FONT:"},
    {0x1000, "*CapSupport_HEISEI_FONT:"},
    {0x2000000, "*CapSupport_JBA:"},
    {0x4000000, "*CapSupport_KVOR_BKTP:"},
    {0x20000000, "*CapSupport_FONTHDR_WO_METRICS:"},
    {0xFFFF0024, "*CapSupport_ENABLE_NQD_INTERACTION:"},
    {0xFFFF0026, "*CapSupport_INTERPOSER_BY_PDL:"},
    {0xFFFF002A, "*CapSupport_CONST_BOXPRINT:"},
    {0xFFFF002D, "*CapSupport_COMBO_BKLT_FINISHING:"},
    {0xFFFF0035, "*CapSupport_SWITCH_BOOKLET_HEADERFOOTER:"},
    {0xFFFF003C, "*CapSupport_PCL_NEWSECTION_COMMAND:"},
};

// from_chars accepts neither a leading blank nor a plus sign and stops at the first character that
// is no digit: "12abc" gives 12, while " 12", "+7" and a number too large for LONG fail and leave
// *out alone.
bool ParseLong(const char* text, LONG* out)
{
    const std::string_view view(text);
    LONG value = 0;
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (ec != std::errc() || end == view.data()) return false;
    *out = value;
    return true;
}

} // namespace

const char* XLCapSupportKey(DWORD bit)
{
    for (const CCapKey& key : kCapKeys)
        if (key.bit == bit) return key.key;
    return nullptr;
}

int XLHasCapSupport(XLPDEV* pdev, DWORD bit)
{
    // Answered before pdev is looked at, so these bits hold even for a null context.
    if (bit == 0x10000 || bit == 0x20000 || bit == 0x40000) return 1;
    const char* key = XLCapSupportKey(bit);
    if (!key || !pdev) return 0;
    char value[32] = {};
    if (!OemGetDeviceKeyword(pdev->pluginPdev, key, sizeof value, value)) return 0;
    // Case and length both count: "true" and "True " give 0.
    return std::strcmp(value, "True") == 0 ? 1 : 0;
}

int XLGetDeviceMode(XLPDEV* pdev)
{
    DWORD mode = 0;
    if (XLReadDeviceModeKey(pdev, &mode) != 0) return 0;
    // The shift by one keeps 0 free for failure: a key read as 0 becomes mode 1.
    return static_cast<int>(mode) + 1;
}

WCHAR* XLGetFormFolderDefault(XLPDEV* pdev)
{
    if (!pdev || !pdev->pluginPdev || !pdev->pluginPdev->m_pDeviceModel) return nullptr;
    std::list<std::string> values;
    if (pdev->pluginPdev->m_pDeviceModel->GetFeatureAttributeString("FormFolder",
                                                                    "*DefaultOption:", values) != S_OK ||
        values.empty())
        return nullptr;
    WCHAR* wide = nullptr;
    std::string folder = values.front();
    folder += '\\';
    int characters = 0;
    if (!XLAnsiToWideAlloc(folder.c_str(), &wide, &characters) || !wide) return nullptr;
    // A terminator at index 259 leaves 259 characters before it; the allocation itself stays as it
    // was.
    if (characters > 260) wide[259] = 0;
    return wide;
}

int XLGetOptionMinMax(COemPDEVUni* pdev, const char* feature, LONG* minimum, LONG* maximum)
{
    char low[64] = {};
    char high[64] = {};
    LONG lowValue = 0, highValue = 0;
    // Evaluation stops at the first failure and the numbers go to locals, so a good minimum with a
    // missing maximum changes neither output.
    if (!minimum || !maximum || !OemGetOptionKeyword(pdev, feature, "*MinValue:", sizeof low, low) ||
        !OemGetOptionKeyword(pdev, feature, "*MaxValue:", sizeof high, high) || !ParseLong(low, &lowValue) ||
        !ParseLong(high, &highValue))
        return 0;
    *minimum = lowValue;
    *maximum = highValue;
    return 1;
}

std::string XLGetDebugLogDirectory()
{
    const std::string path = Zqpf::CLog::GetLogFilePath(Zqpf::CLog::kInterfaceTraceFile);
    const size_t slash = path.rfind('/');
    // "log/a.txt" gives "log"; a path without a slash gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
