#pragma once
// CDdmFeature: the settings that the device description declares for the settings interface.
//
// A top-level "*Feature:" entry becomes a setting when it holds a "*DdmMap:" entry, the
// setting's identifier ("0x" or "0X" and hexadecimal digits, else decimal, cut to 16 bits), and
// an "*InputType:" of "PickOne" (kind 0), "Integer" (1), "Text" (2) or "Logfont" (3). Its byte
// size is that of its "*DataType:" (GetDataTypeSize: "WORD" 2, "STR(32)" 64, ...), 4 without
// one. Entries are taken in description order and the first declaration of an identifier wins.
// Skipped, without a message: an entry without "*DdmMap:" (or whose number is 0), without a
// known input type, a Logfont larger than the 92 bytes of a wide LOGFONT (the settings
// interface could not hand it over whole), and identifier 8210 while the printer language
// ("PDLKind", read when the object is made) is "PS".
//
// The input kind is also the setting's data type on the settings interface (0 to 3, see
// CDdmAdapter.h). The number that stands for an option of a PickOne setting is the option's
// "*DdmMap:" (the "FormID" of a "PaperSize" option), read as StringToULong reads it; an option
// without it has no number, cannot be chosen by number and reads as no value.
//
// The declarations are read at the first query (again while none was found) and kept for the
// object's life. The manager is borrowed and outlives the object; one thread at a time. The
// virtual operations keep their declaration order.

#include "platform/types.h"

#include <list>
#include <map>
#include <string>
#include <vector>

namespace Zqpf {

class IDeviceModelMgr;

// The input kinds of a declared setting.
inline constexpr INT kDdmInputPickOne = 0;
inline constexpr INT kDdmInputInteger = 1;
inline constexpr INT kDdmInputText = 2;
inline constexpr INT kDdmInputLogfont = 3;
// AppendIds: every kind.
inline constexpr INT kDdmInputAll = 4;

class CDdmFeature
{
public:
    struct CSetting
    {
        std::string feature;
        INT inputKind = 0;
        INT byteSize = 0;
    };

    explicit CDdmFeature(IDeviceModelMgr* manager);
    CDdmFeature(const CDdmFeature&) = delete;
    CDdmFeature& operator=(const CDdmFeature&) = delete;
    virtual ~CDdmFeature();

    // Appends, in ascending order, the identifiers of the settings of input kind `kind`
    // (kDdmInputAll: of every kind).
    virtual void AppendIds(std::list<WORD>& ids, INT kind);
    // Clears `values`, then: for a PickOne setting the numbers of its options in option order
    // (options without a number add nothing; false when the options cannot be listed); for an
    // Integer its "*MinValue:" and "*MaxValue:" (false without either). False for a text, a
    // LOGFONT and an identifier not declared.
    virtual bool GetValueList(WORD id, std::list<INT32>& values);
    // The declared feature, input kind and byte size; false for an identifier not declared.
    virtual bool GetValueInfo(WORD id, std::string& feature, INT* inputKind, INT* byteSize);
    // The first option, in option order, whose number is `value`; false when none has it, the
    // options cannot be listed or the identifier is not declared.
    virtual bool IntToOption(WORD id, INT value, std::string& option);
    // The number of `option` of a PickOne setting; false when it has none or the setting is not
    // PickOne.
    virtual bool OptionToInt(WORD id, const std::string& option, INT* value);

private:
    void Load();
    const CSetting* Find(WORD id);
    bool OptionNumber(const std::string& feature, const std::string& option, INT* number);

    IDeviceModelMgr* m_manager;
    std::string m_pdlKind;
    std::map<WORD, CSetting> m_settings;
};

} // namespace Zqpf
