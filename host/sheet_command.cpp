/*
 * Shows the document or printer property sheet of the sample printer with no human at it, lists
 * what it holds, plays scripted actions on it and saves the outcome. RunSheetCommand prepares a
 * CSheetRun and its OEMUIPSPARAM over a DEVMODE buffer, then calls the common property-sheet UI.
 * That UI calls back Function, which forwards to the plug-in, and the dialog hook calls Look,
 * which does the listing, the actions and the final OK or Cancel. Both leave flags and messages in
 * the CSheetRun, from which the command picks its last line and exit code.
 */
#include "host/sheet_command.h"

#include "host/driver_in_process.h"
#include "host/error_text.h"
#include "host/sample_printer.h"
#include "host/show_dialog.h"

#include "ui/controls/base/CCtrlBase.h"
#include "ui/controls/display/CDspBase.h"
#include "ui/controls/info/CDspInfo.h"

#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"
#include "framework/settings/user_registry.h"

#include "models/sample_model.h"

#include "platform/compstui.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/controls/prsht.h"
#include "platform/devmode.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/errors.h"
#include "platform/printer_data_lock.h"
#include "platform/printoem.h"
#include "platform/registry.h"
#include "platform/shell_execute.h"
#include "platform/spooler.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <cstdio>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

namespace plvhost {

namespace {

using Zqpf::CCtrlBase;
using Zqpf::CDspBasic;

constexpr const char* kHidden = "(hidden)";
// The "Printer Bidi" value that holds the device's community.
constexpr char16_t kCommunityValue[] = u"SNMPCNString";

std::string WindowTitle(HWND window)
{
    WCHAR text[512] = {};
    GetWindowTextW(window, text, 512);
    return Zqpf::WStringToUtf8(text);
}

// The rows of a tree page, indented by their depth.
void ListTreeRows(HWND tree, HTREEITEM item, int depth, std::vector<std::string>* lines)
{
    // The loop walks the siblings and the recursion goes into the children, so a row is followed
    // by its whole subtree. A null item, as for a row with no children, ends the call at once.
    for (; item; item = reinterpret_cast<HTREEITEM>(
                     SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        WCHAR text[512] = {};
        TVITEMW row{};
        row.mask = TVIF_TEXT;
        row.hItem = item;
        row.pszText = text;
        row.cchTextMax = 512;
        (void)SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row));
        lines->push_back(std::string(2u * depth, ' ') + Zqpf::WStringToUtf8(text));
        ListTreeRows(tree,
                     reinterpret_cast<HTREEITEM>(
                         SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
                     depth + 1, lines);
    }
}

// The display object of a page or dialog window made by the plug-in's displays; null for a
// window of the common UI's own (a tree page).
CDspBasic* DisplayOf(HWND window)
{
    // DWLP_USER is read as a display pointer just for the plug-in's own windows. The tree view
    // tells a page of the common UI, whose value there must not be cast.
    if (!window || GetDlgItem(window, kCpsuiTreeViewId)) return nullptr;
    return reinterpret_cast<CDspBasic*>(GetWindowLongPtrW(window, DWLP_USER));
}

// The "Printer Bidi" values of the printer, one a line.
std::vector<std::string> BidiValues(HANDLE printer)
{
    std::vector<std::string> lines;
    std::u16string key;
    // No key, or one that cannot be opened, gives an empty listing and no error.
    if (!Zqpf::GetPrinterUserKey(printer, key)) return lines;
    key += u"\\Printer Bidi";
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return lines;
    for (DWORD index = 0;; ++index) {
        WCHAR name[256] = {};
        // Name length and data size go in as capacities and come back as actual lengths, so they
        // are set afresh for each value.
        DWORD nameLength = 256;
        DWORD type = 0;
        BYTE data[2048] = {};
        DWORD size = sizeof data;
        if (RegEnumValueW(opened, index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        std::string value;
        // Tested before the types, so the community stays hidden whatever type it was stored with.
        if (std::u16string_view(name) == kCommunityValue)
            value = kHidden;
        else if (type == REG_DWORD && size == sizeof(DWORD))
            value = std::to_string(*reinterpret_cast<const DWORD*>(data));
        else if (type == REG_SZ)
            value = "\"" + Zqpf::WStringToUtf8(reinterpret_cast<const char16_t*>(data)) + "\"";
        else
            value = "(" + std::to_string(size) + " bytes)";
        lines.push_back(Zqpf::WStringToUtf8(name) + " = " + value);
    }
    RegCloseKey(opened);
    return lines;
}

// One showing of a sheet: what the sheet function and the dialog hook share.
struct CSheetRun
{
    IPrintOemUI2* ui = nullptr;
    bool document = true;
    std::string kind;
    std::u16string printerName;
    HANDLE printer = nullptr;
    // Reaches the plug-in through lParamInit and points into the DEVMODE buffer and printerName,
    // which must stay in place while the sheet is open.
    OEMUIPSPARAM block{};
    PROPSHEETUI_INFO plugIn{};
    std::string folder;
    std::vector<CUserAction> actions;
    bool ok = false;

    std::string error;      // the sheet could not be run
    std::string refusal;    // an action the sheet refused
    // Set by the first call of Look: later windows are dialogs opened from the sheet.
    bool looked = false;
    // Whether the plug-in has had a SET_RESULT; if not, DESTROY sends one.
    bool resultSent = false;
    // Set by an OK result from a page or by a DESTROY with a nonzero lParam.
    bool confirmed = false;
    // What the plug-in answered when asked to store the settings: a failure turns a confirmed
    // sheet into exit code 1.
    HRESULT writeResult = S_OK;

    static CSheetRun*& Current()
    {
        // Function gets no pointer to the run, so it finds it here. One sheet can run at a time:
        // RunSheetCommand sets the pointer before the showing and clears it after.
        static CSheetRun* current = nullptr;
        return current;
    }

    HRESULT Call(WORD reason, LPARAM lParam)
    {
        // One block serves all reasons of a showing. Just the reason changes, so what INIT put
        // there is still in place later.
        plugIn.Reason = reason;
        return document ? ui->DocumentPropertySheets(&plugIn, lParam) : ui->DevicePropertySheets(&plugIn, lParam);
    }

    // The core's sheet function: every reason handed on to the plug-in.
    static LONG_PTR Function(PROPSHEETUI_INFO* info, LPARAM lParam)
    {
        CSheetRun& self = *Current();
        if (!info) return 0;
        switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT: {
            self.plugIn = PROPSHEETUI_INFO{};
            self.plugIn.cbSize = sizeof self.plugIn;
            self.plugIn.Version = PROPSHEETUI_INFO_VERSION;
            self.plugIn.hComPropSheet = info->hComPropSheet;
            self.plugIn.pfnComPropSheet = info->pfnComPropSheet;
            self.plugIn.lParamInit = reinterpret_cast<LPARAM>(&self.block);
            const HRESULT hr = self.Call(PROPSHEETUI_REASON_INIT, 0);
            // S_FALSE counts as a refusal too. The 0 returned makes the sheet fail, and
            // RunSheetCommand keeps this message instead of its general one.
            if (hr != S_OK) {
                self.error = "the UI plug-in makes no sheet (" + HexText(DWORD(hr)) + ")";
                return 0;
            }
            return 1;
        }
        case PROPSHEETUI_REASON_GET_INFO_HEADER:
            (void)self.Call(PROPSHEETUI_REASON_GET_INFO_HEADER, lParam);
            // The core names the sheet after the printer.
            if (auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)) {
                // Set after the plug-in's answer, so these replace a title or flags of its own.
                // The title is a pointer into printerName, which outlives the sheet.
                header->pTitle = self.printerName.c_str();
                header->Flags = PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW;
            }
            return 1;
        case PROPSHEETUI_REASON_SET_RESULT: {
            // A page that applied hands its result up to the sheet.
            const HRESULT hr = self.Call(PROPSHEETUI_REASON_SET_RESULT, lParam);
            const auto* set = reinterpret_cast<const SETRESULT_INFO*>(lParam);
            self.resultSent = true;
            if (set && set->Result == CPSUI_OK) self.confirmed = true;
            // The first failure is kept; a later page's success does not cover it.
            if (FAILED(hr) && self.writeResult == S_OK) self.writeResult = hr;
            return 1;
        }
        case PROPSHEETUI_REASON_DESTROY: {
            // If no page sent a result, the plug-in still gets one before DESTROY, made from
            // lParam: nonzero means the sheet was confirmed, 0 that it was cancelled.
            if (!self.resultSent) {
                SETRESULT_INFO set{sizeof(SETRESULT_INFO), 0, nullptr, lParam ? CPSUI_OK : CPSUI_CANCEL};
                const HRESULT hr = self.Call(PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&set));
                if (lParam && FAILED(hr)) self.writeResult = hr;
            }
            if (lParam) self.confirmed = true;
            (void)self.Call(PROPSHEETUI_REASON_DESTROY, lParam);
            return 1;
        }
        default:
            return 1;
        }
    }

    // A dialog an action opened: listed, then closed with Cancel.
    void LookAtDialog(HWND dialog)
    {
        // Queued messages run first, so that the dialog has finished filling its controls when
        // they are read.
        PlvPumpMessages();
        std::printf("Dialog \"%s\" opened\n", WindowTitle(dialog).c_str());
        if (CDspBasic* display = DisplayOf(dialog); display && display->GetDataMgr())
            for (const std::string& line : ListControls(*display, *display->GetDataMgr()))
                std::printf("  %s\n", line.c_str());
        PressDialogButton(dialog, IDCANCEL);
    }

    // The user of the sheet: every page listed, the actions, then OK or Cancel.
    void Look(HWND sheet)
    {
        if (looked) {
            LookAtDialog(sheet);
            return;
        }
        // Set before the messages are pumped: a dialog that opens meanwhile must go to
        // LookAtDialog, or the listing would start again inside itself.
        looked = true;
        PlvPumpMessages();
        const HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        const int count = tabs ? int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) : 0;
        std::printf("Sheet %s of the printer \"%s\": %d page%s\n", kind.c_str(),
                    Zqpf::WStringToUtf8(printerName).c_str(), count, count == 1 ? "" : "s");

        // The layout's names of the sheet's tabs: a page of the common UI's own (a tree page)
        // takes the name of its place.
        std::list<std::string> names;
        std::vector<CDspBasic*> displays(size_t(count), nullptr);
        std::vector<HWND> pages(size_t(count), nullptr);
        // Selecting a page makes its window exist and lets PSM_GETCURRENTPAGEHWND return it. This
        // first pass collects the windows and the tab names before the second pass needs them,
        // since a tree page early in the sheet is named from a display that may come later.
        for (int i = 0; i < count; ++i) {
            (void)SendMessageW(sheet, PSM_SETCURSEL, WPARAM(i), 0);
            PlvPumpMessages();
            pages[size_t(i)] = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            displays[size_t(i)] = DisplayOf(pages[size_t(i)]);
            if (names.empty() && displays[size_t(i)] && displays[size_t(i)]->GetDataMgr())
                (void)displays[size_t(i)]->GetDataMgr()->EnumTabs(kind, names);
        }
        const std::vector<std::string> placed(names.begin(), names.end());
        for (int i = 0; i < count; ++i) {
            (void)SendMessageW(sheet, PSM_SETCURSEL, WPARAM(i), 0);
            PlvPumpMessages();
            WCHAR title[256] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = title;
            item.cchTextMax = 256;
            (void)SendMessageW(tabs, TCM_GETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
            CDspBasic* display = displays[size_t(i)];
            // A display gives its own name. Otherwise the layout's name for the place serves, but
            // just when the counts agree: with three tabs and two names the places may not match,
            // so a second page without a display becomes "PAGE_2".
            const std::string name = display                              ? display->GetName()
                                     : placed.size() == size_t(count)     ? placed[size_t(i)]
                                                                          : "PAGE_" + std::to_string(i + 1);
            std::printf("Page %d %s \"%s\"\n", i + 1, name.c_str(), Zqpf::WStringToUtf8(title).c_str());
            std::vector<std::string> lines;
            if (display && display->GetDataMgr())
                lines = ListControls(*display, *display->GetDataMgr());
            else if (const HWND tree = GetDlgItem(pages[size_t(i)], kCpsuiTreeViewId))
                ListTreeRows(tree,
                             reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0,
                             &lines);
            for (const std::string& line : lines) std::printf("  %s\n", line.c_str());
            // The first failed picture ends the picture taking and, through error, the actions and
            // OK; the listing goes on.
            if (!folder.empty() && error.empty()) {
                std::string failed;
                if (!WritePicture(sheet, folder + "/" + name + ".png", &failed)) error = failed;
            }
        }
        std::printf("Printer Bidi:\n");
        for (const std::string& line : BidiValues(printer)) std::printf("  %s\n", line.c_str());

        for (const CUserAction& action : actions) {
            if (!error.empty()) break;
            CCtrlBase* control = nullptr;
            // Pages are searched from the left and the first that holds the item wins. Its control
            // is looked up a second time once the page is selected and the queued messages have
            // run, so the pointer used is a current one.
            for (int i = 0; i < count && !control; ++i) {
                if (!displays[size_t(i)] || !FindControl(*displays[size_t(i)], action.item)) continue;
                (void)SendMessageW(sheet, PSM_SETCURSEL, WPARAM(i), 0);
                PlvPumpMessages();
                control = FindControl(*displays[size_t(i)], action.item);
            }
            if (!control) {
                refusal = action.item + ": no page of the sheet holds it";
                break;
            }
            std::printf("Action %s\n", UserActionText(action).c_str());
            if (!RunUserAction(*control, action, &refusal)) break;
            PlvPumpMessages();
        }

        const bool confirm = ok && error.empty() && refusal.empty();
        PressDialogButton(sheet, confirm ? IDOK : IDCANCEL);
        // The sheet must handle the button before it can be asked whether it still has a page.
        PlvPumpMessages();
        // A page that would not take OK keeps the sheet open: cancelled then.
        if (confirm && SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) {
            refusal = "a page of the sheet did not take OK";
            PressDialogButton(sheet, IDCANCEL);
        }
    }
};

// A copy of the user's default DEVMODE of the printer, else of the printer's default one; empty
// when neither holds the plug-in's part.
std::vector<BYTE> StartingDevmode(HANDLE printer)
{
    // The user's own default, level 9, comes first; level 8, the printer's, serves if the user has
    // none or it lacks the plug-in's part.
    for (WORD level : {WORD(9), WORD(8)}) {
        Zqpf::CPrinterInfo info(printer, level);
        if (!info.Update()) continue;
        const DEVMODEW* dm = level == 9 ? (info.GetInfo9() ? info.GetInfo9()->pDevMode : nullptr)
                                        : (info.GetInfo8() ? info.GetInfo8()->pDevMode : nullptr);
        if (!dm) continue;
        // The private data follows the public part, so a dmSize of 220 with 1000 extra bytes makes
        // a copy of 1220. The copy stays valid when info goes out of scope.
        std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(dm),
                                reinterpret_cast<const BYTE*>(dm) + size_t(dm->dmSize) + dm->dmDriverExtra);
        if (Zqpf::GetPluginPrivatePart(reinterpret_cast<DEVMODEW*>(bytes.data()), DWORD(bytes.size()),
                                       Zqpf::kCoreDriverUnidrv))
            return bytes;
    }
    return {};
}

} // namespace

std::string SheetMistake(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || (arguments[0] != "DOCPROP" && arguments[0] != "DEVPROP"))
        return "--sheet needs DOCPROP or DEVPROP (as written)";
    // Index of the first action: 1 after the kind alone, 3 after the kind, -o and its folder.
    size_t next = 1;
    if (arguments.size() > 1 && arguments[1] == "-o") {
        if (arguments.size() < 3 || arguments[2].empty()) return "--sheet -o needs a folder DIR";
        next = 3;
    }
    std::vector<CUserAction> actions;
    bool ok = false;
    // The parsed actions are thrown away here; RunSheetCommand parses the same arguments again.
    return ParseUserActions(std::vector<std::string>(arguments.begin() + long(next), arguments.end()), &actions, &ok);
}

int RunSheetCommand(const std::vector<std::string>& arguments)
{
    CSheetRun run;
    // Arguments are read without checks: SheetMistake must have accepted them first.
    run.kind = arguments[0];
    run.document = run.kind == "DOCPROP";
    size_t next = 1;
    if (arguments.size() > 1 && arguments[1] == "-o") {
        run.folder = arguments[2];
        next = 3;
    }
    (void)ParseUserActions(std::vector<std::string>(arguments.begin() + long(next), arguments.end()), &run.actions,
                           &run.ok);
    std::error_code ec;
    if (!run.folder.empty() && !std::filesystem::is_directory(run.folder, ec)) {
        std::fprintf(stderr, "plvhost: %s: no such folder for the pictures\n", run.folder.c_str());
        return 1;
    }
    if (!EnsureSamplePrinter()) return 1;
    CDriverInProcess driver;
    if (!driver.Start(plvmodels::kSampleModelName, ECoreDriver::Unidrv)) return 1;
    run.ui = driver.Ui();
    run.printerName = plvmodels::kSampleModelName;

    // The right to change the printer decides the printer sheet's permission.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // Full access is tried first and tells whether the user may change the printer; if refused,
    // the printer is opened with the default rights and the sheet is still shown.
    const bool mayChange = OpenPrinterW(run.printerName.data(), &run.printer, &all) != FALSE;
    if (!mayChange && !OpenPrinterW(run.printerName.data(), &run.printer, nullptr)) {
        std::fprintf(stderr, "plvhost: the printer cannot be opened: %s\n", ErrorText(GetLastError()).c_str());
        return 1;
    }
    struct CClose
    {
        // Closes the printer on each way out from here on.
        HANDLE printer;
        ~CClose() { ClosePrinter(printer); }
    } close{run.printer};

    // This buffer backs pPublicDM, pOEMDM and the DEVMODE stored at the end, so it must not be
    // resized or freed before then.
    std::vector<BYTE> devmode = StartingDevmode(run.printer);
    if (devmode.empty()) {
        std::fprintf(stderr, "plvhost: the printer has no DEVMODE with the UI plug-in's part\n");
        return 1;
    }
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    run.block.cbSize = sizeof run.block;
    run.block.hPrinter = run.printer;
    run.block.pPrinterName = run.printerName.data();
    run.block.pPublicDM = dm;
    run.block.pOEMDM = Zqpf::GetPluginPrivatePart(dm, DWORD(devmode.size()), Zqpf::kCoreDriverUnidrv);
    run.block.dwFlags = run.document ? DM_USER_DEFAULT : (mayChange ? 0 : DPS_NOPERMISSION);

    // Records of earlier calls stay in the list; those from this index on belong to the sheet.
    const size_t shellBefore = PlvShellExecuteRecords().size();
    CSheetRun::Current() = &run;
    PlvSetDialogHook([&run](HWND window, const PlvDialogRecord&) { run.Look(window); });
    DWORD sheetResult = 0;
    const LONG shown = CommonPropertySheetUIW(nullptr, &CSheetRun::Function, 0, &sheetResult);
    // Both the hook and Current refer to the local run, so they are cleared before it goes out of
    // scope.
    PlvSetDialogHook({});
    CSheetRun::Current() = nullptr;
    if (shown <= 0 && run.error.empty()) run.error = "the sheet cannot be shown (" + HexText(DWORD(shown)) + ")";

    const std::vector<PlvShellExecuteRecord> shell = PlvShellExecuteRecords();
    for (size_t i = shellBefore; i < shell.size(); ++i)
        std::printf("Shell: %s \"%s\" %s\n", shell[i].verb.empty() ? "(no verb)" : Zqpf::WStringToUtf8(shell[i].verb).c_str(),
                    Zqpf::WStringToUtf8(shell[i].file).c_str(), Zqpf::WStringToUtf8(shell[i].parameters).c_str());

    if (!run.error.empty() || !run.refusal.empty()) {
        std::printf("Cancel: nothing was written\n");
        std::fprintf(stderr, "plvhost: %s\n", (run.error.empty() ? run.refusal : run.error).c_str());
        return 1;
    }
    if (!run.confirmed) {
        std::printf("Cancel: nothing was written\n");
        return 0;
    }
    if (FAILED(run.writeResult)) {
        std::printf("OK: the settings could not be written back: the UI plug-in answered %s\n",
                    HexText(DWORD(run.writeResult)).c_str());
        return 1;
    }
    if (run.document) {
        // The core keeps the user's DEVMODE that the sheet left.
        bool kept = false;
        {
            const CPlvPrinterDataLock lock(run.printer);
            PRINTER_INFO_9W info{dm};
            kept = SetPrinterW(run.printer, 9, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
        }
        if (!kept) {
            std::printf("OK: the settings could not be written back: the user's DEVMODE cannot be kept: %s\n",
                        ErrorText(GetLastError()).c_str());
            return 1;
        }
    }
    std::printf("OK: the settings were written back\n");
    return 0;
}

} // namespace plvhost
