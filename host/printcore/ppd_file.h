#pragma once
// CPpdFile: a PPD file read with libcups's PPD API, the one place that calls it.
//
// Opening reads the whole file with libcups (ppdOpenFile, or ppdOpen over bytes in memory) and
// copies out what the PostScript core's stand-in answers from: the options in file order (the
// order of their groups and sub-groups) with their group, their kind of choice, their default
// and their choices, the page sizes, the custom page size, the constraints and the device
// fonts. A PPD that allows a custom page size gets the choice "Custom" of "PageSize" from
// libcups. The parsed file is
// kept open for the attributes (ppdFindAttr) and for the conflict check (ppdMarkOption,
// ppdConflicts), which marks choices in it.
//
// A PPD is outside input: a file that cannot be opened, that is larger than kPpdMaxFileSize, that
// holds more than libcups can read in time linear in its size (the limits below) or that libcups
// rejects gives a message naming the line and libcups's reason, never a crash. libcups grows
// its arrays (an option's choices, a group's options, the attributes) one element at a time,
// which costs time quadratic in their number wherever the allocator moves a growing block (the
// sanitizers' always does), and looks each option, group and page size up by walking all those
// before it, which is quadratic on every build. So the entries are counted in one pass over the
// bytes first (FindPpdExcess), and a file that holds too many never reaches libcups.
// Texts are UTF-8 (libcups converts them from the file's language encoding). One thread at a
// time.

#include "platform/types.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct ppd_file_s;

namespace plvcore {

inline constexpr size_t kPpdMaxFileSize = 16u << 20;
// What a PPD may hold, each far above what a printer's PPD holds: the choices of one option, and
// the named entries of any one keyword ("*Font Courier: ...", "*PaperDimension A4: ..."), at
// most kCoreMaxOptions (the 16 bits of a choice's index where it is stored); the options
// ("*OpenUI", "*JCLOpenUI"); the groups and sub-groups ("*OpenGroup", "*OpenSubGroup"); and
// the main keywords in all (every line that starts with "*" but for comments "*%").
inline constexpr size_t kPpdMaxChoices = 1024;
inline constexpr size_t kPpdMaxOptions = 1024;
inline constexpr size_t kPpdMaxGroups = 256;
inline constexpr size_t kPpdMaxEntries = 32768;
// The longest side of a custom page size a PPD may allow, in points (about 35 m).
inline constexpr float kPpdMaxCustomPoints = 100000.0f;

struct CPpdChoice
{
    std::string keyword;
    std::string text;
};

struct CPpdOption
{
    std::string keyword;
    std::string text;
    std::string group;  // the name of the group (not the sub-group) it belongs to
    std::string uiType; // "PickOne", "PickMany" or "Boolean"
    std::string defaultChoice;
    std::vector<CPpdChoice> choices;
};

// A page size in points: the sheet and its imageable area, measured from the lower left corner.
struct CPpdPageSize
{
    std::string name;
    float width = 0;
    float length = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;
    float top = 0;
};

// The custom page size a PPD allows ("*CustomPageSize", "*ParamCustomPageSize"), in points: the
// range of each parameter (width, height, width offset, height offset, orientation) with its
// order in the invocation, and the hardware margins ("*HWMargins": left, bottom, right, top). A
// PPD whose ranges hold no size (a minimum above its maximum, a length below 0 or beyond
// kPpdMaxCustomPoints, an orientation outside 0 to 3) allows none: `supported` is false.
struct CPpdCustomSize
{
    struct CParameter
    {
        int order = 0;
        float minimum = 0;
        float maximum = 0;
    };
    bool supported = false;
    CParameter parameters[5];
    float margins[4] = {0, 0, 0, 0};
    float maxMediaWidth = 0; // "*MaxMediaWidth", "*MaxMediaHeight"
    float maxMediaHeight = 0;
};

// Choice `choice1` of option `option1` cannot be marked with choice `choice2` of `option2`. An
// empty choice stands for every choice other than "None", "Off" and "False".
struct CPpdConstraint
{
    std::string option1;
    std::string choice1;
    std::string option2;
    std::string choice2;
};

// The limits FindPpdExcess checks; the defaults are the file's.
struct CPpdLimits
{
    size_t choices = kPpdMaxChoices;
    size_t options = kPpdMaxOptions;
    size_t groups = kPpdMaxGroups;
    size_t entries = kPpdMaxEntries;
};

// The first thing (in file order) of which the PPD text holds more than `limits` allow, as a
// message ("the option MediaType has more than 1024 choices", "more than 1024 options"); empty
// when there is none. Named entries are lines "*Keyword name...", counted per keyword; an
// option is opened by "*OpenUI *Option" or "*JCLOpenUI *Option", and its choices are the named
// entries of its keyword. One pass.
std::string FindPpdExcess(std::span<const BYTE> bytes, const CPpdLimits& limits = {});

class CPpdFile
{
public:
    // The PPD at the host path `path`, or in `bytes`. Null with the reason in `error`.
    static std::unique_ptr<CPpdFile> Open(const std::string& path, std::string& error);
    static std::unique_ptr<CPpdFile> Parse(std::span<const BYTE> bytes, std::string& error);
    ~CPpdFile();
    CPpdFile(const CPpdFile&) = delete;
    CPpdFile& operator=(const CPpdFile&) = delete;

    const std::vector<CPpdOption>& Options() const { return m_options; }
    const std::vector<CPpdPageSize>& PageSizes() const { return m_sizes; }
    const std::vector<CPpdConstraint>& Constraints() const { return m_constraints; }
    const std::vector<std::string>& Fonts() const { return m_fonts; }
    const CPpdCustomSize& CustomSize() const { return m_customSize; }

    // The value of the first main keyword `name` of the file (without its quotes); false when
    // the file has none.
    bool FindAttribute(const std::string& name, std::string& value) const;
    // Marks the defaults, then each (option, choice) given, and answers how many options libcups
    // finds in conflict (0: none).
    int CountConflicts(const std::vector<std::pair<std::string, std::string>>& marked);

private:
    explicit CPpdFile(ppd_file_s* ppd);
    // Checks the bytes (size, FindPpdExcess), then reads them with libcups; `source` names them in
    // messages.
    static std::unique_ptr<CPpdFile> Read(std::span<const BYTE> bytes, const std::string& source,
                                          std::string& error);
    static std::unique_ptr<CPpdFile> Adopt(ppd_file_s* ppd, const std::string& source, std::string& error);

    ppd_file_s* m_ppd;
    std::vector<CPpdOption> m_options;
    std::vector<CPpdPageSize> m_sizes;
    std::vector<CPpdConstraint> m_constraints;
    std::vector<std::string> m_fonts;
    CPpdCustomSize m_customSize;
};

} // namespace plvcore
