// One build of the favourites edit dialog's settings tree on the sample printer model, as the
// dialog makes it when another favourite is chosen: the favourite's values set into the model,
// every node made (each reading the administrator pre-configuration of the printer), the
// user's settings put back. Two default-list favourites take turns, so that every pass builds.
// Reports milliseconds per build and the nodes made. Run it in a build without the sanitizers.
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/favorites/CFavoriteDataCache.h"
#include "ui/favorites/tree/CTreeView_Favorite.h"

#include "host/show_dialog.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

size_t CountNodes(Zqpf::CNodeItem& node)
{
    size_t count = 0;
    for (const auto& child : node.GetChildren()) count += 1 + CountNodes(*child);
    return count;
}

void BM_BuildTheTreeOfAFavourite(benchmark::State& state)
{
    char folder[] = "/tmp/favorite_tree_bench.XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no machine root");
        return;
    }
    ::setenv("PLV_ROOT", folder, 1);
    {
        std::string error;
        {
            // Opened once with every right, the printer gets the identifier that names its
            // per-user favourites.
            plvhost::CSampleSettings administered;
            (void)administered.Open(true, &error);
        }
        plvhost::CBoundModel bound;
        if (!bound.Bind(&error)) {
            state.SkipWithError(("the sample printer cannot be opened: " + error).c_str());
        } else {
            Zqpf::CSystemUIInfo owner(nullptr, nullptr, nullptr, Zqpf::CSystemUIInfo::kDocumentSheet);
            // The first listing makes the printer's store with the default-list favourites.
            Zqpf::CFavoriteNames names;
            Zqpf::CUICmd_Favorite(&bound.facade).GetFavoriteList(names);
            Zqpf::CFavoriteDataCache cache(&bound.facade);
            Zqpf::CTreeView_Favorite tree(&owner, &bound.facade, nullptr, "TV_D048_FavoriteTreeView", &cache);
            if (cache.Entries().size() < 3) {
                state.SkipWithError("the sample has fewer than three favourites");
            } else {
                UINT turn = 0;
                Zqpf::CMsgInfo message(0, 0, 0, nullptr);
                for (auto _ : state) {
                    cache.SetCurrentIndex(turn);
                    turn = turn == 0 ? 2 : 0;
                    tree.SyncFromFeature(message);
                }
                state.counters["nodes"] = static_cast<double>(CountNodes(tree));
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_BuildTheTreeOfAFavourite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
