#pragma once
// CCstDMM: the constraint engine's trial view of the settings model.
//
// While the engine follows a chain of rules it pretends that some features already have new
// options, without touching the model: the view answers the device model manager's queries,
// but a small overlay of trial options, one per feature, ordered by feature keyword, comes
// first for the current options (GetOption, GetOptionW). GetCommittedOption always reads the
// model. Every target, rule and macro reads the settings through the view; the handler fills
// and clears the overlay. The model itself is never written through the view.
//
// The view also carries the switch capture of a check with switches (borrowed, absent unless
// registered). Statuses are the manager's (S_OK, E_FAIL, ...); an overlay hit answers S_OK;
// every read answers E_FAIL without a manager. The manager is borrowed and must outlive the
// view (or be replaced by Rebind). One thread at a time. The virtual operations keep their
// declaration order.

#include "platform/types.h"

#include <list>
#include <map>
#include <string>
#include <vector>

namespace Zqpf {

class CMacroSwitchMap;
class IDeviceModelMgr;

class CCstDMM
{
public:
    using TrialOptions = std::map<std::string, std::string>;

    // Binds the manager (may be null: every read fails); empty overlay, no capture.
    explicit CCstDMM(IDeviceModelMgr* manager);
    CCstDMM(const CCstDMM&) = delete;
    CCstDMM& operator=(const CCstDMM&) = delete;
    virtual ~CCstDMM();

    // True for "PageOrder" always (the engine may test it on any model); otherwise whether the
    // manager's feature array lists it; false when the array cannot be read.
    virtual bool HasFeature(const std::string& feature);
    virtual HRESULT GetFeatureNames(std::vector<std::string>& names);
    // The option keywords as UTF-16 (the manager's narrow list, converted from UTF-8).
    virtual HRESULT GetOptionNamesW(const std::string& feature, std::vector<std::u16string>& names,
                                    DWORD mask);
    // `mask` is the paper-size category mask; 0 lists every option.
    virtual HRESULT GetOptionNames(const std::string& feature, std::vector<std::string>& names, DWORD mask);
    virtual HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& text);
    virtual HRESULT GetFeatureAttributeString(const std::string& feature, const std::string& attribute,
                                              std::list<std::string>& texts);
    virtual HRESULT GetOptionAttributeString(const std::string& feature, const std::string& option,
                                             const std::string& attribute, std::list<std::string>& texts);
    // The overlay's option as UTF-16, else the manager's. An empty text is a value: when the
    // manager refuses to convert an empty option, the empty text is answered with S_OK.
    virtual HRESULT GetOptionW(const std::string& feature, std::u16string& option);
    // The overlay's option, else the manager's current one. On failure `option` is empty.
    virtual HRESULT GetOption(const std::string& feature, std::string& option);
    // The manager's current option, whatever the overlay holds.
    virtual HRESULT GetCommittedOption(const std::string& feature, std::string& option);
    // The option as UTF-8 into the overlay; E_FAIL, nothing set, for a text that is not valid
    // UTF-16 (an unpaired surrogate).
    virtual HRESULT SetTrialOptionW(const std::string& feature, const std::u16string& option);
    // The integer in decimal into the overlay.
    virtual HRESULT SetTrialOptionInt(const std::string& feature, INT value);
    // Sets the feature's overlay entry, replacing an earlier one; S_OK.
    virtual HRESULT SetTrialOption(const std::string& feature, const std::string& option);
    virtual void RemoveTrialOption(const std::string& feature);
    virtual void ClearTrialOptions();
    virtual const TrialOptions& GetTrialOptions() const;
    virtual IDeviceModelMgr* GetDeviceModelMgr();
    // Takes the new manager and empties the overlay.
    virtual void Rebind(IDeviceModelMgr* manager);
    // Registers the capture (borrowed) or, with null, unregisters it.
    virtual void SetSwitchCapture(CMacroSwitchMap* capture);
    virtual CMacroSwitchMap* GetSwitchCapture();

private:
    IDeviceModelMgr* m_manager;
    TrialOptions m_trial;
    CMacroSwitchMap* m_capture = nullptr;
};

} // namespace Zqpf
