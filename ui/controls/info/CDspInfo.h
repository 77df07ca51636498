#pragma once
// The display information: what binds one control to one feature of the settings model.
//
// A control holds one object of this family. It keeps the feature's name and display name and
// the display state that the constraint rules give the feature, and, by branch, what the control
// shows of the feature:
//   CDspInfo_Select      the feature's options, each with a state of its own, and the selected one
//   CDspInfo_Text        its text value with length limits ("*MaxLength:", "*MinLength:")
//   CDspInfo_Value       its integer value with its range ("*MaxValue:", "*MinValue:")
//   CDspInfo_SelectText  an option list and a free text at once
// Create chooses the branch from the feature's description. The object is unbound (no feature)
// until SetFeature; a control then runs the binding cycle at each synchronisation: SetFeature,
// UpdateState, UpdateOptionStates, ReloadValue, each answering whether something changed.
//
// Writes happen only when the user acts: SelectIndex and ChangeValue go through the constraint
// engine (which may ask, change other features or refuse), ApplyValue writes directly. An option
// position that a control gets from the user is a visible position (hidden options are not
// listed); VisibleToIndex turns it into an index of the option list.
//
// A feature or attribute that cannot be read leaves the defaults: empty display name, state 0,
// no options, limits 0. Nothing throws. One UI thread.

#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class CCstMessageCreator;
class ICstHandler;
class IDataMgr;

// Display states of a control or an option.
inline constexpr INT kDisplayNormal = 0;
inline constexpr INT kDisplayChecked = 6;
inline constexpr INT kDisplayDisabled = 7;
inline constexpr INT kDisplayHidden = 8;
// Option states besides those.
inline constexpr INT kOptionSilentChange = 1;
inline constexpr INT kOptionWarnedChange = 2;
inline constexpr INT kOptionSelection = 3;
inline constexpr INT kOptionMarked = 4;
inline constexpr INT kOptionNotAllowed = 5;

struct CDspOption
{
    std::string name;
    std::u16string displayName;
    INT state = kDisplayNormal;
};

// A feature's free text with its length limits ("*MaxLength:", "*MinLength:"; 0 when absent),
// as the text branches keep it.
struct CDspText
{
    INT maxLength = 0;
    INT minLength = 0;
    std::u16string text;

    // A new binding: no text, the limits of `feature`.
    void Bind(IDataMgr* data, const std::string& feature);
    // The text from the model; whether it changed.
    bool Reload(IDataMgr* data, const std::string& feature);
    // Writes the text when the model's differs; whether it wrote.
    bool Apply(IDataMgr* data, const std::string& feature) const;
};

class CDspInfo
{
public:
    // The object for `feature`'s description (the name chooses the branch only; the object is
    // unbound): with options, CDspInfo_SelectText when "*MaxLength:" reads with a value, else
    // CDspInfo_Select; without, CDspInfo_Value when "*MaxValue:" reads with a value, else
    // CDspInfo_Text when "*MaxLength:" does, else a plain CDspInfo. `handler` (may be null)
    // replaces the data manager's constraint handler.
    static std::unique_ptr<CDspInfo> Create(IDataMgr* data, const std::string& feature, ICstHandler* handler);

    CDspInfo(IDataMgr* data, ICstHandler* handler);
    virtual ~CDspInfo();
    CDspInfo(const CDspInfo&) = delete;
    CDspInfo& operator=(const CDspInfo&) = delete;

    // Binds `name`: false when it is bound already; otherwise its display name is read, the
    // display state goes back to normal and the answer is true.
    virtual bool SetFeature(const std::string& name);
    // The state the rules give the feature as a whole: none or SHOW normal, CHECKED checked,
    // DIMOUT disabled, HIDE hidden; other actions keep it. Whether it changed.
    virtual bool UpdateState();
    virtual bool UpdateOptionStates();
    // SetFeature, UpdateState and UpdateOptionStates, all three; whether any changed.
    virtual bool SetAndUpdate(const std::string& name);
    virtual bool ReloadValue();
    virtual bool ApplyValue();
    virtual bool ChangeValue(CCstMessageCreator* messages, INT value);
    virtual bool SelectIndex(CCstMessageCreator* messages, INT visibleIndex);
    virtual const std::string& GetFeatureName() const;
    virtual const std::u16string& GetFeatureDisplayName() const;
    virtual INT GetDisplayState() const;

    // The option list (the base has none).
    virtual INT GetOptionCount() const;
    virtual const std::string& GetOption(INT index) const;
    virtual const std::u16string& GetOptionDisplayName(INT index) const;
    virtual INT GetOptionState(INT index) const;
    virtual INT GetSelectedIndex() const;
    virtual void SetSelectedIndex(INT index);
    // How many of the first `count` options are not hidden.
    virtual INT CountVisible(INT count) const;
    // The index of the visible option at `visible` (from 0); 0 when there are fewer.
    virtual INT VisibleToIndex(INT visible) const;
    // The first option shown as `text`; 0 when none is.
    virtual INT FindByDisplayName(const std::u16string& text) const;
    // The next option after the selected one (wrapping) that may be chosen (states 0 to 3); the
    // selected one when no other may.
    virtual INT NextSelectable() const;

    // The text and the value (the base has neither).
    virtual INT GetMaxLength() const;
    virtual INT GetMinLength() const;
    virtual const std::u16string& GetText() const;
    virtual void SetText(const std::u16string& text);
    virtual INT GetMaxValue() const;
    virtual INT GetMinValue() const;
    virtual INT GetValue() const;
    virtual void SetValue(INT value);

    virtual IDataMgr* GetDataMgr() const;
    // The replacing handler when one was given, else the data manager's.
    virtual ICstHandler* GetCstHandler() const;

protected:
    IDataMgr* m_data;
    ICstHandler* m_handler;
    std::string m_feature;
    std::u16string m_featureDisplayName;
    INT m_state = kDisplayNormal;
    const std::string m_noOption;
    const std::u16string m_noText;
};

class CDspInfo_Select : public CDspInfo
{
public:
    using CDspInfo::CDspInfo;

    // The base binding; then, when it changed or the feature does not say its options stay
    // ("NeedOptionUpdate" unreadable or true), the option list is read again.
    bool SetFeature(const std::string& name) override;
    // Each option's state from the rules' results for it (see the .cpp); whether any changed.
    bool UpdateOptionStates() override;
    // The selected index from the model's current option (0 when it is not listed).
    bool ReloadValue() override;
    // Writes the selected option straight into the model (no rules).
    bool ApplyValue() override;
    // Selects the visible option through the constraint engine; false when it is selected
    // already or the engine refuses.
    bool SelectIndex(CCstMessageCreator* messages, INT visibleIndex) override;

    INT GetOptionCount() const override;
    const std::string& GetOption(INT index) const override;
    const std::u16string& GetOptionDisplayName(INT index) const override;
    INT GetOptionState(INT index) const override;
    INT GetSelectedIndex() const override;
    void SetSelectedIndex(INT index) override;
    INT CountVisible(INT count) const override;
    INT VisibleToIndex(INT visible) const override;
    INT FindByDisplayName(const std::u16string& text) const override;
    INT NextSelectable() const override;

    virtual void AddOption(const std::string& name, const std::u16string& displayName, INT state);
    virtual void ClearOptions();
    // Reads the list again; true when it differs by count, name or display name (not state).
    virtual bool RebuildOptions();
    // The feature's options as read from the model, each in state 0; false when unreadable.
    virtual bool BuildOptionList(std::vector<CDspOption>& list);

protected:
    bool ValidIndex(INT index) const { return index >= 0 && static_cast<size_t>(index) < m_options.size(); }

    std::vector<CDspOption> m_options;
    INT m_selected = 0;
};

class CDspInfo_Text : public CDspInfo
{
public:
    using CDspInfo::CDspInfo;

    bool SetFeature(const std::string& name) override;
    bool ReloadValue() override;
    bool ApplyValue() override;
    INT GetMaxLength() const override;
    INT GetMinLength() const override;
    const std::u16string& GetText() const override;
    void SetText(const std::u16string& text) override;

private:
    CDspText m_text;
};

class CDspInfo_Value : public CDspInfo
{
public:
    using CDspInfo::CDspInfo;

    bool SetFeature(const std::string& name) override;
    bool ReloadValue() override;
    bool ApplyValue() override;
    // Sets the value through the constraint engine; false when it is the value already.
    bool ChangeValue(CCstMessageCreator* messages, INT value) override;
    // The characters of the longer of the range's texts, and 1.
    INT GetMaxLength() const override;
    INT GetMinLength() const override;
    INT GetMaxValue() const override;
    INT GetMinValue() const override;
    INT GetValue() const override;
    void SetValue(INT value) override;

private:
    INT m_maxTextLength = 1;
    INT m_minTextLength = 1;
    INT m_maxValue = 0;
    INT m_minValue = 0;
    INT m_value = 0;
};

class CDspInfo_SelectText : public CDspInfo_Select
{
public:
    using CDspInfo_Select::CDspInfo_Select;

    bool SetFeature(const std::string& name) override;
    // The text from the model; the option shown as it is selected (the option count when none).
    bool ReloadValue() override;
    bool ApplyValue() override;
    INT GetMaxLength() const override;
    INT GetMinLength() const override;
    const std::u16string& GetText() const override;
    void SetText(const std::u16string& text) override;

private:
    CDspText m_text;
};

} // namespace Zqpf
