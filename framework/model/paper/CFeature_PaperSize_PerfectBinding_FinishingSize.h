#pragma once
// CFeature_PaperSize_PerfectBinding_FinishingSize: "FinishingSize", the size of a perfect-bound
// book after trimming.
//
// Its option "SpecifySize" is the finished size computed from the settings: with "CutMethod"
// "CutMinForeEdge" or "CutMinThreeEdges" the body paper's short side less the cut method's
// "*MinLength:" and its long side less its "*MaxLength:" (micrometres), each held within the
// limits of "FinishingSizeWidth" and "FinishingSizeLength" (a value above the maximum becomes
// the maximum, else one below the minimum the minimum); with "Auto" the entered
// "FinishingSizeWidth" and "FinishingSizeLength"; otherwise 0 by 0. The limits ("*MinValue:",
// "*MaxValue:", tenths of a millimetre) are read when a finished size first needs them, not at
// construction, when the features that hold them may not be made yet (a description may
// declare "FinishingSize" first); they are kept once all four can be read, and are all 0 while
// they cannot. Its "DisplayName" is string 28710 of the description's libraries, read at each
// request. Everything else is the body paper's.

#include "framework/model/paper/CFeature_PaperSize_PerfectBinding.h"

#include <string>

namespace Zqpf {

class CFeature_PaperSize_PerfectBinding_FinishingSize : public CFeature_PaperSize_PerfectBinding
{
public:
    CFeature_PaperSize_PerfectBinding_FinishingSize(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                                    const char* keyword, const CDxdEntryHandle& entry,
                                                    bool needOptionUpdate);
    ~CFeature_PaperSize_PerfectBinding_FinishingSize() override;

    HRESULT GetOptionAttribute(const char* option, const char* name, DWORD* type, PBYTE* data,
                               DWORD* size) override;

private:
    // Reads the four limits unless they were read before.
    void LoadLimits();
    void ComputeFinishedSize();

    INT32 m_finished[2] = {0, 0}; // width, length (micrometres), the last answer
    std::u16string m_displayName;
    INT32 m_minLength = 0; // tenths of a millimetre
    INT32 m_maxLength = 0;
    INT32 m_minWidth = 0;
    INT32 m_maxWidth = 0;
    bool m_limitsLoaded = false;
};

} // namespace Zqpf
