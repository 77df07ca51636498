#pragma once
// CFeature_OutputPaperSize: "OutputPaperSize", the paper the printed pages are scaled onto;
// "SameAsPaperSize" means no scaling.
//
// Its options are "SameAsPaperSize", the fixed papers of "PaperSize" that the macro
// "@CM_PaperSize_Fixed_CannotOutput" does not name (whether or not oversized papers are shown),
// restricted by "@CM_OutputPaperSize", then the Common forms (while "pfsst_DisplayUserSize" is
// "On") and the Local forms whose size lies within the custom-size limits. Attributes come from
// "PaperSize" ("DisplayName" as "DisplayNameBase"); those of "SameAsPaperSize" are the current
// paper's, except its "DisplayName" (string 23052 of the description's libraries) and its empty
// "FormName".
//
// The selected form is guarded by a checksum: every successful write stores the CRC-16 of the
// option's "FormName" in "SelectedOutputFormCRC" (and a Local form's size in
// "SelectedLocalFormWidth" and "SelectedLocalFormLength"). A read whose option's form name no
// longer gives the stored checksum (the form was renamed or deleted) sets the option back to
// "*FactoryDefault:" and answers what is then stored. A read first hands over the value of the
// feature named by "*InheritFrom:" once (that feature is then set to "INITIAL"). In render mode
// a Local form ("ZQL_...") reads as "SpecifySize", whose "PaperDimension" is then the stored
// Local form size.
//
// The option texts it answers are its own copies and stay valid while the feature lives.

#include "framework/model/paper/CFeature_PaperSize_Common.h"
#include "framework/model/paper/paper_feature_support.h"

#include <string>

namespace Zqpf {

class CFeature_OutputPaperSize : public CFeature_PaperSize_Common
{
public:
    using CFeature_PaperSize_Common::CFeature_PaperSize_Common;
    ~CFeature_OutputPaperSize() override;

    // The list above, rebuilt at every call; E_FAIL when an option list of "PaperSize" or the
    // custom-size limits cannot be read.
    HRESULT GetOptionList(const char*** options, DWORD* count, DWORD selection) override;
    HRESULT GetOptionAttribute(const char* option, const char* name, DWORD* type, PBYTE* data,
                               DWORD* size) override;
    // "DefaultOption": "SameAsPaperSize" when "@CM_OutputPaperSize" yields it, else the regional
    // paper.
    HRESULT DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size) override;
    HRESULT DoGetOption(const char** option) override;
    HRESULT DoSetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                  const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                  DWORD* result) override;
    HRESULT DoSetOption(const char* option, DWORD* result) override;

private:
    void HandOverInheritedValue();
    // The CRC-16 of the option's "FormName" bytes; false when it cannot be read.
    bool FormNameChecksum(const char* option, WORD& checksum);
    void StoreSelectedForm(const char* option);

    std::u16string m_sameAsPaperSizeName;
    INT32 m_localFormSize[2] = {0, 0}; // width, length
    CTextPool m_texts;
};

} // namespace Zqpf
