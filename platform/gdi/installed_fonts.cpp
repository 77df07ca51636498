#include "platform/gdi/installed_fonts.h"

#include "platform/db.h"
#include "platform/gdi/font_file.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "platform/settings.h"
#include "platform/utf.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::u16string_view kTrueTypeSuffix = u" (TrueType)";

// Writes the DejaVu faces into the Fonts key and the dialog faces into FontSubstitutes. A file
// that is missing from the host is not installed (the machine then lacks that face).
DWORD InstallDejaVuFonts(CDbConnection& db)
{
    CRegStore store(db);
    RegKeyId fonts = 0, substitutes = 0;
    bool created = false;
    if (const DWORD err = store.Create(CRegStore::kMachineRoot, kFontsKey, u"", &fonts, &created); err != ERROR_SUCCESS)
        return err;
    if (const DWORD err = store.Create(CRegStore::kMachineRoot, kFontSubstitutesKey, u"", &substitutes, &created);
        err != ERROR_SUCCESS)
        return err;
    const std::string folder = PlvDejaVuFolder();
    for (const char* name : kDejaVuCoreFiles) {
        const std::string path = folder + "/" + name;
        const std::shared_ptr<CFontFile> file = CFontFile::Open(path);
        if (!file) continue;
        const std::u16string valueName = file->Metrics().fullName + std::u16string(kTrueTypeSuffix);
        if (const DWORD err = store.SetString(fonts, valueName, PlvWindowsPath(path)); err != ERROR_SUCCESS) return err;
    }
    for (const char16_t* face : {u"MS Shell Dlg", u"MS Shell Dlg 2"})
        if (const DWORD err = store.SetString(substitutes, face, kFallbackFamily); err != ERROR_SUCCESS) return err;
    return ERROR_SUCCESS;
}

const bool kSetupRegistered = (PlvAddMachineSetupStep("fonts-dejavu-core", &InstallDejaVuFonts), true);

CInstalledFace FaceOf(std::u16string fullName, std::u16string file)
{
    CInstalledFace face{fullName, fullName, u"Regular", std::move(file)};
    for (std::u16string_view style : {u" Bold Italic", u" Bold Oblique", u" Bold", u" Italic", u" Oblique",
                                      u" Regular", u" Light"}) {
        if (fullName.size() > style.size() && std::u16string_view(fullName).ends_with(style)) {
            face.family = fullName.substr(0, fullName.size() - style.size());
            face.style = std::u16string(style.substr(1));
            break;
        }
    }
    face.bold = face.style.starts_with(u"Bold");
    face.italic = face.style.ends_with(u"Italic") || face.style.ends_with(u"Oblique");
    return face;
}

bool ReadString(HKEY key, LPCWSTR name, std::u16string& text)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return false;
    std::u16string buffer(size / sizeof(WCHAR) + 1, u'\0');
    size = static_cast<DWORD>(buffer.size() * sizeof(WCHAR));
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
        return false;
    buffer.resize(size / sizeof(WCHAR));
    if (const size_t nul = buffer.find(u'\0'); nul != std::u16string::npos) buffer.resize(nul);
    text = std::move(buffer);
    return true;
}

// The family that FontSubstitutes names for a face, or empty.
std::u16string SubstituteFor(std::u16string_view face)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontSubstitutesKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
    std::u16string text;
    const std::u16string name(face);
    if (!ReadString(key, name.c_str(), text)) text.clear();
    RegCloseKey(key);
    // A substitute may carry a character set after a comma ("Face,0").
    if (const size_t comma = text.find(u','); comma != std::u16string::npos) text.resize(comma);
    return text;
}

} // namespace

std::string PlvDejaVuFolder()
{
    return PlvGetSettingOr("DejaVuFontFolder", "/usr/share/fonts/truetype/dejavu");
}

std::vector<CInstalledFace> PlvInstalledFaces()
{
    // The whole key in one read of the database: a text call chooses its face from it, and a
    // page has many.
    std::vector<CRegValueEntry> values;
    const DWORD read = PlvDbTransact(EDbMode::Read, [&](CDbConnection& db) -> DWORD {
        CRegStore store(db);
        RegKeyId key = 0;
        if (store.Open(CRegStore::kMachineRoot, kFontsKey, &key) != ERROR_SUCCESS) return ERROR_SUCCESS;
        return store.Values(key, &values);
    });
    std::vector<CInstalledFace> faces;
    if (read != ERROR_SUCCESS) return faces;
    for (CRegValueEntry& value : values) {
        std::u16string_view text(value.name);
        if (!text.ends_with(kTrueTypeSuffix)) continue;
        text.remove_suffix(kTrueTypeSuffix.size());
        if (text.empty() || text.size() >= LF_FULLFACESIZE) continue;
        std::u16string file;
        if (value.type == REG_SZ || value.type == REG_EXPAND_SZ) {
            file.assign(reinterpret_cast<const char16_t*>(value.data.data()), value.data.size() / sizeof(WCHAR));
            if (const size_t nul = file.find(u'\0'); nul != std::u16string::npos) file.resize(nul);
        }
        CInstalledFace face = FaceOf(std::u16string(text), std::move(file));
        if (face.family.size() >= LF_FACESIZE) continue;
        faces.push_back(std::move(face));
    }
    std::sort(faces.begin(), faces.end(), [](const CInstalledFace& a, const CInstalledFace& b) {
        return a.family != b.family ? a.family < b.family : a.fullName < b.fullName;
    });
    return faces;
}

std::string PlvFontFileHostPath(const CInstalledFace& face)
{
    if (face.file.find_first_of(u"\\/:") == std::u16string::npos)
        return PlvMapPath(u"C:\\Windows\\Fonts\\" + face.file);
    return PlvMapPath(face.file);
}

bool PlvChooseFontFace(const LOGFONTW& font, CFontChoice& choice)
{
    const std::vector<CInstalledFace> faces = PlvInstalledFaces();
    size_t nameLength = 0;
    while (nameLength < LF_FACESIZE && font.lfFaceName[nameLength]) ++nameLength;
    const std::u16string_view asked(font.lfFaceName, nameLength);
    const auto installed = [&](std::u16string_view family) {
        return std::any_of(faces.begin(), faces.end(),
                           [&](const CInstalledFace& f) { return PlvEqualsNoCase(f.family, family); });
    };
    std::u16string family(asked);
    if (family.empty() || !installed(family)) {
        const std::u16string substitute = family.empty() ? std::u16string() : SubstituteFor(family);
        family = !substitute.empty() && installed(substitute) ? substitute : std::u16string(kFallbackFamily);
    }
    const bool wantBold = font.lfWeight >= FW_SEMIBOLD;
    const bool wantItalic = font.lfItalic != 0;
    // The faces of the family, best match first; the fallback family's after them, should none
    // of the family's files open.
    std::vector<const CInstalledFace*> candidates;
    for (const std::u16string_view name : {std::u16string_view(family), std::u16string_view(kFallbackFamily)}) {
        std::vector<const CInstalledFace*> ofFamily;
        for (const CInstalledFace& f : faces)
            if (PlvEqualsNoCase(f.family, name)) ofFamily.push_back(&f);
        std::stable_sort(ofFamily.begin(), ofFamily.end(), [&](const CInstalledFace* a, const CInstalledFace* b) {
            const int sa = (a->bold == wantBold ? 2 : 0) + (a->italic == wantItalic ? 1 : 0);
            const int sb = (b->bold == wantBold ? 2 : 0) + (b->italic == wantItalic ? 1 : 0);
            return sa > sb;
        });
        candidates.insert(candidates.end(), ofFamily.begin(), ofFamily.end());
    }
    for (const CInstalledFace* face : candidates) {
        std::shared_ptr<CFontFile> file = CFontFile::Open(PlvFontFileHostPath(*face));
        if (!file) continue;
        choice = CFontChoice{face->family, std::move(file), face->bold, face->italic};
        return true;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
}
