#pragma once
// CJobOwnerLibrarySource: the job-information record's source of the job-owner texts over the
// job-owner library that the description names with "*DHDLL:" (framework/model/outside/job_owner.h).
//
// The library gives two texts: the job owner (from the logon name or from the name the user
// typed, by "SpecifyJobOwnerName_Admin" or "SpecifyJobOwnerName_User") and its host-address
// text, a prepared JOBATTR text that the header writes as it is. The library is loaded beside
// the plug-in on first need, once per collection, and released by Release (or with the
// source). A missing keyword, library or entry gives no text and no message.

#include "framework/jobheader/CJobInfo.h"
#include "framework/model/outside/job_owner.h"

#include <string>

namespace Zqpf {

class CJobOwnerLibrarySource final : public IJobOwnerSource
{
public:
    CJobOwnerLibrarySource() = default;
    ~CJobOwnerLibrarySource() override;
    CJobOwnerLibrarySource(const CJobOwnerLibrarySource&) = delete;
    CJobOwnerLibrarySource& operator=(const CJobOwnerLibrarySource&) = delete;

    bool GetJobOwnerText(IDeviceModelMgr* model, std::string& owner, size_t maxBytes) override;
    bool GetJobOwnerAttribute(IDeviceModelMgr* model, std::string& attribute, size_t maxBytes) override;
    void Release() override;

private:
    // A text of at most `maxBytes` bytes (its NUL included) from `ask`, which fills a buffer.
    template <typename Ask> static bool ReadText(size_t maxBytes, std::string& text, Ask ask);

    JobOwnerLibrary m_library;
};

} // namespace Zqpf
