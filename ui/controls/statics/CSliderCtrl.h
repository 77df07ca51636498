#pragma once
// CSliderCtrl: a track bar bound to an integer feature, whose thumb positions are the feature's
// values, with the range of the feature and its "*Frequency:" as page size and tick spacing.
//
// A thumb move (and every scroll that ends) passes the constraint engine; a page step writes the
// stepped value straight into the model, held to the range. Both post the settings-changed
// notice when they wrote.
//
// CTimeCtrl: a date-time picker showing a time of day, bound to an integer feature that holds it
// as hour × 256 + minute. A change the user makes is written straight into the model.

#include "ui/controls/base/CCtrlBase.h"

namespace Zqpf {

class CSliderCtrl : public CCtrlBase
{
public:
    CSliderCtrl(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CSliderCtrl() override;

    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    LRESULT OnHScroll(CMsgInfo& message) override;
    // The title, the frequency, then the range, page size and tick spacing.
    void OnBindingChanged() override;
    // The thumb at the value, then the display state.
    void OnStateChanged() override;

    virtual LRESULT OnTrackEnd(CMsgInfo& message);
    virtual INT PositionToValue(INT position);
    virtual INT ValueToPosition(INT value);
    virtual LRESULT PageUp(CMsgInfo& message);
    virtual LRESULT PageDown(CMsgInfo& message);
    virtual void LoadFrequency();
    virtual INT GetFrequency();

private:
    LRESULT Step(CMsgInfo& message, INT value);

    INT m_frequency = 1;
};

class CTimeCtrl : public CCtrlBase
{
public:
    CTimeCtrl(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    ~CTimeCtrl() override;

    // The picker or its own child window (its up-down part).
    bool IsControlWindow(HWND window) override;
    LRESULT RefreshBeforeFocus(CMsgInfo& message) override;
    // The picker's time as the feature's value, written straight into the model; 1.
    LRESULT OnDateTimeChange(CMsgInfo& message) override;
    void OnBindingChanged() override;
    void OnStateChanged() override;

private:
    HWND m_child = nullptr;
};

} // namespace Zqpf
