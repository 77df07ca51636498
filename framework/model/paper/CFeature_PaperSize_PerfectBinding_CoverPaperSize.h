#pragma once
// CFeature_PaperSize_PerfectBinding_CoverPaperSize: "CoverPaperSize", the paper of a
// perfect-bound book's cover, which wraps the body and so is a size larger: its regional
// default (and factory default) is "Tabloid" in a Letter country and "A3" elsewhere. Everything
// else is the body paper's.

#include "framework/model/paper/CFeature_PaperSize_PerfectBinding.h"

namespace Zqpf {

class CFeature_PaperSize_PerfectBinding_CoverPaperSize : public CFeature_PaperSize_PerfectBinding
{
public:
    using CFeature_PaperSize_PerfectBinding::CFeature_PaperSize_PerfectBinding;
    ~CFeature_PaperSize_PerfectBinding_CoverPaperSize() override;

    const char* GetRegionalDefaultPaper() override;
};

} // namespace Zqpf
