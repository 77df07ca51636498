/*
 * Reads an administrator's preset lines for one printer driver into three maps by feature and
 * turns those maps into description text, which can go to a temporary file. Control runs from a
 * constructor to the line loader, which expands group lines and hands the remaining text line by
 * line to the static parser; a parsed preset goes into the map of its kind, a refused line into
 * the refused list. The tables carry the vocabulary: a word becomes a number, and the key's own
 * table turns that number into an option keyword. Values are checked when parsed and once more
 * when written. Objects share only the replaceable text source, which has its own lock; the maps
 * are filled during construction and only read later.
 */
#include "framework/description/CPreConfigInfo.h"

#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/CZqFile.h"
#include "framework/foundation/strings.h"

#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/ini.h"
#include "platform/ini_document.h"
#include "platform/reset.h"

#include <algorithm>
#include <mutex>
#include <span>

namespace Zqpf {

namespace {

constexpr DWORD kTempPathChars = 261; // the folder, up to MAX_PATH characters, and its NUL

// Guards g_source alone. The source is process-wide, so every object sees the same one, while the
// maps of an object have no lock.
std::mutex g_sourceLock;
CPreConfigInfo::CConstraintTextSource g_source;

// Puts the process back to the objects' own text. It takes the same lock as the setter and the
// reader, so a reset cannot catch the function object half copied.
void ResetSource()
{
    std::lock_guard lock(g_sourceLock);
    g_source = nullptr;
}

// The comma expression runs the hook registration while the statics of this file are initialized
// and stores true. The variable has no other use; without it the call would have no place to run
// at namespace scope.
const bool kRegistered = (PlvAddResetHook(&ResetSource), true);

// One row of a lookup table. The number is kept as text and compared as text, so "1" matches but
// "01" does not.
struct COption
{
    std::string_view number;
    std::string_view option;
};

// This table and the next take the same two numbers but give different keywords. Which one a key
// uses must follow the spelling of the feature's options in the description: "HardDisk" gets
// "True", "AccountPopup_User" gets "On".
constexpr COption kBoolean[] = {{"0", "False"}, {"1", "True"}};
constexpr COption kOnOff[] = {{"0", "Off"}, {"1", "On"}};
constexpr COption kJobType[] = {{"0", "NormalPrint"},   {"1", "SecurePrint"},  {"2", "SamplePrint"},
                                {"3", "SaveToMailBox"}, {"4", "DelayedPrint"}, {"5", "Fax"}};
constexpr COption kBannerSheet[] = {{"0", "Printer"}, {"1", "StartPage"}, {"2", "None"}};
constexpr COption kColorMode[] = {{"0", "Auto"}, {"1", "Gray"}, {"2", "Color"}};
constexpr COption kDuplex[] = {{"0", "None"}, {"1", "DuplexLongEdge"}, {"2", "DuplexShortEdge"}};
constexpr COption kBanner[] = {{"0", "Off"}, {"1", "PrintedCovers"}, {"2", "BlankCovers"}};
constexpr COption kFontSubst[] = {
    {"0", "UseTrueTypeFontReplacePrinterFont"}, {"1", "UseTrueTypeFont"}, {"2", "UsePrinterFont"}};
constexpr COption kAccountMode[] = {{"0", "Administrator"}, {"1", "User"}};
constexpr COption kHiCapacityTray[] = {
    {"0", "None"}, {"1", "HCF1"}, {"2", "HCF2"}, {"3", "HCF1A3"}, {"4", "HCF2A3"}};
constexpr COption kPunchHole[] = {
    {"0", "None"}, {"1", "2_Holes"}, {"2", "2_4_Holes"}, {"3", "3_Holes"}, {"4", "2_3_Holes"}};
constexpr COption kPaperSetting[] = {
    {"0", "Legal13"}, {"1", "Mm"}, {"2", "Kai"}, {"3", "Legal"}, {"4", "Inch"}};
constexpr COption kSwitch8K16K[] = {{"0", "Taiwan"}, {"1", "GCO"}};
constexpr COption kIntray[] = {{"0", "1Tray"}, {"1", "2Tray"},   {"2", "3Tray"},
                               {"3", "4Tray"}, {"4", "4TrayHC"}, {"5", "2TrayCabinet"}};
// The rows need no numeric order, because a lookup compares the whole text: "10" finds "AFinisher"
// and can never stop at the row of "1".
constexpr COption kFinisher[] = {
    {"0", "None"},      {"1", "Light"},     {"10", "AFinisher"},       {"2", "BFinisher"},
    {"3", "CFinisher"}, {"4", "DFinisher"}, {"5", "CFinisherBooklet"}, {"6", "DFinisherFold"},
    {"7", "SBFinisher"}};

// Ties the name used in the configuration file to the feature keyword used in the description,
// which may differ: "ColorMode" in the file is "OutputColor" in the maps and in the text.
struct CKey
{
    std::string_view key;
    std::string_view feature;
    std::span<const COption> options; // empty: the value with "MB" appended
};

// A key that is not in this table makes its line count as no preset. Only the row of
// "Option_MemorySelect" has an empty option list and so takes a size instead of a choice.
constexpr CKey kKeys[] = {
    {"JobType", "JobType", kJobType},
    {"Option_HardDisk", "HardDisk", kBoolean},
    {"BannerSheet", "BannerSheet", kBannerSheet},
    {"ColorMode", "OutputColor", kColorMode},
    {"Option_Duplex", "DuplexOption", kBoolean},
    {"Duplex", "Duplex", kDuplex},
    {"Banner", "CoverType", kBanner},
    {"Fonttype", "UseTrueTypeFontReplaceBitmapFont", kOnOff},
    {"Font_subst", "TrueTypeFont", kFontSubst},
    {"AccountMode", "AccountMode", kAccountMode},
    {"Popup_admin", "AccountPopup_Admin", kOnOff},
    {"Popup_user", "AccountPopup_User", kOnOff},
    {"Option_HiCapacityTray", "HCFTray", kHiCapacityTray},
    {"Option_SideTray", "SideOutputTray", kBoolean},
    {"Option_FoldedPaperTray", "TriFoldOutputTray", kBoolean},
    {"Option_BookletTray", "BookletTray", kBoolean},
    {"Option_Interposer", "SeparatorsCoversTray", kBoolean},
    {"Punch_Hole", "HolePunchingSettings", kPunchHole},
    {"Option_OCT", "OffsetCatchTray", kBoolean},
    {"Option_MemorySelect", "InstalledMemory", {}},
    {"Option_MailBox", "MailboxTray", kBoolean},
    {"Option_FaxKit", "FaxKit2", kBoolean},
    {"Paper_Setting", "RegionalPaperSetting", kPaperSetting},
    {"Paper_Switch_8K16K", "SwitchPaperSize", kSwitch8K16K},
    {"Option_Glossy", "SpeedModeSetting", kBoolean},
    {"Option_Exit2", "InnerOutputTray", kBoolean},
    {"Option_PBExp", "PhonebookExpansion", kBoolean},
    {"Option_Intray", "TrayComposition", kIntray},
    {"Option_Finisher", "Finisher", kFinisher},
    {"Option_HCS", "Stacker", kBoolean},
    {"Option_GBCPuncher", "CoilPunch", kBoolean},
    {"Option_TrimmerSquareFold", "TrimmerSquareFold", kBoolean},
    {"Option_EnvelopeTray", "EnvelopeTraySetting", kBoolean},
    {"IndependentScaling", "IndependentScaling", kOnOff},
    {"ImageableAreaSetting", "ImageableAreaSetting", kOnOff},
};

// The display kind uses these three values for every key and ignores the key's own option list.
constexpr COption kDisplayValues[] = {{"0", "HIDE"}, {"1", "DIMOUT"}, {"2", "SHOW"}};

// The words that stand for numbers, in the order they are tried.
constexpr COption kValueWords[] = {
    {"1", "on"},
    {"0", "off"},
    {"1", "true"},
    {"0", "false"},
    {"0", "auto_color"},
    {"1", "gray"},
    {"2", "color"},
    {"0", "hide"},
    {"1", "dimout"},
    {"2", "show"},
    {"0", "normal_print"},
    {"1", "secure_print"},
    {"2", "sample_print"},
    {"3", "box_print"},
    {"4", "delay_print"},
    {"5", "dfax_print"},
    {"0", "use_setting"},
    {"1", "start_page"},
    {"2", "none"},
    {"0", "none_duplex"},
    {"1", "duplex_long"},
    {"2", "duplex_short"},
    {"0", "ab13in_series"},
    {"1", "ab_series"},
    {"2", "ab8k16k_series"},
    {"3", "ab13in14in_series"},
    {"4", "inch_series"},
    {"0", "trad"},
    {"1", "simp"},
    {"1", "LightFinisher"},
    {"10", "FinisherA"},
    {"2", "FinisherB"},
    {"3", "FinisherC"},
    {"4", "FinisherD"},
    {"5", "FinisherC_Booklet"},
    {"6", "FinisherD_CZFold"},
    {"7", "FinisherSB"},
    {"0", "option0"},
    {"1", "option1"},
    {"2", "option2"},
    {"3", "option3"},
    {"4", "option4"},
    {"5", "option5"},
    {"6", "option6"},
    {"7", "option7"},
    {"8", "option8"},
    {"9", "option9"},
    {"0", "hole_none"},
    {"1", "hole2"},
    {"2", "hole2or4"},
    {"3", "hole3"},
    {"4", "hole2or3"},
    {"0", "tray1"},
    {"1", "tray2"},
    {"2", "tray3"},
    {"3", "tray4"},
    {"4", "tray4hc"},
    {"0", "hcf_none"},
    {"1", "hcf1"},
    {"2", "hcf2"},
    {"3", "hcf1a3"},
    {"4", "hcf2a3"},
};

// The strings of a group are ordinary preset lines and pass through the same parser as lines of
// the file. The arrays behind `lines` live as long as kGroups; a copy of an entry would refer to
// them, not own them.
struct CGroup
{
    std::string_view name;
    std::initializer_list<std::string_view> lines;
};

// Each group both dims a feature and enforces its option, and some also switch on the hardware
// option the feature depends on. The numbers are those of the key's table: "Duplex.enforced=2"
// gives "DuplexShortEdge". If both duplex groups are on, the one that stands first in the section
// wins.
const CGroup kGroups[] = {
    {"SECURE_PRINT",
     {"JobType.display=dimout", "JobType.enforced=secure_print", "Option_HardDisk.display=dimout",
      "Option_HardDisk.enforced=on"}},
    {"MONOCOLOR_PRINT", {"ColorMode.display=dimout", "ColorMode.enforced=gray"}},
    {"BANNER_PRINT", {"BannerSheet.display=dimout", "BannerSheet.enforced=1"}},
    {"DUPLEX_PRINT_LONG",
     {"Duplex.display=dimout", "Duplex.enforced=1", "Option_Duplex.display=dimout",
      "Option_Duplex.enforced=on"}},
    {"DUPLEX_PRINT_SHORT",
     {"Duplex.display=dimout", "Duplex.enforced=2", "Option_Duplex.display=dimout",
      "Option_Duplex.enforced=on"}},
};

// Folds only A to Z and leaves other bytes alone, so comparisons do not depend on the process
// locale.
char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // Equal lengths are settled first, which keeps the index valid for both views in the loop and
    // rules out a match on a mere prefix.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// The option of `number` in `options` (numbers compared as text, without regard to case).
const COption* FindNumber(std::span<const COption> options, std::string_view number)
{
    for (const COption& option : options)
        if (EqualsNoCase(option.number, number)) return &option;
    return nullptr;
}

// Takes the text before the equals sign, so "MONOCOLOR_PRINT.enforced" is no group. The pointer
// refers to the static table and needs no release.
const CGroup* FindGroup(std::string_view name)
{
    for (const CGroup& group : kGroups)
        if (EqualsNoCase(group.name, name)) return &group;
    return nullptr;
}

// Narrower than the words a preset value may use: a group line's value does not go through
// kValueWords, so "MONOCOLOR_PRINT=true" is not on, and the loader refuses it.
bool IsOn(std::string_view value)
{
    return EqualsNoCase(value, "on") || value == "1";
}

// A line as the log may show it: control bytes and bytes beyond ASCII as "\xNN".
std::string Printable(std::string_view line)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned so that one above 0x7F is not negative; the shift and the
    // mask below then give indexes from 0 to 15.
    for (unsigned char c : line) {
        // The backslash is escaped as well, as "\x5C". An escape in the result therefore always
        // stands for one byte of the line and is never text that the line itself contained.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

// The lines of a profile list (NUL-separated, ended by an empty string) as UTF-8.
std::vector<std::string> ListLines(const std::vector<WCHAR>& list, DWORD length)
{
    std::vector<std::string> lines;
    // Steps from string to string: with "a=1", NUL, "b=2", NUL the offsets are 0, 4 and then 8.
    // The loop ends at the given length or at an empty string, whichever comes first. The view is
    // measured up to its NUL, so the list must hold one after its last line.
    for (size_t at = 0; at < length && list[at];) {
        const std::u16string_view line(list.data() + at);
        lines.push_back(WStringToUtf8(line));
        at += line.size() + 1;
    }
    return lines;
}

// Writes all of `text` through `file`.
bool WriteWhole(HANDLE file, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        // Pieces of at most 1 MiB keep the cast to DWORD within range whatever the length of the
        // text.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 20));
        DWORD written = 0;
        // A successful write of zero bytes counts as a failure; otherwise `done` would stand still
        // and the loop would not end.
        if (!WriteFile(file, text.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// The lines of a narrow (ANSI or UTF-8) file that hold a NUL byte, each as the text before it,
// trimmed of blanks as the profile functions trim a line. A UTF-16 file is not looked at.
std::vector<std::string> LinesCutAtNul(LPCWSTR path)
{
    std::vector<std::string> cut;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return cut;
    std::string bytes;
    char chunk[65536];
    DWORD read = 0;
    // The size is tested before each read, so the loop may pass the limit by one chunk at most and
    // a huge file is not taken into memory whole.
    while (bytes.size() <= kPlvMaxIniFileBytes && ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0)
        bytes.append(chunk, read);
    CloseHandle(file);
    // FF FE marks UTF-16 in little-endian order. There each ASCII character carries a NUL byte, so
    // nearly every line would look cut.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        return cut;
    // The line feed is left out of the set because the loop below has already split the text at
    // it; the carriage return of a CR LF ending is trimmed here.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        // The last line may lack its line feed. It then ends with the file, and the step past
        // `end` at the bottom finishes the loop.
        if (end == std::string::npos) end = bytes.size();
        const std::string_view line(bytes.data() + at, end - at);
        if (const size_t nul = line.find('\0'); nul != std::string_view::npos) {
            std::string_view text = line.substr(0, nul);
            while (!text.empty() && blank(text.front())) text.remove_prefix(1);
            while (!text.empty() && blank(text.back())) text.remove_suffix(1);
            // The section lists an entry as key=value, each trimmed.
            std::string entry(text);
            // The result has to equal the section's own entry character by character, since the
            // loader compares the two as text. "Duplex.enforced = duplex_long" before a NUL thus
            // becomes "Duplex.enforced=duplex_long".
            if (const size_t equals = entry.find('='); equals != std::string::npos) {
                std::string_view key = std::string_view(entry).substr(0, equals);
                std::string_view value = std::string_view(entry).substr(equals + 1);
                while (!key.empty() && blank(key.back())) key.remove_suffix(1);
                while (!value.empty() && blank(value.front())) value.remove_prefix(1);
                entry = std::string(key) + "=" + std::string(value);
            }
            cut.push_back(entry);
        }
        at = end + 1;
    }
    return cut;
}

} // namespace

// The printer must be stored before loading, because the loader asks it for the driver name that
// selects the section. If neither the argument nor the driver supplies a path, the loader gets
// null and the maps stay empty.
CPreConfigInfo::CPreConfigInfo(HANDLE printer, LPCWSTR configPath) : m_printer(printer)
{
    if (configPath && *configPath)
        m_configPath = configPath;
    else
        m_configPath = GetDependentFileByExt(printer, u".cfg");
    LoadPreConfig(m_configPath.empty() ? nullptr : m_configPath.c_str());
}

// Leaves the printer null and the path empty and passes no cut lines, so nothing is refused here
// for a NUL that a file would have hidden.
CPreConfigInfo::CPreConfigInfo(const std::vector<std::string>& lines)
{
    LoadPreConfigLines(lines);
}

CPreConfigInfo::~CPreConfigInfo() = default;

void CPreConfigInfo::SetConstraintTextSourceForTest(CConstraintTextSource source)
{
    std::lock_guard lock(g_sourceLock);
    g_source = std::move(source);
}

// Replaces character for character, so the length stays the same. Different names can meet in one
// section: "Laser-1" and "Laser 1" both read "Laser_1".
std::u16string CPreConfigInfo::SectionNameOf(std::u16string_view driverName)
{
    std::u16string name(driverName);
    for (char16_t& c : name)
        if (c == u' ' || c == u'/' || c == u'-') c = u'_';
    return name;
}

void CPreConfigInfo::LoadPreConfig(LPCWSTR path)
{
    if (!path) return;
    const DWORD size = GetFileSizeByName(path);
    // A size of zero ends the load with empty maps, before a buffer is made or the printer is
    // asked for its driver.
    if (size == 0) return;
    // A section holds no more characters than the file has bytes; a file beyond the profile
    // functions' limit reads as missing anyway.
    const DWORD chars = static_cast<DWORD>(std::min<size_t>(size, kPlvMaxIniFileBytes)) + 1;
    std::vector<WCHAR> list(chars);
    DWORD got = 0;
    const std::u16string section = SectionNameOf(GetDriverName(m_printer));
    if (!section.empty()) got = GetPrivateProfileSectionW(section.c_str(), list.data(), chars, path);
    // DEFAULT is a replacement, not a supplement: it is read only when the driver's section gave
    // nothing. One line in the driver's section is enough for all of DEFAULT to be ignored.
    if (got == 0) got = GetPrivateProfileSectionW(u"DEFAULT", list.data(), chars, path);
    if (got == 0) return;
    LoadPreConfigLines(ListLines(list, got), LinesCutAtNul(path));
}

void CPreConfigInfo::LoadPreConfigLines(const std::vector<std::string>& lines, const std::vector<std::string>& cutAtNul)
{
    // Group lines go first, in the order the groups occur, so that they win over single lines
    // of the same feature; a group that is not on is dropped.
    std::vector<std::string> ordered;
    // Holds the lines that are not groups until all groups have been expanded; appending them
    // afterwards is what gives the groups precedence.
    std::vector<std::string> rest;
    for (const std::string& line : lines) {
        // A NUL byte ends what the profile functions read of a line: the rest, whatever it
        // holds, would silently go, and the line would be taken for what it is not.
        if (std::find(cutAtNul.begin(), cutAtNul.end(), line) != cutAtNul.end()) {
            // The NUL and the dots are put back for the report, so that Describe() shows "\x00..."
            // where the text was cut.
            ReportRefusedPreset(line + std::string(1, '\0') + "...", "it holds a NUL byte");
            continue;
        }
        // Without an equals sign a line cannot be a group. It still goes to `rest`, where the
        // parser finds no preset in it.
        const size_t equals = line.find('=');
        const CGroup* group =
            equals == std::string::npos ? nullptr : FindGroup(std::string_view(line).substr(0, equals));
        if (!group) {
            rest.push_back(line);
            continue;
        }
        const std::string_view value = std::string_view(line).substr(equals + 1);
        if (IsOn(value)) {
            for (std::string_view groupLine : group->lines) ordered.emplace_back(groupLine);
        } else if (!EqualsNoCase(value, "off") && value != "0") {
            ReportRefusedPreset(line, "a group line is \"on\" or \"off\" (or 1 or 0)");
        }
    }
    ordered.insert(ordered.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));

    // Three outcomes are possible for a line: a preset, a refusal that is recorded, or neither.
    // The last covers comments and unknown keys, which are passed over.
    for (const std::string& line : ordered) {
        std::string refusal;
        const std::optional<CPreset> preset = ParsePreConfigLine(line, &refusal);
        if (!refusal.empty()) ReportRefusedPreset(line, std::move(refusal));
        if (!preset) continue;
        CPresetMap& map = preset->kind == EKind::Display   ? m_display
                          : preset->kind == EKind::Default ? m_default
                                                           : m_enforced;
        // Keeps an existing entry, which is why order decides. "ColorMode.enforced=color" followed
        // by "MONOCOLOR_PRINT=on" reaches this point with the group's gray first, so "OutputColor"
        // stays "Gray".
        map.try_emplace(preset->feature, preset->value);
    }
}

// Only the line is escaped, as it comes from outside; the reasons are fixed texts of this file.
std::string CPreConfigInfo::CRefusedPreset::Describe() const
{
    return "administrator preset \"" + Printable(line) + "\" refused: " + reason;
}

// The one place a refused preset is reported: into the refused list that the callers read. The
// trace log's line for it, Describe() of the entry, belongs here too.
void CPreConfigInfo::ReportRefusedPreset(std::string line, std::string reason)
{
    m_refused.push_back({std::move(line), std::move(reason)});
}

bool CPreConfigInfo::IsPlainWord(std::string_view text)
{
    // all_of is true for an empty range, so the empty text has to be turned away separately. The
    // ranges below are spelled out so that the locale has no say in what a letter is.
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

// Splits a line at its first dot and first equals sign, then checks kind, key and value in that
// order. Only a line with a known kind and key can be refused; for anything else the caller gets
// nothing and an empty reason.
std::optional<CPreConfigInfo::CPreset> CPreConfigInfo::ParsePreConfigLine(std::string_view line,
                                                                          std::string* refusal)
{
    // Cleared first, so a string reused from an earlier line cannot make this one look refused.
    if (refusal) refusal->clear();
    const size_t dot = line.find('.');
    const size_t equals = line.find('=');
    if (dot == std::string_view::npos || equals == std::string_view::npos || equals < dot)
        return std::nullopt;
    const std::string_view key = line.substr(0, dot);
    const std::string_view kind = line.substr(dot + 1, equals - dot - 1);
    std::string_view value = line.substr(equals + 1);
    const bool enforced = EqualsNoCase(kind, "enforced");
    const bool isDefault = EqualsNoCase(kind, "default");
    const bool display = EqualsNoCase(kind, "display");
    if (!enforced && !isDefault && !display) return std::nullopt;
    const auto keyRow = std::find_if(std::begin(kKeys), std::end(kKeys),
                                     [&](const CKey& row) { return EqualsNoCase(row.key, key); });
    if (keyRow == std::end(kKeys)) return std::nullopt;
    // Must come before the check of the characters, since IsPlainWord is false for an empty text
    // and would turn a blank setting into a refusal.
    if (value.empty()) return std::nullopt;

    // A value that could write text of its own into the description is never passed on,
    // whatever it would have meant, and the refusal says which line it was.
    if (!IsPlainWord(value)) {
        if (refusal) *refusal = "its value holds characters that an option name cannot hold";
        return std::nullopt;
    }

    // The words are shared by all keys, and the first match counts. "ColorMode.enforced=GRAY"
    // becomes "1" here and "Gray" through the key's table. A value that matches no word, such as
    // "512", stays as it is.
    for (const COption& word : kValueWords) {
        if (EqualsNoCase(value, word.option)) {
            value = word.number;
            break;
        }
    }

    // The map entry is named after the feature, not the key. The kind starts as Display and is
    // changed only in the branch below.
    CPreset preset{std::string(keyRow->feature), EKind::Display, {}};
    if (enforced || isDefault) {
        preset.kind = enforced ? EKind::Enforced : EKind::Default;
        if (keyRow->options.empty()) {
            preset.value = std::string(value) + "MB";
        } else {
            // A number outside the key's list, such as 7 for "ColorMode", gives no preset and no
            // refusal.
            const COption* option = FindNumber(keyRow->options, value);
            if (!option) return std::nullopt;
            preset.value = std::string(option->option);
        }
    } else if (display) {
        const COption* shown = FindNumber(kDisplayValues, value);
        if (!shown) return std::nullopt;
        preset.value = std::string(shown->option);
    } else {
        return std::nullopt;
    }
    return preset;
}

bool CPreConfigInfo::GetEnforcedOption(std::string_view feature, std::string& option) const
{
    // The map's transparent comparison takes the view directly. It is exact, so "outputcolor" does
    // not find "OutputColor".
    const auto found = m_enforced.find(feature);
    if (found == m_enforced.end()) return false;
    option = found->second;
    return true;
}

bool CPreConfigInfo::GetDefaultOption(std::string_view feature, std::string& option) const
{
    const auto found = m_default.find(feature);
    if (found == m_default.end()) return false;
    option = found->second;
    return true;
}

bool CPreConfigInfo::IsDisplayShown(std::string_view feature) const
{
    const auto found = m_display.find(feature);
    // A feature without a display entry is not reported as shown; the answer is true only for an
    // explicit "SHOW".
    return found != m_display.end() && found->second == "SHOW";
}

// Each map is walked in key order, so equal presets give the same text whatever order their lines
// had.
std::string CPreConfigInfo::BuildConstraintText() const
{
    std::string text;
    // The maps hold only what ParsePreConfigLine let through; an entry of any other form
    // would be no statement of this text's own, so it is never written.
    const auto writable = [](const std::string& feature, const std::string& value) {
        return IsPlainWord(feature) && IsPlainWord(value);
    };
    for (const auto& [feature, value] : m_display) {
        if (!writable(feature, value)) continue;
        text += "*ForcedConstraintsArray: PreConfig_" + feature + "_display_" + value + "\n";
        text += "{\n";
        text += "*Constraint: LIST(" + feature + ", " + value + ", NONE)\n";
        text += "}\n";
    }
    // A feature with both a default and an enforced entry gets two "*Feature:" blocks, this one
    // first and the enforced one after it.
    for (const auto& [feature, option] : m_default) {
        if (!writable(feature, option)) continue;
        text += "*Feature: " + feature + "\n";
        text += "{\n";
        text += "*DefaultOption: " + option + "\n";
        text += "}\n";
    }
    for (const auto& [feature, option] : m_enforced) {
        if (!writable(feature, option)) continue;
        // Feature and option joined, for instance "OutputColor.Gray": the option that each of the
        // three forced rules below puts back.
        const std::string target = feature + "." + option;
        text += "*Feature: " + feature + "\n";
        text += "{\n";
        text += "*DefaultOption: " + option + "\n";
        text += "}\n";
        text += "*ForcedConstraintsArray: PreConfig_" + feature + "_enforced_" + option + "\n";
        text += "{\n";
        // The ".!" form matches any option but the enforced one. The next two rules name the
        // opening of the settings and the start of printing instead of an option, so they do not
        // wait for a change of this feature.
        text += "*Constraint: LIST(" + feature + ".!" + option + ", SILENTCHANGE, " + target + ")\n";
        text += "*Constraint: LIST(AllProp:OPEN, SILENTCHANGE, " + target + ")\n";
        text += "*Constraint: LIST(Printing:START, SILENTCHANGE, " + target + ")\n";
        text += "}\n";
        // This set is an ordinary "*ConstraintsArray:", separate from the forced one: it dims the
        // other options, while the forced set changes the selection.
        text += "*ConstraintsArray: PreConfig_" + feature + "_dimout_" + option + "\n";
        text += "{\n";
        text += "*Constraint: LIST(" + feature + ".!" + option + ", DIMOUT, NONE)\n";
        text += "}\n";
    }
    return text;
}

bool CPreConfigInfo::CreateConstraintFile(std::u16string& path)
{
    CConstraintTextSource source;
    {
        std::lock_guard lock(g_sourceLock);
        // The function is copied under the lock and called after the lock is released. A source
        // that itself sets or clears the source would otherwise block on this non-recursive mutex.
        source = g_source;
    }
    const std::string text = source ? source(m_printer, m_configPath) : BuildConstraintText();
    if (text.empty()) return false;

    std::vector<WCHAR> folder(kTempPathChars);
    const DWORD length = GetTempPathW(kTempPathChars, folder.data());
    // On success the length excludes the NUL; for a buffer that is too small it is the size
    // needed. A value of 261 or more therefore means that the folder was not filled in.
    if (length == 0 || length >= kTempPathChars) return false;
    std::vector<WCHAR> name(MAX_PATH);
    // Made and written through one handle: between its making and its loading no other process
    // can have put a file of its own under that name.
    HANDLE file = PlvCreateTempFileW(folder.data(), u"DXD", name.data());
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool written = WriteWhole(file, text);
    // Closed whether or not the writing succeeded, so the handle never leaks. The result counts
    // too: a file that did not close properly is treated as not written.
    const bool closed = CloseHandle(file) != FALSE;
    const std::u16string made(name.data());
    if (!written || !closed) {
        DeleteFileW(made.c_str());
        return false;
    }
    // Assigned only after everything has succeeded, which leaves the caller's string untouched on
    // each failing path.
    path = made;
    return true;
}

} // namespace Zqpf
