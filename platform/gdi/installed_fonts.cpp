#include "platform/gdi/installed_fonts.h"

#include "platform/db.h"
#include "platform/gdi/font_file.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "platform/settings.h"
#include "platform/utf.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <mutex>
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

// Face names as the system's font mapper compares them: without regard to case or blanks.
bool SameFaceName(std::u16string_view a, std::u16string_view b)
{
    std::u16string x, y;
    for (const char16_t c : a)
        if (c != u' ') x += c;
    for (const char16_t c : b)
        if (c != u' ') y += c;
    return PlvEqualsNoCase(x, y);
}

// The generic families of the pitch-and-family bits, each preferring a DejaVu face, as every
// machine root has those installed. The machine's own fontconfig set-up is not read, so that a
// name maps alike on every machine and for every user.
constexpr const char* kGenericFamilies = R"(<fontconfig>
<alias><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
<alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
<alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
</fontconfig>)";

// Fontconfig over the installed faces only: one configuration for each set of installed files,
// made when the set changes. Fontconfig compares family names without regard to case or blanks
// and knows each face's PostScript name.
class CFaceMatcher
{
public:
    // The installed face that fontconfig matches for `font`; `exact` when its PostScript name is
    // the face name asked (then that face itself is meant), else the match of the family names
    // and the generic family of the font's bits. Null when fontconfig has no answer.
    static const CInstalledFace* Match(const std::vector<CInstalledFace>& faces, const LOGFONTW& font,
                                       std::u16string_view asked, bool* exact)
    {
        static std::mutex lock;
        static std::vector<std::string> files;
        static std::unique_ptr<FcConfig, void (*)(FcConfig*)> config(nullptr, FcConfigDestroy);
        std::vector<std::string> wanted;
        for (const CInstalledFace& face : faces) wanted.push_back(PlvFontFileHostPath(face));
        const std::lock_guard guard(lock);
        if (!config || wanted != files) {
            config.reset(FcConfigCreate());
            if (!config) return nullptr;
            (void)FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(kGenericFamilies),
                                                 FcFalse);
            for (const std::string& file : wanted)
                (void)FcConfigAppFontAddFile(config.get(), reinterpret_cast<const FcChar8*>(file.c_str()));
            files = wanted;
        }
        const std::string name = PlvUtf16ToUtf8(asked);
        *exact = false;
        if (!name.empty()) {
            // A face asked by its PostScript name.
            FcPattern* pattern = FcPatternCreate();
            FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.c_str()));
            const CInstalledFace* face = Best(faces, files, config.get(), pattern, FC_POSTSCRIPT_NAME, name);
            if (face) {
                *exact = true;
                return face;
            }
        }
        FcPattern* pattern = FcPatternCreate();
        if (!name.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        const char* generic = nullptr;
        switch (font.lfPitchAndFamily & 0xF0) {
        case FF_ROMAN: generic = "serif"; break;
        case FF_SWISS: generic = "sans-serif"; break;
        case FF_MODERN: generic = "monospace"; break;
        default: generic = (font.lfPitchAndFamily & 0x03) == FIXED_PITCH ? "monospace" : nullptr;
        }
        if (generic) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        return Best(faces, files, config.get(), pattern, nullptr, name);
    }

private:
    // Fontconfig's best face for `pattern` (which it takes), when it is an installed one and,
    // with `element`, when that element of the face is `name` without regard to case or blanks.
    static const CInstalledFace* Best(const std::vector<CInstalledFace>& faces, const std::vector<std::string>& files,
                                      FcConfig* config, FcPattern* pattern, const char* element,
                                      const std::string& name)
    {
        (void)FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) return nullptr;
        const CInstalledFace* found = nullptr;
        FcChar8* file = nullptr;
        FcChar8* value = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            (!element || (FcPatternGetString(match, element, 0, &value) == FcResultMatch &&
                          SameFaceName(PlvUtf8ToUtf16(reinterpret_cast<const char*>(value)),
                                       PlvUtf8ToUtf16(name))))) {
            for (size_t i = 0; i < files.size() && !found; ++i)
                if (files[i] == reinterpret_cast<const char*>(file)) found = &faces[i];
        }
        FcPatternDestroy(match);
        return found;
    }
};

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
    // A face named by its own full or PostScript name is that face, whatever the weight asks.
    const CInstalledFace* named = nullptr;
    if (family.empty() || !installed(family)) {
        const std::u16string substitute = family.empty() ? std::u16string() : SubstituteFor(family);
        if (!substitute.empty() && installed(substitute)) {
            family = substitute;
        } else {
            // The installed names compared without regard to case and blanks: a face's full
            // name, then fontconfig's match of a PostScript or a family name, and at last the
            // generic family of the font's pitch and family bits (DejaVu Sans when they give
            // none).
            const auto full = std::find_if(faces.begin(), faces.end(), [&](const CInstalledFace& f) {
                return !asked.empty() && SameFaceName(f.fullName, asked);
            });
            bool exact = full != faces.end();
            const CInstalledFace* matched = exact ? &*full : CFaceMatcher::Match(faces, font, asked, &exact);
            family = matched ? matched->family : std::u16string(kFallbackFamily);
            // The name of a family's plain face names the family: the weight and slant choose.
            if (matched && exact && matched->style != u"Regular") named = matched;
        }
    }
    const bool wantBold = font.lfWeight >= FW_SEMIBOLD;
    const bool wantItalic = font.lfItalic != 0;
    // The faces of the family, best match first (the face named by its own name before all);
    // the fallback family's after them, should none of the family's files open.
    std::vector<const CInstalledFace*> candidates;
    if (named) candidates.push_back(named);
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
