/*
 * Answers capability queries whose result is a single number, taken from fixed constants or from
 * the current options of the model. The base class runs the query and calls Compute here when no
 * stored answer serves. Classes built with a cache name an entry and override the long-term store,
 * so that a value computed in one pass can be read back in a later one. Those built without a
 * cache keep the base store, which answers false and so lets the base go on to Compute in either
 * pass. PostScript collate and colour device each override part of that path.
 */
#include "framework/model/devcaps/CDevCap_Values.h"

#include "framework/model/devcaps/CDevCapsCache.h"

#include "platform/devcaps.h"

#include <cstring>

namespace Zqpf {

namespace {

// The long-term store of the value classes: the value alone, no data.
bool ComputeAndStoreValue(CDevCaps& caps, WORD cap, void* output, DWORD outputSize, DWORD oldValue,
                          DWORD* result, INT32 target)
{
    // Compute must come first, because the value stored is the one it leaves in *result. When it
    // fails, nothing is written and any older copy stays as it was.
    if (!caps.Compute(cap, output, outputSize, oldValue, result)) return false;
    // The data pointer is null even when the caller gave a buffer: these classes have a data size
    // of 0, and StoreLongTerm refuses a buffer without a size. A failed store is ignored, since
    // the answer is already in *result.
    if (caps.GetCache()) (void)caps.StoreLongTerm(cap, nullptr, *result, target);
    return true;
}

} // namespace

// --- duplex -----------------------------------------------------------------------------------

bool CDevCap_Duplex::Handles(WORD cap)
{
    return cap == DC_DUPLEX;
}

bool CDevCap_Duplex::Compute(WORD, void*, DWORD, DWORD, DWORD* result)
{
    std::string option;
    // On a failed read *result is not touched, and ComputeAndStoreValue stops before the store, so
    // an unknown duplex state never reaches the long-term copy.
    if (!ReadOption("DuplexOption", option)) return false;
    *result = option == "True" ? 1 : 0;
    return true;
}

bool CDevCap_Duplex::ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue,
                                             DWORD* result, INT32 target)
{
    return ComputeAndStoreValue(*this, cap, output, outputSize, oldValue, result, target);
}

bool CDevCap_Duplex::GetEntryName(WORD, std::u16string& name)
{
    name = u"DC_DUPLEX";
    return true;
}

// --- TrueType, orientation, Unidrv collate ------------------------------------------------------

bool CDevCap_TrueType::Handles(WORD cap)
{
    return cap == DC_TRUETYPE;
}

bool CDevCap_TrueType::Compute(WORD, void*, DWORD, DWORD, DWORD* result)
{
    *result = DCTT_BITMAP | DCTT_DOWNLOAD | DCTT_SUBDEV;
    return true;
}

bool CDevCap_OrientationCaps::Handles(WORD cap)
{
    return cap == DC_ORIENTATION;
}

bool CDevCap_OrientationCaps::Compute(WORD, void*, DWORD, DWORD, DWORD* result)
{
    *result = 90;
    return true;
}

bool CDevCap_CollateCaps::Handles(WORD cap)
{
    return cap == DC_COLLATE;
}

bool CDevCap_CollateCaps::Compute(WORD, void*, DWORD, DWORD, DWORD* result)
{
    *result = 1;
    return true;
}

// --- PostScript collate -------------------------------------------------------------------------

bool CDevCap_CollateCaps_PS::Answer(WORD cap, INT32 pass, void* output, DWORD outputSize, DWORD oldValue,
                                    DWORD* result)
{
    // The refusal comes before the base template, which would otherwise look for long-term and
    // short-term copies in the unbound pass.
    if (pass != kBoundPass) return false;
    return CDevCaps::Answer(cap, pass, output, outputSize, oldValue, result);
}

bool CDevCap_CollateCaps_PS::Handles(WORD cap)
{
    return cap == DC_COLLATE;
}

// The caller picks the default for each feature through `unreadable`. The match is exact, so any
// readable text other than "False" counts as present.
bool CDevCap_CollateCaps_PS::IsFalse(const char* feature, bool unreadable)
{
    std::string option;
    if (!ReadOption(feature, option)) return unreadable;
    return option == "False";
}

bool CDevCap_CollateCaps_PS::Compute(WORD, void*, DWORD, DWORD, DWORD* result)
{
    // With "%MetafileSpooling" at "False" and "HardDisk" unreadable, the second test is false, so
    // the answer is 1 and "RamDisk" is not read at all.
    const bool none =
        IsFalse("%MetafileSpooling", true) && IsFalse("HardDisk", false) && IsFalse("RamDisk", true);
    *result = none ? 0 : 1;
    return true;
}

DWORD CDevCap_CollateCaps_PS::ComputeMachineAnswer()
{
    // Spooling is left out, so the two answers can differ: with "%MetafileSpooling" at "True" and
    // both disks at "False", Compute gives 1 and this gives 0.
    return IsFalse("HardDisk", false) && IsFalse("RamDisk", true) ? 0 : 1;
}

bool CDevCap_CollateCaps_PS::ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue,
                                                     DWORD* result, INT32 target)
{
    // The machine entry exists on the printer side only. The bound pass stores with the user
    // target and so skips this block.
    if (target == kPrinterTarget && m_cache) {
        const std::u16string machine = CDevCapsCache::kMachineCollateEntry;
        // The stamp follows only a successful write, so an old value is not marked as new. Neither
        // result changes what the method returns.
        if (m_cache->WritePrinterEntry(machine, nullptr, 0, ComputeMachineAnswer(), false))
            (void)m_cache->StampPrinterEntry(machine);
    }
    return ComputeAndStoreValue(*this, cap, output, outputSize, oldValue, result, target);
}

bool CDevCap_CollateCaps_PS::GetEntryName(WORD, std::u16string& name)
{
    name = u"DC_COLLATE";
    return true;
}

// --- staple -------------------------------------------------------------------------------------

bool CDevCap_Staple::Handles(WORD cap)
{
    return cap == DC_STAPLE;
}

bool CDevCap_Staple::Compute(WORD, void*, DWORD, DWORD, DWORD* result)
{
    std::string option;
    // The caller must initialise *result: when the option cannot be read, the value already there
    // is both the answer and what gets stored. Refresh starts it at 0, so a refresh then stores 0.
    if (ReadOption("Finisher", option)) *result = option != "None" ? 1 : 0;
    return true;
}

bool CDevCap_Staple::ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue,
                                             DWORD* result, INT32 target)
{
    return ComputeAndStoreValue(*this, cap, output, outputSize, oldValue, result, target);
}

bool CDevCap_Staple::GetEntryName(WORD, std::u16string& name)
{
    name = u"DC_STAPLE";
    return true;
}

// --- colour device ------------------------------------------------------------------------------

bool CDevCap_ColorDevice::Handles(WORD cap)
{
    return cap == DC_COLORDEVICE;
}

bool CDevCap_ColorDevice::Compute(WORD, void*, DWORD, DWORD, DWORD* result)
{
    std::string option;
    // Only the exact text "Mono" gives 0, so an imager type not known here counts as colour.
    if (ReadOption("pfsst_ImagerType", option)) *result = option != "Mono" ? 1 : 0;
    return true;
}

bool CDevCap_ColorDevice::ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue,
                                                  DWORD* result, INT32 target)
{
    return ComputeAndStoreValue(*this, cap, output, outputSize, oldValue, result, target);
}

bool CDevCap_ColorDevice::GetEntryName(WORD, std::u16string& name)
{
    name = u"DC_COLORDEVICE";
    return true;
}

bool CDevCap_ColorDevice::Refresh(WORD cap, INT32, bool)
{
    // The 0 matters when the option cannot be read: Compute still succeeds and this value is
    // written to the printer copy.
    DWORD result = 0;
    std::u16string name;
    if (!m_cache || !Compute(cap, nullptr, 0, 0, &result) || !GetLongTermName(cap, name)) return false;
    // The entry is written without a stamp, which is enough because TryLongTerm below reads it
    // without testing its age.
    return m_cache->WritePrinterEntry(name, nullptr, 0, result, false);
}

bool CDevCap_ColorDevice::TryLongTerm(WORD cap, void* output, DWORD outputSize, DWORD, DWORD* result,
                                      INT32 pass)
{
    std::u16string name;
    // In the bound pass this gives false, so Answer computes and keeps a short-term entry instead
    // of storing a user copy as the base would. In the unbound pass a failed read lets Answer try
    // the short-term entry.
    if (!UsesStoredAnswers(pass) || !GetLongTermName(cap, name)) return false;
    return ReadEntry(false, cap, name, output, outputSize, result);
}

// --- N-up ---------------------------------------------------------------------------------------

bool CDevCap_NupCaps::Handles(WORD cap)
{
    return cap == DC_NUP;
}

bool CDevCap_NupCaps::Compute(WORD, void* output, DWORD outputSize, DWORD, DWORD* result)
{
    if (output) {
        const DWORD one = 1;
        // The size is in bytes and is tested before the write: 3 is refused, 4 is enough. A null
        // buffer skips the block and still gets 1.
        if (outputSize < sizeof one) return false;
        std::memcpy(output, &one, sizeof one);
    }
    *result = 1;
    return true;
}

} // namespace Zqpf
