#pragma once
// The capability classes that answer a single value: duplex, TrueType, orientation, collate
// (Unidrv and PostScript), staple, colour device and N-up.
//
// Below, the option of a feature is its current option (GetOptionFromDevmode with no DEVMODE).
// The cached ones (duplex, staple, colour, PostScript collate) keep their value as the
// short-term entry and as long-term copies ("Result" alone, no "Data"); the others are never
// cached and answer in the unbound pass without a bound model.

#include "framework/model/devcaps/CDevCaps.h"

namespace Zqpf {

// DC_DUPLEX, entry "DC_DUPLEX": 1 when "DuplexOption" is "True", else 0; not answered when the
// option cannot be read.
class CDevCap_Duplex : public CDevCaps
{
public:
    CDevCap_Duplex(IDeviceModelMgr* manager, CDevCapsCache* cache) : CDevCaps(manager, cache, 0) {}
    bool Handles(WORD cap) override;
    bool Compute(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result) override;
    bool ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result,
                                 INT32 target) override;
    bool GetEntryName(WORD cap, std::u16string& name) override;
};

// DC_TRUETYPE: DCTT_BITMAP | DCTT_DOWNLOAD | DCTT_SUBDEV (7).
class CDevCap_TrueType : public CDevCaps
{
public:
    explicit CDevCap_TrueType(IDeviceModelMgr* manager) : CDevCaps(manager, nullptr, 0) {}
    bool Handles(WORD cap) override;
    bool Compute(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result) override;
};

// DC_ORIENTATION: 90 (landscape turns the page counter-clockwise).
class CDevCap_OrientationCaps : public CDevCaps
{
public:
    explicit CDevCap_OrientationCaps(IDeviceModelMgr* manager) : CDevCaps(manager, nullptr, 0) {}
    bool Handles(WORD cap) override;
    bool Compute(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result) override;
};

// DC_COLLATE under the Unidrv core: 1.
class CDevCap_CollateCaps : public CDevCaps
{
public:
    explicit CDevCap_CollateCaps(IDeviceModelMgr* manager) : CDevCaps(manager, nullptr, 0) {}
    bool Handles(WORD cap) override;
    bool Compute(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result) override;
};

// DC_COLLATE under the PostScript core, entry "DC_COLLATE": 0 when "%MetafileSpooling",
// "HardDisk" and "RamDisk" all read "False" (a feature that cannot be read counts as "False",
// except "HardDisk", which counts as "True"), else 1. Answered only in the bound pass, so never
// from stored copies. A printer refresh also writes the machine answer, the printer entry
// "DC_COLLATE_LOCALMACHINE": 0 when "HardDisk" and "RamDisk" are both "False" (same defaults),
// else 1.
class CDevCap_CollateCaps_PS : public CDevCaps
{
public:
    CDevCap_CollateCaps_PS(IDeviceModelMgr* manager, CDevCapsCache* cache)
        : CDevCaps(manager, cache, kListReturnCode)
    {
    }
    bool Answer(WORD cap, INT32 pass, void* output, DWORD outputSize, DWORD oldValue, DWORD* result) override;
    bool Handles(WORD cap) override;
    bool Compute(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result) override;
    bool ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result,
                                 INT32 target) override;
    bool GetEntryName(WORD cap, std::u16string& name) override;

    // The machine answer (see above).
    DWORD ComputeMachineAnswer();

private:
    // The option of `feature` is "False"; `unreadable` when it cannot be read.
    bool IsFalse(const char* feature, bool unreadable);
};

// DC_STAPLE, entry "DC_STAPLE": 1 when "Finisher" is not "None", else 0. When the option cannot
// be read the query counts as answered and *result is left as it was.
class CDevCap_Staple : public CDevCaps
{
public:
    CDevCap_Staple(IDeviceModelMgr* manager, CDevCapsCache* cache) : CDevCaps(manager, cache, 0) {}
    bool Handles(WORD cap) override;
    bool Compute(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result) override;
    bool ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result,
                                 INT32 target) override;
    bool GetEntryName(WORD cap, std::u16string& name) override;
};

// DC_COLORDEVICE, entry "DC_COLORDEVICE": 1 when "pfsst_ImagerType" is not "Mono", else 0;
// unreadable as DC_STAPLE. Its printer copy is written by every refresh (whatever the target
// and the change flags) and read in the unbound pass without a freshness test; the bound pass
// computes.
class CDevCap_ColorDevice : public CDevCaps
{
public:
    CDevCap_ColorDevice(IDeviceModelMgr* manager, CDevCapsCache* cache) : CDevCaps(manager, cache, 0) {}
    bool Refresh(WORD cap, INT32 target, bool onlyWhenChanged) override;
    bool Handles(WORD cap) override;
    bool Compute(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result) override;
    bool ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result,
                                 INT32 target) override;
    bool GetEntryName(WORD cap, std::u16string& name) override;
    bool TryLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result,
                     INT32 pass) override;
};

// DC_NUP: 1; with an output buffer its first 32-bit element is set to 1 (a buffer smaller than
// 4 bytes leaves the query unanswered).
class CDevCap_NupCaps : public CDevCaps
{
public:
    explicit CDevCap_NupCaps(IDeviceModelMgr* manager) : CDevCaps(manager, nullptr, kListReturnCode) {}
    bool Handles(WORD cap) override;
    bool Compute(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result) override;
};

} // namespace Zqpf
