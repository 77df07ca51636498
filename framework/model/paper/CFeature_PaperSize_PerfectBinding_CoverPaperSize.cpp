/*
 * Overrides the regional default paper of the body paper feature with a larger one.
 */
#include "framework/model/paper/CFeature_PaperSize_PerfectBinding_CoverPaperSize.h"

#include "framework/model/paper/regional_paper.h"

namespace Zqpf {

CFeature_PaperSize_PerfectBinding_CoverPaperSize::~CFeature_PaperSize_PerfectBinding_CoverPaperSize() =
    default;

const char* CFeature_PaperSize_PerfectBinding_CoverPaperSize::GetRegionalDefaultPaper()
{
    DWORD country = 0;
    // If the country cannot be read, the second test is skipped and the answer is "A3".
    return GetUserCountryCode(country) && IsLetterPaperCountry(country) ? "Tabloid" : "A3";
}

} // namespace Zqpf
