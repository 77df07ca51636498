#pragma once
// The rendering plug-in's PDEV: what it knows of one device context of the core.
//
// COemPDEVBase holds the document information of the running document, the job state that the
// UI plug-in's escapes and the document hooks set, the created-job flag, the printer and a copy
// of the private DEVMODE part. COemPDEVUni adds the printer's device description, the settings
// model of the device context (a settings-interface manager, through which the Oem... bridges and
// the renderer's parameters read settings), the renderer context and the "OutputColor" option an
// application chose. The set-up at EnablePDEV (COemUni3EnablePDEVBody) makes and fills one; the
// tests and the host's parameter views may also fill the three public fields themselves with a
// model of their own, which the PDEV then only borrows.
//
// One process-wide lock (the PDEV lock) serialises the private DEVMODE copies and the settings
// transfer of TakeOver across every PDEV of the process; everything else runs on the device
// context's thread. The virtual operations keep their declaration order.

#include "platform/ddi.h"
#include "platform/ddi_enable.h"
#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

struct XLPDEV;
class CCaptureFile;
class DocumentInfoUni;
struct IPrintCoreHelperUni;

namespace Zqpf {
class CDeviceDescription_PlugIn;
class CDeviceModelMgr;
class CDeviceModelMgrDdm;
class IDeviceModelMgr;
} // namespace Zqpf

// The job state of a PDEV.
inline constexpr LONG kJobStateNone = 0;
inline constexpr LONG kJobStateAnnounced = 1;        // the UI plug-in announced the job
inline constexpr LONG kJobStateStartedAnnounced = 2; // the document started after that
inline constexpr LONG kJobStateStartedAlone = 3;     // the document started without it

class COemPDEVBase
{
public:
    COemPDEVBase();
    COemPDEVBase(const COemPDEVBase&) = delete;
    COemPDEVBase& operator=(const COemPDEVBase&) = delete;
    // Deletes the document information, frees the private copy and drops an unfinished capture
    // file (which deletes it).
    virtual ~COemPDEVBase();

    // The private DEVMODE copy; null before SetPrivateDevmode.
    virtual BYTE* GetPrivateDevmode();
    virtual DocumentInfoUni* GetDocumentInfo();
    // The hand-over at ResetPDEV, called on the new PDEV with the old one: the document
    // information moves here; with a private copy of the old PDEV the constraint handler moves,
    // and under the PDEV lock the model is rebound, takes the printer's job settings (transfer
    // kind 4) and the document's settings list again, and the job state and the created-job
    // flag are copied. A capture file moves with the job. True when nothing was to move; false
    // only when the model cannot be rebound.
    virtual bool TakeOver(COemPDEVBase* old);
    // Under the PDEV lock: a copy of `part` as long as the private part a handler of the UI
    // plug-in's kind reports for the printer replaces the old copy. False for a null part or
    // when memory runs out.
    virtual bool SetPrivateDevmode(const BYTE* part);
    virtual Zqpf::CDeviceModelMgr* GetDeviceModel() = 0;
    // Moves the old PDEV's constraint handler to this PDEV's model (see COemPDEVUni).
    virtual bool TakeConstraintHandler(COemPDEVBase* old) = 0;
    // True when this PDEV has a private copy, `part` and the copy both carry the plug-in's
    // signature, version and the size the printer's handler reports, and they are byte for byte
    // equal over that size.
    virtual bool IsSamePrivateDevmode(const BYTE* part);

    // Replaces the document information (null deletes it).
    void SetDocumentInfo(std::unique_ptr<DocumentInfoUni> info);
    // The size of the private copy (0 without one).
    size_t PrivateDevmodeSize() const { return m_privateDevmode.size(); }

    // The capture file of a job the UI plug-in made itself, from PESC_OPEN_CAPTURE to the
    // PESC_SEND_DATA that fills it (escape/CCaptureFile.h).
    std::unique_ptr<CCaptureFile> m_captureFile;
    // kJobState...
    LONG m_jobState = kJobStateNone;
    // 1 when the job's DEVMODE carries "DocEventCreateJobType" = 1.
    LONG m_createdJob = 0;
    // The printer's spooler handle (not owned).
    HANDLE m_hPrinter = nullptr;

protected:
    std::unique_ptr<DocumentInfoUni> m_documentInfo;
    std::vector<BYTE> m_privateDevmode;
};

class COemPDEVUni : public COemPDEVBase
{
public:
    COemPDEVUni();
    // Deletes the model the set-up made.
    ~COemPDEVUni() override;

    Zqpf::CDeviceModelMgr* GetDeviceModel() override { return m_pDeviceModel; }
    // Both models must exist and the old one must hold a constraint handler of the constraint
    // engine's kind; it then moves to this model and is bound to it. False otherwise (nothing
    // moves: a handler of another kind cannot be rebound, and one handler must not be owned by
    // two models).
    bool TakeConstraintHandler(COemPDEVBase* old) override;

    // Makes this PDEV's own settings model (owned; m_pDeviceModel points at it).
    Zqpf::CDeviceModelMgrDdm* MakeDeviceModel();

    // The settings model of the device context: the one MakeDeviceModel made, or a caller's own
    // (borrowed); null when there is none (the renderer then answers from its defaults).
    Zqpf::CDeviceModelMgr* m_pDeviceModel = nullptr;
    // The renderer context that EnablePDEV made for this PDEV; null before and after.
    XLPDEV* m_pXLPDEV = nullptr;
    // The printer's device description, from the process's description cache (not owned).
    Zqpf::CDeviceDescription_PlugIn* m_pDescription = nullptr;
    // The "OutputColor" option taken at set-up when the application chose the colour; empty
    // otherwise.
    std::string m_rememberedColor;

private:
    std::unique_ptr<Zqpf::CDeviceModelMgrDdm> m_ownedModel;
};

// The process-wide PDEV lock.
void EnterPDEVLock();
void LeavePDEVLock();

// The surface-size cache of a plug-in object (filled by GetPDEVAdjustment, cleared when
// EnablePDEV ends).
struct COemSurfaceSizeCache
{
    LONG valid = 0;
    LONG width = 0;
    LONG height = 0;
    LONG offsetX = 0;
    LONG offsetY = 0;
};

// The PDEV set-up of EnablePDEV, in its fourteen steps: the new plug-in PDEV, or null without a
// PDEV object, without memory, or when its settings model cannot be made or initialised (every
// later step needs it). A renderer that gives no context does not fail the set-up.
COemPDEVUni* COemUni3EnablePDEVBody(PDEVOBJ pdevobj, PWSTR printerName, ULONG patternCount, HSURF* patterns,
                                    ULONG gdiInfoSize, GDIINFO* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo,
                                    DRVENABLEDATA* ded, IPrintCoreHelperUni* helper, COemSurfaceSizeCache* cache);
// The steps 1 to 5 of the set-up as GetPDEVAdjustment needs them (a temporary PDEV over the
// printer's settings, no renderer context); null as the set-up.
std::unique_ptr<COemPDEVUni> MakeSettingsPDEV(PDEVOBJ pdevobj, IPrintCoreHelperUni* helper);
// Set-up step 9: with "ApplicationSpecifyDmColor" "On" the current "OutputColor" option text is
// remembered.
void RememberApplicationColor(COemPDEVUni* pdev);
