#include "framework/ddm/watermarks/CWaterMarkUserDef.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/registry.h"
#include "platform/reset.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace Zqpf {

namespace {

constexpr const WCHAR* kOrder = u"Order";
constexpr const char* kLogFont = "wmLogfont";
constexpr DWORD kLogFontSize = sizeof(LOGFONTW);
static_assert(kLogFontSize == 92);

// How a setting is kept: narrow text (REG_SZ through UTF-8), wide text (REG_SZ as it is), an
// integer (REG_DWORD) or the font (92 bytes of REG_BINARY).
enum class Kind
{
    Text,
    Wide,
    Integer,
    Font
};
struct CValue
{
    const char* setting;
    Kind kind;
};
// In the order Save writes, Load sets and IsModified compares them.
constexpr CValue kValues[] = {
    {"wmType", Kind::Text},
    {"wmText", Kind::Wide},
    {"wmBitmap", Kind::Wide},
    {"wmTimeFormat", Kind::Text},
    {kLogFont, Kind::Font},
    {"wmColor", Kind::Integer},
    {"wmAngle", Kind::Integer},
    {"wmDensity", Kind::Integer},
    {"wmScale", Kind::Integer},
    {"wmPosition", Kind::Text},
    {"wmHorizontal", Kind::Integer},
    {"wmVertical", Kind::Integer},
    {"wmRepeatOnWholePage", Kind::Text},
    {"wmBorder", Kind::Text},
};

std::mutex& InstanceLock()
{
    static std::mutex lock;
    return lock;
}

// The stores made so far: the first one made, then the others, each with its own key path.
std::vector<std::unique_ptr<CWaterMarkUserDef>>& Instances()
{
    // Destroyed when the module that holds it goes.
    static std::vector<std::unique_ptr<CWaterMarkUserDef>> instances;
    return instances;
}

const bool kRegistered = (PlvAddResetHook([] {
                              const std::lock_guard<std::mutex> hold(InstanceLock());
                              Instances().clear();
                          }),
                          true);

// The driver's per-user root of the printer whose settings `dataMgr` reaches, formed from the
// "*RegSubKey:" of that printer's own description; the process's description's root when the
// facade's description answers none.
std::u16string DriverUserKey(IDataMgr* dataMgr)
{
    std::string subKey;
    if (dataMgr->GetGlobalAttributeString("*RegSubKey:", subKey) == S_OK) return DriverRegistryPathOf(subKey);
    return GetDriverRegistryPath(dataMgr->GetContext());
}

// A mark's values are outside input: any program of the user may write them. Each is taken
// only with the type and size it is written with; anything else reads as missing.
bool ReadValue(const std::u16string& keyPath, const std::u16string& name, DWORD type, std::vector<BYTE>& data)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD actual = 0;
    DWORD size = 0;
    bool ok = RegQueryValueExW(key, name.c_str(), nullptr, &actual, nullptr, &size) == ERROR_SUCCESS &&
              actual == type;
    if (ok) {
        data.assign(size, 0);
        ok = size == 0 ||
             RegQueryValueExW(key, name.c_str(), nullptr, &actual, data.data(), &size) == ERROR_SUCCESS;
        data.resize(size);
        ok = ok && actual == type;
    }
    RegCloseKey(key);
    return ok;
}

bool ReadDword(const std::u16string& keyPath, const std::u16string& name, DWORD& out)
{
    std::vector<BYTE> data;
    if (!ReadValue(keyPath, name, REG_DWORD, data) || data.size() != sizeof(DWORD)) return false;
    std::memcpy(&out, data.data(), sizeof(DWORD));
    return true;
}

// REG_SZ up to its first zero (a value without one is taken whole; an odd last byte is dropped).
bool ReadString(const std::u16string& keyPath, const std::u16string& name, std::u16string& out)
{
    std::vector<BYTE> data;
    if (!ReadValue(keyPath, name, REG_SZ, data)) return false;
    std::u16string text(data.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * 2);
    const size_t end = text.find(u'\0');
    if (end != std::u16string::npos) text.resize(end);
    out = std::move(text);
    return true;
}

bool ReadFont(const std::u16string& keyPath, LOGFONTW& out)
{
    std::vector<BYTE> data;
    if (!ReadValue(keyPath, Utf8ToWString(kLogFont), REG_BINARY, data) || data.size() != kLogFontSize)
        return false;
    std::memcpy(&out, data.data(), kLogFontSize);
    return true;
}

// The stored form of one setting's current value as the registry would hold it: true with the
// text (narrow settings converted) or the integer; false when the setting cannot be read.
bool CurrentText(IDataMgr* dataMgr, const CValue& value, std::u16string& out)
{
    if (value.kind == Kind::Wide) return dataMgr->GetOptionW(value.setting, out) == S_OK;
    std::string text;
    if (dataMgr->GetOptionString(value.setting, text) != S_OK) return false;
    out = Utf8ToWString(text);
    return true;
}

bool CurrentFont(IDataMgr* dataMgr, LOGFONTW& font)
{
    font = LOGFONTW{};
    DWORD size = kLogFontSize;
    return dataMgr->GetFeatureData(kLogFont, &font, &size) == S_OK;
}

void SaveValue(IDataMgr* dataMgr, const CCurrentUserRegAccess& key, const CValue& value)
{
    const std::u16string name = Utf8ToWString(value.setting);
    switch (value.kind) {
    case Kind::Text:
    case Kind::Wide: {
        std::u16string text;
        if (CurrentText(dataMgr, value, text)) (void)key.SetString(name, text);
        break;
    }
    case Kind::Integer: {
        INT number = 0;
        if (dataMgr->GetOptionInt(value.setting, number) == S_OK)
            (void)key.SetDword(name, static_cast<DWORD>(number));
        break;
    }
    case Kind::Font: {
        LOGFONTW font{};
        if (CurrentFont(dataMgr, font))
            (void)key.SetBinary(name, reinterpret_cast<const BYTE*>(&font), kLogFontSize);
        break;
    }
    }
}

// A value that is missing, of another type or of another size leaves its setting unchanged.
void LoadValue(IDataMgr* dataMgr, const std::u16string& keyPath, const CValue& value)
{
    const std::u16string name = Utf8ToWString(value.setting);
    switch (value.kind) {
    case Kind::Text: {
        std::u16string text;
        if (ReadString(keyPath, name, text))
            (void)dataMgr->SetOptionString(value.setting, WStringToUtf8(text));
        break;
    }
    case Kind::Wide: {
        std::u16string text;
        if (ReadString(keyPath, name, text)) (void)dataMgr->SetOptionW(value.setting, text);
        break;
    }
    case Kind::Integer: {
        DWORD number = 0;
        if (ReadDword(keyPath, name, number))
            (void)dataMgr->SetOptionInt(value.setting, static_cast<INT>(number));
        break;
    }
    case Kind::Font: {
        LOGFONTW font{};
        if (ReadFont(keyPath, font)) (void)dataMgr->SetFeatureData(kLogFont, &font, kLogFontSize);
        break;
    }
    }
}

// True when the current setting and the stored value differ; a value that cannot be read on
// either side is a difference.
bool Differs(IDataMgr* dataMgr, const std::u16string& keyPath, const CValue& value)
{
    const std::u16string name = Utf8ToWString(value.setting);
    switch (value.kind) {
    case Kind::Text:
    case Kind::Wide: {
        std::u16string current, stored;
        return !CurrentText(dataMgr, value, current) || !ReadString(keyPath, name, stored) ||
               current != stored;
    }
    case Kind::Integer: {
        INT current = 0;
        DWORD stored = 0;
        return dataMgr->GetOptionInt(value.setting, current) != S_OK || !ReadDword(keyPath, name, stored) ||
               static_cast<DWORD>(current) != stored;
    }
    case Kind::Font: {
        LOGFONTW current{}, stored{};
        return !CurrentFont(dataMgr, current) || !ReadFont(keyPath, stored) ||
               std::memcmp(&current, &stored, kLogFontSize) != 0;
    }
    }
    return true;
}

// The number of child keys of the store key; false when it cannot be opened.
bool CountSubKeys(const std::u16string& path, DWORD& count)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    count = 0;
    const bool ok = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

} // namespace

CWaterMarkUserDef* CWaterMarkUserDef::GetInstance(IDataMgr* dataMgr)
{
    // The key path is found before the lock (it may load the process's description).
    const std::u16string path = dataMgr ? DriverUserKey(dataMgr) + u"\\" + kWaterMarkSubKey : std::u16string();
    const std::lock_guard<std::mutex> hold(InstanceLock());
    std::vector<std::unique_ptr<CWaterMarkUserDef>>& instances = Instances();
    if (!dataMgr) return instances.empty() ? nullptr : instances.front().get();
    for (const std::unique_ptr<CWaterMarkUserDef>& instance : instances)
        if (instance->m_storePath == path) return instance.get();
    instances.push_back(std::make_unique<CWaterMarkUserDef>(path));
    return instances.back().get();
}

CWaterMarkUserDef::CWaterMarkUserDef(std::u16string storePath) : m_storePath(std::move(storePath)) {}

CWaterMarkUserDef::~CWaterMarkUserDef() = default;

std::u16string CWaterMarkUserDef::MarkPath(const std::u16string& name) const
{
    return m_storePath + u"\\" + WStringToHex(name);
}

HRESULT CWaterMarkUserDef::GetNameList(std::vector<std::u16string>& names)
{
    return GetNameList(names, nullptr);
}

HRESULT CWaterMarkUserDef::GetNameList(std::vector<std::u16string>& names, std::vector<std::u16string>* skipped)
{
    names.clear();
    if (skipped) skipped->clear();
    HKEY store = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, m_storePath.c_str(), 0, KEY_READ, &store) != ERROR_SUCCESS)
        return S_OK;
    DWORD count = 0, longest = 0;
    if (RegQueryInfoKeyW(store, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        RegCloseKey(store);
        return E_FAIL;
    }
    // The keys that hold a mark: a name of at most kMaxNameLength characters in its hexadecimal
    // form. Any other key (another program's, or one a longer name made) is no mark's record: it
    // is skipped, and named, while the others are read.
    struct CMark
    {
        std::u16string name;
        std::u16string keyPath;
    };
    std::vector<CMark> marks;
    bool complete = true;
    for (DWORD i = 0; i < count; ++i) {
        std::u16string child(static_cast<size_t>(longest) + 1, u'\0');
        DWORD length = longest + 1;
        if (RegEnumKeyExW(store, i, child.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            complete = false;
            break;
        }
        child.resize(length);
        const std::u16string name = HexToWString(child);
        std::u16string lower = child;
        for (char16_t& c : lower)
            if (c >= u'A' && c <= u'F') c = static_cast<char16_t>(c - u'A' + u'a');
        if (name.empty() || name.size() > kMaxNameLength || WStringToHex(name) != lower) {
            if (skipped) skipped->push_back(name.empty() ? child : name);
            continue;
        }
        marks.push_back({name, m_storePath + u"\\" + child});
    }
    RegCloseKey(store);
    // The list in "Order" order; when the orders repeat or leave the range, it is rebuilt in the
    // order the keys enumerate, and every "Order" rewritten.
    std::vector<const CMark*> ordered(marks.size(), nullptr);
    bool repair = false;
    for (const CMark& mark : marks) {
        DWORD order = 0;
        if (!ReadDword(mark.keyPath, kOrder, order) || order >= marks.size() || ordered[order]) {
            repair = true;
            break;
        }
        ordered[order] = &mark;
    }
    for (size_t i = 0; i < marks.size(); ++i) {
        if (repair) (void)CCurrentUserRegAccess(marks[i].keyPath).SetDword(kOrder, static_cast<DWORD>(i));
        names.push_back(repair ? marks[i].name : ordered[i]->name);
    }
    return complete ? S_OK : E_FAIL;
}

bool CWaterMarkUserDef::IsExist(const std::u16string& name)
{
    std::vector<std::u16string> names;
    (void)GetNameList(names);
    return std::find(names.begin(), names.end(), name) != names.end();
}

UINT CWaterMarkUserDef::GetCount()
{
    DWORD count = 0;
    return CountSubKeys(m_storePath, count) ? static_cast<UINT>(count) : 0;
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
    if (name.empty() || name.size() > kMaxNameLength) return E_INVALIDARG;
    const CCurrentUserRegAccess key(MarkPath(name));
    std::vector<std::u16string> names;
    (void)GetNameList(names);
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        const UINT count = static_cast<UINT>(names.size());
        if (count >= GetMaxCount(dataMgr)) return E_FAIL;
        if (!key.SetDword(kOrder, count)) return E_FAIL;
    }
    for (const CValue& value : kValues) SaveValue(dataMgr, key, value);
    return S_OK;
}

HRESULT CWaterMarkUserDef::Load(IDataMgr* dataMgr, const std::u16string& name)
{
    if (!dataMgr || !IsExist(name)) return E_FAIL;
    const std::u16string keyPath = MarkPath(name);
    std::string previousType;
    (void)dataMgr->GetOptionString("wmType", previousType);
    (void)dataMgr->SetOptionW("wmName", name);
    for (const CValue& value : kValues) LoadValue(dataMgr, keyPath, value);
    // A bitmap cannot be laid transparently over a PostScript page: it goes behind the page.
    std::string language, options, type;
    if (dataMgr->GetOptionString("PDLKind", language) == S_OK && language == "PS" &&
        dataMgr->GetOptionString("WatermarkOptions", options) == S_OK && options == "Transparency" &&
        dataMgr->GetOptionString("wmType", type) == S_OK && type != previousType && type == "Bitmap")
        (void)dataMgr->SetOptionString("WatermarkOptions", "Background");
    return S_OK;
}

bool CWaterMarkUserDef::IsModified(IDataMgr* dataMgr)
{
    std::u16string name;
    if (!dataMgr || dataMgr->GetOptionW("wmName", name) != S_OK) return true;
    const std::u16string keyPath = MarkPath(name);
    for (const CValue& value : kValues)
        if (Differs(dataMgr, keyPath, value)) return true;
    return false;
}

HRESULT CWaterMarkUserDef::UpdateCurrent(IDataMgr* dataMgr, bool revert)
{
    std::u16string name;
    if (!dataMgr || dataMgr->GetOptionW("wmName", name) != S_OK) return E_FAIL;
    return revert ? Load(dataMgr, name) : Save(dataMgr, name);
}

HRESULT CWaterMarkUserDef::DeleteAll(IDataMgr*)
{
    if (GetCount() == 0) return S_OK;
    // The store key holds a sub key per mark: the whole tree goes, and only a store with no
    // mark left counts as emptied.
    (void)RegDeleteTreeW(HKEY_CURRENT_USER, m_storePath.c_str());
    return GetCount() == 0 ? S_OK : E_FAIL;
}

HRESULT CWaterMarkUserDef::DeleteKey(const std::u16string& name)
{
    // An empty name would name the store key itself: nothing is deleted.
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
        const std::u16string keyPath = MarkPath(*later);
        DWORD order = 0;
        if (ReadDword(keyPath, kOrder, order) && order > 0)
            (void)CCurrentUserRegAccess(keyPath).SetDword(kOrder, order - 1);
    }
    return DeleteKey(name);
}

} // namespace Zqpf
