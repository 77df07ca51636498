/*
 * Works out whether a zoomed page fits the sheets of its poster and picks the message to show.
 * CheckChange takes a snapshot of the watched settings with the proposed value in place of the
 * stored one, Evaluate calculates from that snapshot alone apart from the language, the poster
 * mode's map and the paper sizes, and ReportConflict turns the answer into a message. The snapshot
 * has to be taken first: with nothing recorded, Evaluate finds nothing to report.
 */
#include "ui/featurectrls/poster/CCstPosterChecker.h"

#include "framework/constraints/CCstMessage_Conflict.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/CPaperInfo.h"

#include "platform/errors.h"

#include <list>
#include <memory>

namespace Zqpf {

namespace {

// CheckChange indexes this table by the slots of m_watched, so the number of names and the size of
// that array have to change together.
constexpr const char* kWatchedNames[] = {"PaperSize",        "OutputPaperSize", "ApplicationZoom",
                                         "SpecifyZoomValue", "PageLayout",      "PosterMode"};

bool IsKvl(IDataMgr* data)
{
    std::string pdl;
    return SUCCEEDED(data->GetOptionString("PDLKind", pdl)) && pdl == "KVL";
}

// A number as the tolerant reader of settings reads it (leading blanks, a sign, hexadecimal after
// "0x", digits up to the first other character, none giving 0), but false where that reader
// would saturate or wrap: beyond 32 bits, or below zero.
bool ReadNumber(const std::string& text, INT64& value)
{
    size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos) {
        value = 0;
        return true;
    }
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        // The limit is tested after each digit, so the value before a step is below 2^32 and the
        // step cannot overflow 64 bits, however long the text is. "0x0102" gives 258, "12ab" gives
        // 12.
        value = value * base + digit;
        if (value > 0xFFFFFFFFLL) return false;
    }
    return !(negative && value != 0);
}

} // namespace

CCstPosterChecker::CCstPosterChecker(IDataMgr* data, HWND owner) : m_data(data), m_owner(owner) {}

bool CCstPosterChecker::CheckChange(const std::string& feature, const std::string& value)
{
    if (!m_data || !IsKvl(m_data)) return true;
    m_involved.clear();
    for (size_t i = 0; i < m_watched.size(); ++i) {
        m_watched[i].name = kWatchedNames[i];
        m_involved.push_back(&m_watched[i]);
    }
    // "DocProp" is not a watched name, so at the opening all six values come from the data
    // manager.
    m_opening = feature == "DocProp" && value == "OPEN";
    for (CWatched& entry : m_watched) {
        if (entry.name == feature)
            entry.value = value;
        else if (FAILED(m_data->GetOptionString(entry.name, entry.value)))
            return false;
    }
    return true;
}

std::string CCstPosterChecker::GetWatchedValue(const std::string& name) const
{
    for (const CWatched* entry : m_involved)
        if (entry->name == name) return entry->value;
    return {};
}

bool CCstPosterChecker::GetImageableSize(const std::string& paper, INT64& width, INT64& length)
{
    const std::string size = paper == "SameAsPaperSize" ? GetWatchedValue("PaperSize") : paper;
    const std::unique_ptr<CPaperInfo> info = CPaperInfo::Create(m_data->GetDeviceModelMgr(), size);
    if (!info) return false;
    width = info->GetImageableWidth();
    length = info->GetImageableLength();
    return true;
}

INT CCstPosterChecker::Evaluate()
{
    if (!m_data || !IsKvl(m_data) || m_involved.empty()) return kNothingToReport;
    std::list<std::string> map;
    INT64 code = 0;
    // The map is read before the layout is looked at, so an unreadable poster mode answers
    // kCannotEvaluate even with no poster chosen. ReportConflict stays silent for both answers.
    if (FAILED(
            m_data->GetOptionAttributeString("PosterMode", GetWatchedValue("PosterMode"), "*DdmMap:", map)) ||
        map.empty() || !ReadNumber(map.front(), code))
        return kCannotEvaluate;
    const INT64 across = (code >> 8) & 0xFF;
    const INT64 down = code & 0xFF;
    if (GetWatchedValue("PageLayout") != "Poster" || GetWatchedValue("ApplicationZoom") != "On")
        return kNothingToReport;

    const std::string in = GetWatchedValue("PaperSize");
    std::string out = GetWatchedValue("OutputPaperSize");
    if (out == "SameAsPaperSize") out = in;
    INT64 zoom = 0;
    if (!ReadNumber(GetWatchedValue("SpecifyZoomValue"), zoom)) return kCannotEvaluate;

    INT64 wi = 0, li = 0;
    if (!GetImageableSize(in, wi, li) || wi <= 0 || li <= 0) return kCannotEvaluate;
    INT64 wo = wi, lo = li;
    if (out != in && !GetImageableSize(out, wo, lo)) return kCannotEvaluate;

    // The zoom is a percentage: both sides are in hundredths of the paper unit. The factors are
    // at most 255, 2^32 and 2^31, so every product fits 64 bits.
    const bool turned = code == kTurnedPosterCode;
    // Spare room is the poster's side minus the enlarged page's side. Two by two sheets of 2000 by
    // 2900 with a page of the same size at 200% leave 400000 - 400000 = 0 across, an exact fit. On
    // a turned poster the sheets' length runs across and their width down, so the two sides change
    // places.
    const INT64 spareX = across * 100 * (turned ? lo : wo) - zoom * wi;
    const INT64 spareY = down * 100 * (turned ? wo : lo) - zoom * li;
    if (spareX < 0 || spareY < 0) return kPageLargerThanPoster;
    // A page that does not fit stays reported as such: a turned poster's spare length is only
    // judged when the page fits.
    if (turned) return spareY > wo * 100 ? kPosterLargerThanNeeded : kNothingToReport;
    // Both directions need a whole spare sheet. At 100% the same two by two poster leaves 200000
    // across and 290000 down, exactly one sheet each way, and counts as too large; a spare column
    // alone does not.
    return spareX >= wo * 100 && spareY >= lo * 100 ? kPosterLargerThanNeeded : kNothingToReport;
}

void CCstPosterChecker::ReportConflict(const std::string& feature, const std::string& value)
{
    // Evaluate comes before the list is narrowed below, because it looks up "PageLayout" and the
    // changed setting there and would find them empty afterwards. Another report therefore needs a
    // new CheckChange.
    const INT result = Evaluate();
    if (result != kPageLargerThanPoster && result != kPosterLargerThanNeeded) return;
    std::u16string modules;
    if (!m_data->GetDefaultResourceDLL("String", modules)) modules.clear();
    std::vector<const CWatched*> remaining;
    for (const CWatched* entry : m_involved)
        if (entry->name != "PageLayout" && entry->name != feature) remaining.push_back(entry);
    m_involved = remaining;
    CFeatureOptionPairs others;
    for (const CWatched* entry : remaining) others.push_back({entry->name, entry->value});

    if (result == kPageLargerThanPoster && !m_opening)
        (void)CCstMessage_25(*m_data, modules, m_owner).ShowDefault(feature, value, others);
    else if (result == kPageLargerThanPoster)
        (void)CCstMessage_34(*m_data, modules, m_owner).ShowMessage(others);
    else if (m_opening)
        (void)CCstMessage_35(*m_data, modules, m_owner).ShowMessage(others);
    else
        (void)CCstMessage_26(*m_data, modules, m_owner).ShowMessage(feature, value, others);
}

} // namespace Zqpf
