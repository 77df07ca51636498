#pragma once
// CFeature_wmPreviewPaperSize: "wmPreviewPaperSize", the paper of the watermark preview.
//
// Its options are those of "PaperSize" (fixed papers with its restriction, the custom size,
// Common and Local forms) less the long papers that the macro "@CM_PaperSize_LONGX" names
// (none when it cannot be evaluated) and less the custom size; its attributes are those of
// "PaperSize" ("DisplayName" as "DisplayNameBase"). The option texts it answers are its own
// copies and stay valid while the feature lives.

#include "framework/model/paper/CFeature_PaperSize_Common.h"
#include "framework/model/paper/paper_feature_support.h"

namespace Zqpf {

class CFeature_wmPreviewPaperSize : public CFeature_PaperSize_Common
{
public:
    using CFeature_PaperSize_Common::CFeature_PaperSize_Common;
    ~CFeature_wmPreviewPaperSize() override;

    // Rebuilt at every call; E_FAIL when the options of "PaperSize" cannot be read.
    HRESULT GetOptionList(const char*** options, DWORD* count, DWORD selection) override;
    HRESULT GetOptionAttribute(const char* option, const char* name, DWORD* type, PBYTE* data,
                               DWORD* size) override;

private:
    CTextPool m_texts;
};

} // namespace Zqpf
