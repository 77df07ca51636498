#pragma once
// CFeature_PaperSize_Common: the base of every paper-size feature ("PaperSize" and the features
// whose options are paper sizes: the booklet and special-page papers, the output paper, the
// margin-entry, preview and perfect-binding papers).
//
// It adds the regional default paper and answers "DefaultOption" with it, so the factory
// default of every paper-size feature follows the user's country (GetFeatureAttribute reads the
// factory default through DoGetFeatureAttribute), whatever "*DefaultOption:" the description
// gives. Everything else is CFeature_PlugIn's. Operation 33 follows CFeature_PlugIn's 32.

#include "framework/model/features/CFeature_PlugIn.h"

namespace Zqpf {

class CFeature_PaperSize_Common : public CFeature_PlugIn
{
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    ~CFeature_PaperSize_Common() override;

    // "DefaultOption": operation 33's text (type 5, the size counting the NUL); anything else
    // as CFeature_PlugIn.
    HRESULT DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size) override;

    // "Letter" in a Letter country (country codes 1-2, 50-54, 56-59, 500-592, 594-599), else
    // "A4", also when the country cannot be read. A static text.
    /* 33 */ virtual const char* GetRegionalDefaultPaper();

protected:
    // A static text as a narrow-text attribute answer (type 5, size with the NUL).
    static HRESULT AnswerStaticText(const char* text, DWORD* type, PBYTE* data, DWORD* size);
};

} // namespace Zqpf
