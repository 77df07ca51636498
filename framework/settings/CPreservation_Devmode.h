#pragma once
// The store of the storage class "OEMDM_MUST": values inside the private DEVMODE part.
//
// Its buffer is the value area of the private part that the settings store attaches, so its
// values travel with the DEVMODE. It refuses every mode but 2 (a favourite), so in any other
// mode its items stay unloaded and GetValue reads straight from the DEVMODE; in mode 2 it copies
// values from and to the favourite named by the setting "SettingName" (never "DocPropFileName"
// and "PrinterPreference", which are no part of a favourite). Its layout is sorted by
// CompareByDMOrder, the one order that every reader of a private part uses.

#include "framework/settings/CPreservation.h"

namespace Zqpf {

class CPreservation_Devmode : public CPreservation
{
public:
    // Mode 2: the favourite's value (WriteUserValue under the favourite's sub key); false in
    // every other mode, without "SettingName", and for the two keywords above.
    bool WriteValue(int mode, const char* keyword, const char* text) override;
    // Mode 2: the favourite's value, else the default (ReadUserValueOrDefault); false as above.
    bool ReadValue(int mode, const char* keyword, std::string* text) override;
    // Orders the entries by "*DMOrder:" text and description order (dm_order.h).
    void SortEntries(std::vector<CFeatureLayoutEntry>* entries) override;
};

} // namespace Zqpf
