/*
 * Answers the smallest and largest paper extents from one list of paper sizes read from the
 * settings model. BuildList fills the list at the first query, Extent reduces it to a packed width
 * and length, and Compute joins the two. The long-term store writes both extents whichever one was
 * asked for, so the stored pair comes from the same list.
 */
#include "framework/model/devcaps/CDevCap_xxxExtentCaps.h"

#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/devcaps.h"
#include "platform/errors.h"

#include <cstring>

namespace Zqpf {

bool CDevCap_xxxExtentCaps::Handles(WORD cap)
{
    return cap == DC_MINEXTENT || cap == DC_MAXEXTENT;
}

bool CDevCap_xxxExtentCaps::BuildList()
{
    // Once built, the list is kept for the life of the object; the model is not read again.
    if (m_built) return true;
    std::vector<std::string> options;
    if (!m_manager || m_manager->GetOptionNames("PaperSize", options, 1) != S_OK) return false;
    std::vector<std::pair<INT32, INT32>> extents;
    for (const auto& option : options) {
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        // An option without a usable dimension is skipped and does not fail the list.
        if (m_manager->GetOptionAttribute("PaperSize", option.c_str(), "PaperDimension", &type, &data,
                                          &size) != S_OK ||
            !data || size != 8)
            continue;
        INT32 width = 0, length = 0;
        std::memcpy(&width, data, 4);
        std::memcpy(&length, data + 4, 4);
        extents.emplace_back(TenthsOfMillimetre(width), TenthsOfMillimetre(length));
    }
    // The members are set only after the whole list has been read, so a failed attempt leaves them
    // unchanged.
    m_extents = std::move(extents);
    m_built = true;
    return true;
}

DWORD CDevCap_xxxExtentCaps::Extent(bool maximum) const
{
    WORD width = maximum ? 0 : 0xFFFF;
    WORD length = width;
    // Width and length are compared apart, so the result may match no real paper: (2100, 2970) and
    // (2159, 2794) give a maximum of 2159 by 2970 and a minimum of 2100 by 2794.
    for (const auto& [w, l] : m_extents) {
        const WORD w16 = static_cast<WORD>(w), l16 = static_cast<WORD>(l);
        if (maximum ? w16 > width : w16 < width) width = w16;
        if (maximum ? l16 > length : l16 < length) length = l16;
    }
    // Length goes in the high word: 2100 by 2970 gives 2970 * 65536 + 2100 = 194644020.
    return static_cast<DWORD>(length) * 65536u + width;
}

bool CDevCap_xxxExtentCaps::Compute(WORD cap, void*, DWORD, DWORD, DWORD* result)
{
    if (!BuildList()) return false;
    *result = Extent(cap == DC_MAXEXTENT);
    return true;
}

bool CDevCap_xxxExtentCaps::ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue,
                                                    DWORD* result, INT32 target)
{
    // Compute also makes sure the list is built, which both Extent calls below rely on.
    if (!Compute(cap, output, outputSize, oldValue, result)) return false;
    if (m_cache && StoreLongTerm(DC_MAXEXTENT, nullptr, Extent(true), target))
        (void)StoreLongTerm(DC_MINEXTENT, nullptr, Extent(false), target);
    return true;
}

bool CDevCap_xxxExtentCaps::GetEntryName(WORD cap, std::u16string& name)
{
    if (cap == DC_MINEXTENT)
        name = u"DC_MINEXTENT";
    else if (cap == DC_MAXEXTENT)
        name = u"DC_MAXEXTENT";
    else
        return false;
    return true;
}

bool CDevCap_xxxExtentCaps::IsChanged(WORD, INT32)
{
    // An unreadable flag counts as unchanged, so a Refresh limited to changes then does nothing
    // and reports success.
    std::string option;
    return ReadOption("CapsExtentChanged", option) && option == "On";
}

} // namespace Zqpf
