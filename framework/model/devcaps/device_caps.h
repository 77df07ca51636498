#pragma once
// Facts about the printer model read out of the settings model: the code page of texts sent
// to the device, whether job texts are UTF-8, which feature carries the tray information, the
// model group, the byte size of a settings-interface data type, the translation between
// PaperSize options and the settings interface's paper numbers, the form-name checksum and two
// display switches.
//
// All of them only read the model (through IDeviceModelMgr or the facade IDataMgr) and never
// fail loudly: a feature, option or attribute that cannot be read counts as not having the
// value asked for, and each function then gives the neutral answer stated below. They keep no
// state; thread safety is that of the model they read.

#include "platform/types.h"

#include <string>

namespace Zqpf {

class IDeviceModelMgr;
class IDataMgr;

// The code page for texts sent to the device: the first value of the "*CodePage:" attribute
// of the current option of "pfsst_FeatureSet", read as a decimal number (0 when it is not a
// number); the system's ANSI code page when the feature, its option or the attribute cannot be
// read, or the model is null.
int GetDeviceCodePage(IDeviceModelMgr* model);

// True when "pfsst_PJLUTF8" reads "On"; false for a null model (nothing is read then).
bool IsPJLUTF8(IDeviceModelMgr* model);
// The same through the facade; false for a null facade.
bool IsPJLUTF8Model(IDataMgr* facade);

// The output a job asks for by name (`requested`, "MailBin3" for example) taken into the model
// when the mailbox is chosen by the system ("SpecifyMailboxBin" is "System"): when the name
// contains "MailBin", differs from the current "OutputMethod", and the current output is a
// mailbox or "OutputBin" is "TopTray" or "CenterTray", "OutputMethod" becomes the name and
// "OutputBin" the name with its fourth character made 'n' ("MailBin3" gives "Mailnin3"). True
// when both were set.
bool ApplySystemMailbox(IDeviceModelMgr* model, const std::string& requested);

// The feature that carries the tray information, by the feature set "pfsst_FeatureSet": "ZQ"
// and "IBG" give "GetTrayInfomation" (spelled so), "MN" gives "BiDirectionalCommunication";
// S_OK. Any other value, a failed read or a null facade: E_FAIL and `name` unchanged.
HRESULT GetTrayInfoFeatureName(IDataMgr* facade, std::string& name);

// True for the model identifiers (GetModelID) of the gradation group: 1968, 1984, 2000, 2048, 2064, 2080,
// 2096, 2112, 2128 and 2144. The caller clears the low four bits first; the value is tested as
// given.
bool IsGradationModeValue(WORD modelId);

// The byte size of a settings-interface data type text such as "WORD(4)": the element size of
// the type the text starts with ("BOOL", "BYTE", "CHAR" 1; "WORD", "SHORT", "STR" 2; "DWORD",
// "LONG", "FLOAT" 4; "DOUBLE" 8) times the decimal count between "(" and a later ")" (1
// without them). Only the start is compared, so "BOOLEAN" counts as "BOOL". 0 for an unknown
// type, a null text, a text longer than 63 characters, and a count that is negative or so
// large that the size would not fit 64 bits.
UINT64 GetDataTypeSize(const char* typeText);

// The settings-interface paper number of a PaperSize option, as decimal text in `out`:
// "0" for "NotDefined" and when an option list cannot be read; for a fixed paper (selector 1)
// the first value of its "*DdmMap:" attribute ("0x" hexadecimal or decimal; "0" when it is not
// a number) written as signed decimal, or "256" without the attribute; 20000 + i for the i-th
// Common form (selector 20); 10000 + i for the i-th Local form (selector 8); for any other
// option its "*DdmMap:" number, or "256" without one.
void GetDdmValueOfFeature(std::string& out, IDeviceModelMgr* model, const std::string& option);

// The PaperSize option of a settings-interface paper number given as decimal text, in `out`:
// numbers from 20000 index the Common forms and 10000 to 19999 the Local forms; a number that
// does not index its list, or is below 10000, names the first fixed paper whose "*DdmMap:"
// number equals it. "NotDefined" for 0, a text that is not an unsigned 32-bit decimal, a list
// that cannot be read and a number that names no option.
void GetFeatureValueOfDdm(std::string& out, IDeviceModelMgr* model, const std::string& number);

// The 16-bit checksum that tags form names: CRC with the polynomial 0x1021, register starting
// at 0, each byte fed with its bits mirrored, no final XOR. "abc" gives 0xB788; no bytes give 0.
WORD CalcCRC16(const BYTE* bytes, UINT length);

// True when "WarningDisplaying" reads "Show".
bool IsWarningDisplayOn(IDeviceModelMgr* model);
// True when the global attribute "*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:" reads "True".
bool IsDefaultOutBinCenter(IDeviceModelMgr* model);

} // namespace Zqpf
