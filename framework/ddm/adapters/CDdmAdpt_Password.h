#pragma once
// CDdmAdpt_Password: the eight password settings, written in the scrambled form in which
// passwords cross the settings interface (EncryptString), data type 4.
//
//   1858 "MailboxPassword"              5181 "BillingIDPassword_Admin"
//   5159 "SecurePrintPasscode"          5182 "BillingIDPassword_User"
//   5160 "JobOwnerNamePassword_Admin"   5185 "BillingIDPassword_Popup"
//   5161 "JobOwnerNamePassword_User"
//   5175 "JobOwnerNamePassword_Popup"
//
// The settings are write-only: a read answers the empty text with S_OK, so that no read of the
// settings interface (a text, a pooled text, a setting table, a marking record) ever carries a
// stored password. The scrambling is a fixed exclusive-or and Base64, which anyone can undo, and
// the settings interface is open to any program that holds a device context of the printer.
// A write takes the scrambled form and stores the password unscrambled as the feature's option.
//
// The capacity is that of the scrambled form of a password of "*MaxLength:" n characters:
// 4 * ceil(n / 3) + 1 characters (the Base64 length and a terminator), twice that in bytes;
// 0 when the feature has no "*MaxLength:". An identifier outside the list names no feature.
//
// CDdmAdpt_PasswordWithEncrypting serves the same eight features, in the same order, under
// 29185 to 29192, for the driver's own use: a write takes the password itself (UTF-8 in the
// feature, nothing unscrambled), the capacity is "*MaxLength:" + 1 characters, and a read is
// the empty text too.

#include "framework/ddm/CDdmAdapter.h"

namespace Zqpf {

class CDdmAdpt_Password : public CDdmAdapter
{
public:
    explicit CDdmAdpt_Password(CDeviceModelMgr* manager);
    // The feature of a password identifier, or null.
    static const char* FeatureOf(WORD id);

    void AppendSupportedIds(std::list<WORD>& ids) override;
    DWORD GetDataType(WORD id, INT* kind) override;
    HRESULT GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value) override;
    HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value) override;
    bool GetValueInfo(WORD id, std::string& feature, INT* dataType, DWORD* byteSize) override;

protected:
    // The capacity in characters (see above).
    virtual DWORD Capacity(WORD id);
};

// The value is a text of "*MaxLength:" + 1 characters (0 without the attribute). A write of the
// empty text changes nothing (a password is not cleared this way) and answers S_OK; another text
// is the feature's new option, with the write's answer. An identifier outside the list: E_FAIL.
class CDdmAdpt_PasswordWithEncrypting : public CDdmAdpt_Password
{
public:
    using CDdmAdpt_Password::CDdmAdpt_Password;
    // The feature of a password identifier, or null.
    static const char* FeatureOf(WORD id);

    void AppendSupportedIds(std::list<WORD>& ids) override;
    HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value) override;

protected:
    DWORD Capacity(WORD id) override;
};

} // namespace Zqpf
