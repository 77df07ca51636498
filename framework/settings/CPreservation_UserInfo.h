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

#include "framework/settings/CPreservation.h"

namespace Zqpf {

inline constexpr const WCHAR* kUserInfoSubKey = u"UserInfo";

class CPreservation_UserInfo_DocProp : public CPreservation
{
public:
    bool WriteValue(int mode, const char* keyword, const char* text) override;
    bool ReadValue(int mode, const char* keyword, std::string* text) override;
};

class CPreservation_UserInfo_UserOnly : public CPreservation
{
public:
    bool WriteValue(int mode, const char* keyword, const char* text) override;
    bool ReadValue(int mode, const char* keyword, std::string* text) override;
};

} // namespace Zqpf
