#pragma once
// CWaterMarkPreDef: the watermarks the printer model ships, read-only.
//
// They are the options of the description's feature "WaterMarkDefaultList": each option is one
// mark, named by its "*Name:" (an option without one is passed over; a name that an earlier
// option has is dropped). Its values are the option's attributes "*Type:", "*Text:",
// "*Bitmap:", "*TimeFormat:", "*Color:", "*Angle:", "*Density:", "*Scale:", "*Position:",
// "*Horizontal:", "*Vertical:", "*IsRepeatOnWholePage:" and "*Border:"; one the option lacks
// is the "DefaultOption" of the "wm" feature of the same meaning (CWatermarkInfo.h), and one
// neither gives reads as empty (0, false). The font is given by "*FontHeight:",
// "*FontWidth:", "*FontEscapement:", "*FontOrientation:" (numbers), "*FontWeight:",
// "*FontCharSet:", "*FontOutPrecision:", "*FontQuality:" (a GDI constant's name or a number),
// "*FontClipPrecision:", "*FontPitchAndFamily:" (names joined by "|"), "*FontItalic:",
// "*FontUnderline:", "*FontStrikeOut:" ("True" or not) and "*FontFaceName:" (cut to 31
// characters); those have no defaults.
//
// Load makes a mark the current watermark: it sets "wmName" and the fourteen other "wm"
// settings, in the order of the list above with the font after "wmTimeFormat"; the single
// settings' answers are not checked.
//
// One object per list of marks: GetInstance reads the names and their options from the
// caller's description and answers, under a lock, the object made before for an equal list
// (every printer of a model shares it; a printer of another model gets its own). The objects are
// kept until the process ends (tests: PlvResetProcessState drops them), hold only the names and
// their options and keep no facade: Load reads the attributes through the facade it is given.

#include "platform/gdi.h"
#include "platform/types.h"

#include <map>
#include <string>
#include <vector>

namespace Zqpf {

class IDataMgr;

class CWaterMarkPreDef
{
public:
    // The object of `dataMgr`'s list of marks (an empty list without a facade); never null.
    static CWaterMarkPreDef* GetInstance(IDataMgr* dataMgr);

    explicit CWaterMarkPreDef(IDataMgr* dataMgr);
    virtual ~CWaterMarkPreDef();

    virtual bool IsExist(const std::u16string& name) const;
    // S_OK once the settings were set; E_FAIL for a name that is not a mark.
    virtual HRESULT Load(IDataMgr* dataMgr, const std::u16string& name);
    virtual UINT GetCount() const;
    // The predefined list is always full: GetCount.
    virtual UINT GetMaxCount() const;
    virtual const std::vector<std::u16string>& GetNameList() const;
    // The mark's font, zeroed first.
    virtual void GetLogFont(IDataMgr* dataMgr, const std::string& option, LOGFONTW* font);
    // The OR of ParseConstant of each "|"-separated piece; empty pieces are skipped.
    virtual INT ParseFlags(const std::string& text);
    // A GDI constant's name (exact), else the text's leading decimal number (0 without digits).
    virtual INT ParseConstant(const std::string& text);
    virtual std::string GetAttributeString(IDataMgr* dataMgr, const std::string& option, const std::string& key);
    virtual bool GetAttributeBool(IDataMgr* dataMgr, const std::string& option, const std::string& key);
    virtual std::u16string GetAttributeWString(IDataMgr* dataMgr, const std::string& option,
                                               const std::string& key);
    virtual INT GetAttributeInt(IDataMgr* dataMgr, const std::string& option, const std::string& key);

private:
    std::vector<std::u16string> m_names;
    std::map<std::u16string, std::string> m_options; // name -> option keyword
};

} // namespace Zqpf
