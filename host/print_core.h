#pragma once
// The host's print core for printer DCs: registered as the core of a driver's printers
// (PlvSetPrintCore), it runs each DC's document steps and drawing on the driver side it is
// given: DrvStartDoc, DrvStartPage, DrvSendPage, DrvEndDoc and DrvEscape from the driver's
// table, and the drawing through the graphics engine (graphics_engine.h).
//
// The driver side (its table, hooks, surface and GDIINFO) is made when a DC is made, as the core
// enables a driver's PDEV for each DC: by the enabler attached before (Attach), which is given
// the DC's printer handle (the handle of its spooler job, into which the driver writes) and its
// DEVMODE; the resetter given with it replaces the side at ResetDCW, the disabler ends it when
// the DC is deleted. The rendering plug-in's loader (render_plugin.h) is the main job's driver.

#include "host/graphics_engine.h"

#include "platform/gdi/print_core.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace plvhost {

class CPrintCore : public IPlvPrintCore
{
public:
    // Enables the driver side of a DC being made; false refuses the DC.
    using FEnable = std::function<bool(const CPlvPrinterDcInfo& dc, CDriverDevice* device)>;
    // Replaces the driver side of a DC for ResetDCW's DEVMODE; false keeps it as it was.
    using FReset = std::function<bool(const DEVMODEW* devmode, CDriverDevice* device)>;
    // Ends the driver side of a DC being deleted.
    using FDisable = std::function<void(CDriverDevice* device)>;
    // The enabler of the printer DCs made from now on; without a resetter a DC keeps its side at
    // ResetDCW, without a disabler its side is only forgotten.
    void Attach(FEnable enable, FReset reset = {}, FDisable disable = {});
    // What the engine did with a DC's drawing.
    CEngineCounts Counts(HDC dc) const;

    bool CreateDc(HDC dc, const CPlvPrinterDcInfo& info, GDIINFO* gdi) override;
    bool ResetDc(HDC dc, const DEVMODEW* devmode, GDIINFO* gdi) override;
    bool StartDoc(HDC dc, const CPlvDocument& document) override;
    bool StartPage(HDC dc) override;
    bool EndPage(HDC dc) override;
    bool EndDoc(HDC dc, bool abort) override;
    int Escape(HDC dc, int escape, int inSize, const void* in, int outSize, void* out) override;
    bool Draw(HDC dc, const CPlvDrawing& drawing) override;
    void DeleteDc(HDC dc) override;

private:
    struct CDc
    {
        CDriverDevice device;
        CEngineCounts counts;
    };
    CDc* Find(HDC dc);

    mutable std::mutex m_lock;
    FEnable m_enable;
    FReset m_reset;
    FDisable m_disable;
    std::map<HDC, CDc> m_dcs;
};

} // namespace plvhost
