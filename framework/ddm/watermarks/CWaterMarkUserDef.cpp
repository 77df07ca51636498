#include "framework/ddm/watermarks/CWaterMarkUserDef.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/reset.h"

#include <algorithm>
#include <memory>

namespace Zqpf {

namespace {

constexpr const WCHAR* kOrder = u"Order";
// The settings kept as text, as integers, in the order Save writes them (the font between).
constexpr const char* kTextsBeforeFont[] = {"wmType", "wmText", "wmBitmap", "wmTimeFormat"};
constexpr const char* kIntegers[] = {"wmColor", "wmAngle", "wmDensity", "wmScale"};
constexpr const char* kPlacement[] = {"wmPosition", "wmHorizontal", "wmVertical", "wmRepeatOnWholePage",
                                      "wmBorder"};
constexpr const char* kLogFont = "wmLogfont";

bool IsIntegerSetting(const char* name)
{
    return std::string_view(name) == "wmHorizontal" || std::string_view(name) == "wmVertical";
}

std::unique_ptr<CWaterMarkUserDef>& Instance()
{
    // Destroyed when the module that holds it goes.
    static std::unique_ptr<CWaterMarkUserDef> instance;
    return instance;
}

const bool kRegistered = (PlvAddResetHook([] { Instance().reset(); }), true);

void SaveText(IDataMgr* dataMgr, const CCurrentUserRegAccess& key, const char* setting)
{
    std::string text;
    if (dataMgr->GetOptionString(setting, text) == S_OK)
        (void)key.SetString(Utf8ToWString(setting), Utf8ToWString(text));
}

void SaveInteger(IDataMgr* dataMgr, const CCurrentUserRegAccess& key, const char* setting)
{
    INT value = 0;
    if (dataMgr->GetOptionInt(setting, value) == S_OK)
        (void)key.SetDword(Utf8ToWString(setting), static_cast<DWORD>(value));
}

void LoadText(IDataMgr* dataMgr, const CCurrentUserRegAccess& key, const char* setting)
{
    std::u16string text;
    if (key.GetString(Utf8ToWString(setting), text)) (void)dataMgr->SetOptionString(setting, WStringToUtf8(text));
}

void LoadInteger(IDataMgr* dataMgr, const CCurrentUserRegAccess& key, const char* setting)
{
    DWORD value = 0;
    if (key.GetDword(Utf8ToWString(setting), value)) (void)dataMgr->SetOptionInt(setting, static_cast<INT>(value));
}

} // namespace

CWaterMarkUserDef* CWaterMarkUserDef::GetInstance(IDataMgr* dataMgr)
{
    std::unique_ptr<CWaterMarkUserDef>& instance = Instance();
    if (!instance && dataMgr)
        instance = std::make_unique<CWaterMarkUserDef>(GetDriverRegistryPath(dataMgr->GetContext()) + u"\\" +
                                                       kWaterMarkSubKey);
    return instance.get();
}

CWaterMarkUserDef::CWaterMarkUserDef(std::u16string storePath) : m_storePath(std::move(storePath)) {}

CWaterMarkUserDef::~CWaterMarkUserDef() = default;

std::u16string CWaterMarkUserDef::MarkPath(const std::u16string& name) const
{
    return m_storePath + u"\\" + WStringToHex(name);
}

HRESULT CWaterMarkUserDef::GetNameList(std::vector<std::u16string>& names)
{
    names.clear();
    const CCurrentUserRegAccess store(m_storePath);
    if (!store.IsKeyExist()) return S_OK;
    std::vector<std::u16string> keys;
    if (!store.EnumSubKeys(keys)) return E_FAIL;
    const size_t count = keys.size();
    names.assign(count, std::u16string());
    std::vector<size_t> uses(count, 0);
    bool repair = false;
    for (size_t i = 0; i < count && !repair; ++i) {
        DWORD order = 0;
        if (!CCurrentUserRegAccess(m_storePath + u"\\" + keys[i]).GetDword(kOrder, order)) order = 0;
        if (order >= count || ++uses[order] > 1) {
            repair = true;
            break;
        }
        names[order] = HexToWString(keys[i]);
    }
    if (repair) {
        names.assign(count, std::u16string());
        for (size_t i = 0; i < count; ++i) {
            (void)CCurrentUserRegAccess(m_storePath + u"\\" + keys[i]).SetDword(kOrder, static_cast<DWORD>(i));
            names[i] = HexToWString(keys[i]);
        }
    }
    return S_OK;
}

bool CWaterMarkUserDef::IsExist(const std::u16string& name)
{
    std::vector<std::u16string> names;
    (void)GetNameList(names);
    return std::find(names.begin(), names.end(), name) != names.end();
}

UINT CWaterMarkUserDef::GetCount()
{
    std::vector<std::u16string> keys;
    const CCurrentUserRegAccess store(m_storePath);
    return store.IsKeyExist() && store.EnumSubKeys(keys) ? static_cast<UINT>(keys.size()) : 0;
}

UINT CWaterMarkUserDef::GetMaxCount(IDataMgr* dataMgr)
{
    std::vector<std::string> options;
    if (dataMgr) (void)dataMgr->GetOptionNames("Watermark", options, 0);
    return static_cast<UINT>(options.size()) - 1u;
}

HRESULT CWaterMarkUserDef::Save(IDataMgr* dataMgr, const std::u16string& name)
{
    if (!dataMgr) return E_FAIL;
    const CCurrentUserRegAccess key(MarkPath(name));
    if (!IsExist(name)) {
        const UINT count = GetCount();
        if (count >= GetMaxCount(dataMgr)) return E_FAIL;
        if (!key.SetDword(kOrder, count)) return E_FAIL;
    }
    for (const char* setting : kTextsBeforeFont) SaveText(dataMgr, key, setting);
    LOGFONTW font{};
    DWORD size = sizeof(font);
    if (dataMgr->GetFeatureData(kLogFont, &font, &size) == S_OK)
        (void)key.SetBinary(Utf8ToWString(kLogFont), reinterpret_cast<const BYTE*>(&font), sizeof(font));
    for (const char* setting : kIntegers) SaveInteger(dataMgr, key, setting);
    for (const char* setting : kPlacement) {
        if (IsIntegerSetting(setting))
            SaveInteger(dataMgr, key, setting);
        else
            SaveText(dataMgr, key, setting);
    }
    return S_OK;
}

HRESULT CWaterMarkUserDef::Load(IDataMgr* dataMgr, const std::u16string& name)
{
    if (!dataMgr || !IsExist(name)) return E_FAIL;
    const CCurrentUserRegAccess key(MarkPath(name));
    std::string previousType;
    (void)dataMgr->GetOptionString("wmType", previousType);
    (void)dataMgr->SetOptionString("wmName", WStringToUtf8(name));
    for (const char* setting : kTextsBeforeFont) LoadText(dataMgr, key, setting);
    LOGFONTW font{};
    DWORD size = sizeof(font);
    if (key.GetBinary(Utf8ToWString(kLogFont), reinterpret_cast<BYTE*>(&font), &size) && size == sizeof(font))
        (void)dataMgr->SetFeatureData(kLogFont, &font, sizeof(font));
    for (const char* setting : kIntegers) LoadInteger(dataMgr, key, setting);
    for (const char* setting : kPlacement) {
        if (IsIntegerSetting(setting))
            LoadInteger(dataMgr, key, setting);
        else
            LoadText(dataMgr, key, setting);
    }
    // A bitmap cannot be laid transparently over a PostScript page: it goes behind the page.
    std::string language, options, type;
    if (dataMgr->GetOptionString("PDLKind", language) == S_OK && language == "PS" &&
        dataMgr->GetOptionString("WatermarkOptions", options) == S_OK && options == "Transparency" &&
        dataMgr->GetOptionString("wmType", type) == S_OK && type != previousType && type == "Bitmap")
        (void)dataMgr->SetOptionString("WatermarkOptions", "Background");
    return S_OK;
}

HRESULT CWaterMarkUserDef::DeleteKey(const std::u16string& name)
{
    if (name.empty()) return E_FAIL;
    return CCurrentUserRegAccess(m_storePath).DeleteSubKey(WStringToHex(name)) ? S_OK : E_FAIL;
}

HRESULT CWaterMarkUserDef::Delete(const std::u16string& name)
{
    std::vector<std::u16string> names;
    (void)GetNameList(names);
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return E_FAIL;
    for (auto later = found + 1; later != names.end(); ++later) {
        const CCurrentUserRegAccess key(MarkPath(*later));
        DWORD order = 0;
        if (key.GetDword(kOrder, order) && order > 0) (void)key.SetDword(kOrder, order - 1);
    }
    return DeleteKey(name);
}

} // namespace Zqpf
