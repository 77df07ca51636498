/*
 * Presents the options of "PaperSize" as those of another feature, and replaces the measured size
 * of a fixed paper by its nominal one. GetOptionList builds a fresh list on each call, while
 * GetOptionAttribute fills m_dimensions through BuildDimensions and passes on what the map cannot
 * answer.
 */
#include "framework/model/paper/CFeature_PaperSize_PerfectBinding.h"

#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/paper/paper_units.h"

#include "platform/errors.h"

#include <string_view>
#include <vector>

namespace Zqpf {

CFeature_PaperSize_PerfectBinding::~CFeature_PaperSize_PerfectBinding() = default;

HRESULT CFeature_PaperSize_PerfectBinding::GetOptionList(const char*** options, DWORD* count, DWORD)
{
    if (!options || !count || !m_owner) return E_FAIL;
    const char** papers = nullptr;
    DWORD paperCount = 0;
    if (m_owner->EnumOptions("PaperSize", &papers, &paperCount, 0x0F) != S_OK) return E_FAIL;
    std::vector<const char*> list;
    // The list holds the pointers given by m_texts, not those of the enumeration.
    for (DWORD i = 0; papers && i < paperCount; ++i)
        if (papers[i]) list.push_back(m_texts.Keep(std::string_view(papers[i])));
    (void)RestrictOptionList(m_keyword, list);
    // The array handed out belongs to m_options, so the next call replaces it and earlier pointers
    // to it must not be kept.
    m_options = std::move(list);
    *options = m_options.data();
    *count = static_cast<DWORD>(m_options.size());
    return S_OK;
}

void CFeature_PaperSize_PerfectBinding::BuildDimensions()
{
    // An empty map counts as not yet read, so if no paper gave dimensions the next request tries
    // again.
    if (!m_dimensions.empty() || !m_owner) return;
    const char** papers = nullptr;
    DWORD count = 0;
    if (m_owner->EnumOptions("PaperSize", &papers, &count, 0x01) != S_OK) return;
    // The names are copied first because the loop below calls the owner again, and the enumerated
    // array need not outlive that.
    std::vector<std::string> fixed;
    for (DWORD i = 0; papers && i < count; ++i)
        if (papers[i]) fixed.emplace_back(papers[i]);
    for (const std::string& paper : fixed) {
        std::string text;
        INT32 width = 0, length = 0;
        if (!GetOptionAttributeText(m_owner, "PaperSize", paper, "*MMDimensions:", text) ||
            !ParseUnitPair(text, width, length))
            continue;
        // Tenths of a millimetre times 100 are micrometres: 2100 by 2970 becomes 210000 by 297000.
        m_dimensions[paper] = {static_cast<INT32>(INT64(width) * 100),
                               static_cast<INT32>(INT64(length) * 100)};
    }
}

HRESULT CFeature_PaperSize_PerfectBinding::GetOptionAttribute(const char* option, const char* name,
                                                              DWORD* type, PBYTE* data, DWORD* size)
{
    if (!m_owner || !name || !data) return E_FAIL;
    if (option && std::string_view(name) == "PaperDimension") {
        BuildDimensions();
        const auto found = m_dimensions.find(std::string_view(option));
        // The answer points into the map's own element, which std::map keeps in place when others
        // are added.
        if (found != m_dimensions.end()) {
            if (type) *type = kADT_SIZE;
            *data = reinterpret_cast<PBYTE>(found->second.data());
            if (size) *size = sizeof(found->second);
            return S_OK;
        }
    }
    return m_owner->GetOptionAttribute("PaperSize", option, name, type, data, size);
}

} // namespace Zqpf
