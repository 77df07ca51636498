#pragma once
// CDevCaps_Handler: answers DeviceCapabilities for the indexes the UI plug-in owns and refreshes
// the stored answers, through one capability object per index (CDevCaps).

#include "platform/types.h"

#include <memory>
#include <vector>

namespace Zqpf {

class CDevCaps;
class CDevCapsCache;
class IDeviceModelMgr;

// The handler owns its capability objects (made on first use of an index, kept in creation
// order) and one capability cache; it borrows the device model manager and the printer handle.
// Objects per index (the PostScript column under the PostScript core):
//   DC_PAPERS, DC_PAPERSIZE, DC_PAPERNAMES   CDevCap_PaperCaps_PS / _Uni     cached, list code
//   DC_MINEXTENT, DC_MAXEXTENT               CDevCap_xxxExtentCaps           cached
//   DC_BINS, DC_BINNAMES                     CDevCap_InputBinCaps            cached, list code
//   DC_DUPLEX                                CDevCap_Duplex                  cached
//   DC_ENUMRESOLUTIONS                       CDevCap_EnumResolutions         cached, list code
//   DC_TRUETYPE                              CDevCap_TrueType
//   DC_ORIENTATION                           CDevCap_OrientationCaps
//   DC_COLLATE                               CDevCap_CollateCaps_PS (cached, list code) /
//                                            CDevCap_CollateCaps
//   DC_STAPLE                                CDevCap_Staple                  cached
//   DC_COLORDEVICE                           CDevCap_ColorDevice (none under PostScript), cached
//   DC_NUP                                   CDevCap_NupCaps                 list code
// Any other index has no object. The list code is CDevCaps::kListReturnCode, the others 0.
// One thread at a time. The virtual operations keep their declaration order.
class CDevCaps_Handler
{
public:
    // The change flags, in the order Refresh resets them.
    static constexpr const char* kChangeFlags[] = {"CapsOtherChanged", "CapsInputBinsChanged",
                                                   "CapsExtentChanged", "CapsPapersChanged"};

    // Makes the cache for `printer` with `stampPrinterCopies`.
    CDevCaps_Handler(IDeviceModelMgr* manager, BYTE postScriptCore, HANDLE printer, BYTE stampPrinterCopies);
    CDevCaps_Handler(const CDevCaps_Handler&) = delete;
    CDevCaps_Handler& operator=(const CDevCaps_Handler&) = delete;

    virtual ~CDevCaps_Handler();
    // One pass of a query (CDevCaps::Answer) by the object of `cap`; false when no object
    // serves it. `outputSize` is the size in bytes of `output` (null: the size query).
    virtual bool Answer(INT32 pass, WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result);
    // Refreshes `target`'s long-term copies of each index of `caps` that the UI plug-in answers
    // under this core (IsDevCapHandled); with `checkAndReset`, only what the change flags mark,
    // and afterwards every change flag is set to "Off" (even when nothing was recomputed).
    virtual void Refresh(const WORD* caps, DWORD count, INT32 target, bool checkAndReset);

    // The first object that handles `cap`, else a new one from CreateDevCap kept in the list,
    // else null.
    CDevCaps* GetDevCap(WORD cap);
    // The factory of the table above; null for an index without an object.
    std::unique_ptr<CDevCaps> CreateDevCap(WORD cap);

    IDeviceModelMgr* GetManager() const { return m_manager; }
    CDevCapsCache* GetCache() const { return m_cache.get(); }
    BYTE IsPostScriptCore() const { return m_postScriptCore; }

protected:
    // For a derived handler that picks its manager after the base is made.
    void SetManager(IDeviceModelMgr* manager) { m_manager = manager; }

private:
    IDeviceModelMgr* m_manager;
    std::vector<std::unique_ptr<CDevCaps>> m_caps;
    BYTE m_postScriptCore;
    HANDLE m_printer;
    std::unique_ptr<CDevCapsCache> m_cache;
};

// True when the stored answers of the printer need a refresh: any change flag of `manager`
// reads "On" (tested in the order of kChangeFlags, stopping at the first), or else the printer
// copies' forms time is not current (a temporary cache with the stamp flag set).
bool CheckDevCapsCacheState(HANDLE printer, IDeviceModelMgr* manager);

} // namespace Zqpf
