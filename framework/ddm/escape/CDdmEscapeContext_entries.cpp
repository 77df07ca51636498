// The session's named entries: the paper-margin entries and the watermarks.
#include "framework/ddm/escape/CDdmEscapeContext.h"

#include "framework/ddm/CDeviceModelMgrDdm.h"
#include "framework/ddm/escape/CWatermarkSnapshot.h"
#include "framework/ddm/escape/packet_bytes.h"
#include "framework/ddm/watermarks/CWaterMarkPreDef.h"
#include "framework/ddm/watermarks/CWaterMarkUserDef.h"
#include "framework/foundation/strings.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/CDataMgr.h"

#include "platform/errors.h"

#include <algorithm>

namespace Zqpf {

namespace {

// The value of a _PaperSize option whose slot holds no paper. Listing and lookup skip such a slot,
// ApplyMarginEntry claims the first one for a new paper, and DeleteMarginEntry writes this value
// back to free a slot.
constexpr const char* kNotDefined = "NotDefined";
constexpr std::string_view kPaperEntryMark = "_PaperSize";
constexpr std::string_view kOtherEntryMark = "_OtherSize";
// The _OtherSize entry has no paper number, so callers address it by this fixed name.
constexpr const char* kOtherEntryName = "0";

// The margin features of an entry, by the extra value they stand for, in the order they are
// read and written: in portrait left, top, bottom, right; in any other orientation bottom,
// left, right, top (the extra values are seen in the DEVMODE's orientation).
struct CMarginSide
{
    // Appended to an entry's base name to form the option name: base "Margins" with "_Left" gives
    // "Margins_Left".
    const char* suffix;
    // Index into m_extraValues.
    size_t extra;
};
constexpr CMarginSide kPortrait[] = {{"_Left", 0}, {"_Top", 1}, {"_Bottom", 3}, {"_Right", 2}};
constexpr CMarginSide kTurned[] = {{"_Bottom", 0}, {"_Left", 1}, {"_Right", 3}, {"_Top", 2}};

// The sides in the order of the DEVMODE's orientation; none when it cannot be read.
std::span<const CMarginSide> MarginSides(CDeviceModelMgrDdm* model, DEVMODEW* devmode, DWORD size)
{
    const char* orientation = nullptr;
    // A missing model gives the same empty result as an unreadable orientation, so callers that
    // test for an empty span may use the model afterwards.
    if (!model || model->GetOptionFromDevmode(devmode, size, "Orientation", &orientation) != S_OK || !orientation)
        return {};
    // The spans point at constants with static storage, so they stay valid after the return. Any
    // orientation other than "Portrait" takes the turned order.
    if (std::string_view(orientation) == "Portrait") return kPortrait;
    return kTurned;
}

// The mark may stand anywhere in the name, and the base is what comes before its first occurrence:
// "X_PaperSize" gives "X". The base stays untouched when the mark is missing.
bool IsPaperEntry(const std::string& name, std::string* base)
{
    const size_t at = name.find(kPaperEntryMark);
    if (at == std::string::npos) return false;
    if (base) *base = name.substr(0, at);
    return true;
}

// A name that holds both marks counts as a paper entry, so no entry falls into both groups.
bool IsOtherEntry(const std::string& name)
{
    return name.find(kOtherEntryMark) != std::string::npos && name.find(kPaperEntryMark) == std::string::npos;
}

// The entry's paper, or false when it cannot be read.
bool EntryPaper(IDeviceModelMgr& model, const std::string& entry, std::string* paper)
{
    return model.GetOptionString(entry, *paper) == S_OK;
}

// Turns the model's paper option into the number by which callers name the entry. MarginListNames
// hands out this form and FindMarginEntry compares with it, so both have to go through here.
std::string PaperNumber(IDeviceModelMgr& model, const std::string& paper)
{
    std::string number;
    GetDdmValueOfFeature(number, &model, paper);
    return number;
}

} // namespace

// --- paper-margin entries -----------------------------------------------------------------------

std::vector<std::string> CDdmEscapeContext::MarginListNames()
{
    std::vector<std::string> names;
    for (const std::string& entry : m_marginEntries) {
        std::string paper;
        // An entry that cannot be read is left out of the list, whereas FindMarginEntry reports it
        // as a failure.
        if (!IsPaperEntry(entry, nullptr) || !m_model || !EntryPaper(*m_model, entry, &paper) || paper == kNotDefined)
            continue;
        names.push_back(PaperNumber(*m_model, paper));
    }
    // The fixed name comes last, after the papers, and is added even when no paper is set.
    names.push_back(kOtherEntryName);
    return names;
}

// Passes an empty span to PutNameList, so that just the needed size comes back. The names are
// built by the same call as in GetMarginList, which keeps size and content in step while the
// entries do not change.
INT32 CDdmEscapeContext::QueryMarginListSize(DWORD* size)
{
    bool written = false;
    *size = PutNameList({}, MarginListNames(), &written);
    return DDMESC_OK;
}

INT32 CDdmEscapeContext::GetMarginList(std::span<BYTE> data)
{
    bool written = false;
    (void)PutNameList(data, MarginListNames(), &written);
    // PutNameList reports through the flag whether the list went into the buffer; its returned
    // size is not needed here.
    return written ? DDMESC_OK : DDMESC_ERR_TOO_SMALL;
}

// Gives 1 and the base name when the entry is found, 0 when no entry has that name, and a negative
// error when a paper option cannot be read. Entries are tried in order, so an unreadable one ends
// the search even if a later one would match.
INT32 CDdmEscapeContext::FindMarginEntry(const std::string& name, std::string* base)
{
    for (const std::string& entry : m_marginEntries) {
        std::string paperBase;
        if (IsOtherEntry(entry)) {
            if (name == kOtherEntryName) {
                *base = "Margins";
                return 1;
            }
            // Under any other name this entry cannot match, and it has no paper option to read.
            continue;
        }
        if (!IsPaperEntry(entry, &paperBase)) continue;
        std::string paper;
        if (!m_model || !EntryPaper(*m_model, entry, &paper)) return DDMESC_ERR_FAILED;
        // A free slot has no paper number to compare, so it is passed over before the conversion.
        if (paper == kNotDefined) continue;
        if (PaperNumber(*m_model, paper) == name) {
            *base = paperBase;
            return 1;
        }
    }
    return 0;
}

// Copies the entry's margins from the model into m_extraValues. Both "not found" (0) and an error
// (negative) are failures here, unlike in ApplyMarginEntry, where 0 means that a slot has to be
// claimed.
INT32 CDdmEscapeContext::AccessMarginEntry(const std::string& name)
{
    std::string base;
    const INT32 found = FindMarginEntry(name, &base);
    if (found != 1) return DDMESC_ERR_FAILED;
    return LoadMarginValues(base);
}

// Writes m_extraValues to the named entry. An existing entry is overwritten; for a new paper the
// first slot holding "NotDefined" is taken, so two slots do not end up with the same paper number.
INT32 CDdmEscapeContext::ApplyMarginEntry(const std::string& name)
{
    std::string base;
    const INT32 found = FindMarginEntry(name, &base);
    if (found < 0) return DDMESC_ERR_FAILED;
    if (found == 1) return StoreMarginValues(base);
    if (!m_model) return DDMESC_ERR_FAILED;
    for (const std::string& entry : m_marginEntries) {
        if (!IsPaperEntry(entry, &base)) continue;
        std::string paper;
        if (!EntryPaper(*m_model, entry, &paper)) return DDMESC_ERR_FAILED;
        if (paper != kNotDefined) continue;
        std::string wanted;
        // The reverse of PaperNumber: from the number to the feature value the option takes. A
        // number without a paper is recognised by the result "NotDefined", which must not be
        // stored, as it would mark the slot as free.
        GetFeatureValueOfDdm(wanted, m_model.get(), name);
        if (wanted == kNotDefined) return DDMESC_ERR_UNKNOWN_PAPER;
        if (m_model->SetOptionString(entry, wanted) != S_OK) return DDMESC_ERR_FAILED;
        return StoreMarginValues(base);
    }
    // Reached when all paper slots are taken.
    return DDMESC_ERR_FAILED;
}

// Frees the slot by resetting its paper option; the margin options keep their numbers until the
// slot is claimed again. The _OtherSize entry is passed over, so it cannot be removed this way.
INT32 CDdmEscapeContext::DeleteMarginEntry(const std::string& name)
{
    if (!m_model) return DDMESC_ERR_FAILED;
    for (const std::string& entry : m_marginEntries) {
        if (!IsPaperEntry(entry, nullptr)) continue;
        std::string paper;
        if (!EntryPaper(*m_model, entry, &paper)) return DDMESC_ERR_FAILED;
        if (paper == kNotDefined || PaperNumber(*m_model, paper) != name) continue;
        return m_model->SetOptionString(entry, kNotDefined) == S_OK ? DDMESC_OK : DDMESC_ERR_FAILED;
    }
    return DDMESC_ERR_FAILED;
}

// Reads the four margin options in the order of the orientation. In portrait with base "Margins",
// Margins_Left goes to extra value 0, Margins_Top to 1, Margins_Bottom to 3 and Margins_Right to
// 2; when turned, Margins_Bottom goes to 0.
INT32 CDdmEscapeContext::LoadMarginValues(const std::string& base)
{
    const std::span<const CMarginSide> sides = MarginSides(m_model.get(), Devmode(), m_devmodeSize);
    // An empty span also covers a missing model, which is why m_model is used below without a test
    // of its own.
    if (sides.empty()) return DDMESC_ERR_FAILED;
    for (const CMarginSide& side : sides) {
        INT value = 0;
        if (m_model->GetOptionInt(base + side.suffix, value) != S_OK) return DDMESC_ERR_FAILED;
        m_extraValues[side.extra] = static_cast<SHORT>(value);
    }
    return DDMESC_OK;
}

// The counterpart of LoadMarginValues. Both take their sides from MarginSides, so values loaded
// and stored under the same orientation return to the options they came from.
INT32 CDdmEscapeContext::StoreMarginValues(const std::string& base)
{
    const std::span<const CMarginSide> sides = MarginSides(m_model.get(), Devmode(), m_devmodeSize);
    if (sides.empty()) return DDMESC_ERR_FAILED;
    for (const CMarginSide& side : sides)
        if (m_model->SetOptionInt(base + side.suffix, m_extraValues[side.extra]) != S_OK) return DDMESC_ERR_FAILED;
    return DDMESC_OK;
}

// --- watermarks ---------------------------------------------------------------------------------

namespace {

// Predefined marks come first, then the user's, each group in the sorted order of its map.
std::vector<std::string> WatermarkNames(const std::map<std::string, WATERMARK_RECORD>& predefined,
                                        const std::map<std::string, WATERMARK_RECORD>& user)
{
    std::vector<std::string> names;
    for (const auto& [name, record] : predefined) names.push_back(name);
    for (const auto& [name, record] : user) names.push_back(name);
    return names;
}

} // namespace

INT32 CDdmEscapeContext::QueryWatermarkListSize(DWORD* size)
{
    bool written = false;
    *size = PutNameList({}, WatermarkNames(m_predefinedWatermarks, m_userWatermarks), &written);
    return DDMESC_OK;
}

INT32 CDdmEscapeContext::GetWatermarkList(std::span<BYTE> data)
{
    bool written = false;
    (void)PutNameList(data, WatermarkNames(m_predefinedWatermarks, m_userWatermarks), &written);
    return written ? DDMESC_OK : DDMESC_ERR_TOO_SMALL;
}

// Makes the named mark the model's current one: the record goes into the model's watermark
// options, then its name into "wmName". Predefined marks are searched first, so they win over a
// user mark of the same name.
INT32 CDdmEscapeContext::AccessWatermarkEntry(const std::string& name)
{
    auto found = m_predefinedWatermarks.find(name);
    if (found == m_predefinedWatermarks.end()) {
        found = m_userWatermarks.find(name);
        if (found == m_userWatermarks.end()) return DDMESC_ERR_NO_WATERMARK;
    }
    if (!m_model) return DDMESC_ERR_FAILED;
    CWatermarkInfo info(m_model.get());
    info.SetWatermark(found->second);
    if (!info.Save()) return DDMESC_ERR_FAILED;
    return m_model->SetOptionString("wmName", AnsiToUtf8(name)) == S_OK ? DDMESC_OK : DDMESC_ERR_FAILED;
}

// Captures the model's current watermark options under the name, replacing a user mark that
// already has it. Names of predefined marks are refused. The change stays in the session's map
// until SaveWatermarks writes it.
INT32 CDdmEscapeContext::ApplyWatermarkEntry(const std::string& name)
{
    if (m_predefinedWatermarks.count(name) || !m_model) return DDMESC_ERR_FAILED;
    WATERMARK_RECORD record{};
    CWatermarkInfo info(m_model.get());
    if (!info.GetWatermark(&record)) return DDMESC_ERR_FAILED;
    m_userWatermarks[name] = record;
    return DDMESC_OK;
}

INT32 CDdmEscapeContext::DeleteWatermarkEntry(const std::string& name)
{
    return m_userWatermarks.erase(name) ? DDMESC_OK : DDMESC_ERR_NO_WATERMARK;
}

// Loads each stored mark into the model and reads it back from there as a record. This overwrites
// the model's current watermark options, so they are kept in a snapshot and restored at the end.
bool CDdmEscapeContext::LoadWatermarks()
{
    if (!m_model) return false;
    CDataMgr facade;
    facade.SetDeviceModelMgr(m_model.get());
    m_model->SetContext(m_printer);
    CWatermarkSnapshot snapshot(m_model.get());
    (void)snapshot.Take();
    bool all = true;
    const auto add = [&](std::map<std::string, WATERMARK_RECORD>& map, const std::u16string& name) {
        // The list is of names each ended by a NUL: a stored mark whose name is empty or holds
        // a NUL cannot be named in it, and is left out.
        const std::string ansi = WStringToAnsi(name);
        // This skip leaves the result true, unlike a record that cannot be read.
        if (ansi.empty() || ansi.find('\0') != std::string::npos) return;
        WATERMARK_RECORD record{};
        CWatermarkInfo info(m_model.get());
        if (!info.GetWatermark(&record)) {
            all = false;
            return;
        }
        // emplace keeps the first record when two stored names become the same ANSI name.
        map.emplace(ansi, record);
    };
    if (CWaterMarkPreDef* predefined = CWaterMarkPreDef::GetInstance(&facade)) {
        for (const std::u16string& name : predefined->GetNameList())
            if (predefined->Load(&facade, name) == S_OK) add(m_predefinedWatermarks, name);
    }
    if (CWaterMarkUserDef* user = CWaterMarkUserDef::GetInstance(&facade)) {
        std::vector<std::u16string> names;
        (void)user->GetNameList(names);
        for (const std::u16string& name : names)
            if (user->Load(&facade, name) == S_OK) add(m_userWatermarks, name);
    }
    snapshot.Restore();
    return all;
}

bool CDdmEscapeContext::SaveWatermarks()
{
    if (!m_model) return false;
    CDataMgr facade;
    facade.SetDeviceModelMgr(m_model.get());
    m_model->SetContext(m_printer);
    CWatermarkSnapshot snapshot(m_model.get());
    (void)snapshot.Take();
    bool all = true;
    if (CWaterMarkUserDef* user = CWaterMarkUserDef::GetInstance(&facade)) {
        std::vector<std::u16string> stored;
        (void)user->GetNameList(stored);
        for (const std::u16string& name : stored)
            if (!m_userWatermarks.count(WStringToAnsi(name))) (void)user->Delete(name);
        // The store saves from the model under a given name, so each record is first written into
        // the model's options. The snapshot taken above undoes that afterwards.
        for (const auto& [name, record] : m_userWatermarks) {
            CWatermarkInfo info(m_model.get());
            info.SetWatermark(record);
            if (info.Save() && user->Save(&facade, AnsiToWString(name)) != S_OK) all = false;
        }
    }
    snapshot.Restore();
    return all;
}

} // namespace Zqpf
