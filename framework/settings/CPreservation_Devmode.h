#pragma once
// The store of the storage class "OEMDM_MUST": values inside the private DEVMODE part.
//
// Its buffer is the value area of the private part that the settings store attaches, so its
// values travel with the DEVMODE. It refuses every mode but 2 (a favourite), so in any other
// mode its items stay unloaded and GetValue reads straight from the DEVMODE; in mode 2 it copies
// values from and to the favourite named by the setting "SettingName" (never "DocPropFileName"
// and "PrinterPreference", which are no part of a favourite). Its layout is sorted by
// CompareByDMOrder, the one order that every reader of a private part uses.
//
// The DEVMODE is a medium like the others (it is stored by the spooler, in files and in
// documents), so the value of an encrypted item (CFeatureOnDevmode::IsEncrypted) is kept in it
// scrambled as the packages keep theirs (ScramblePackageSecrets over the item's bytes): every
// reader of a private part must unscramble such a value, as GetValue here does. A value of
// zeros is an unset one and reads as zeros.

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
    // As the base; an encrypted value is read from an unscrambled copy of its bytes.
    HRESULT GetValue(BYTE* buffer, const char* keyword, const char** text) override;
    // As the base; an encrypted value is then scrambled in place.
    HRESULT SetItemValue(BYTE* buffer, CFeatureOnDevmode* item, const char* text) override;
};

} // namespace Zqpf
