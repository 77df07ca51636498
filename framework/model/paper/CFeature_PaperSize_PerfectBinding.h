#pragma once
// CFeature_PaperSize_PerfectBinding: "BodyPaperSize", the paper of a perfect-bound book's body;
// the base of the cover paper and the finished size.
//
// Its options are those of "PaperSize" (fixed papers with its restriction, the custom size,
// Common and Local forms) restricted by the feature's own macro. "PaperDimension" of a fixed
// paper comes from the paper's "*MMDimensions:" (width, length in tenths of a millimetre) when
// the description gives one: the nominal size of the paper, not the size the core measures.
// Every other attribute is that of "PaperSize", asked as it stands. The dimensions are read
// once, at the first "PaperDimension" request, and kept for the feature's life.

#include "framework/model/paper/CFeature_PaperSize_Common.h"
#include "framework/model/paper/paper_feature_support.h"

#include <array>
#include <map>
#include <string>

namespace Zqpf {

class CFeature_PaperSize_PerfectBinding : public CFeature_PaperSize_Common
{
public:
    using CFeature_PaperSize_Common::CFeature_PaperSize_Common;
    ~CFeature_PaperSize_PerfectBinding() override;

    // Rebuilt at every call; E_FAIL when the options of "PaperSize" cannot be read.
    HRESULT GetOptionList(const char*** options, DWORD* count, DWORD selection) override;
    HRESULT GetOptionAttribute(const char* option, const char* name, DWORD* type, PBYTE* data,
                               DWORD* size) override;

protected:
    void BuildDimensions();

    std::map<std::string, std::array<INT32, 2>, std::less<>> m_dimensions; // width, length (micrometres)
    CTextPool m_texts;
};

} // namespace Zqpf
