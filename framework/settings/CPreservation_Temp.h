#pragma once
// The store of the storage class "TEMPORARY": values that live only in the settings store's
// memory while the settings are open (and the features that the core driver keeps, which no
// other store holds).
//
// It never writes (a save in mode 0 succeeds without effect) and reads a value as its default
// when the value is first used in mode 7, its start mode, and again after an upgrade.

#include "framework/settings/CPreservation.h"

namespace Zqpf {

class CPreservation_Temp : public CPreservation
{
public:
    // Mode 0: true, nothing written; any other mode: false.
    bool WriteValue(int mode, const char* keyword, const char* text) override;
    // Mode 7: the default; any other mode: false.
    bool ReadValue(int mode, const char* keyword, std::string* text) override;
};

} // namespace Zqpf
