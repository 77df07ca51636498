#pragma once
// CWaterMarkUserDef: the user's own watermarks, kept under their name in the user's registry.
//
// The store key is HKEY_CURRENT_USER\<the driver key of the facade's printer>\WaterMark:
// every printer that shares the description's "*RegSubKey:" shares the user's marks. Each mark
// is one sub key named by its name's UTF-16 units as four lower-case hexadecimal digits each
// ("AB" is "00410042"), holding "Order" (REG_DWORD, its place in the list, 0 to N-1) and the
// fourteen "wm" settings but the name: "wmType", "wmText", "wmBitmap", "wmTimeFormat",
// "wmPosition", "wmRepeatOnWholePage", "wmBorder" as REG_SZ, "wmLogfont" as 92 bytes of
// REG_BINARY, "wmColor", "wmAngle", "wmDensity", "wmScale", "wmHorizontal", "wmVertical" as
// REG_DWORD (CWatermarkInfo.h gives their meaning). Nothing else holds a mark's name.
//
// A mark's name holds 1 to kMaxNameLength characters: its key name, four digits a character,
// must fit the 255 characters of a registry key's name. A key of the store that is no mark's
// (its name too long, or no hexadecimal form of a name) is skipped by GetNameList, which names
// it, while the other marks are read.
//
// GetNameList answers the names in "Order" order and, when the orders repeat or leave the
// range, rewrites them in the order the keys enumerate. Save copies the current settings into
// the mark (a new one goes to the end of the list; the store takes at most GetMaxCount marks:
// the options of the feature "Watermark" less one, compared without sign, so a model without
// that feature sets no limit; a name that is empty or too long is refused with E_INVALIDARG); Load copies a stored mark into the current settings (a value the
// key does not hold leaves its setting as it is); Delete removes a mark and closes the gap in
// the order; DeleteAll removes the store key with every mark.
//
// The values are outside input (any program of the user may write them): each is read on its
// own and taken only with the type and size it is written with (a "wmLogfont" of 92 bytes);
// one that is missing or differs leaves its setting as it is in Load and counts as a
// difference in IsModified.
//
// One object per store key: GetInstance finds, under a lock, the object of the driver key of the
// caller's printer ("Software\<"*RegSubKey:" of the facade's description>", the process's
// description's root when the facade answers none) and makes it on first use; a printer of
// another driver gets its own. Without a facade it answers the first object made (null before
// any). The objects are kept until the process ends (tests: PlvResetProcessState drops them)
// and hold only the key path, no facade: every call reads the registry afresh; the operations
// take no lock (the registry orders the writes).

#include "platform/types.h"

#include <string>
#include <vector>

namespace Zqpf {

class IDataMgr;

inline constexpr const WCHAR* kWaterMarkSubKey = u"WaterMark";

class CWaterMarkUserDef
{
public:
    static constexpr size_t kMaxNameLength = 63;

    static CWaterMarkUserDef* GetInstance(IDataMgr* dataMgr);

    explicit CWaterMarkUserDef(std::u16string storePath);
    virtual ~CWaterMarkUserDef();

    virtual bool IsExist(const std::u16string& name);
    // True when a current setting differs from the stored mark that "wmName" names (or the
    // mark or a value of it is not there).
    virtual bool IsModified(IDataMgr* dataMgr);
    // Load (revert) or Save of the mark that "wmName" names; its answer.
    virtual HRESULT UpdateCurrent(IDataMgr* dataMgr, bool revert);
    // S_OK when no mark is left afterwards.
    virtual HRESULT DeleteAll(IDataMgr* dataMgr);
    // S_OK when the mark was removed; E_FAIL for a name that is not stored.
    virtual HRESULT Delete(const std::u16string& name);
    // S_OK when the mark holds the settings; E_FAIL, nothing written, for a new mark when the
    // store is full or its "Order" cannot be written.
    virtual HRESULT Save(IDataMgr* dataMgr, const std::u16string& name);
    // S_OK when the settings were set; E_FAIL, nothing set, for a name that is not stored.
    virtual HRESULT Load(IDataMgr* dataMgr, const std::u16string& name);
    virtual UINT GetCount();
    virtual UINT GetMaxCount(IDataMgr* dataMgr);
    // S_OK with the names (empty when the store does not exist); E_FAIL when the keys could not
    // all be enumerated. With `skipped`, the keys that hold no mark, by the name they decode to
    // (or their own when they decode to none).
    virtual HRESULT GetNameList(std::vector<std::u16string>& names);
    HRESULT GetNameList(std::vector<std::u16string>& names, std::vector<std::u16string>* skipped);
    virtual HRESULT DeleteKey(const std::u16string& name);

    const std::u16string& GetStorePath() const { return m_storePath; }

private:
    std::u16string MarkPath(const std::u16string& name) const;

    std::u16string m_storePath;
};

} // namespace Zqpf
