/*
 * Works out the trimmed size of a book from the current settings and answers it as the
 * "PaperDimension" of "SpecifySize". GetOptionAttribute calls ComputeFinishedSize at each such
 * request, which reads the cut method, loads the limits if it needs them and leaves the result in
 * m_finished. The arithmetic is in tenths of a millimetre and only the final result is turned into
 * micrometres. Requests it does not handle itself go to the base class.
 */
#include "framework/model/paper/CFeature_PaperSize_PerfectBinding_FinishingSize.h"

#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/paper/paper_checks.h"
#include "framework/model/paper/paper_units.h"

#include "platform/errors.h"

#include <list>
#include <string_view>

namespace Zqpf {

namespace {

constexpr UINT kFinishedSizeName = 28710;

bool Is(const char* text, std::string_view expected)
{
    // The null test comes first because comparing a null pointer with a string_view would read
    // through it.
    return text && expected == text;
}

// The first text of a feature attribute as a decimal number.
bool FeatureNumber(IDeviceModelMgr* owner, const char* feature, const char* attribute, INT32& value)
{
    std::list<std::string> texts;
    if (!owner || owner->GetFeatureAttributeString(feature, attribute, texts) != S_OK || texts.empty())
        return false;
    value = LeadingDecimal(texts.front());
    return true;
}

// A value above the maximum becomes the maximum; else one below the minimum the minimum.
INT32 Limit(INT32 value, INT32 minimum, INT32 maximum)
{
    // While the limits are unread and all 0, this yields 0 for every input: 1790 is above the
    // maximum 0, and -5 is below the minimum 0.
    if (value > maximum) return maximum;
    if (value < minimum) return minimum;
    return value;
}

} // namespace

CFeature_PaperSize_PerfectBinding_FinishingSize::CFeature_PaperSize_PerfectBinding_FinishingSize(
    IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
    const CDxdEntryHandle& entry, bool needOptionUpdate)
    : CFeature_PaperSize_PerfectBinding(owner, container, keyword, entry, needOptionUpdate)
{
}

CFeature_PaperSize_PerfectBinding_FinishingSize::~CFeature_PaperSize_PerfectBinding_FinishingSize() = default;

void CFeature_PaperSize_PerfectBinding_FinishingSize::LoadLimits()
{
    if (m_limitsLoaded) return;
    // The values are gathered in locals so that one failed read leaves all the members as they
    // were and the flag unset; the next call then tries all four again.
    INT32 maxLength = 0, minLength = 0, maxWidth = 0, minWidth = 0;
    if (!FeatureNumber(m_owner, "FinishingSizeLength", "*MaxValue:", maxLength) ||
        !FeatureNumber(m_owner, "FinishingSizeLength", "*MinValue:", minLength) ||
        !FeatureNumber(m_owner, "FinishingSizeWidth", "*MaxValue:", maxWidth) ||
        !FeatureNumber(m_owner, "FinishingSizeWidth", "*MinValue:", minWidth))
        return;
    m_maxLength = maxLength;
    m_minLength = minLength;
    m_maxWidth = maxWidth;
    m_minWidth = minWidth;
    m_limitsLoaded = true;
}

void CFeature_PaperSize_PerfectBinding_FinishingSize::ComputeFinishedSize()
{
    std::string method;
    (void)m_owner->GetOptionString("CutMethod", method);
    INT32 width = 0, length = 0;
    if (method == "CutMinForeEdge" || method == "CutMinThreeEdges") {
        const auto trim = [&](const char* attribute) {
            std::string text;
            // The attribute is in micrometres and the paper in tenths of a millimetre, hence the
            // division, which drops the remainder: 3050 gives 30. A missing attribute trims
            // nothing.
            return GetOptionAttributeText(m_owner, "CutMethod", method, attribute, text)
                       ? LeadingDecimal(text) / 100
                       : 0;
        };
        const INT32 foreEdge = trim("*MinLength:");
        const INT32 head = trim("*MaxLength:");
        INT shortSide = 0, longSide = 0;
        (void)GetPaperDimension(m_owner, "BodyPaperSize", shortSide, longSide);
        // This must come before the two Limit calls, which use the members it fills.
        LoadLimits();
        // For example, a short side of 1820 less 30 is 1790, which limits of 1000 and 1750 bring
        // down to 1750, stored below as 175000 micrometres.
        width = Limit(shortSide - foreEdge, m_minWidth, m_maxWidth);
        length = Limit(longSide - head, m_minLength, m_maxLength);
    } else if (method == "Auto") {
        INT entered = 0;
        (void)m_owner->GetOptionInt("FinishingSizeWidth", entered);
        width = entered;
        // Clearing the variable keeps the width from being taken as the length should the second
        // read set nothing.
        entered = 0;
        (void)m_owner->GetOptionInt("FinishingSizeLength", entered);
        length = entered;
    }
    m_finished[0] = static_cast<INT32>(INT64(width) * 100);
    m_finished[1] = static_cast<INT32>(INT64(length) * 100);
}

HRESULT CFeature_PaperSize_PerfectBinding_FinishingSize::GetOptionAttribute(const char* option,
                                                                            const char* name, DWORD* type,
                                                                            PBYTE* data, DWORD* size)
{
    if (!m_owner || !name || !data) return E_FAIL;
    if (Is(option, "SpecifySize") && Is(name, "PaperDimension")) {
        // The size is computed anew each time because it depends on settings that can change. The
        // caller receives a pointer to m_finished, so the next such request overwrites the earlier
        // answer.
        ComputeFinishedSize();
        if (type) *type = kADT_SIZE;
        *data = reinterpret_cast<PBYTE>(m_finished);
        if (size) *size = sizeof m_finished;
        return S_OK;
    }
    if (Is(option, "SpecifySize") && Is(name, "DisplayName")) {
        // Clearing first keeps the previous request's text from being added to or returned again
        // if the load sets nothing.
        m_displayName.clear();
        (void)LoadDescriptionString(m_owner, kFinishedSizeName, m_displayName);
        if (type) *type = kADT_UNICODE;
        *data = reinterpret_cast<PBYTE>(m_displayName.data());
        // The size is in bytes and includes the terminating null, so an empty name still counts
        // one character.
        if (size) *size = static_cast<DWORD>((m_displayName.size() + 1) * sizeof(WCHAR));
        return S_OK;
    }
    return CFeature_PaperSize_PerfectBinding::GetOptionAttribute(option, name, type, data, size);
}

} // namespace Zqpf
