#pragma once
// CDdmAdapter: the base of every setting adapter of the settings interface.
//
// Programs outside the driver, and the renderer, name settings by 16-bit setting identifiers
// rather than by feature and option keywords. An adapter translates between some identifiers
// and the device model: it lists the identifiers it serves, says what kind of value each carries
// (an integer, a text of a fixed capacity or a LOGFONT) and reads or writes that value in a
// DEVMODE through the device model manager.
//
// An adapter is built with a data type and a byte size that fix the kind and size it reports:
//   0 an integer standing for an option of a feature   kind 0, size 4
//   1 a plain integer                                   kind 0, size 4
//   2 a wide text of byteSize / 2 characters            kind 1, size byteSize / 2
//   3 a LOGFONT                                          kind 2, size 60 (the ANSI form)
//   4 the adapter answers kind and size itself (it overrides GetDataType and GetValueInfo).
// The byte size matters for type 2 only.
//
// Every DEVMODE operation takes a DEVMODE and its size in bytes (public part and driver data);
// a null DEVMODE of size 0 makes the model read and write its own current settings. The
// adapters that read public DEVMODE fields take the manager's public DEVMODE then. Setting
// identifier 0 is never served.
//
// The text operations of the base (SetData, GetData, GetDataNode) stand on the adapter's own
// GetValueInfo, GetStringValue and SetStringValue and serve every adapter of data type 2:
// - SetData refuses (E_FAIL) a null text and a text longer than the capacity; the ANSI text
//   (up to a NUL within `length`) is widened and handed to SetStringValue.
// - GetData with a length below the capacity writes the capacity into *length and fails
//   without reading; otherwise the text is read, narrowed and copied into the buffer, cut to
//   *length characters and followed by a NUL where there is room for one: a text of the full
//   capacity reads back whole, as SetData took it.
// - GetDataNode hands out a pointer to a pooled copy of the text: equal texts give the same
//   pointer, and a pointer keeps its text until the adapter is destroyed. The pool is not bounded:
//   it grows with every distinct text read, which a manager's life keeps small.
//
// Adapters keep no state between calls besides the pool; an adapter is used on its manager's
// thread and takes no lock. The manager is borrowed and outlives the adapter. The virtual
// operations keep their declaration order.

#include "platform/devmode.h"
#include "platform/gdi.h"
#include "platform/types.h"

#include <list>
#include <set>
#include <string>
#include <vector>

namespace Zqpf {

class CDeviceModelMgr;

// The data types an adapter is built with.
inline constexpr INT kDdmTypeChoice = 0;
inline constexpr INT kDdmTypeInteger = 1;
inline constexpr INT kDdmTypeString = 2;
inline constexpr INT kDdmTypeLogFont = 3;
inline constexpr INT kDdmTypeOwn = 4;

// The value kinds the adapters report.
inline constexpr INT kDdmKindInteger = 0;
inline constexpr INT kDdmKindString = 1;
inline constexpr INT kDdmKindLogFont = 2;

// The size reported for a LOGFONT value: the ANSI LOGFONT's.
inline constexpr DWORD kDdmLogFontSize = sizeof(LOGFONTA);

class CDdmAdapter
{
public:
    CDdmAdapter(CDeviceModelMgr* manager, INT dataType, DWORD byteSize);
    CDdmAdapter(const CDdmAdapter&) = delete;
    CDdmAdapter& operator=(const CDdmAdapter&) = delete;
    // Empties the string pool: pointers of GetDataNode end here.
    virtual ~CDdmAdapter();

    // Whether `id` is in the list of AppendSupportedIds, built afresh at each call.
    virtual bool IsSupportedId(WORD id);
    // Integer values; E_FAIL here.
    virtual HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value);
    virtual HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value);
    // Text values through the pool and ANSI buffers (see above).
    virtual HRESULT SetData(DEVMODEW* devmode, DWORD size, WORD id, const char* text, DWORD length);
    virtual HRESULT GetDataNode(DEVMODEW* devmode, DWORD size, WORD id, LPCWSTR* text);
    virtual HRESULT GetData(DEVMODEW* devmode, DWORD size, WORD id, char* buffer, DWORD* length);
    // LOGFONT values; E_FAIL here.
    virtual HRESULT SetLogFontW(WORD id, const LOGFONTW& font);
    virtual HRESULT SetLogFontA(WORD id, const LOGFONTA& font);
    virtual HRESULT GetLogFontW(WORD id, LOGFONTW* font);
    virtual HRESULT GetLogFontA(WORD id, LOGFONTA* font);
    // Appends the identifiers served, in the adapter's order.
    virtual void AppendSupportedIds(std::list<WORD>& ids) = 0;
    // The value's size, and its kind into *kind unless kind is null: the adapter's own here.
    virtual DWORD GetDataType(WORD id, INT* kind);
    // Appends the values the identifier offers; false (nothing appended) here.
    virtual bool GetValueList(WORD id, std::list<INT32>& values);
    // The text value as wide text; E_FAIL here.
    virtual HRESULT GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value);
    virtual HRESULT SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value);
    // The feature behind the identifier (empty here), the data type and the byte size (the
    // value size, twice that for a text); true here.
    virtual bool GetValueInfo(WORD id, std::string& feature, INT* dataType, DWORD* byteSize);
    // True when `option` is one of the feature's options (exact comparison); false when they
    // cannot be listed.
    virtual bool HasFeatureOption(const std::string& feature, const std::string& option);

protected:
    // Small steps shared by the adapters.
    // The option of `feature` in the DEVMODE (the model's own without one); on failure the
    // manager's answer with `option` emptied.
    HRESULT ReadOption(DEVMODEW* devmode, DWORD size, const char* feature, std::string& option);
    // Writes one option of `feature` into the DEVMODE; the manager's answer.
    HRESULT WriteOption(DEVMODEW* devmode, DWORD size, const char* feature, const std::string& option);
    // The current option of `feature` in the model itself, whatever a DEVMODE says.
    HRESULT ReadModelOption(const char* feature, std::string& option);
    // The number of `option` of `feature`: its "*DdmMap:" (the first value, hexadecimal after
    // "0x", else decimal). The lookup's failure when the option has none (*number unchanged).
    HRESULT OptionNumber(const char* feature, const std::string& option, INT* number);
    // The first option of `feature`, in option order and passing over `skip` (may be null),
    // whose number is `number`; false when none has it or the options cannot be listed.
    bool OptionOfNumber(const char* feature, INT number, std::string& option, const char* skip = nullptr);
    // Whether the model is of the families whose gradation and page orientation read inverted:
    // setting 5137 without its low four bits (0 when it cannot be read) is a gradation-mode
    // model (IsGradationModeValue).
    bool IsInvertingModel(DEVMODEW* devmode, DWORD size);
    // Setting `id` through the manager, whichever adapter serves it.
    HRESULT ReadSetting(DEVMODEW* devmode, DWORD size, WORD id, INT* value);
    HRESULT WriteSetting(DEVMODEW* devmode, DWORD size, WORD id, INT value);
    // The DEVMODE whose public fields an operation reads: the one given when its `size` holds
    // the whole public part (else none), the manager's public DEVMODE without one; null when
    // there is none.
    DEVMODEW* PublicFields(DEVMODEW* devmode, DWORD size);

    CDeviceModelMgr* m_manager;

private:
    std::set<std::u16string> m_pool;
    INT m_dataType;
    DWORD m_valueSize;
    INT m_valueKind;
};

} // namespace Zqpf
