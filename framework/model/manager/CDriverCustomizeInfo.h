#pragma once
// CDriverCustomizeInfo: whether the printer's driver is delivered customised.
//
// A customised driver's description names a customisation identifier ("*PDCTID:", state 1) or
// says "*CustomizedDriver: True" (state 2); any other description is not customised (state 0).
// A settings model, or the light accessor of a DEVMODE, answers this from the description; a
// process without either reads the state that a model stored in the printer's data (the
// REG_DWORD "CustomizedDriver" at the root of "PrinterDriverData").
//
// A record is built on the stack over a settings model, a light accessor or neither, and a
// printer, all borrowed; it loads its state once, at the first question. No lock; the model's
// thread.

#include "platform/types.h"

#include <cstddef>

namespace Zqpf {

class IDeviceModelMgr;
class ILiteCustomizeAccess;

class CDriverCustomizeInfo
{
public:
    static constexpr INT kNotCustomized = 0;
    static constexpr INT kCustomizedById = 1;
    static constexpr INT kCustomizedByFlag = 2;

    CDriverCustomizeInfo(IDeviceModelMgr* model, HANDLE printer) : m_model(model), m_printer(printer) {}
    CDriverCustomizeInfo(ILiteCustomizeAccess* lite, HANDLE printer) : m_lite(lite), m_printer(printer) {}
    // Neither: the stored state only.
    CDriverCustomizeInfo(std::nullptr_t, HANDLE printer) : m_printer(printer) {}
    virtual ~CDriverCustomizeInfo() = default;

    // Reads the state afresh: with a model or a light accessor, from the description's
    // top-level "*PDCTID:" (a readable, non-empty value: state 1) and "*CustomizedDriver:"
    // (exactly "True": state 2), else 0; without either, the stored printer-data value. True
    // when the state was read; false (and not loaded, state 0) when there is neither and no
    // stored value.
    bool Load();
    // Whether the driver is customised (state not 0), loading first when not yet loaded.
    // *loaded, when given, tells whether the state could be loaded.
    bool IsCustomized(bool* loaded = nullptr);
    // Stores the state (loading it first when needed) as the printer-data value, so that
    // processes without a model see it; false when it cannot be loaded or written.
    bool Store();

    INT GetState() const { return m_state; }
    bool IsLoaded() const { return m_loaded; }

private:
    IDeviceModelMgr* m_model = nullptr;
    ILiteCustomizeAccess* m_lite = nullptr;
    HANDLE m_printer;
    bool m_loaded = false;
    INT m_state = kNotCustomized;
};

} // namespace Zqpf
