#pragma once
// A print core of the sample printer's DCs that hands their drawing to the host's graphics
// engine over the renderer's hooks, on a renderer context the caller drives itself (its
// document and page steps): a page of a metafile played on such a DC reaches the real renderer
// as the main job's drawing does. The hooks are the renderer's blit and path hooks, or the
// table and hook flags the plug-in gives.

#include "host/graphics_engine.h"

#include "render/shell/hooks/draw_hooks.h"
#include "render/shell/hooks/oem_hooks.h"

#include "platform/gdi/print_core.h"

#include <iterator>

namespace plvhosttest {

class CEngineCore : public IPlvPrintCore
{
public:
    CEngineCore(SURFOBJ* surface, const GDIINFO& gdi, const DRVENABLEDATA& table, FLONG hooks)
    {
        m_device.table = table;
        m_device.hooks = hooks;
        m_device.surface = surface;
        m_device.gdi = gdi;
    }
    CEngineCore(SURFOBJ* surface, const GDIINFO& gdi)
    {
        static const DRVFN kHooks[] = {
            {INDEX_DrvBitBlt, reinterpret_cast<PFN>(&OEMBitBlt)},
            {INDEX_DrvCopyBits, reinterpret_cast<PFN>(&OEMCopyBits)},
            {INDEX_DrvStretchBlt, reinterpret_cast<PFN>(&OEMStretchBlt)},
            {INDEX_DrvStretchBltROP, reinterpret_cast<PFN>(&OEMStretchBltROP)},
            {INDEX_DrvAlphaBlend, reinterpret_cast<PFN>(&OEMAlphaBlend)},
            {INDEX_DrvTransparentBlt, reinterpret_cast<PFN>(&OEMTransparentBlt)},
            {INDEX_DrvStrokePath, reinterpret_cast<PFN>(&OEMStrokePath)},
            {INDEX_DrvFillPath, reinterpret_cast<PFN>(&OEMFillPath)},
            {INDEX_DrvStrokeAndFillPath, reinterpret_cast<PFN>(&OEMStrokeAndFillPath)},
        };
        m_device.table.c = static_cast<ULONG>(std::size(kHooks));
        m_device.table.pdrvfn = const_cast<DRVFN*>(kHooks);
        m_device.hooks = HOOK_BITBLT | HOOK_COPYBITS | HOOK_STRETCHBLT | HOOK_STRETCHBLTROP | HOOK_ALPHABLEND |
                         HOOK_TRANSPARENTBLT | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH;
        m_device.surface = surface;
        m_device.gdi = gdi;
    }
    bool CreateDc(HDC, const CPlvPrinterDcInfo&, GDIINFO* gdi) override
    {
        *gdi = m_device.gdi;
        return true;
    }
    bool ResetDc(HDC, const DEVMODEW*, GDIINFO*) override { return false; }
    bool StartDoc(HDC, const CPlvDocument&) override { return true; }
    bool StartPage(HDC) override { return true; }
    bool EndPage(HDC) override { return true; }
    bool EndDoc(HDC, bool) override { return true; }
    int Escape(HDC, int, int, const void*, int, void*) override { return 0; }
    bool Draw(HDC, const CPlvDrawing& drawing) override
    {
        return plvhost::DrawOnDevice(m_device, drawing, &m_counts) != FALSE;
    }
    void DeleteDc(HDC) override {}

private:
    plvhost::CDriverDevice m_device;
    plvhost::CEngineCounts m_counts;
};

} // namespace plvhosttest
