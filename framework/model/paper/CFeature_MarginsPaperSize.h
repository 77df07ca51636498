#pragma once
// CFeature_MarginsPaperSize: "MarginsEntry1_PaperSize" to "MarginsEntry6_PaperSize", the paper
// a stored margins entry applies to.
//
// Its options are "NotDefined", the fixed papers of "PaperSize" (restricted by the feature's own
// macro) and the Common forms within the custom-size limits. The value is stored as a decimal
// text: "0" for "NotDefined", a fixed paper's "*DdmMap:" number (below 20000), or a form's code
// (20000 or more: the CRC-16 of its display name before the last "(", shifted up by 20000 when
// below), so that a form keeps its entry while its position among the forms changes. A stored
// number that names no option reads as "NotDefined". Attributes come from "PaperSize"
// ("DisplayName" as "DisplayNameBase"), except the "DisplayName" of "NotDefined" (string 35409
// of the description's libraries). The first entry's factory default is the regional paper,
// the others' "NotDefined".
//
// The option texts it answers are its own copies and stay valid while the feature lives.

#include "framework/model/paper/CFeature_PaperSize_Common.h"
#include "framework/model/paper/paper_feature_support.h"

#include <string>
#include <vector>

namespace Zqpf {

class CFeature_MarginsPaperSize : public CFeature_PaperSize_Common
{
public:
    using CFeature_PaperSize_Common::CFeature_PaperSize_Common;
    ~CFeature_MarginsPaperSize() override;

    // Rebuilt at every call; E_FAIL when an option list of "PaperSize" or the custom-size limits
    // cannot be read.
    HRESULT GetOptionList(const char*** options, DWORD* count, DWORD selection) override;
    HRESULT GetOptionAttribute(const char* option, const char* name, DWORD* type, PBYTE* data,
                               DWORD* size) override;
    HRESULT DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size) override;
    HRESULT DoGetOption(const char** option) override;
    HRESULT DoSetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                  const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                  DWORD* result) override;
    HRESULT DoSetOption(const char* option, DWORD* result) override;

    // The form code of a "PaperSize" option by its display name; 0 when the name has no "("
    // after its first character.
    WORD GetFormCode(const char* option);
    // The stored text of an option.
    std::string MarginsPaperToStoredValue(const char* option);

private:
    bool ReadFixedPapers(std::vector<const char*>& papers);
    bool ReadCommonForms(std::vector<const char*>& forms);
    // The "*DdmMap:" number of a "PaperSize" option; false without one.
    bool DdmNumber(const char* option, DWORD& number);

    std::u16string m_notDefinedName;
    CTextPool m_texts;
};

} // namespace Zqpf
