/*
 * Creates palettes and keeps the live ones in a process-wide table behind one lock. A handle is
 * the palette's own address, yet it is looked up in the table before use, so a value that is not
 * there is never dereferenced.
 */
#include "platform/ddi.h"

#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

struct CPalette
{
    ULONG kind;
    // Filled for an indexed palette only; the masks of a bit-field palette are not kept.
    std::vector<ULONG> colors;
};

std::mutex g_palettesLock;
std::unordered_map<HPALETTE, CPalette*>& Palettes()
{
    // Never freed, so the table stays usable while static objects are destroyed at exit.
    static auto* palettes = new std::unordered_map<HPALETTE, CPalette*>;
    return *palettes;
}

} // namespace

HPALETTE EngCreatePalette(ULONG kind, ULONG count, ULONG* colors, FLONG, FLONG, FLONG)
{
    if (kind != PAL_INDEXED && kind != PAL_BITFIELDS && kind != PAL_RGB && kind != PAL_BGR) return nullptr;
    if (kind == PAL_INDEXED && (count == 0 || !colors)) return nullptr;
    try {
        auto* palette = new CPalette{kind, {}};
        if (kind == PAL_INDEXED) palette->colors.assign(colors, colors + count);
        auto handle = reinterpret_cast<HPALETTE>(palette);
        const std::lock_guard<std::mutex> guard(g_palettesLock);
        Palettes().emplace(handle, palette);
        return handle;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

BOOL EngDeletePalette(HPALETTE handle)
{
    CPalette* palette = nullptr;
    {
        // Finding and erasing under one lock lets only one of two racing deletes get the pointer;
        // the other returns FALSE.
        const std::lock_guard<std::mutex> guard(g_palettesLock);
        auto found = Palettes().find(handle);
        if (found == Palettes().end()) return FALSE;
        palette = found->second;
        Palettes().erase(found);
    }
    delete palette;
    return TRUE;
}

ULONG PlvPaletteKind(HPALETTE handle)
{
    const std::lock_guard<std::mutex> guard(g_palettesLock);
    auto found = Palettes().find(handle);
    return found == Palettes().end() ? 0 : found->second->kind;
}
