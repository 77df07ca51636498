#pragma once
// The outside accounting tool: a COM in-process server installed beside the driver that asks
// the user's account details for a job ("AccountingSystem" "UseTool").
//
// Two classes are tried in turn, the first tool's, then the second's; the tool counts as
// installed when the second can be made. Both are called through the same method table: the
// three IUnknown methods, SetMode (3), one not called (4), SetFieldRule (5) and ShowDialog (6).
// The driver gives the tool a mode number (string 8308 of the printer plug-in) and a rule list
// for each field, shows the tool's dialog and copies the fields of the answer that fit the
// job's credentials.
//
// The answer is outside input: it is read only within its 1024 bytes, and one whose list does
// not end inside them is refused.

#include "ui/docevent/object/CDocEvent.h"

#include "framework/foundation/CMultiSzA.h"

#include "platform/objbase.h"
#include "platform/types.h"
#include "platform/unknwn.h"

#include <string>

namespace Zqpf {

inline constexpr CLSID CLSID_AccountingTool1 = {
    0x8970D370, 0x46AA, 0x4BA5, {0x80, 0x7D, 0x62, 0x55, 0x99, 0xB5, 0xD5, 0xFF}};
inline constexpr IID IID_AccountingTool1 = {
    0x5DC6B71B, 0x245B, 0x4CDE, {0xB7, 0x1C, 0xFB, 0x79, 0xDC, 0x7A, 0xD1, 0x4F}};
inline constexpr CLSID CLSID_AccountingTool2 = {
    0xF2A5AEC9, 0x686E, 0x4C95, {0xBD, 0x6D, 0xDD, 0x58, 0xDD, 0x40, 0xE3, 0xA7}};
inline constexpr IID IID_AccountingTool2 = {
    0xF8CEAD2F, 0xBF3E, 0x4DA0, {0xA9, 0x61, 0x29, 0x74, 0x14, 0xCF, 0xCA, 0x4C}};

// The size of the tool's answer buffer.
inline constexpr INT32 kAccountingAnswerSize = 1024;

struct IAccountingTool : public IUnknown
{
    virtual HRESULT SetMode(INT32 mode) = 0;
    virtual HRESULT Reserved() = 0;
    // 0 when the rules are taken.
    virtual HRESULT SetFieldRule(const char* field, const char* rules) = 0;
    // 0 confirmed, 1 cancelled, anything else a failure; the answer a list of "name=value"
    // entries, each ended by a zero, the list by an empty one.
    virtual HRESULT ShowDialog(HWND owner, const char* fields, char* answer, INT32 size) = 0;
};

// The rooms of the credentials, in UTF-16 units with the terminating zero.
inline constexpr size_t kToolUserIdRoom = 33;
inline constexpr size_t kToolPasswordRoom = 179;
inline constexpr size_t kToolAccountIdRoom = 33;
inline constexpr size_t kToolDomainRoom = 65;

struct CAccountingQuery
{
    bool scramble = false;                       // store the password scrambled
    CDocEventCredentials* credentials = nullptr; // filled from the answer
    IAccountingTool* tool = nullptr;             // while asked
    bool firstTool = false;                      // the first tool's class was made
};

// Asks the tool on a thread that has entered COM for this call: the apartment is left once
// before the answer, on every path. True when the user confirmed and the details were taken;
// `cancelled` set when the user cancelled in the tool.
bool QueryAccountingToolCredentials(CAccountingQuery& query, HWND owner, bool& cancelled);
bool AskAccountingTool(CAccountingQuery& query, HWND owner, bool& cancelled);
bool SetAccountingFieldRule(CAccountingQuery& query, const char* field, DWORD flags, int minimum,
                            int maximum);
// The three rules of a field: the character range by the first of the bits 0x1, 0x4, 0x2, 0x8
// set (an empty entry for none), the valid length, and "NullValid=False" for bit 0x20 (else
// "NullValid=True").
Zqps::CMultiSzA BuildAccountingFieldRules(DWORD flags, int minimum, int maximum);
std::string MakeValidLengthRule(int minimum, int maximum);
// The value of `name` as wide text with its zero into `destination` (`size` bytes); false,
// the destination untouched, when there is none or it does not fit.
bool GetAccountingAnswerValue(const Zqps::CMultiSzPairA& answer, const char* name, WCHAR* destination,
                              size_t size);
// Reads the tool's answer buffer: false for a list that does not end within `size` bytes.
bool ReadAccountingAnswer(const char* buffer, size_t size, Zqps::CMultiSzPairA& answer);

} // namespace Zqpf
