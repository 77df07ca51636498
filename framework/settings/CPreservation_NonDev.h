#pragma once
// The store of the storage class "OEMDM": document values kept beside the DEVMODE, under the
// sub key "NonDev" of their media.
//
// It reads mode 0 (the printer's data), 1 (the user's key, falling back to the printer's data),
// 2 (the favourite named by the setting "SettingName", else the default), 4 (the document
// settings file named by the setting "DocPropFileName", falling back to the user's key and the
// printer's data) and 8 (the defaults), and writes modes 0, 1, 2 and 4.
//
// The user's key counts only when the setting "PrinterPreference" is exactly "True" (the
// document sheet sets it once the user has confirmed printing preferences): then the user's
// values of "NonDev" are read once, on demand, and kept until the next Prepare; otherwise the
// user's key is passed over for the printer's data. A Prepare for the document-property file
// alone (kind 6) also reloads every value, as an upgrade does.
//
// "SpecialPagesSummary", a byte string, lives in the printer's data as the binary value
// "SpecialPagesSummary_Ex" (its bytes), not as text. A text value "SpecialPagesSummary" left
// by an older driver is converted to the binary value once, at the first initialisation for a
// new description, and then deleted through a handle with every right; it is deleted only once
// the binary value holds the summary, so a conversion that cannot be written loses nothing.

#include "framework/settings/CPreservation.h"

namespace Zqpf {

inline constexpr const WCHAR* kNonDevSubKey = u"NonDev";

class CPreservation_NonDev : public CPreservation
{
public:
    static constexpr int kKindDocumentFile = 6;
    static constexpr const WCHAR* kSpecialPagesSummary = u"SpecialPagesSummary";
    static constexpr const WCHAR* kSpecialPagesSummaryBinary = u"SpecialPagesSummary_Ex";

    ~CPreservation_NonDev() override;

    // With a stored layout identifier that does not match the description's stamp, converts an
    // old "SpecialPagesSummary" text (above) first; then the base.
    bool Initialize(const CDeviceDescription_PlugIn* description, HANDLE printer, const char* className,
                    const char* documentKind, const char* deviceKind, bool write) override;
    // Empties the user values; kind 6 resets every item and the load result; then the base.
    void Prepare(HANDLE printer, int mode, int kind) override;
    bool WriteValue(int mode, const char* keyword, const char* text) override;
    bool ReadValue(int mode, const char* keyword, std::string* text) override;
    // With "PrinterPreference" "True": the user's value of "NonDev" (the values loaded first when
    // none are held); otherwise, or without such a value, ReadPrinterDataValue.
    bool ReadUserValue(std::u16string_view subKey, std::u16string_view keyword,
                       std::u16string* value) override;
    // "SpecialPagesSummary": the bytes of "SpecialPagesSummary_Ex" as lower-case hexadecimal
    // text; when that value is missing or empty, and for every other keyword, the base.
    bool ReadPrinterDataValue(std::u16string_view subKey, std::u16string_view keyword,
                              std::u16string* value) override;
    // "SpecialPagesSummary": the hexadecimal text as the bytes of "SpecialPagesSummary_Ex"
    // (false for a text that is empty or not hexadecimal); every other keyword as text.
    bool WritePrinterDataValue(std::u16string_view subKey, std::u16string_view keyword,
                               std::u16string_view value) override;

    // Fills the user values with every value of the user's key "NonDev" (replacing them); false
    // when the key cannot be read.
    virtual bool LoadUserValues();

protected:
    void ConvertOldSpecialPagesSummary(HANDLE printer);

    CValueMap m_userValues;
};

} // namespace Zqpf
