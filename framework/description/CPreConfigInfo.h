#pragma once
// The administrator's pre-configuration of a printer driver.
//
// In the driver's ".cfg" file an administrator may force (enforced), preset (default) or show,
// dim or hide (display) settings, in a section named after the printer's driver (blanks, "/"
// and "-" of the name become "_") or, when the file has none, in the section "DEFAULT". Each
// line is "<key>.<kind>=<value>": the key one of a fixed table of setting names, each naming one
// feature of the description and the options its numbers stand for; the kind "enforced",
// "default" or "display"; the value a number, or a word that stands for one ("on", "gray",
// "duplex_long", ...). Group lines ("MONOCOLOR_PRINT=on", ...) stand for several such lines and
// win over single lines of the same feature. The object reads the section into three maps, by
// feature, of which the first value read for a feature is kept. Lines it cannot read (no dot,
// no equals sign, an unknown key, kind or number) are skipped.
//
// The maps become description text (BuildConstraintText): a display entry becomes a forced
// rule set of the whole feature, a default entry the feature's "*DefaultOption:", an enforced
// entry that default, a forced rule set that puts the option back whenever another is set,
// the settings open or printing starts, and a rule set that dims every other option. When the
// description is built, CreateConstraintFile writes the text to a new temporary file which the
// loader reads as one more description file and deletes.
//
// The configuration file is outside input and its values reach that text. A value that holds
// anything but ASCII letters, digits, "_" and "-" (a line break, a brace, a quote, a "*", the
// separators of a rule, a blank, a control or non-ASCII character) could write statements or
// rule fields of its own there, so such a preset is refused: it is in no map, and it is listed
// with the reason in GetRefusedPresets (and reported where refusals are reported). The text
// written holds only names and options of that form.
//
// An object is built for one purpose and read afterwards; its maps never change after
// construction. No lock; one thread at a time. The virtual operations keep their declaration
// order (destructor, CreateConstraintFile, GetEnforcedOption, GetDefaultOption).

#include "platform/errors.h"
#include "platform/types.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

class CPreConfigInfo
{
public:
    // Feature keyword to value; byte-wise order of the keyword.
    using CPresetMap = std::map<std::string, std::string, std::less<>>;

    enum class EKind
    {
        Display,  // value: "HIDE", "DIMOUT" or "SHOW"
        Default,  // value: the option keyword
        Enforced, // value: the option keyword
    };

    // One line read: the feature, the kind and the value of its map.
    struct CPreset
    {
        std::string feature;
        EKind kind;
        std::string value;
    };

    // A line refused because its value could change the text it would be written into.
    struct CRefusedPreset
    {
        std::string line;   // as the file holds it
        std::string reason; // why
        // "administrator preset "<line>" refused: <reason>", control and non-ASCII bytes of the
        // line as "\xNN", so that the text stays one line wherever it is shown.
        std::string Describe() const;
    };

    // The pre-configuration of `printer` (borrowed; it must stay open while the object is
    // used) from the configuration file `configPath`, or, when that is null or empty, from the
    // first dependent file of the printer's driver with the extension ".cfg" (LoadPreConfig).
    CPreConfigInfo(HANDLE printer, LPCWSTR configPath);
    // The pre-configuration of the section lines `lines` (no printer, no file): the pure part of
    // the loader, for the tests and the fuzz target.
    explicit CPreConfigInfo(const std::vector<std::string>& lines);
    CPreConfigInfo(const CPreConfigInfo&) = delete;
    CPreConfigInfo& operator=(const CPreConfigInfo&) = delete;
    virtual ~CPreConfigInfo();

    // Writes the pre-configuration's description text (BuildConstraintText, or the test seam's)
    // to a new file in the user's temporary folder, made exclusively under a name no other
    // process can guess ("DXD" and 16 random hexadecimal digits, ".TMP"; PlvCreateTempFileW)
    // and readable by its owner only, and sets `path` to it: true. The caller owns the file and
    // deletes it. False, `path` untouched and no file left behind, when there is no text or
    // the file cannot be made or fully written.
    virtual bool CreateConstraintFile(std::u16string& path);
    // The enforced (default) option of `feature` (exact, case-sensitive): true and `option`;
    // false, `option` untouched, when the administrator enforced (preset) none.
    virtual bool GetEnforcedOption(std::string_view feature, std::string& option) const;
    virtual bool GetDefaultOption(std::string_view feature, std::string& option) const;

    // Whether the current option of `feature`, as `data` reads it (the data-manager facade
    // IDataMgr, or any object with its GetOptionString), and the administrator's default
    // (enforced) option both equal `option`. False when the read fails, `data` is null or the
    // administrator set none.
    template <class TDataMgr>
    bool IsDefaultOptionSelected(const std::string& feature, std::string_view option, TDataMgr* data) const
    {
        return IsSelected(m_default, feature, option, data);
    }
    template <class TDataMgr>
    bool IsEnforcedOptionSelected(const std::string& feature, std::string_view option, TDataMgr* data) const
    {
        return IsSelected(m_enforced, feature, option, data);
    }
    // Whether the administrator shows `feature` ("SHOW" in the display map).
    bool IsDisplayShown(std::string_view feature) const;

    // The maps, for the listing of the main job and for the tests.
    const CPresetMap& GetDisplayMap() const { return m_display; }
    const CPresetMap& GetDefaultMap() const { return m_default; }
    const CPresetMap& GetEnforcedMap() const { return m_enforced; }
    // The lines refused as unsafe, in the order read.
    const std::vector<CRefusedPreset>& GetRefusedPresets() const { return m_refused; }
    // The configuration file the object reads (empty when there is none).
    const std::u16string& GetConfigPath() const { return m_configPath; }

    // The description text of the maps: the display part, the default part, then the enforced
    // part, each in map order, every line ended by a line feed; empty for empty maps.
    std::string BuildConstraintText() const;

    // One line: the preset it says, or nothing when it says none. A preset (a known key and
    // kind) whose value could change the description text gives nothing and, when `refusal` is
    // given, the reason there (else `refusal` is left empty). An empty value gives nothing.
    static std::optional<CPreset> ParsePreConfigLine(std::string_view line, std::string* refusal = nullptr);
    // Whether `text` may be written into the description text: a non-empty run of ASCII
    // letters, digits, "_" and "-".
    static bool IsPlainWord(std::string_view text);
    // The section a driver's presets are read from: `driverName` with every blank, "/" and "-"
    // replaced by "_".
    static std::u16string SectionNameOf(std::u16string_view driverName);

    // Test seam: while set, the text CreateConstraintFile writes comes from `source` (given
    // the printer and the configuration path; an empty text means none). An empty function
    // restores the object's own text. Cleared by PlvResetProcessState().
    using CConstraintTextSource =
        std::function<std::string(HANDLE printer, const std::u16string& configPath)>;
    static void SetConstraintTextSourceForTest(CConstraintTextSource source);

private:
    // Reads the file's section (see the header comment) into the maps.
    void LoadPreConfig(LPCWSTR path);
    // Groups first, then each line into the map of its kind (a feature already there keeps its
    // value).
    // `cutAtNul`: the lines of the file whose text a NUL byte ended (the profile functions read
    // such a line only up to it), as the section lists them; each is refused whole.
    void LoadPreConfigLines(const std::vector<std::string>& lines, const std::vector<std::string>& cutAtNul = {});
    void ReportRefusedPreset(std::string line, std::string reason);

    template <class TDataMgr>
    static bool IsSelected(const CPresetMap& map, const std::string& feature, std::string_view option,
                           TDataMgr* data)
    {
        std::string current;
        if (!data || !SUCCEEDED(data->GetOptionString(feature, current))) return false;
        const auto found = map.find(feature);
        return found != map.end() && found->second == option && current == option;
    }

    HANDLE m_printer = nullptr;
    CPresetMap m_display;
    CPresetMap m_default;
    CPresetMap m_enforced;
    std::u16string m_configPath;
    std::vector<CRefusedPreset> m_refused;
};

} // namespace Zqpf
