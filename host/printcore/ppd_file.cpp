#include "host/printcore/ppd_file.h"

#include "platform/system_library.h"

#include <cmath>
#include <fstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <sys/mman.h>
#include <unistd.h>

// libcups marks its PPD API deprecated in favour of its destination API, which knows nothing of
// PPD files; the PPD calls are still present and are what the PostScript core's stand-in needs.
// The warning is silenced for this file's calls alone.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace plvcore {

namespace {

// libcups and the two dozen libraries it needs are loaded when the first PPD is read, not at
// every start of the program: most jobs never read one.
#define PLV_CUPS_FUNCTIONS(X)                                                                                    \
    X(ppdOpen2) X(ppdClose) X(ppdLastError) X(ppdErrorString) X(ppdFindAttr) X(ppdFindCustomOption)            \
    X(ppdFindCustomParam) X(ppdMarkDefaults) X(ppdMarkOption) X(ppdConflicts) X(cupsFileOpenFd) X(cupsFileClose)

PLV_SYSTEM_LIBRARY(CCups, CupsLibrary, "libcups.so.2", PLV_CUPS_FUNCTIONS)

// The library's calls, loaded once a process (never unloaded); null when it cannot be loaded.
const CCups* Cups()
{
    return CupsLibrary().loaded ? &CupsLibrary() : nullptr;
}

std::string Reason(const std::string& source)
{
    if (!Cups()) return source + " cannot be read: libcups.so.2 cannot be loaded";
    int line = 0;
    const ppd_status_t status = Cups()->ppdLastError(&line);
    std::string reason = Cups()->ppdErrorString(status);
    if (status == PPD_FILE_OPEN_ERROR) return source + " cannot be read";
    return source + ": line " + std::to_string(line) + ": " + reason;
}

const char* UiType(ppd_ui_t ui)
{
    switch (ui) {
    case PPD_UI_BOOLEAN:
        return "Boolean";
    case PPD_UI_PICKMANY:
        return "PickMany";
    case PPD_UI_PICKONE:
    default:
        return "PickOne";
    }
}

void AddOptions(const ppd_group_t& group, const std::string& groupName, std::vector<CPpdOption>& out)
{
    for (int i = 0; i < group.num_options; ++i) {
        const ppd_option_t& source = group.options[i];
        CPpdOption option;
        option.keyword = source.keyword;
        option.text = source.text;
        option.group = groupName;
        option.uiType = UiType(source.ui);
        option.defaultChoice = source.defchoice;
        for (int c = 0; c < source.num_choices; ++c)
            option.choices.push_back({source.choices[c].choice, source.choices[c].text});
        out.push_back(std::move(option));
    }
    for (int s = 0; s < group.num_subgroups; ++s) AddOptions(group.subgroups[s], groupName, out);
}

} // namespace

CPpdFile::CPpdFile(ppd_file_s* ppd) : m_ppd(ppd) {}

CPpdFile::~CPpdFile()
{
    Cups()->ppdClose(m_ppd);
}

std::unique_ptr<CPpdFile> CPpdFile::Adopt(ppd_file_s* ppd, const std::string& source, std::string& error)
{
    if (!ppd) {
        error = Reason(source);
        return nullptr;
    }
    std::unique_ptr<CPpdFile> file;
    try {
        file.reset(new CPpdFile(ppd));
    } catch (...) {
        Cups()->ppdClose(ppd);
        throw;
    }
    for (int g = 0; g < ppd->num_groups; ++g)
        AddOptions(ppd->groups[g], ppd->groups[g].name, file->m_options);
    for (int i = 0; i < ppd->num_sizes; ++i) {
        const ppd_size_t& s = ppd->sizes[i];
        file->m_sizes.push_back({s.name, s.width, s.length, s.left, s.bottom, s.right, s.top});
    }
    for (int i = 0; i < ppd->num_consts; ++i) {
        const ppd_const_t& c = ppd->consts[i];
        file->m_constraints.push_back({c.option1, c.choice1, c.option2, c.choice2});
    }
    for (int i = 0; i < ppd->num_fonts; ++i)
        if (ppd->fonts[i]) file->m_fonts.emplace_back(ppd->fonts[i]);
    if (ppd->variable_sizes) {
        CPpdCustomSize& custom = file->m_customSize;
        custom.supported = true;
        for (int i = 0; i < 4; ++i) custom.margins[i] = ppd->custom_margins[i];
        custom.maxMediaWidth = ppd->custom_max[0];
        custom.maxMediaHeight = ppd->custom_max[1];
        // Without "*ParamCustomPageSize" the sizes range over the media limits.
        custom.parameters[0] = {1, ppd->custom_min[0], ppd->custom_max[0]};
        custom.parameters[1] = {2, ppd->custom_min[1], ppd->custom_max[1]};
        custom.parameters[2] = {3, 0, 0};
        custom.parameters[3] = {4, 0, 0};
        custom.parameters[4] = {5, 0, 0};
        static constexpr const char* kNames[] = {"Width", "Height", "WidthOffset", "HeightOffset",
                                                 "Orientation"};
        if (ppd_coption_t* option = Cups()->ppdFindCustomOption(ppd, "PageSize")) {
            for (int i = 0; i < 5; ++i) {
                const ppd_cparam_t* param = Cups()->ppdFindCustomParam(option, kNames[i]);
                if (!param) continue;
                if (param->type == PPD_CUSTOM_INT)
                    custom.parameters[i] = {param->order, float(param->minimum.custom_int),
                                            float(param->maximum.custom_int)};
                else if (param->type == PPD_CUSTOM_POINTS)
                    custom.parameters[i] = {param->order, param->minimum.custom_points,
                                            param->maximum.custom_points};
                else if (param->type == PPD_CUSTOM_REAL)
                    custom.parameters[i] = {param->order, param->minimum.custom_real,
                                            param->maximum.custom_real};
            }
        }
        // Ranges that hold no size (a minimum above its maximum, lengths below 0 or beyond
        // kPpdMaxCustomPoints, an orientation outside 0 to 3) allow no custom page size.
        for (int i = 0; i < 5; ++i) {
            const CPpdCustomSize::CParameter& p = custom.parameters[i];
            const float high = i == 4 ? 3.0f : kPpdMaxCustomPoints;
            if (!(std::isfinite(p.minimum) && std::isfinite(p.maximum) && 0.0f <= p.minimum &&
                  p.minimum <= p.maximum && p.maximum <= high))
                custom.supported = false;
        }
    }
    return file;
}

std::string FindPpdExcess(std::span<const BYTE> bytes, const CPpdLimits& limits)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::unordered_set<std::string_view> options;        // the options opened so far
    std::unordered_map<std::string_view, size_t> named; // the named entries of each keyword
    size_t entries = 0, groups = 0;
    const auto keywordAt = [](std::string_view line) {
        // "*Keyword" up to a blank, a tab or a colon; empty for a line that is no main keyword.
        if (line.empty() || line.front() != '*') return std::string_view();
        const size_t end = line.find_first_of(" \t:", 1);
        return line.substr(1, (end == std::string_view::npos ? line.size() : end) - 1);
    };
    const auto more = [](size_t limit, const char* what) {
        return "more than " + std::to_string(limit) + " " + what;
    };
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const std::string_view keyword = keywordAt(line);
        if (keyword.empty() || keyword.front() == '%') continue;
        if (++entries > limits.entries) return more(limits.entries, "main keywords");
        if (keyword == "OpenGroup" || keyword == "OpenSubGroup") {
            if (++groups > limits.groups) return more(limits.groups, "groups");
            continue;
        }
        if (keyword.size() + 1 >= line.size()) continue;
        const std::string_view rest = line.substr(keyword.size() + 1);
        if (keyword == "OpenUI" || keyword == "JCLOpenUI") {
            const size_t start = rest.find('*');
            if (start == std::string_view::npos) continue;
            std::string_view opened = keywordAt(rest.substr(start));
            if (const size_t slash = opened.find('/'); slash != std::string_view::npos)
                opened = opened.substr(0, slash);
            if (opened.empty()) continue;
            // An option opened again goes on with its choices, as libcups reads it.
            if (options.insert(opened).second && options.size() > limits.options)
                return more(limits.options, "options");
            continue;
        }
        // A line of a named entry: the keyword, a blank and the name (a colon right after the
        // keyword is a plain value, such as "*DefaultPageSize: A4"). An option's choices are
        // such lines, and so are the fonts, the page sizes' dimensions and imageable areas, and
        // the choices of an option libcups makes itself (a page size outside "*OpenUI"): each
        // keyword's are counted.
        if (line[keyword.size() + 1] == ':') continue;
        if (++named[keyword] > limits.choices)
            return options.contains(keyword)
                       ? "the option " + std::string(keyword) + " has " + more(limits.choices, "choices")
                       : "the keyword " + std::string(keyword) + " names " + more(limits.choices, "entries");
    }
    return {};
}

std::unique_ptr<CPpdFile> CPpdFile::Open(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = path + " cannot be read";
        return nullptr;
    }
    const UINT64 size = static_cast<UINT64>(in.tellg());
    if (size > kPpdMaxFileSize) {
        error = path + " cannot be read: it is larger than " + std::to_string(kPpdMaxFileSize) + " bytes";
        return nullptr;
    }
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = path + " cannot be read";
        return nullptr;
    }
    if (bytes.empty()) {
        error = path + ": the PPD is empty";
        return nullptr;
    }
    return Read(bytes, path, error);
}

std::unique_ptr<CPpdFile> CPpdFile::Parse(std::span<const BYTE> bytes, std::string& error)
{
    if (bytes.empty()) {
        error = "the PPD is empty";
        return nullptr;
    }
    if (bytes.size() > kPpdMaxFileSize) {
        error = "the PPD is larger than " + std::to_string(kPpdMaxFileSize) + " bytes";
        return nullptr;
    }
    return Read(bytes, "the PPD", error);
}

std::unique_ptr<CPpdFile> CPpdFile::Read(std::span<const BYTE> bytes, const std::string& source,
                                         std::string& error)
{
    if (std::string excess = FindPpdExcess(bytes); !excess.empty()) {
        error = source + ": " + excess;
        return nullptr;
    }
    const CCups* cups = Cups();
    if (!cups) {
        error = source + " cannot be read: libcups.so.2 cannot be loaded";
        return nullptr;
    }
    // libcups reads from a file descriptor: an anonymous file in memory holds the bytes.
    const int fd = memfd_create("ppd", MFD_CLOEXEC);
    if (fd < 0) {
        error = source + " cannot be read";
        return nullptr;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            close(fd);
            error = source + " cannot be read";
            return nullptr;
        }
        done += static_cast<size_t>(n);
    }
    cups_file_t* file = lseek(fd, 0, SEEK_SET) == 0 ? cups->cupsFileOpenFd(fd, "r") : nullptr;
    if (!file) {
        close(fd);
        error = source + " cannot be read";
        return nullptr;
    }
    ppd_file_t* ppd = cups->ppdOpen2(file);
    cups->cupsFileClose(file);
    return Adopt(ppd, source, error);
}

bool CPpdFile::FindAttribute(const std::string& name, std::string& value) const
{
    const ppd_attr_t* attr = Cups()->ppdFindAttr(m_ppd, name.c_str(), nullptr);
    if (!attr) return false;
    value = attr->value ? attr->value : "";
    return true;
}

int CPpdFile::CountConflicts(const std::vector<std::pair<std::string, std::string>>& marked)
{
    Cups()->ppdMarkDefaults(m_ppd);
    for (const auto& [option, choice] : marked) Cups()->ppdMarkOption(m_ppd, option.c_str(), choice.c_str());
    return Cups()->ppdConflicts(m_ppd);
}

} // namespace plvcore

#pragma GCC diagnostic pop
