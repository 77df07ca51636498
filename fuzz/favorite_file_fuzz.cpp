// The favourites export file over arbitrary bytes: a file the user picks to import is outside
// input. The bytes are written as the file and the header check and the reader run over it
// with a table model; a favourite that is read has a name within the store's limit and holds
// only settings of the favourites feature list.

#include "ui/favorites/CFavoriteDataCache.h"
#include "ui/favorites/command/CUICmd_Favorite.h"
#include "ui/favorites/file/CFavoriteINIFileInfo.h"

#include "framework/constraints/testhelpers/table_manager.h"
#include "framework/model/manager/CDataMgr.h"
#include "fuzz/fuzz_support.h"

#include "platform/paths.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

// A model with two settings a favourite keeps and the name box's limit; built once.
Zqpf::CDataMgr& Data()
{
    static plvtest::CTableManager table = [] {
        plvtest::CTableManager t;
        for (const char* feature : {"Copies", "PaperSize"}) {
            t.optionLists[feature] = {};
            t.options[feature] = "1";
            t.featureAttributes[{feature, "*OEMDataType:"}] = {"OEMDM"};
            t.featureAttributes[{feature, "DefaultOption"}] = {"1"};
        }
        t.featureAttributes[{"FavoriteNameEdit", "*MaxLength:"}] = {"20"};
        return t;
    }();
    static Zqpf::CDataMgr data;
    data.SetDeviceModelMgr(&table);
    return data;
}

// The file of this process, removed when it ends.
const std::string& HostFile()
{
    static const struct CFile
    {
        std::string path = "/tmp/plv_favorite_fuzz_" + std::to_string(::getpid()) + ".vwk";
        ~CFile() { ::unlink(path.c_str()); }
    } file;
    return file.path;
}

using plvfuzz::Check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(HostFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::u16string path = PlvWindowsPath(HostFile());
    Zqpf::CFavoriteINIFileInfo info(&path, &Data());
    (void)info.CheckHeader();
    Zqpf::CFavoriteEntry entry;
    if (info.Read(entry)) {
        Check(!entry.name.empty() && entry.name.size() <= Zqpf::CUICmd_Favorite::kMaxNameLength);
        Check(entry.initialName == entry.name);
        Zqpf::CUICmd_Favorite command(&Data());
        const Zqpf::CFeatureList& features = command.GetFeatureList();
        for (const auto& [feature, value] : entry.settings)
            Check(std::find(features.begin(), features.end(), feature) != features.end());
    }
    return 0;
}
