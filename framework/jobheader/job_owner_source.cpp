/*
 * Fetches two texts from the job-owner library. Each getter stores the caller's model in the
 * shared m_library and hands ReadText a call that fills a buffer, which ReadText turns into a
 * string. Release unloads the library, and the destructor does the same.
 */
#include "framework/jobheader/job_owner_source.h"

#include <vector>

namespace Zqpf {

CJobOwnerLibrarySource::~CJobOwnerLibrarySource()
{
    Release();
}

template <typename Ask> bool CJobOwnerLibrarySource::ReadText(size_t maxBytes, std::string& text, Ask ask)
{
    text.clear();
    // The size travels as a WORD, and 0x10000 would be cast to 0. The text is already cleared, so
    // a refusal leaves it empty.
    if (maxBytes == 0 || maxBytes > 0xFFFF) return false;
    std::vector<char> buffer(maxBytes, '\0');
    // The proxy accepts an answer only when it ends inside the buffer.
    if (!ask(buffer.data(), static_cast<WORD>(maxBytes))) return false;
    // Copies up to the first NUL, so at most maxBytes - 1 characters.
    text = buffer.data();
    return true;
}

bool CJobOwnerLibrarySource::GetJobOwnerText(IDeviceModelMgr* model, std::string& owner, size_t maxBytes)
{
    m_library.model = model;
    return ReadText(maxBytes, owner,
                    [this](char* out, WORD size) { return GetJobOwnerString(m_library, out, size); });
}

bool CJobOwnerLibrarySource::GetJobOwnerAttribute(IDeviceModelMgr* model, std::string& attribute,
                                                  size_t maxBytes)
{
    m_library.model = model;
    return ReadText(maxBytes, attribute,
                    [this](char* out, WORD size) { return GetHostAddressString(m_library, out, size); });
}

void CJobOwnerLibrarySource::Release()
{
    UnloadJobOwnerDll(m_library);
}

} // namespace Zqpf
