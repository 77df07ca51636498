#pragma once
// CQULBMaker: the maker of the XML job ticket that stands in front of the PJL job header of a
// job with special pages. This build makes no ticket: it is never enabled, so the job header
// is the PJL header alone.

#include "framework/jobheader/CJclMakerBase.h"

namespace Zqpf {
class CJobInfo;
class IDeviceModelMgr;
}

class CQULBMaker : public Zqpf::CJclMakerBase
{
public:
    CQULBMaker(Zqpf::IDeviceModelMgr* model, Zqpf::CJobInfo* jobInfo) : m_model(model), m_jobInfo(jobInfo) {}
    // Whether the job carries a ticket: never, in this build.
    bool IsEnabled() const { return false; }

private:
    [[maybe_unused]] Zqpf::IDeviceModelMgr* m_model;
    [[maybe_unused]] Zqpf::CJobInfo* m_jobInfo;
};
