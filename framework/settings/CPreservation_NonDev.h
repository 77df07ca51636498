#pragma once
// The store of the storage class "OEMDM": document values kept beside the DEVMODE, under the
// sub key "NonDev" of their media.
//
// It reads mode 0 (the printer's data), 1 (the user's key, falling back to the printer's data),
// 2 (the favourite named by the setting "SettingName", else the default), 4 (the document
// settings file named by the setting "DocPropFileName", falling back to the user's key and the
// printer's data) and 8 (the defaults), and writes modes 0, 1, 2 and 4. It keeps the user's
// values of its sub key, read on demand, until the next Prepare; a Prepare for the
// document-property file alone (kind 6) also reloads every value, as an upgrade does.

#include "framework/settings/CPreservation.h"

namespace Zqpf {

inline constexpr const WCHAR* kNonDevSubKey = u"NonDev";

class CPreservation_NonDev : public CPreservation
{
public:
    static constexpr int kKindDocumentFile = 6;

    ~CPreservation_NonDev() override;

    // Empties the user values; kind 6 resets every item and the load result; then the base.
    void Prepare(HANDLE printer, int mode, int kind) override;
    bool WriteValue(int mode, const char* keyword, const char* text) override;
    bool ReadValue(int mode, const char* keyword, std::string* text) override;

    // Fills the user values from the user's key; false when nothing could be read.
    virtual bool LoadUserValues();

protected:
    CValueMap m_userValues;
};

} // namespace Zqpf
