/*
 * Runs the document steps and the drawing of printer DCs on a driver side kept for each DC handle.
 * CreateDc lets the attached enabler fill that side and stores it with zeroed counts; later steps
 * look it up with Find, take the driver's function from its table by index and call it with the
 * side's surface; DeleteDc runs the disabler and drops the entry. m_lock guards the callbacks and
 * the map, but is not held while a callback, a driver function or the drawing runs.
 */
#include "host/print_core.h"

#include "platform/errors.h"
#include "platform/printoem_uni.h"

namespace plvhost {

namespace {

using PFN_DrvStartDoc = BOOL (*)(SURFOBJ*, const WCHAR*, DWORD);
using PFN_DrvPage = BOOL (*)(SURFOBJ*);
using PFN_DrvEndDoc = BOOL (*)(SURFOBJ*, ULONG);
using PFN_DrvEscape = LONG (*)(SURFOBJ*, ULONG, ULONG, void*, ULONG, void*);

template <typename Fn> Fn Function(const CDriverDevice& device, ULONG index)
{
    return reinterpret_cast<Fn>(FindDriverFunction(device.table, index));
}

} // namespace

void CPrintCore::Attach(FEnable enable, FReset reset, FDisable disable)
{
    std::lock_guard guard(m_lock);
    m_enable = std::move(enable);
    m_reset = std::move(reset);
    m_disable = std::move(disable);
}

CEngineCounts CPrintCore::Counts(HDC dc) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_dcs.find(dc);
    return it == m_dcs.end() ? CEngineCounts{} : it->second.counts;
}

// The pointer stays good while other DCs come and go, since map entries do not move, but the lock
// is released on return: DeleteDc must not run for the same DC while a caller still uses it.
CPrintCore::CDc* CPrintCore::Find(HDC dc)
{
    std::lock_guard guard(m_lock);
    const auto it = m_dcs.find(dc);
    return it == m_dcs.end() ? nullptr : &it->second;
}

bool CPrintCore::CreateDc(HDC dc, const CPlvPrinterDcInfo& info, GDIINFO* gdi)
{
    FEnable enable;
    {
        // Copied out so that the enabler runs unlocked: m_lock is not recursive, and an enabler
        // that called Counts would otherwise wait on itself.
        std::lock_guard guard(m_lock);
        enable = m_enable;
    }
    // A DC needs a driver side: without one the core refuses it rather than print nothing.
    CDriverDevice device;
    if (!enable || !enable(info, &device) || !device.surface) return false;
    std::lock_guard guard(m_lock);
    m_dcs[dc] = CDc{device, {}};
    *gdi = device.gdi;
    return true;
}

bool CPrintCore::ResetDc(HDC dc, const DEVMODEW* devmode, GDIINFO* gdi)
{
    CDc* d = Find(dc);
    if (!d) return false;
    FReset reset;
    {
        std::lock_guard guard(m_lock);
        reset = m_reset;
    }
    // Without a resetter the driver side stays, and the device's answers with it.
    if (reset && !reset(devmode, &d->device)) return false;
    *gdi = d->device.gdi;
    return true;
}

bool CPrintCore::StartDoc(HDC dc, const CPlvDocument& document)
{
    CDc* d = Find(dc);
    if (!d) return false;
    const auto fn = Function<PFN_DrvStartDoc>(d->device, INDEX_DrvStartDoc);
    // A table without the function counts as success, so a driver may leave the step out.
    return !fn || fn(d->device.surface, document.name.c_str(), document.jobId);
}

bool CPrintCore::StartPage(HDC dc)
{
    CDc* d = Find(dc);
    if (!d) return false;
    const auto fn = Function<PFN_DrvPage>(d->device, INDEX_DrvStartPage);
    return !fn || fn(d->device.surface);
}

bool CPrintCore::EndPage(HDC dc)
{
    CDc* d = Find(dc);
    if (!d) return false;
    const auto fn = Function<PFN_DrvPage>(d->device, INDEX_DrvSendPage);
    return !fn || fn(d->device.surface);
}

bool CPrintCore::EndDoc(HDC dc, bool abort)
{
    CDc* d = Find(dc);
    if (!d) return false;
    const auto fn = Function<PFN_DrvEndDoc>(d->device, INDEX_DrvEndDoc);
    return !fn || fn(d->device.surface, abort ? ED_ABORTDOC : 0);
}

int CPrintCore::Escape(HDC dc, int escape, int inSize, const void* in, int outSize, void* out)
{
    CDc* d = Find(dc);
    if (!d) return 0;
    const auto fn = Function<PFN_DrvEscape>(d->device, INDEX_DrvEscape);
    // 0 is what ExtEscape answers for an escape that is not supported.
    if (!fn) return 0;
    return static_cast<int>(fn(d->device.surface, static_cast<ULONG>(escape), static_cast<ULONG>(inSize),
                               const_cast<void*>(in), static_cast<ULONG>(outSize), out));
}

bool CPrintCore::Draw(HDC dc, const CPlvDrawing& drawing)
{
    CDc* d = Find(dc);
    if (!d) return false;
    return DrawOnDevice(d->device, drawing, &d->counts) != FALSE;
}

void CPrintCore::DeleteDc(HDC dc)
{
    CDc* d = Find(dc);
    if (!d) return;
    FDisable disable;
    {
        std::lock_guard guard(m_lock);
        disable = m_disable;
    }
    // Runs before the erase below, because it works on the entry itself.
    if (disable) disable(&d->device);
    std::lock_guard guard(m_lock);
    m_dcs.erase(dc);
}

} // namespace plvhost
