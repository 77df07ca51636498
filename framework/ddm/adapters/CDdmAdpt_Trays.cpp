/*
 * Reads and writes the paper attributes of the tray slots. A request first has its identifier
 * exchanged according to the selected high-capacity feeder, then finds its row in a table built on
 * first use, and the row's kind decides how the option text of the row's feature becomes a number
 * or the reverse. Paper size has its own pair of methods because it also draws on the list of
 * forms and on the slot's width and length. Settings read or written on the way go back through
 * the manager under the caller's identifier, since they are exchanged again there. Apart from the
 * constant table no state is kept.
 */
#include "framework/ddm/adapters/CDdmAdpt_Trays.h"

#include "framework/foundation/strings.h"
#include "framework/model/forms/CForm.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

namespace Zqpf {

namespace {

// These values are the kind in the table rows. Width and length have no case of their own in the
// switches below and fall to the default branch, so a further kind needs its own case in both.
enum ETrayKind : INT
{
    kSize = 1,
    kDirection = 2,
    kType = 3,
    kWidth = 4,
    kLength = 5,
    kColour = 6
};

// The slot's paper codes.
constexpr INT kNotThere = 273;
constexpr INT kOwnSize = 275;
constexpr INT kUnlistedType = 28;
// The forms use two separate ranges, 262 to 266 and 287 to 301, which leave 273 and 275 free for
// their own meanings. A position therefore needs the right base: position 4 is 266 and position 5
// is 287.
constexpr INT kFirstForms = 262; // the first five shared forms
constexpr INT kLaterForms = 287; // the sixth to the twentieth

// The identifiers of slots 16 to 20 do not follow on from slot 15, so each kind carries two
// starting points.
struct CTrayBlock
{
    INT kind;
    const char* prefix;
    WORD first;      // slot 1
    WORD firstLater; // slot 16
};
constexpr CTrayBlock kBlocks[] = {
    {kSize, "PaperSize", 6145, 6220},    {kDirection, "PaperDirection", 6160, 6235},
    {kType, "PaperType", 6175, 6250},    {kWidth, "PaperWidth", 6190, 6265},
    {kLength, "PaperLength", 6205, 6280}, {kColour, "PaperColor", 6295, 6310},
};

// The tray of slot s in the feature names: 1 to 7, and 8 for slot 11; 0 for none.
int TrayOfSlot(int slot)
{
    return slot <= 7 ? slot : slot == 11 ? 8 : 0;
}

// The rows point into the names, so the two must live together and the names must not change once
// the rows exist.
struct CTrayTable
{
    std::vector<CTrayAttribute> rows;
    std::vector<std::string> names; // the features' names, kept for the rows' pointers
};

const CTrayTable& TrayTable()
{
    // Built once, on the first call. Returning the local keeps the row pointers valid, because
    // moving a vector hands over its buffer and leaves the strings where they are.
    static const CTrayTable table = [] {
        CTrayTable made;
        made.names.reserve(6 * 20);
        for (const CTrayBlock& block : kBlocks)
            for (int slot = 1; slot <= 20; ++slot) {
                const int tray = TrayOfSlot(slot);
                // A slot without a tray gets an empty name, which keeps the names in step with the
                // slots; the row turns it into a null feature.
                made.names.push_back(tray ? std::string(block.prefix) + "_Tray" + std::to_string(tray) : "");
            }
        // The rows are made in a second pass, when no further name can be added and move the
        // strings they point to. The loops must run in the same order as above for the running
        // index to match.
        size_t name = 0;
        for (const CTrayBlock& block : kBlocks)
            for (int slot = 1; slot <= 20; ++slot, ++name) {
                // For paper size, slot 15 gives 6145 + 14 = 6159, and slot 16 gives 6220 + 0.
                const WORD id = static_cast<WORD>(slot <= 15 ? block.first + slot - 1 : block.firstLater + slot - 16);
                const std::string& feature = made.names[name];
                made.rows.push_back({id, feature.empty() ? nullptr : feature.c_str(), block.kind});
            }
        return made;
    }();
    return table;
}

struct CExchange
{
    WORD from;
    WORD to;
};
// Each pair in both directions, the six kinds in the order size, direction, type, width,
// length, colour.
constexpr CExchange kHcf2[] = {{6221, 6151}, {6151, 6221}, {6236, 6166}, {6166, 6236}, {6251, 6181}, {6181, 6251},
                               {6266, 6196}, {6196, 6266}, {6281, 6211}, {6211, 6281}, {6311, 6301}, {6301, 6311}};
constexpr CExchange kHcf1A3[] = {{6220, 6151}, {6151, 6220}, {6235, 6166}, {6166, 6235}, {6250, 6181}, {6181, 6250},
                                 {6265, 6196}, {6196, 6265}, {6280, 6211}, {6211, 6280}, {6310, 6301}, {6301, 6310}};
constexpr CExchange kHcf2A3[] = {{6222, 6151}, {6151, 6222}, {6237, 6166}, {6166, 6237}, {6252, 6181}, {6181, 6252},
                                 {6267, 6196}, {6196, 6267}, {6282, 6211}, {6211, 6282}, {6312, 6301}, {6301, 6312},
                                 {6223, 6155}, {6155, 6223}, {6238, 6170}, {6170, 6238}, {6253, 6185}, {6185, 6253},
                                 {6268, 6200}, {6200, 6268}, {6283, 6215}, {6215, 6283}, {6313, 6305}, {6305, 6313}};

// Only the first member of a pair is compared, so a swap works both ways only because the tables
// list both directions. An identifier without a pair comes back unchanged.
template <size_t N> WORD Partner(const CExchange (&table)[N], WORD id)
{
    for (const CExchange& pair : table)
        if (pair.from == id) return pair.to;
    return id;
}

// The forms, shared ones first, then the user's.
std::vector<CFormInfo> FormList(IDeviceModelMgr* manager)
{
    std::vector<CFormInfo> forms;
    (void)CForm::GetInstance(manager)->GetForms(forms, CForm::kCommonForms | CForm::kLocalForms, false);
    // The result of the call is not passed on; callers must cope with an empty or short list,
    // which they treat as a form not found.
    return forms;
}

// A form's side in whole millimetres (the stores keep micrometres).
INT FormMillimetres(INT32 micrometres)
{
    return micrometres / 1000;
}

// The difference is taken in 64 bits because the slot's dimensions are arbitrary integers. Exactly
// 10 still counts as near.
bool Near(INT a, INT b)
{
    return std::abs(static_cast<long long>(a) - b) <= 10;
}

} // namespace

// The row belongs to the static table, so the pointer stays valid and must not be freed.
const CTrayAttribute* CDdmAdpt_PaperInDevice::FindTrayAttribute(WORD id)
{
    for (const CTrayAttribute& row : TrayTable().rows)
        if (row.id == id) return &row;
    return nullptr;
}

void CDdmAdpt_PaperInDevice::AppendSupportedIds(std::list<WORD>& ids)
{
    for (WORD i = 0; i < 15; ++i)
        for (WORD first : {6190, 6205, 6145, 6160, 6175, 6295}) ids.push_back(static_cast<WORD>(first + i));
    for (WORD i = 0; i < 5; ++i)
        for (WORD first : {6265, 6280, 6220, 6235, 6250, 6310}) ids.push_back(static_cast<WORD>(first + i));
}

bool CDdmAdpt_PaperInDevice::GetValueList(WORD, std::list<INT32>&)
{
    return true;
}

// The state depends on which feeders the model offers, while the exchange depends on which one is
// selected. An offered feeder that cannot be read, or another option, thus still sets the state
// but leaves the identifier alone.
WORD CDdmAdpt_PaperInDevice::Exchange(DEVMODEW* devmode, DWORD size, WORD id, INT* state)
{
    std::vector<std::string> feeders;
    *state = 0;
    if (!m_manager || m_manager->GetOptionNames("HCFTray", feeders, 0) != S_OK || feeders.empty()) return id;
    const bool two = std::find(feeders.begin(), feeders.end(), "HCF2") != feeders.end() ||
                     std::find(feeders.begin(), feeders.end(), "HCF2A3") != feeders.end();
    *state = two ? 2 : 1;
    std::string feeder;
    if (ReadOption(devmode, size, "HCFTray", feeder) != S_OK) return id;
    if (feeder == "HCF2") return Partner(kHcf2, id);
    if (feeder == "HCF1A3") return Partner(kHcf1A3, id);
    if (feeder == "HCF2A3") return Partner(kHcf2A3, id);
    return id;
}

HRESULT CDdmAdpt_PaperInDevice::GetIntValue(DEVMODEW* devmode, DWORD size, WORD callerId, INT* value)
{
    if (!value) return E_FAIL;
    INT state = 0;
    // From here on the slot is the exchanged one. With "HCF2" selected, 6221 becomes 6151 and
    // reads tray 7, while 6151 becomes 6221, which has no feature and reads 0.
    const WORD id = Exchange(devmode, size, callerId, &state);
    std::string composition;
    // A composition that cannot be read counts as one without "4TrayHC".
    const bool highCapacity =
        ReadOption(devmode, size, "TrayComposition", composition) == S_OK && composition == "4TrayHC";
    const CTrayAttribute* row = FindTrayAttribute(id);
    if (!row) return E_FAIL;
    if (!row->feature) {
        *value = 0;
        return S_OK;
    }
    std::string option;
    switch (row->kind) {
    case kSize:
        return GetPaperSize(devmode, size, id, row->feature, state, highCapacity, value);
    case kDirection: {
        std::string feed;
        const bool fb = ReadOption(devmode, size, "pfsst_FeedDirection", feed) == S_OK && feed == "FB";
        const HRESULT hr = ReadOption(devmode, size, row->feature, option);
        if (hr != S_OK) return hr;
        *value = option == "SEF" ? (fb ? 1 : 2) : option == "LEF" ? (fb ? 2 : 1) : 0;
        return S_OK;
    }
    case kType:
    case kColour: {
        const char* list = row->kind == kType ? "PaperType" : "PaperColor";
        const HRESULT hr = ReadOption(devmode, size, row->feature, option);
        // The list is checked before a number is asked for. When the read fails, the fallback
        // value is still stored, but the failure is answered.
        if (hr == S_OK && !option.empty() && HasFeatureOption(list, option))
            return OptionNumber(list, option, value);
        *value = row->kind == kType ? kUnlistedType : 0;
        return hr;
    }
    default: { // width and length
        const HRESULT hr = ReadOption(devmode, size, row->feature, option);
        // Whole millimetres, cut: "21590" gives 215.
        if (hr == S_OK) *value = std::atoi(option.c_str()) / 100;
        // Width and length lie 45 and 60 above the paper size of the same slot, in both identifier
        // ranges: 6192 - 45 and 6207 - 60 are both 6147, slot 3. This lets one test serve both
        // kinds.
        const WORD slotOfSize = static_cast<WORD>(id - (row->kind == kWidth ? 45 : 60));
        if ((highCapacity && (slotOfSize == 6147 || slotOfSize == 6148)) ||
            (!highCapacity && (slotOfSize == 6149 || slotOfSize == 6150)))
            *value = 0;
        return hr;
    }
    }
}

HRESULT CDdmAdpt_PaperInDevice::GetPaperSize(DEVMODEW* devmode, DWORD size, WORD id, const char* feature,
                                             INT state, bool highCapacity, INT* value)
{
    if ((highCapacity && (id == 6147 || id == 6148)) || (!highCapacity && (id == 6149 || id == 6150))) {
        *value = kNotThere;
        return S_OK;
    }
    std::string option;
    std::vector<std::string> papers;
    if (ReadOption(devmode, size, feature, option) != S_OK || !m_manager ||
        m_manager->GetOptionNames("OutputPaperSize", papers, 0) != S_OK)
        return S_OK;
    if (std::find(papers.begin(), papers.end(), option) != papers.end()) {
        // The option's own number goes first; the forms are searched only when it has none.
        if (OptionNumber("OutputPaperSize", option, value) == S_OK) return S_OK;
        // A shared form by its position among all the forms.
        const std::vector<CFormInfo> forms = FormList(m_manager);
        *value = kOwnSize;
        // The position counts all the forms, but only one of type 1 can match. Position 4 gives
        // 266, 5 gives 287, 19 gives 301, and 20 gives 275.
        for (size_t k = 0; k < forms.size(); ++k) {
            if (forms[k].keyword != option || forms[k].formType != 1) continue;
            *value = k < 5 ? kFirstForms + INT(k) : k < 20 ? kLaterForms + INT(k) - 5 : kOwnSize;
            break;
        }
        return S_OK;
    }
    if (option.rfind("*Size:", 0) == 0) {
        *value = kOwnSize;
        return S_OK;
    }
    // The option is neither a paper nor a size of its own here. Slot 7 (6151) counts as known only
    // with a feeder, and slot 11 (6155) only in state 2.
    const bool known = state == 2 ? id < 6152 || id == 6155 : state == 1 ? id < 6152 : id < 6151;
    *value = known ? kNotThere : 0;
    return S_OK;
}

HRESULT CDdmAdpt_PaperInDevice::SetIntValue(DEVMODEW* devmode, DWORD size, WORD callerId, INT value)
{
    INT state = 0;
    const WORD id = Exchange(devmode, size, callerId, &state);
    const CTrayAttribute* row = FindTrayAttribute(id);
    if (!row) return E_FAIL;
    if (!row->feature) return S_OK;
    std::string option;
    switch (row->kind) {
    case kSize:
        // The caller's identifier is passed, not the exchanged one, because the width and length
        // are read through the manager, which exchanges them. With "HCF2", 6221 writes tray 7 and
        // asks for width 6266, which becomes 6196, tray 7 again; passing 6151 would end at slot
        // 17.
        return SetPaperSize(devmode, size, callerId, row->feature, value);
    case kDirection: {
        std::string feed;
        const bool fb = ReadOption(devmode, size, "pfsst_FeedDirection", feed) == S_OK && feed == "FB";
        // The mirror of the read, so a direction written as 1 or 2 reads back the same under the
        // same feed direction.
        const char* written = value == 2 ? (fb ? "LEF" : "SEF") : value == 1 ? (fb ? "SEF" : "LEF") : "*Undefined";
        return WriteOption(devmode, size, row->feature, written);
    }
    case kType:
        if (value == kUnlistedType) return WriteOption(devmode, size, row->feature, "*Undefined");
        if (!OptionOfNumber("PaperType", value, option) && !OptionOfNumber("BypassPaperType", value, option))
            return E_FAIL;
        return WriteOption(devmode, size, row->feature, option);
    case kColour:
        if (!OptionOfNumber("PaperColor", value, option)) return E_FAIL;
        return WriteOption(devmode, size, row->feature, option);
    default: { // width and length
        // The dimension must be stored before the paper size is applied again, because that step
        // reads it back. Writing width and then length applies the size twice, the second time
        // with both new values. The result answered is that of the dimension alone.
        const HRESULT hr = WriteOption(devmode, size, row->feature, IntToString(value * 100));
        // The slot's paper size as the caller named the slot: the manager exchanges it again.
        const WORD sizeId = static_cast<WORD>(callerId - (row->kind == kWidth ? 45 : 60));
        INT paper = 0;
        if (ReadSetting(devmode, size, sizeId, &paper) == S_OK && paper == kOwnSize)
            (void)WriteSetting(devmode, size, sizeId, kOwnSize);
        return hr;
    }
    }
}

HRESULT CDdmAdpt_PaperInDevice::SetPaperSize(DEVMODEW* devmode, DWORD size, WORD callerId, const char* feature,
                                             INT value)
{
    if (value == 0) return S_OK;
    if (value == kNotThere) return WriteOption(devmode, size, feature, "*Undefined");
    if (value == kOwnSize) {
        INT width = 0;
        INT length = 0;
        if (ReadSetting(devmode, size, static_cast<WORD>(callerId + 45), &width) != S_OK) width = 0;
        if (ReadSetting(devmode, size, static_cast<WORD>(callerId + 60), &length) != S_OK) length = 0;
        // The first match wins, so a shared form goes before a user's form of similar size. A form
        // of 210 by 297 matches a slot of 297 by 210 as well.
        for (const CFormInfo& form : FormList(m_manager)) {
            const INT w = FormMillimetres(form.width);
            const INT l = FormMillimetres(form.length);
            if ((Near(w, width) && Near(l, length)) || (Near(w, length) && Near(l, width)))
                return WriteOption(devmode, size, feature, form.keyword);
        }
        // The shorter side is written first whichever way the paper lies: 300 by 200 gives
        // "*Size:20000,30000". The 64-bit type keeps the multiplication by 100 from overflowing.
        const long long shorter = std::min(width, length);
        const long long longer = std::max(width, length);
        return WriteOption(devmode, size, feature,
                           "*Size:" + std::to_string(shorter * 100) + "," + std::to_string(longer * 100));
    }
    if ((value >= kFirstForms && value < kFirstForms + 5) || (value >= kLaterForms && value < kLaterForms + 15)) {
        // The reverse of the numbering used when reading: 262 is position 0, 287 is position 5 and
        // 301 is position 19.
        const size_t k = static_cast<size_t>(value < kLaterForms ? value - kFirstForms : value - kLaterForms + 5);
        const std::vector<CFormInfo> forms = FormList(m_manager);
        // A position past the end of the list is accepted without a write, so the tray keeps its
        // paper.
        if (k >= forms.size()) return S_OK;
        return WriteOption(devmode, size, feature, forms[k].keyword);
    }
    std::string option;
    // Any other number must belong to an "OutputPaperSize" option; an unknown one is refused
    // before the feature is touched.
    if (!OptionOfNumber("OutputPaperSize", value, option, "SameAsPaperSize")) return E_FAIL;
    return WriteOption(devmode, size, feature, option);
}

} // namespace Zqpf
