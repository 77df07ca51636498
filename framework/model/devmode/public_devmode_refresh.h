#pragma once
// The refresh of the public DEVMODE fields from the settings after a property sheet is confirmed:
// which steps run, and in which order, under each print core.
//
// The steps themselves carry feature values into public fields (the TrueType option, the paper
// source, the colour-management, colour, scale and collate fields, the paper size); the object
// that owns them implements IPublicDevmodeSteps, and its UpdatePublicDevmode runs them through
// RefreshPublicDevmode.

#include "platform/types.h"

struct IPrintCoreHelperPS;

namespace Zqpf {

// The steps of the refresh, each true on success.
class IPublicDevmodeSteps
{
public:
    virtual ~IPublicDevmodeSteps() = default;
    // The TrueType option onto the feature `target` ("TTOption" here).
    virtual bool SyncTrueTypeOption(const char* target) = 0;
    // The input bin onto the feature `target` ("DefaultSource" here).
    virtual bool SyncInputBin(const char* target) = 0;
    virtual bool UpdateICMFields() = 0;
    virtual bool UpdateColorFields() = 0;
    // The scale bit of the public fields.
    virtual bool UpdateZoomFields() = 0;
    // The collate fields (with the PostScript core's helper and its printer, or neither).
    virtual bool UpdateCollateFields(IPrintCoreHelperPS* helper, HANDLE printer) = 0;
    // The paper-size fields in the Unidrv form, and in the PostScript form.
    virtual bool UpdatePaperSizeFields() = 0;
    virtual bool UpdatePaperSizeFieldsPS() = 0;
};

// Runs the steps of the core `coreKind` (core_driver_kind.h). Unidrv: the TrueType option
// ("TTOption"), the paper source ("DefaultSource"), the colour-management fields, the colour
// fields, the scale bit, then the Unidrv paper-size fields. PostScript: the collate fields
// (without helper and printer), then the PostScript paper-size fields. Every step runs even when
// an earlier one failed; true only when all of them succeeded. An unknown core runs nothing and
// answers false.
bool RefreshPublicDevmode(IPublicDevmodeSteps& steps, LONG coreKind);

} // namespace Zqpf
