#pragma once
// What the opening of a sheet (CDspBase::PrepareSession) needs of the layers above the control
// framework, handed down at the plug-in's start: the document-properties temporary files of the
// document events, and the margins model and poster check of the feature controls. Each is
// optional: a step whose part is not registered does nothing. The pre-configuration reader is
// the administrator's file of the printer unless a test stands in for it.
//
// Set once at start-up, before any sheet opens, and read on the sheets' UI thread; the process
// reset puts the defaults back.

#include "platform/types.h"

#include <memory>
#include <string>

namespace Zqpf {

class CPreConfigInfo;
class IDataMgr;

// The margin sets as the opening reads and repairs them: keys 1 to 6 are the paper-bound sets.
class IMarginSets
{
public:
    virtual ~IMarginSets() = default;
    // The set's paper size option ("NotDefined" for an unused set).
    virtual std::string GetPaperSize(INT key) = 0;
    // The set's margins as left, top, right, bottom.
    virtual RECT GetMargins(INT key) = 0;
    // The set's four margins back to their defaults.
    virtual void ResetToDefault(INT key) = 0;
};

struct CSessionSeams
{
    // Deletes the stale document-properties temporary files of `printer`.
    void (*deleteStaleDocPropFiles)(HANDLE printer) = nullptr;
    // The margin sets of the current settings (null: no check).
    std::unique_ptr<IMarginSets> (*makeMarginSets)(IDataMgr* data) = nullptr;
    // Checks the poster settings against the papers after the change (feature, value) and
    // reports a conflict; no owner window.
    void (*checkPoster)(IDataMgr* data, const std::string& feature, const std::string& value) = nullptr;
    // The administrator's pre-configuration of `printer` (null: the printer's own file).
    std::unique_ptr<CPreConfigInfo> (*makePreConfig)(HANDLE printer) = nullptr;
};

// Replaces the registered parts (a field left null keeps no part).
void SetSessionSeams(const CSessionSeams& seams);
const CSessionSeams& GetSessionSeams();
// The parts for a library to fill in its own field.
CSessionSeams& EditSessionSeams();

// The pre-configuration of `printer`: the registered reader's, else the printer's own file.
std::unique_ptr<CPreConfigInfo> MakePreConfig(HANDLE printer);

} // namespace Zqpf
