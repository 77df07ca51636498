// Feeds bytes to the description parser as the text of the main description file
// C:\fuzz\AURC4530.dxd. The sample model's include files are copied beside it once, so that
// includes of the seed corpus resolve; any other include ends with "... is not found". The parser
// must return or throw std::invalid_argument with a message: anything else is a finding.
#include "framework/description/CDxdTree.h"
#include "framework/description/tree_dump.h"
#include "fuzz/fuzz_support.h"

#include "platform/fileapi.h"
#include "platform/paths.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

void CopyModelIncludes()
{
    PlvCreateHostFolders(PlvMapPath(u"C:\\fuzz"));
    const std::u16string models = PlvWindowsPath(PLV_MODELS_DIR "/aurora_c4530");
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((models + u"\\*.dxh").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::u16string name = data.cFileName;
        CopyFileW((models + u"\\" + name).c_str(), (u"C:\\fuzz\\" + name).c_str(), FALSE);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    plvfuzz::UseMaxLen(argc, argv);
    CopyModelIncludes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Zqpf::CDxdTree tree;
    try {
        tree.LoadText({data, size}, u"C:\\fuzz\\AURC4530.dxd");
        const std::string dump = Zqpf::DumpTree(tree.GetRoot());
        if (!dump.empty() && dump.back() != '\n') std::abort();
    } catch (const std::invalid_argument& e) {
        if (!*e.what()) std::abort(); // every error names what failed
    }
    return 0;
}
