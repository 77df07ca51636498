#pragma once
// The host's print core for printer DCs: registered as the core of a driver's printers
// (PlvSetPrintCore), it runs each DC's document steps and drawing on the driver side it is
// given: DrvStartDoc, DrvStartPage, DrvSendPage, DrvEndDoc and DrvEscape from the driver's
// table, and the drawing through the graphics engine (graphics_engine.h).
//
// The driver side (its table, hooks, surface and GDIINFO) is made by the caller, who enables the
// driver's PDEV, and attached before the DC is made (Attach); the DC made next takes it. Where
// the table comes from stays behind DriverTable() (print_core.cpp): one place to swap.

#include "host/graphics_engine.h"

#include "platform/gdi/print_core.h"

#include <map>
#include <mutex>
#include <string>

namespace plvhost {

// The driver functions the host's print road calls: the renderer's document, page, escape and
// drawing entries, as a DRVENABLEDATA. The hooks the surface claims are in *hooks.
DRVENABLEDATA DriverTable(FLONG* hooks);

class CPrintCore : public IPlvPrintCore
{
public:
    // The driver side for the next printer DC made.
    void Attach(const CDriverDevice& device);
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
    bool m_attached = false;
    CDriverDevice m_next;
    std::map<HDC, CDc> m_dcs;
};

} // namespace plvhost
