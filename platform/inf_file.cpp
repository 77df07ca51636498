/*
 * Turns the bytes of a Windows INF into either the file set of one printer model or the list of
 * models a device INF offers. Both readers build a CInf, which looks up sections in a
 * CPlvIniDocument and replaces %key% from [Strings], then follow the names from manufacturer to
 * models section. Values stay quoted until Fields or Unquote handles them, because commas inside
 * quotes must not split a field. Each reader sets *error to ERROR_INVALID_DATA first, so a plain
 * empty return reports that code, and sets ERROR_SUCCESS only at its end.
 */
#include "platform/inf_file.h"

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/ini_document.h"
#include "platform/utf.h"

#include <map>

namespace {

// Removes quotes wherever they stand, not just at the two ends: "a ""b"" c" becomes a "b" c.
std::u16string Unquote(std::u16string_view value)
{
    std::u16string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != u'"') {
            out.push_back(value[i]);
            continue;
        }
        // "" inside a quoted text is one quote.
        if (i + 1 < value.size() && value[i + 1] == u'"') {
            out.push_back(u'"');
            ++i;
        }
    }
    return out;
}

std::u16string Trim(std::u16string_view text)
{
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == u' ' || text[a] == u'\t')) ++a;
    while (b > a && (text[b - 1] == u' ' || text[b - 1] == u'\t')) --b;
    return std::u16string(text.substr(a, b - a));
}

// The comma-separated fields of a value, each trimmed and unquoted (commas inside quotes stay).
std::vector<std::u16string> Fields(std::u16string_view value)
{
    // The result has at least one element, even for an empty value, which is why callers may read
    // element 0 without a check.
    std::vector<std::u16string> out;
    std::u16string current;
    bool quoted = false;
    for (char16_t c : value) {
        // A doubled quote flips the state twice and so leaves it as it was; the quotes themselves
        // stay in the field for Unquote.
        if (c == u'"') quoted = !quoted;
        if (c == u',' && !quoted) {
            out.push_back(Unquote(Trim(current)));
            current.clear();
            continue;
        }
        current.push_back(c);
    }
    // No comma follows the last field, so it is added here.
    out.push_back(Unquote(Trim(current)));
    return out;
}

// Accepts a single path component: no separator, no colon, no control character, and neither of
// the two dot names.
bool IsBareName(std::u16string_view name)
{
    if (name.empty() || name == u"." || name == u"..") return false;
    for (char16_t c : name)
        if (c == u'\\' || c == u'/' || c == u':' || c < 0x20) return false;
    return true;
}

// An empty path means the INF's own folder. One leading separator is dropped, then each component
// is checked alone, so sub\..\x fails at its second part. Empty parts from doubled or trailing
// separators are passed over.
bool IsSafeRelativePath(std::u16string_view path)
{
    if (path.empty()) return true;
    if (path[0] == u'\\' || path[0] == u'/') path.remove_prefix(1);
    if (path.empty()) return true;
    size_t start = 0;
    // After the last part start becomes size + 1, which ends the loop; start equal to size is a
    // trailing separator and yields one empty part.
    while (start <= path.size()) {
        size_t end = path.find_first_of(u"\\/", start);
        if (end == std::u16string_view::npos) end = path.size();
        const std::u16string_view part = path.substr(start, end - start);
        if (!part.empty() && !IsBareName(part)) return false;
        start = end + 1;
    }
    return true;
}

class CInf
{
public:
    // The document gets its own copy of the bytes, so the caller's span need not outlive the
    // constructor.
    explicit CInf(std::span<const BYTE> bytes) : m_doc(std::vector<BYTE>(bytes.begin(), bytes.end()), GetACP()) {}

    bool HasSection(std::u16string_view name) const { return m_doc.KeyNames(name).has_value(); }

    // The entries of a section as (key, value) with strings substituted; bare lines as keys
    // without value.
    std::vector<std::pair<std::u16string, std::u16string>> Entries(std::u16string_view section) const
    {
        std::vector<std::pair<std::u16string, std::u16string>> out;
        const auto lines = m_doc.SectionLines(section);
        if (!lines) return out;
        for (const std::u16string& line : *lines) {
            // The first equals sign splits the line; later ones belong to the value.
            const size_t eq = line.find(u'=');
            // Keys are unquoted here, but values keep their quotes so that Fields can still tell a
            // quoted comma from a separator.
            if (eq == std::u16string::npos) out.emplace_back(Unquote(Substitute(Trim(line))), u"");
            else out.emplace_back(Unquote(Substitute(Trim(line.substr(0, eq)))), Substitute(Trim(line.substr(eq + 1))));
        }
        return out;
    }

    // The first entry with the key wins. The value comes back substituted but still quoted, so
    // callers pass it through Unquote or Fields. Each call rebuilds the whole section.
    std::optional<std::u16string> Value(std::u16string_view section, std::u16string_view key) const
    {
        for (auto& [k, v] : Entries(section))
            if (PlvEqualsNoCase(k, key)) return v;
        return std::nullopt;
    }

private:
    // Makes one pass: inserted text is not searched for further keys. An unknown %key% and a
    // percent sign without a partner are kept literally. String values are inserted without their
    // quotes, so a comma inside one does separate fields later.
    std::u16string Substitute(std::u16string_view text) const
    {
        std::u16string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != u'%') {
                out.push_back(text[i]);
                continue;
            }
            const size_t close = text.find(u'%', i + 1);
            if (close == std::u16string_view::npos) {
                out.append(text.substr(i));
                break;
            }
            const std::u16string_view key = text.substr(i + 1, close - i - 1);
            if (key.empty()) out.push_back(u'%');
            else if (auto value = m_doc.FindValue(u"Strings", key)) out += Unquote(*value);
            else out.append(text.substr(i, close - i + 1));
            // Continues after the closing percent sign, which the loop's increment steps over.
            i = close;
        }
        return out;
    }

    CPlvIniDocument m_doc;
};

struct CSource
{
    std::u16string disk;
    std::u16string subfolder;
};

} // namespace

std::optional<PlvInfDriver> PlvReadInfDriver(std::span<const BYTE> bytes, std::u16string_view model, DWORD* error)
{
    DWORD ignored = 0;
    // Lets the code below write through error whether or not the caller wants the code.
    if (!error) error = &ignored;
    *error = ERROR_INVALID_DATA;
    const CInf inf(bytes);
    const auto signature = inf.Value(u"Version", u"Signature");
    const auto infClass = inf.Value(u"Version", u"Class");
    if (!signature || !infClass || !PlvEqualsNoCase(Unquote(*infClass), u"Printer")) return std::nullopt;
    const std::u16string sig = Unquote(*signature);
    if (!PlvEqualsNoCase(sig, u"$Windows NT$") && !PlvEqualsNoCase(sig, u"$Chicago$")) return std::nullopt;

    std::u16string install;
    for (auto& [maker, value] : inf.Entries(u"Manufacturer")) {
        const std::vector<std::u16string> fields = Fields(value);
        // Only the first field, the section name, is used; the decorations listed after it are not
        // consulted.
        if (fields.empty() || fields[0].empty()) continue;
        const std::u16string decorated = fields[0] + u".NTamd64";
        // The decorated section replaces the plain one and is not merged with it, so a model
        // listed only in the plain section is not found.
        const std::u16string models = inf.HasSection(decorated) ? decorated : fields[0];
        for (auto& [name, target] : inf.Entries(models))
            if (PlvEqualsNoCase(name, model)) {
                // The hardware ids after the first field are dropped: Test.Install,HWID gives
                // Test.Install. The break leaves only the inner loop; the test after it ends the
                // search over the makers.
                install = Fields(target)[0];
                break;
            }
        if (!install.empty()) break;
    }
    // Also reached when the model is listed with an empty install section name.
    if (install.empty()) {
        *error = ERROR_UNKNOWN_PRINTER_DRIVER;
        return std::nullopt;
    }
    if (!inf.HasSection(install)) return std::nullopt;

    PlvInfDriver driver;
    driver.model = std::u16string(model);
    // Reads one file directive. False means the INF must be refused: a required entry is absent or
    // empty, or the name is not a bare one. An absent optional entry leaves the target empty and
    // succeeds.
    auto single = [&](const char16_t* key, std::u16string* into, bool required) {
        const auto value = inf.Value(install, key);
        if (!value || value->empty()) return !required;
        *into = Unquote(*value);
        return IsBareName(*into);
    };
    if (!single(u"DriverFile", &driver.driverFile, true) || !single(u"DataFile", &driver.dataFile, true) ||
        !single(u"ConfigFile", &driver.configFile, true) || !single(u"HelpFile", &driver.helpFile, false))
        return std::nullopt;
    if (const auto value = inf.Value(install, u"DefaultDataType")) driver.defaultDataType = Unquote(*value);
    std::u16string monitorFile;
    if (const auto value = inf.Value(install, u"LanguageMonitor")) {
        // The value has the form name,file. The file is kept only to leave it out of the dependent
        // files below.
        const std::vector<std::u16string> fields = Fields(*value);
        driver.monitorName = fields[0];
        if (fields.size() > 1) monitorFile = fields[1];
    }

    // The names from CopyFiles in their order, before checking and removal of duplicates.
    std::vector<std::u16string> copied;
    if (const auto value = inf.Value(install, u"CopyFiles")) {
        for (const std::u16string& item : Fields(*value)) {
            if (item.empty()) continue;
            // An item with @ names a file directly; any other item names a section that lists
            // files. A section that does not exist adds nothing.
            if (item[0] == u'@') {
                copied.push_back(item.substr(1));
                continue;
            }
            for (auto& [name, rest] : inf.Entries(item)) {
                // A file entry: destination name [, source name ...]; only the destination is used.
                (void)rest;
                copied.push_back(Fields(name)[0]);
            }
        }
    }
    for (const std::u16string& name : copied) {
        if (!IsBareName(name)) return std::nullopt;
        // Files with a role of their own, the language monitor's included, are not dependent
        // files. The comparisons ignore case, as Windows file names do.
        const bool main = PlvEqualsNoCase(name, driver.driverFile) || PlvEqualsNoCase(name, driver.dataFile) ||
                          PlvEqualsNoCase(name, driver.configFile) ||
                          (!driver.helpFile.empty() && PlvEqualsNoCase(name, driver.helpFile)) ||
                          (!monitorFile.empty() && PlvEqualsNoCase(name, monitorFile));
        bool twice = false;
        for (const std::u16string& seen : driver.dependentFiles) twice = twice || PlvEqualsNoCase(seen, name);
        if (!main && !twice) driver.dependentFiles.push_back(name);
    }

    // Where each file lies below the INF's folder.
    std::map<std::u16string, std::u16string> disks;
    const char16_t* diskSection = inf.HasSection(u"SourceDisksNames.amd64") ? u"SourceDisksNames.amd64" : u"SourceDisksNames";
    for (auto& [id, value] : inf.Entries(diskSection)) {
        const std::vector<std::u16string> fields = Fields(value);
        // The path is the fourth field: in 1=Disk,,,sub it is sub. A shorter entry means the INF's
        // own folder.
        disks[id] = fields.size() > 3 ? fields[3] : u"";
    }
    const char16_t* fileSection = inf.HasSection(u"SourceDisksFiles.amd64") ? u"SourceDisksFiles.amd64" : u"SourceDisksFiles";
    const auto entries = inf.Entries(fileSection);
    // Joins the disk's path and the file's subfolder: disk path sub with the entry drv.dll=1,amd64
    // gives sub\amd64. A file without an entry gets an empty folder, which is valid. The check
    // runs on the joined path, so it covers both parts.
    auto folderOf = [&](const std::u16string& name, std::u16string* folder) {
        folder->clear();
        for (auto& [file, value] : entries) {
            if (!PlvEqualsNoCase(file, name)) continue;
            const std::vector<std::u16string> fields = Fields(value);
            const auto disk = disks.find(fields[0]);
            std::u16string path = disk == disks.end() ? u"" : disk->second;
            if (fields.size() > 1 && !fields[1].empty()) path += (path.empty() ? u"" : u"\\") + fields[1];
            while (!path.empty() && (path[0] == u'\\' || path[0] == u'/')) path.erase(0, 1);
            *folder = path;
            break;
        }
        return IsSafeRelativePath(*folder);
    };
    // The order fixes which file each element of sourceFolders belongs to. Without a help file the
    // dependent files start at index 3, otherwise at 4. The pointers refer into driver, so
    // dependentFiles must not grow while they are in use.
    std::vector<const std::u16string*> all = {&driver.driverFile, &driver.dataFile, &driver.configFile};
    if (!driver.helpFile.empty()) all.push_back(&driver.helpFile);
    for (const std::u16string& name : driver.dependentFiles) all.push_back(&name);
    for (const std::u16string* name : all) {
        std::u16string folder;
        if (!folderOf(*name, &folder)) return std::nullopt;
        driver.sourceFolders.push_back(folder);
    }
    *error = ERROR_SUCCESS;
    return driver;
}

// Writes to *guid only after the whole text has been accepted.
bool PlvParseGuid(std::u16string_view text, GUID* guid)
{
    if (text.size() != 38 || text[0] != u'{' || text[37] != u'}') return false;
    BYTE bytes[16];
    int n = 0;
    for (size_t i = 1; i < 37;) {
        // The dashes of the 8-4-4-4-12 form, counted with the opening brace at 0. Each group has
        // an even number of digits, so reading in pairs lands exactly on these positions.
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i] != u'-') return false;
            ++i;
            continue;
        }
        auto hex = [](char16_t c) -> int {
            if (c >= u'0' && c <= u'9') return c - u'0';
            if (c >= u'a' && c <= u'f') return c - u'a' + 10;
            if (c >= u'A' && c <= u'F') return c - u'A' + 10;
            return -1;
        };
        const int hi = hex(text[i]), lo = hex(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[n++] = static_cast<BYTE>(hi * 16 + lo);
        i += 2;
    }
    // The text shows the first three fields with the highest byte first, so they are assembled by
    // shifts and do not depend on the host's byte order: 12345678 gives 0x12345678. Data4 is taken
    // byte by byte.
    guid->Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
    guid->Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    guid->Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) guid->Data4[i] = bytes[8 + i];
    return true;
}

std::optional<PlvInfDevices> PlvReadInfDevices(std::span<const BYTE> bytes, DWORD* error)
{
    DWORD ignored = 0;
    if (!error) error = &ignored;
    *error = ERROR_INVALID_DATA;
    const CInf inf(bytes);
    const auto signature = inf.Value(u"Version", u"Signature");
    const auto infClass = inf.Value(u"Version", u"Class");
    const auto classGuid = inf.Value(u"Version", u"ClassGUID");
    if (!signature || !infClass || !classGuid) return std::nullopt;
    const std::u16string sig = Unquote(*signature);
    if (!PlvEqualsNoCase(sig, u"$Windows NT$") && !PlvEqualsNoCase(sig, u"$Chicago$")) return std::nullopt;
    PlvInfDevices out;
    out.className = Unquote(*infClass);
    // Any class name is accepted as long as it is not empty and its GUID parses.
    if (out.className.empty() || !PlvParseGuid(Unquote(*classGuid), &out.classGuid)) return std::nullopt;
    if (const auto provider = inf.Value(u"Version", u"Provider")) out.provider = Unquote(*provider);
    for (auto& [maker, value] : inf.Entries(u"Manufacturer")) {
        const std::vector<std::u16string> fields = Fields(value);
        if (fields.empty() || fields[0].empty()) continue;
        const std::u16string decorated = fields[0] + u".NTamd64";
        const std::u16string models = inf.HasSection(decorated) ? decorated : fields[0];
        for (auto& [name, target] : inf.Entries(models)) {
            std::vector<std::u16string> parts = Fields(target);
            PlvInfModel model;
            // The entry's key with strings already substituted, so %MAKER% appears as the maker's
            // name.
            model.manufacturer = maker;
            model.description = name;
            model.installSection = parts[0];
            // Everything after the install section is an id, in the INF's order; empty fields are
            // skipped, so Inst,,ID gives one id.
            for (size_t i = 1; i < parts.size(); ++i)
                if (!parts[i].empty()) model.hardwareIds.push_back(parts[i]);
            if (!model.hardwareIds.empty()) out.models.push_back(std::move(model));
        }
    }
    *error = ERROR_SUCCESS;
    return out;
}
