/*
 * Answers the "DefaultOption" of a paper-size feature with the text of the virtual
 * GetRegionalDefaultPaper, so a derived class can change the default by overriding that one
 * method, and passes other attribute names on to CFeature_PlugIn.
 */
#include "framework/model/paper/CFeature_PaperSize_Common.h"

#include "framework/model/paper/regional_paper.h"

#include "platform/errors.h"

#include <cstring>
#include <string_view>

namespace Zqpf {

CFeature_PaperSize_Common::~CFeature_PaperSize_Common() = default;

HRESULT CFeature_PaperSize_Common::AnswerStaticText(const char* text, DWORD* type, PBYTE* data, DWORD* size)
{
    // Only data is required; type and size may be null. A failed call leaves all three outputs
    // untouched.
    if (!data) return E_FAIL;
    if (type) *type = kTypeText;
    *data = reinterpret_cast<PBYTE>(const_cast<char*>(text));
    if (size) *size = static_cast<DWORD>(std::strlen(text) + 1);
    return S_OK;
}

HRESULT CFeature_PaperSize_Common::DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data,
                                                         DWORD* size)
{
    if (name && std::string_view(name) == "DefaultOption")
        return AnswerStaticText(GetRegionalDefaultPaper(), type, data, size);
    return CFeature_PlugIn::DoGetFeatureAttribute(name, type, data, size);
}

const char* CFeature_PaperSize_Common::GetRegionalDefaultPaper()
{
    return GetRegionalDefaultPaperName();
}

} // namespace Zqpf
