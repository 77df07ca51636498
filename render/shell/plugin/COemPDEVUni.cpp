/*
 * Builds, hands over and tears down the plug-in's state for one device context. MakeSettingsPDEV
 * ties the printer, its description, a private DEVMODE copy and a new settings model together;
 * COemUni3EnablePDEVBody then adjusts the settings and has the renderer make its context over
 * them. On a reset, TakeOver moves the running document from the old PDEV to the new one and
 * reloads the new model. Replacing a private copy and that reload both run under one process-wide
 * lock.
 */
#include "render/shell/plugin/COemPDEVUni.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/probes/host_probes.h"
#include "render/engine/trace/trace_log.h"
#include "render/shell/escape/CCaptureFile.h"
#include "render/shell/hooks/oem_hooks.h"
#include "render/shell/plugin/DocumentInfo.h"
#include "render/shell/plugin/shell_trace.h"

#include "framework/constraints/CCstHandler.h"
#include "framework/ddm/CDeviceModelMgrDdm.h"
#include "framework/ddm/CNqdHandler.h"
#include "framework/description/CDXDSingleton.h"
#include "framework/model/devmode/CDevmodeHandler.h"
#include "framework/model/devmode/CModifyDevmode.h"
#include "framework/model/features/option_checks.h"
#include "framework/model/outside/document_helpers.h"
#include "framework/settings/private_part.h"

#include "platform/printoem.h"
#include "platform/spooler.h"
#include "platform/sync.h"

#include <cstring>
#include <new>

namespace {

using Zqpf::CDevmodeHandler;

// The transfer that loads the job's settings from the printer.
constexpr INT kTransferJob = 4;
// The private part's header: size, signature and version, and their copies.
constexpr size_t kPartHeaderBytes = 24;

struct CPDEVLock
{
    CRITICAL_SECTION section;
    CPDEVLock() { InitializeCriticalSection(&section); }
    ~CPDEVLock() { DeleteCriticalSection(&section); }
};

// A function-local static is constructed on first use, so the lock exists even for a caller that
// runs during static initialisation.
CPDEVLock& PDEVLock()
{
    static CPDEVLock lock;
    return lock;
}

// Made with the module's static data, before any PDEV.
[[maybe_unused]] const CPDEVLock& g_made = PDEVLock();

// Holds the PDEV lock for a scope, so early returns and exceptions release it too.
class CPDEVLockGuard
{
public:
    CPDEVLockGuard() { EnterPDEVLock(); }
    ~CPDEVLockGuard() { LeavePDEVLock(); }
    CPDEVLockGuard(const CPDEVLockGuard&) = delete;
    CPDEVLockGuard& operator=(const CPDEVLockGuard&) = delete;
};

// Copies the bytes out, because the header fields lie at byte offsets of a buffer whose alignment
// is not known.
DWORD LoadDword(const BYTE* at)
{
    DWORD value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The private-part size the printer's handler of the UI plug-in's kind reports.
DWORD ReportedPartSize(HANDLE printer)
{
    CDevmodeHandler handler(printer, CDevmodeHandler::kHostUiPlugIn);
    return handler.GetDevmodeSize(nullptr);
}

bool IsRawOnlyPrinter(HANDLE printer)
{
    // The first call passes no buffer and is expected to fail; only the size it reports matters. A
    // size below the structure, such as 0 when nothing was reported, ends the query, and the
    // printer then counts as not raw-only.
    DWORD needed = 0;
    (void)GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W)) return false;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return false;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    return (info->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY) != 0;
}

// Set-up step 7: in the 32-bit application host a job whose pages carry marks of the UI plug-in
// (a watermark, a header or footer) or whose device marks documents is spooled as a metafile.
void ChooseMetafileSpooling(COemPDEVUni* pdev, Zqpf::CDeviceModelMgr* model)
{
    if (!XLIsSplwow64Host() || IsRawOnlyPrinter(pdev->m_hPrinter)) return;
    if (Zqpf::IsWatermarkSelected(model) || Zqpf::IsHeaderFooterPrinted(model)) {
        (void)model->SetOptionString("MetafileSpool", "True");
        return;
    }
    std::string kind, marking;
    if (FAILED(model->GetOptionString("PDLKind", kind)) || kind != "KVL") return;
    if (FAILED(model->GetOptionString("Quenlia", marking)) || marking != "On") return;
    // With the marking on, the handler decides: enabled interaction gets the metafile, otherwise
    // the marking itself is switched off for the job.
    Zqpf::CNqdHandler handler(pdev->m_hPrinter, model);
    if (handler.IsInteractionEnabled()) (void)model->SetOptionString("MetafileSpool", "True");
    else (void)model->SetOptionString("Quenlia", "Off");
}

} // namespace

void EnterPDEVLock()
{
    EnterCriticalSection(&PDEVLock().section);
}

void LeavePDEVLock()
{
    LeaveCriticalSection(&PDEVLock().section);
}

COemPDEVBase::COemPDEVBase() = default;

COemPDEVBase::~COemPDEVBase() = default;

BYTE* COemPDEVBase::GetPrivateDevmode()
{
    // An empty vector may still return a non-null data pointer, so a missing copy is made null
    // explicitly.
    return m_privateDevmode.empty() ? nullptr : m_privateDevmode.data();
}

DocumentInfoUni* COemPDEVBase::GetDocumentInfo()
{
    return m_documentInfo.get();
}

void COemPDEVBase::SetDocumentInfo(std::unique_ptr<DocumentInfoUni> info)
{
    m_documentInfo = std::move(info);
}

bool COemPDEVBase::SetPrivateDevmode(const BYTE* part)
{
    const CPDEVLockGuard lock;
    if (!part) return false;
    // The length comes from the printer's handler and not from the part's own header, so `part`
    // must hold at least that many bytes.
    const DWORD size = ReportedPartSize(m_hPrinter);
    // Built aside and moved in at the end: when memory runs out, the former copy stays in place.
    std::vector<BYTE> copy;
    try {
        copy.assign(part, part + size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_privateDevmode = std::move(copy);
    return true;
}

bool COemPDEVBase::IsSamePrivateDevmode(const BYTE* part)
{
    if (!part || m_privateDevmode.size() < kPartHeaderBytes) return false;
    const DWORD size = ReportedPartSize(m_hPrinter);
    auto carries = [&](const BYTE* p) {
        return LoadDword(p + Zqpf::kPartSignatureAt) == Zqpf::kPrivatePartSignature &&
               LoadDword(p + Zqpf::kPartVersionAt) == Zqpf::CurrentPartVersion() &&
               LoadDword(p + Zqpf::kPartSizeAt) == size;
    };
    // The length test comes first so that the comparison cannot run past the copy. The headers are
    // matched before the bytes, so two equal parts that both carry another version are still not
    // accepted as the same.
    return size <= m_privateDevmode.size() && carries(part) && carries(m_privateDevmode.data()) &&
           std::memcmp(part, m_privateDevmode.data(), size) == 0;
}

bool COemPDEVBase::TakeOver(COemPDEVBase* old)
{
    // Moved before the early returns, so the capture file follows the job even when the old PDEV
    // has no document information.
    if (old && old->m_captureFile) m_captureFile = std::move(old->m_captureFile);
    if (!old || !old->m_documentInfo) return true;
    m_documentInfo = std::move(old->m_documentInfo);
    if (old->m_privateDevmode.empty()) return true;
    (void)TakeConstraintHandler(old);
    const CPDEVLockGuard lock;
    Zqpf::CDeviceModelMgr* model = GetDeviceModel();
    if (model) {
        // By now the document information, and perhaps the constraint handler, have moved; a
        // failure here does not give them back to the old PDEV.
        if (model->Rebind(0, 0, 0) != S_OK) return false;
        (void)model->TransferSettings(m_hPrinter, kTransferJob);
        // Applied after the printer's job settings, so the document's own values lie over the
        // freshly loaded ones.
        const std::vector<BYTE>& list = m_documentInfo->SettingsList();
        if (!list.empty()) Zqpf::SetTempValuesFromPairs(model, DWORD(list.size()), list.data());
    }
    m_jobState = old->m_jobState;
    m_createdJob = old->m_createdJob;
    return true;
}

COemPDEVUni::COemPDEVUni() = default;

// The model is a member of this class and the document information one of the base, so the
// language's own order would delete the model first; hence the explicit resets.
COemPDEVUni::~COemPDEVUni()
{
    // The document information may still read the model while it goes.
    m_documentInfo.reset();
    m_ownedModel.reset();
}

Zqpf::CDeviceModelMgrDdm* COemPDEVUni::MakeDeviceModel()
{
    // A repeated call deletes the former model. When memory runs out, both the owner and
    // m_pDeviceModel end up null, which callers have to check.
    m_ownedModel.reset(new (std::nothrow) Zqpf::CDeviceModelMgrDdm());
    m_pDeviceModel = m_ownedModel.get();
    return m_ownedModel.get();
}

bool COemPDEVUni::TakeConstraintHandler(COemPDEVBase* old)
{
    auto* previous = old ? dynamic_cast<COemPDEVUni*>(old) : nullptr;
    Zqpf::CDeviceModelMgr* from = previous ? previous->m_pDeviceModel : nullptr;
    if (!from || !m_pDeviceModel || !from->GetConstraintHandler()) return false;
    // Checked before the release, because the static cast below relies on this type and a refused
    // handler has to stay with its model.
    if (!dynamic_cast<Zqpf::CCstHandler*>(from->GetConstraintHandler())) return false;
    std::unique_ptr<Zqpf::ICstHandler> handler = from->ReleaseConstraintHandler();
    // Bound to the new model before that model owns it, so it is not adopted while still tied to
    // the old one.
    static_cast<Zqpf::CCstHandler*>(handler.get())->Rebind(m_pDeviceModel);
    m_pDeviceModel->AdoptConstraintHandler(std::move(handler));
    return true;
}

std::unique_ptr<COemPDEVUni> MakeSettingsPDEV(PDEVOBJ pdevobj, IPrintCoreHelperUni* helper)
{
    if (!pdevobj) return nullptr;
    std::unique_ptr<COemPDEVUni> pdev(new (std::nothrow) COemPDEVUni());
    if (!pdev) return nullptr;
    pdev->m_hPrinter = pdevobj->hPrinter;
    try {
        pdev->m_pDescription = Zqpf::CDXDSingleton::GetInstance()->Get(pdev->m_hPrinter);
    } catch (...) {
        // A description that cannot be loaded leaves the PDEV without a model.
        return nullptr;
    }
    (void)pdev->SetPrivateDevmode(static_cast<const BYTE*>(pdevobj->pOEMDM));
    Zqpf::CDeviceModelMgrDdm* model = pdev->MakeDeviceModel();
    // Every later step reads or writes the settings: without a model there is no PDEV.
    if (!model || !pdev->m_pDescription) return nullptr;
    model->SetPublicData(pdevobj->pPublicDM);
    // The model gets the PDEV's own copy of the private part, or null when the host gave none or
    // the copying failed.
    model->SetPlugInParameter(pdev->GetPrivateDevmode());
    model->SetPlugInDescription(pdev->m_pDescription);
    model->SetCoreHelperUni(helper);
    model->SetContext(pdev->m_hPrinter);
    if (model->Initialize(0, 0, 0) != S_OK) return nullptr;
    model->TransferSettings(pdev->m_hPrinter, kTransferJob, false, false);
    return pdev;
}

void RememberApplicationColor(COemPDEVUni* pdev)
{
    // Without a model, or with the option at anything but "On", the remembered text stays empty on
    // a new PDEV and ResetPDEV then restores no colour.
    Zqpf::CDeviceModelMgr* model = pdev ? pdev->m_pDeviceModel : nullptr;
    std::string chosen, color;
    if (!model || FAILED(model->GetOptionString("ApplicationSpecifyDmColor", chosen)) || chosen != "On") return;
    if (SUCCEEDED(model->GetOptionString("OutputColor", color))) pdev->m_rememberedColor = color;
}

COemPDEVUni* COemUni3EnablePDEVBody(PDEVOBJ pdevobj, PWSTR printerName, ULONG patternCount, HSURF* patterns,
                                    ULONG gdiInfoSize, GDIINFO* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo,
                                    DRVENABLEDATA*, IPrintCoreHelperUni* helper, COemSurfaceSizeCache* cache)
{
    std::unique_ptr<COemPDEVUni> pdev = MakeSettingsPDEV(pdevobj, helper);
    if (!pdev) return nullptr;
    Zqpf::CDeviceModelMgr* model = pdev->m_pDeviceModel;
    TraceSettings(kTraceEnablePDEV, "<COemUni3::EnablePDEV> in", pdevobj->pPublicDM, model);
    ChooseMetafileSpooling(pdev.get(), model);
    (void)Zqpf::CModifyDevmode(model).UpdateFeaturesFromPublicDevmode(false);
    RememberApplicationColor(pdev.get());
    // The renderer's context: its configuration file first, then the context itself.
    pdev->m_pXLPDEV = OEMEnablePDEV(pdev.get(), pdevobj->pPublicDM, patternCount, patterns, gdiInfoSize, gdiInfo,
                                    devInfoSize, devInfo, pdevobj->hEngine, printerName);
    TraceSettings(kTraceEnablePDEV, "<COemUni3::EnablePDEV> out", pdevobj->pPublicDM, model);
    // The cached surface size served the calls before this one; dropping it makes the next
    // GetPDEVAdjustment compute it again. A set-up that returned null above leaves the cache
    // alone.
    if (cache && cache->valid) *cache = COemSurfaceSizeCache{};
    return pdev.release();
}
