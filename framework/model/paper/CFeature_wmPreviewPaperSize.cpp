/*
 * Builds its option list from that of "PaperSize": it takes the papers for selection 0x0F, drops
 * those the "@CM_PaperSize_LONGX" macro names, and then drops "SpecifySize". Attribute queries are
 * forwarded to "PaperSize" with the option name unchanged.
 */
#include "framework/model/paper/CFeature_wmPreviewPaperSize.h"

#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/cstif/constraint_macros.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace Zqpf {

CFeature_wmPreviewPaperSize::~CFeature_wmPreviewPaperSize() = default;

HRESULT CFeature_wmPreviewPaperSize::GetOptionList(const char*** options, DWORD* count, DWORD)
{
    if (!options || !count || !m_owner) return E_FAIL;
    const char** papers = nullptr;
    DWORD paperCount = 0;
    if (m_owner->EnumOptions("PaperSize", &papers, &paperCount, 0x0F) != S_OK) return E_FAIL;
    std::vector<const char*> list;
    for (DWORD i = 0; papers && i < paperCount; ++i)
        if (papers[i]) list.push_back(m_texts.Keep(std::string_view(papers[i])));
    std::list<std::string> longPapers;
    if (EvaluateConstraintMacro(m_owner->GetPlugInDescription(), m_owner, "@CM_PaperSize_LONGX", "",
                                &longPapers))
        std::erase_if(list, [&](const char* paper) {
            // Compares text, since the macro's names are strings. When the macro does not
            // evaluate, the list stays unfiltered.
            return std::find(longPapers.begin(), longPapers.end(), paper) != longPapers.end();
        });
    const auto custom = std::find_if(
        list.begin(), list.end(), [](const char* paper) { return std::strcmp(paper, "SpecifySize") == 0; });
    if (custom != list.end()) list.erase(custom);
    // The caller gets a pointer into this member, which holds until the next call replaces the
    // list. An empty list still succeeds, with count 0.
    m_options = std::move(list);
    *options = m_options.data();
    *count = static_cast<DWORD>(m_options.size());
    return S_OK;
}

HRESULT CFeature_wmPreviewPaperSize::GetOptionAttribute(const char* option, const char* name, DWORD* type,
                                                        PBYTE* data, DWORD* size)
{
    return ForwardToPaperSize(m_owner, option, name, type, data, size);
}

} // namespace Zqpf
