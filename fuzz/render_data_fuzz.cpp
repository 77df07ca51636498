// The render data block that the UI plug-in hands the rendering plug-in, over arbitrary bytes:
// the document information walks it as outside input (ParseRenderData). The answer is the
// block's size only when every item was taken; what it keeps lies within the block. The same
// bytes come once more as the job's job-information file, through the file reader of the
// renderer's StartDoc: read whole when they fit a render data block, and the file gone after.

#include "render/shell/escape/CEscapeStreamData.h"
#include "render/shell/plugin/DocumentInfo.h"

#include "framework/foundation/system_probes.h"
#include "framework/jobheader/CJobInfoFileName.h"

#include "platform/handles.h"
#include "platform/owner_file.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void ReadAsJobFile(const std::vector<BYTE>& block)
{
    static const std::u16string path = [] {
        std::u16string folder;
        plvfuzz::Check(Zqpf::ExpandEnvironmentFolder(folder));
        return folder + std::u16string(166, u'0') + u".fif";
    }();
    HANDLE file = PlvCreateOwnerFileW(path.c_str());
    plvfuzz::Check(file != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    plvfuzz::Check(block.empty() ||
                   (WriteFile(file, block.data(), DWORD(block.size()), &written, nullptr) && written == block.size()));
    CloseHandle(file);
    DocumentInfoBase info;
    const LONG size = CEscapeStreamData().LoadJobDataFile(nullptr, &info, path, nullptr);
    plvfuzz::Check(size == LONG(block.size()));
    // Taken and gone: the next input makes the file again.
    plvfuzz::Check(GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exactly sized copy, so that a read past the given length is caught.
    const std::vector<BYTE> block(data, data + size);
    DocumentInfoBase info;
    const LONG answer = info.ParseRenderData(nullptr, ULONG(block.size()), block.empty() ? nullptr : block.data(),
                                             nullptr);
    plvfuzz::Check(answer == -1 || answer == LONG(block.size()));
    const std::vector<BYTE>* kept[] = {&info.SessionData(), &info.SettingsList(), &info.MarkingSettings(),
                                       &info.MarkingData(), &info.m_status};
    for (const std::vector<BYTE>* one : kept)
        plvfuzz::Check(one->size() <= block.size());
    ReadAsJobFile(block);
    return 0;
}
