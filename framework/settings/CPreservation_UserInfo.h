#pragma once
// The stores of the storage class "EXTERNAL": the user's settings kept outside the DEVMODE,
// under the sub key "UserInfo" of their media.
//
// CPreservation_UserInfo_DocProp holds the document properties ("*Featuretype: DOC_PROPERTY",
// and every "EXTERNAL" feature without a type): it reads mode 0 (the printer's data), 1 (the
// user's key, falling back to the printer's data) and 8 (the defaults), and writes modes 0 and 1.
// CPreservation_UserInfo_UserOnly holds the printer properties ("PRINTER_PROPERTY") and the
// print-time pop-up values ("POPUP"), one store each: values of the user alone, so it reads only
// modes 1 and 8, while it still writes modes 0 and 1.
//
// On the models of one family (model identifiers 1968, 1984, 2000, 2048, 2064, 2080, 2096 and
// 2144, low four bits cleared) the document store reads "MailNotify" also where the older
// drivers of that family kept it, under "NonDev": in mode 0 the printer's data "UserInfo", then
// "NonDev", then the default; in mode 1 the user's key "UserInfo", then "NonDev", then the
// printer's data "UserInfo", then "NonDev", then the default.

#include "framework/settings/CPreservation.h"

namespace Zqpf {

inline constexpr const WCHAR* kUserInfoSubKey = u"UserInfo";

class CPreservation_UserInfo_DocProp : public CPreservation
{
public:
    bool WriteValue(int mode, const char* keyword, const char* text) override;
    bool ReadValue(int mode, const char* keyword, std::string* text) override;

private:
    // The "MailNotify" chain of the model family above, for modes 0 and 1.
    bool ReadMailNotify(int mode, std::u16string* value);
};

class CPreservation_UserInfo_UserOnly : public CPreservation
{
public:
    bool WriteValue(int mode, const char* keyword, const char* text) override;
    bool ReadValue(int mode, const char* keyword, std::string* text) override;
};

} // namespace Zqpf
