#include "render/shell/job/pages/form_overlay.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/files/files.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/probes/device_probes.h"
#include "render/engine/probes/resource_module.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/engine/stream/XLStream.h"
#include "render/shell/job/pages/directory_path.h"
#include "render/shell/job/stream/job_layer.h"
#include "render/shell/job/pages/page_store.h"

#include "platform/handles.h"
#include "platform/owner_file.h"
#include "platform/resources.h"

#include <string>
#include <vector>

namespace {

constexpr BYTE kOpPopGS = 0x60;
constexpr BYTE kOpPushGS = 0x61;
constexpr DWORD kFormPiece = 2048;
constexpr size_t kExtensionChars = 4;

bool IsSeparator(WCHAR c)
{
    return c == u'\\' || c == u'/' || c == u'\u00A5';
}

// True when a step of `path` between separators is "..".
bool HasParentStep(const std::u16string& path)
{
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !IsSeparator(path[i])) continue;
        if (i - start == 2 && path[start] == u'.' && path[start + 1] == u'.') return true;
        start = i + 1;
    }
    return false;
}

// The form file's size read in whole pieces; false when it cannot be opened or read.
bool FormFileSize(const std::u16string& path, DWORD* size)
{
    HANDLE file = XLCreateFile(path.c_str(), kXLFileReadOnly);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<BYTE> piece(kFormPiece);
    DWORD total = 0;
    bool ok = true;
    for (;;) {
        DWORD done = 0;
        if (!XLReadFile(file, piece.data(), kFormPiece, &done)) {
            ok = false;
            break;
        }
        if (done == 0) break;
        if (done > 0xFFFFFFFFu - total) {
            ok = false;
            break;
        }
        total += done;
    }
    CloseHandle(file);
    *size = total;
    return ok;
}

// True for a device's name, alone or before an extension, trailing blanks and dots aside: the
// system opens the device for it in every folder.
bool IsDeviceName(const std::u16string& name)
{
    std::u16string stem = name.substr(0, name.find(u'.'));
    while (!stem.empty() && (stem.back() == u' ' || stem.back() == u'.')) stem.pop_back();
    std::string upper;
    for (const WCHAR c : stem) {
        if (c > 0x7F) return false;
        upper += static_cast<char>(c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c);
    }
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (upper == device) return true;
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
           upper[3] <= '9';
}

} // namespace

bool XLIsPlainFormName(const WCHAR* name)
{
    if (!name || !name[0]) return false;
    const std::u16string text(name);
    if (text == u"." || text == u"..") return false;
    if (text.find_first_not_of(u" \t") == std::u16string::npos) return false;
    for (WCHAR c : text)
        if (IsSeparator(c) || c == u':') return false;
    return !IsDeviceName(text);
}

std::u16string XLMakeFormFilePath(const WCHAR* name, XLPDEV* pdev)
{
    if (!name) return {};
    std::u16string path(name);
    const bool network = path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\';
    const bool drive =
        path.find(u':') != std::u16string::npos && path.find_first_of(u"\\/") != std::u16string::npos;
    if (!network && !drive) {
        // Without a folder of the model's own the name is not placed anywhere.
        CXLBufferPtr<WCHAR> folder(XLGetFormFolderDefault(pdev));
        if (!folder || !folder.get()[0]) return {};
        std::u16string front(folder.get());
        if (!front.empty() && IsSeparator(front.back()) && !path.empty() && IsSeparator(path.front()))
            front.pop_back();
        path = front + path;
    }
    WCHAR extension[kExtensionChars + 1] = {};
    if (HMODULE module = XLGetResourceModule();
        module && LoadStringW(module, kXLFormExtensionString, extension, kExtensionChars + 1) <= 0)
        extension[0] = 0;
    path += u'.';
    path += extension;
    if (path.size() > kXLFormPathChars || HasParentStep(path)) return {};
    return path;
}

std::u16string XLFormFilePathFor(XLPDEV* pdev, WORD nameParam)
{
    if (!pdev) return {};
    const std::u16string name = XLGetEffectiveText(pdev, nameParam);
    // The name is a setting any program may write: it names a file in the form folder and
    // nothing else.
    if (!XLIsPlainFormName(name.c_str())) return {};
    std::u16string folder = XLGetEffectiveText(pdev, 1829);
    if (folder.size() > kXLFormFolderChars) return {};
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += u'\\';
    else if (folder.empty())
        folder = u"\\";
    return XLMakeFormFilePath((folder + name).c_str(), pdev);
}

bool XLFormOverlayUsable(XLPDEV* pdev)
{
    if (!pdev || !pdev->docSettings.formOverlay) return false;
    XLFormOverlayState& state = pdev->formOverlay;
    if (!state.checked) {
        state.checked = 1;
        state.size = 0;
        const std::u16string path = XLFormFilePathFor(pdev, 340);
        DWORD size = 0;
        // A form file that is missing, cannot be read or is empty draws nothing; it is left
        // where it is, whoever made it.
        if (!path.empty() && FormFileSize(path, &size)) state.size = size;
    }
    return state.size > 0;
}

int XLDefineFormOverlay(XLPDEV* pdev)
{
    if (!pdev) return -1;
    if (!XLFormOverlayUsable(pdev) || pdev->formOverlay.defined) return 0;
    const std::u16string path = XLFormFilePathFor(pdev, 340);
    HANDLE file = path.empty() ? INVALID_HANDLE_VALUE : XLCreateFile(path.c_str(), kXLFileReadOnly);
    if (file == INVALID_HANDLE_VALUE) {
        // Gone since it was looked at: the job goes on without its overlay.
        pdev->formOverlay.size = 0;
        return 0;
    }
    const DWORD size = pdev->formOverlay.size;
    int result = XLBeginStream(pdev) | XLReadStream(pdev, size);
    std::vector<BYTE> piece(kFormPiece);
    DWORD left = size;
    bool head = true;
    while (result == 0 && left > 0) {
        DWORD done = 0;
        const DWORD want = left < kFormPiece ? left : kFormPiece;
        // The file may not shrink under the job: the stream must hold the bytes it announced.
        if (!XLReadFile(file, piece.data(), want, &done) || done != want) {
            result = -1;
            break;
        }
        if (head) {
            // One embedded data block of the announced length, written in pieces.
            result |= XLPutDataLength(pdev, size);
            head = false;
        }
        result |= XLPutBytes(pdev, done, piece.data());
        left -= done;
    }
    CloseHandle(file);
    if (result == 0) result = XLPutByte(pdev, kXLOpEndStream);
    if (result != 0) return -1;
    pdev->formOverlay.defined = 1;
    return 0;
}

void XLForgetFormOverlayStream(XLPDEV* pdev)
{
    if (pdev) pdev->formOverlay.defined = 0;
}

int XLExecFormOverlay(XLPDEV* pdev)
{
    if (!pdev) return -1;
    if (XLPutByte(pdev, kOpPushGS) != 0 || XLExecStream(pdev) != 0 || XLPutByte(pdev, kOpPopGS) != 0)
        return -1;
    return 0;
}

int XLPrepareFormOverlay(XLPDEV* pdev)
{
    if (!pdev) return -1;
    (void)XLGetEffectiveText(pdev, 340);
    return 0;
}

int XLSelectFormOverlay(XLPDEV* pdev)
{
    if (!pdev) return -1;
    const XLSessionPaper& paper = pdev->sessionPaper;
    const XLDocSettings& s = pdev->docSettings;
    XLFormOverlayRequest request{};
    request.orientation = paper.sheetLandscape;
    request.paper = paper.sheet.code == kXLFormLogicalPaperCode ? &paper.logical : &paper.sheet;
    request.mediaSource = paper.mediaSource;
    const UINT_PTR selector = XLGetEffectiveParam(pdev, 438, kXLTypeByte, 1);
    request.formSelector = selector == kXLParamUnavailable ? 0 : static_cast<WORD>(selector & 0xFF);
    request.pagesPerSheet = s.booklet ? 2 : s.pagesPerSheet;
    request.finishingEdges = &s.stapleEdge;
    return XLLoadFormOverlay(pdev, &request);
}

int XLLoadFormOverlay(XLPDEV* pdev, const XLFormOverlayRequest* request)
{
    if (!pdev || !request || !request->paper) return -1;
    pdev->formOverlayRequest = *request;
    return 0;
}

const XLFormOverlayRequest* XLLastFormOverlayRequest(const XLPDEV* pdev)
{
    return pdev ? &pdev->formOverlayRequest : nullptr;
}

int XLOpenFormCapture(XLPDEV* pdev, XLFormCapture* capture)
{
    if (!pdev || !pdev->stream || !capture) return -1;
    *capture = XLFormCapture{};
    const std::u16string path = XLFormFilePathFor(pdev, 338);
    if (path.empty()) return -1;
    const size_t slash = path.find_last_of(u"\\/\u00A5");
    if (slash != std::u16string::npos && slash > 0) {
        const std::u16string folder = path.substr(0, slash);
        if (XLCreateDirectoryPath(XLGetResourceModule(), folder.c_str()) != 0) return -1;
    }
    pdev->stream->failureMessageId = kXLFormWriteFailText;
    std::u16string partial;
    const HANDLE file = PlvCreateReplacementW(path.c_str(), &partial);
    if (file == INVALID_HANDLE_VALUE) return -1;
    if (XLStreamOpenHandle(pdev->stream, file) != 0) {
        (void)PlvPutReplacementW(partial.c_str(), path.c_str(), FALSE);
        return -1;
    }
    capture->form = path;
    capture->partial = partial;
    return 0;
}

int XLCloseFormCapture(const XLFormCapture& capture, bool whole)
{
    if (capture.partial.empty()) return -1;
    return PlvPutReplacementW(capture.partial.c_str(), capture.form.c_str(), whole) ? 0 : -1;
}

int XLFinishSpooledJob(XLPDEV* pdev)
{
    if (!pdev || !pdev->stream || !(pdev->jobFlags & kXLJobSession)) return -1;
    int result = XLPageStoreEndPage(pdev);
    // With the form file disabled by the document events the form goes to the printer.
    const bool toFile = !pdev->docSettings.formFileDisabled;
    XLFormCapture capture;
    if (toFile && XLOpenFormCapture(pdev, &capture) != 0) {
        // Nothing is captured: the form's drawing alone would make no job for the printer.
        return -1;
    }
    result |= XLWriteJobStart(pdev, 0);
    if (pdev->jobLayerFlags & kXLLayerPageStore) {
        // The form is the drawing of the first page; the stored page has no header of its own.
        result |= XLReplayPage(pdev, pdev->stream->basePage, kXLReplayHeader, kXLNoPage, 0xFFFF,
                               pdev->docSettings.colorMode);
    }
    result |= XLWriteJobEnd(pdev);
    if (toFile) {
        if (XLStreamEndFileOutput(pdev->stream) != 0) result = -1;
        // A form cut short is never left where a later job would run it.
        if (XLCloseFormCapture(capture, result == 0) != 0) result = -1;
    }
    return result;
}
