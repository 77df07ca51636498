/*
 * Connects the list and the two text boxes of the favourites edit dialog to the working copy they
 * share. A pick in the list moves the copy's current index; the boxes and the handler look up the
 * current entry anew at each call, so they follow once ReloadValue and the state queries run
 * again. ReloadValue carries the entry's text into a box, SetText changes the box's text alone,
 * and ApplyValue writes it into the entry. No function here commits the copy to the store.
 */
#include "ui/favorites/edit/favorite_edit.h"

#include "ui/favorites/CFavoriteDataCache.h"
#include "ui/favorites/selection/favorite_apply.h"

#include "framework/constraints/CCstMessage_Limits.h"
#include "framework/constraints/CCstMessage_Subject.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <vector>

namespace Zqpf {

namespace {

// The subject of the favourites' messages.
constexpr const char* kSubject = "Favorites";

// An empty text is blank too, since all_of holds for an empty range; 0x3000 is the ideographic
// space.
bool IsBlank(const std::u16string& text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000; });
}

UINT UserEntryCount(CFavoriteDataCache& cache)
{
    UINT count = 0;
    for (const auto& entry : cache.Entries())
        if (!cache.Command().IsDefaultFavorite(entry->name)) ++count;
    return count;
}

} // namespace

CCstHandler_EditSetting::CCstHandler_EditSetting(ICstHandler* handler, CFavoriteDataCache* cache)
    : CCstHandler_Override(handler), m_cache(cache)
{
}

INT CCstHandler_EditSetting::GetFeatureConstraintLevel(const char* feature)
{
    const std::string name = feature ? feature : "";
    // A name missing here goes to the wrapped handler even if GetControlState has a branch for it,
    // so both places must change together.
    for (const char* own : {"FavoriteNameEdit", "FavoriteCommentEdit", "FavoriteUp", "FavoriteDown", "FavoriteDelete",
                            "OpenFavoriteFileRead", "OpenFavoriteFileSave"})
        if (name == own) return GetControlState(name);
    return CCstHandler_Override::GetFeatureConstraintLevel(feature);
}

INT CCstHandler_EditSetting::GetControlState(const std::string& feature)
{
    if (!m_cache) return kCstDimOut;
    // Answered before the current entry is looked up, because an import must also work on an empty
    // list.
    if (feature == "OpenFavoriteFileRead") {
        std::vector<std::string> room;
        IDataMgr* data = m_cache->GetDataMgr();
        // The number of options is the number of favourites a user may keep: with 3 options, 2
        // entries of the user's own leave Import enabled and 3 disable it. A failed read leaves 0
        // options, and no unsigned count is below 0.
        if (!data || FAILED(data->GetOptionNames("SelectFavoriteName", room, 0))) room.clear();
        return UserEntryCount(*m_cache) < room.size() ? kCstNormal : kCstDimOut;
    }
    const CFavoriteEntry* current = m_cache->CurrentEntry();
    if (!current) return kCstDimOut;
    const UINT index = m_cache->GetCurrentIndex();
    if (feature == "FavoriteUp") return index == 0 ? kCstDimOut : kCstNormal;
    if (feature == "FavoriteDown") return index + 1 >= m_cache->Entries().size() ? kCstDimOut : kCstNormal;
    if (feature == "FavoriteNameEdit" || feature == "FavoriteCommentEdit" || feature == "FavoriteDelete" ||
        feature == "OpenFavoriteFileSave")
        return m_cache->Command().IsDefaultFavorite(current->name) ? kCstDimOut : kCstNormal;
    return kCstNormal;
}

CDspInfo_SelectFavoriteList::CDspInfo_SelectFavoriteList(IDataMgr* data, ICstHandler* handler,
                                                         CFavoriteDataCache* cache)
    : CDspInfo_Select(data, handler), m_cache(cache)
{
}

bool CDspInfo_SelectFavoriteList::SetFeature(const std::string& name)
{
    const bool changed = CDspInfo::SetFeature(name);
    if (changed) {
        ClearOptions();
        FillOptions();
    }
    return changed;
}

void CDspInfo_SelectFavoriteList::FillOptions()
{
    if (!m_cache) return;
    // Rows follow the entries one to one, so a row's index serves as the entry's index in
    // SelectIndex and ReloadValue.
    for (const auto& entry : m_cache->Entries()) AddOption(std::string(), entry->name, kDisplayNormal);
}

bool CDspInfo_SelectFavoriteList::UpdateOptionStates()
{
    if (!m_cache) return false;
    const auto& entries = m_cache->Entries();
    bool same = entries.size() == m_options.size();
    // The size is compared first, which keeps m_options[i] in range; one renamed or moved entry is
    // enough to rebuild the rows.
    for (size_t i = 0; same && i < entries.size(); ++i) same = entries[i]->name == m_options[i].displayName;
    if (same) return false;
    ClearOptions();
    FillOptions();
    return true;
}

bool CDspInfo_SelectFavoriteList::ReloadValue()
{
    const INT index = m_cache && m_cache->CurrentEntry() ? static_cast<INT>(m_cache->GetCurrentIndex()) : 0;
    if (index == m_selected) return false;
    m_selected = index;
    return true;
}

bool CDspInfo_SelectFavoriteList::SelectIndex(CCstMessageCreator*, INT visibleIndex)
{
    const INT index = VisibleToIndex(visibleIndex);
    // ReloadValue also stores 0 when no entry is current, so a pick of row 0 may count as no
    // change only while an entry is current.
    if (!m_cache || !ValidIndex(index) || (index == m_selected && m_cache->CurrentEntry())) return false;
    m_selected = index;
    m_cache->SetCurrentIndex(static_cast<UINT>(index));
    return true;
}

CDspInfo_FavoriteText::CDspInfo_FavoriteText(IDataMgr* data, ICstHandler* handler, CFavoriteDataCache* cache,
                                             HWND owner)
    : CDspInfo(data, handler), m_cache(cache), m_owner(owner)
{
}

bool CDspInfo_FavoriteText::SetFeature(const std::string& name)
{
    if (!CDspInfo::SetFeature(name)) return false;
    m_text.Bind(m_data, name);
    return true;
}

bool CDspInfo_FavoriteText::ReloadValue()
{
    // Text typed but not yet applied is replaced here by the entry's.
    const std::u16string* field = Field();
    const std::u16string text = field ? *field : std::u16string();
    if (text == m_text.text) return false;
    m_text.text = text;
    return true;
}

INT CDspInfo_FavoriteText::GetMaxLength() const
{
    return m_text.maxLength;
}

INT CDspInfo_FavoriteText::GetMinLength() const
{
    return m_text.minLength;
}

const std::u16string& CDspInfo_FavoriteText::GetText() const
{
    return m_text.text;
}

void CDspInfo_FavoriteText::SetText(const std::u16string& text)
{
    m_text.text = text;
}

std::u16string* CDspInfo_FavoriteNameEdit::Field()
{
    CFavoriteEntry* current = m_cache ? m_cache->CurrentEntry() : nullptr;
    return current ? &current->name : nullptr;
}

bool CDspInfo_FavoriteNameEdit::ApplyValue()
{
    std::u16string* name = Field();
    // The unchanged name must leave here, since Contains below would find the entry itself and
    // report its name as taken.
    if (!name || !m_data || m_text.text == *name) return false;
    const std::u16string libraries = FavoriteMessageLibraries(m_data);
    if (IsBlank(m_text.text)) {
        if (IsPJLUTF8Model(m_data))
            CCstMessage_119(*m_data, libraries, m_owner, "FavoriteNameEdit").Show();
        else
            CCstMessage_24(*m_data, libraries, m_owner, "FavoriteNameEdit").Show();
        m_text.text = *name;
        return false;
    }
    // Names are compared exactly, so "Mine" may become "mine" while no other entry has that name.
    if (m_cache->Contains(m_text.text)) {
        CCstMessage_57(*m_data, libraries, m_owner, kSubject, m_text.text).Show();
        m_text.text = *name;
        return false;
    }
    *name = m_text.text;
    return true;
}

std::u16string* CDspInfo_FavoriteCommentEdit::Field()
{
    CFavoriteEntry* current = m_cache ? m_cache->CurrentEntry() : nullptr;
    return current ? &current->comment : nullptr;
}

bool CDspInfo_FavoriteCommentEdit::ApplyValue()
{
    std::u16string* comment = Field();
    // Unlike a name, a comment may be blank or equal to another entry's, so it is taken without a
    // message.
    if (!comment || m_text.text == *comment) return false;
    *comment = m_text.text;
    return true;
}

} // namespace Zqpf
