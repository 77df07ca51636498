#include "host/settings_command.h"

#include "host/error_text.h"
#include "host/pjl_command.h"
#include "host/printcore/CPrintCoreHelperUni.h"
#include "host/printcore/devmode_buffer.h"
#include "host/sample_printer.h"
#include "host/sample_settings.h"
#include "host/suggest.h"
#include "host/watermark_command.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/description/CPreConfigInfo.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "models/sample_model.h"

#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/printer_data_lock.h"
#include "platform/spooler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace plvhost {

namespace {

using Zqpf::CPrinterDriverSettings;

// The host plays the Unidrv core: its own part of the DEVMODE, before the plug-in's, holds its
// size in the 16-bit word at offset 8.
constexpr DWORD kCorePartSize = 16;
constexpr int kNoStore = -1;
// The stores of printer-wide values, installed options and device communication.
constexpr int kPrinterWideStore = 1;
constexpr int kDeviceOptionsStore = 7;
constexpr int kDeviceCommunicationStore = 8;

struct CClosePrinter
{
    void operator()(HANDLE printer) const
    {
        if (printer) ClosePrinter(printer);
    }
};
using CPrinterHandle = std::unique_ptr<void, CClosePrinter>;

// The transfer kind through which the driver's sheets save and load each store (stores 0 and 6
// take none: the DEVMODE travels itself, temporary values are never kept).
int KindOf(int store)
{
    switch (store) {
    case 2:
    case 5:
        return 2; // printing preferences
    case 4:
        return 4; // job start, when the pop-up asks
    default:
        return 0; // printer properties
    }
}

} // namespace

const char* WhereOf(int store)
{
    switch (store) {
    case 0:
        return "the user's own default DEVMODE of the printer";
    case 1:
        return "the printer's data, printer-wide package";
    case 2:
    case 3:
    case 4:
        return "the user's key of the printer, UserInfo";
    case 5:
        return "the user's key of the printer, NonDev";
    case 7:
        return "the printer's data and the user's key, device options package";
    default:
        return "the printer's data and the user's key, device communication package";
    }
}

// The first store that holds `feature`, as the settings store looks it up; kNoStore for none.
int StoreOf(const CPrinterDriverSettings& settings, const std::string& feature,
            Zqpf::CFeatureOnDevmode** item)
{
    for (int i = 0; i < CPrinterDriverSettings::kStoreCount; ++i)
        if (settings.GetStore(i)->FindItem(feature.c_str(), item)) return i;
    return kNoStore;
}

namespace {

// A new DEVMODE of the user as the printing preferences make one: the public part with the
// sample printer's defaults, each named in dmFields, the core's default part (its size as the
// core lays it out) and an empty private part of `values` bytes of values. A session or a job
// that reads the user's DEVMODE then finds the paper, the orientation and the core's options.
std::vector<BYTE> NewDevmode(DWORD values)
{
    std::string error;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperUni> core(
        plvcore::CPrintCoreHelperUni::Open(InstalledDriverFile(u"AURC4530.GPD").host, &error));
    const WORD coreSize = core ? core->Settings().PartSize() : WORD(kCorePartSize);
    std::vector<BYTE> bytes = plvcore::MakeDevmodeBuffer(plvmodels::kSampleModelName, coreSize,
                                                         WORD(Zqpf::kPrivatePartHeaderSize + values));
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    if (core) (void)core->Settings().WriteDefaultPart(dm, DWORD(bytes.size()));
    else std::memcpy(bytes.data() + sizeof(DEVMODEW) + 8, &coreSize, 2);
    BYTE* part = bytes.data() + sizeof(DEVMODEW) + coreSize;
    const DWORD partSize = Zqpf::kPrivatePartHeaderSize + values;
    std::memcpy(part, &partSize, 4);
    std::memcpy(part + 4, &Zqpf::kPrivatePartSignature, 4);
    return bytes;
}

// The user's own default DEVMODE of the printer when it carries a private part of at least
// `values` bytes of values; empty otherwise.
std::vector<BYTE> UserDevmode(HANDLE printer, DWORD values)
{
    Zqpf::CPrinterInfo info(printer, 9);
    if (!info.Update() || !info.GetInfo9() || !info.GetInfo9()->pDevMode) return {};
    const DEVMODEW* dm = info.GetInfo9()->pDevMode;
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(dm),
                            reinterpret_cast<const BYTE*>(dm) + size_t(dm->dmSize) + dm->dmDriverExtra);
    DEVMODEW* copy = reinterpret_cast<DEVMODEW*>(bytes.data());
    BYTE* part = Zqpf::GetPluginPrivatePart(copy, DWORD(bytes.size()), Zqpf::kCoreDriverUnidrv);
    if (!part || UINT64(Zqpf::GetPrivatePartEnd(copy) - part) < UINT64(Zqpf::kPrivatePartHeaderSize) + values)
        return {};
    return bytes;
}

class CSession
{
public:
    bool Open()
    {
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        // Printer-wide values need the right to change the printer; without it the others
        // still can be set.
        if (!OpenPrinterW(plvmodels::kSampleModelName, &printer, &all)) {
            m_noRight = GetLastError();
            if (!OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr)) {
                std::fprintf(stderr, "plvhost: the sample printer cannot be opened: %s\n",
                             ErrorText(GetLastError()).c_str());
                return false;
            }
        }
        m_printer.reset(printer);
        Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
        m_description = Zqpf::CDXDSingleton::GetInstance()->Get(printer);
        m_preConfig = std::make_unique<Zqpf::CPreConfigInfo>(printer, nullptr);
        ReportRefusedPresets(*m_preConfig);
        m_settings = MakeSettings();
        return true;
    }

    // A settings store over the user's DEVMODE (a new one with the defaults when there is none
    // that fits).
    std::unique_ptr<CPrinterDriverSettings> MakeSettings()
    {
        auto settings = std::make_unique<CPrinterDriverSettings>(m_description, m_printer.get(), nullptr);
        const DWORD values = settings->GetStore(0)->GetRequiredSize();
        if (m_devmode.empty()) m_devmode = UserDevmode(m_printer.get(), values);
        const bool fresh = m_devmode.empty();
        if (fresh) m_devmode = NewDevmode(values);
        DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(m_devmode.data());
        settings->AttachPrivatePart(
            Zqpf::GetPluginPrivatePart(dm, DWORD(m_devmode.size()), Zqpf::kCoreDriverUnidrv));
        if (fresh) {
            for (const auto& [keyword, item] : settings->GetStore(0)->GetItems()) {
                std::string text;
                if (item->GetDefaultOption(&text))
                    (void)settings->SetValue(nullptr, 0, keyword.c_str(), text.c_str());
            }
        }
        return settings;
    }

    // Whether `assignment` can be set: a stored, not temporary feature of the model, and a value
    // that its item takes whole and the description allows. Says why not on stderr.
    bool Check(const CAssignment& assignment)
    {
        Zqpf::CFeatureOnDevmode* item = nullptr;
        const int store = StoreOf(*m_settings, assignment.feature, &item);
        if (store == kNoStore) {
            std::fprintf(stderr, "plvhost: %s is no stored feature of the sample printer%s\n",
                         assignment.feature.c_str(), Suggestion(assignment.feature, StoredFeatures()).c_str());
            return false;
        }
        if (store == CPrinterDriverSettings::kTempStore) {
            std::fprintf(stderr, "plvhost: %s is a temporary value; it is not kept after this process\n",
                         assignment.feature.c_str());
            return false;
        }
        // A printer-wide value lives only in the printer's data, which this user may not change.
        if (store == kPrinterWideStore && m_noRight != ERROR_SUCCESS) {
            std::fprintf(stderr,
                         "plvhost: %s is a printer-wide value, kept in the printer's data, and the printer "
                         "cannot be changed by this user: %s\n",
                         assignment.feature.c_str(), ErrorText(m_noRight).c_str());
            return false;
        }
        // An option the administrator enforces cannot be changed; the description's forced rules
        // would put it back whenever the settings open or a job starts.
        std::string enforced;
        if (m_preConfig->GetEnforcedOption(assignment.feature, enforced) && assignment.value != enforced) {
            std::fprintf(stderr,
                         "plvhost: %s is fixed by the administrator to %s (the driver's configuration file "
                         "enforces it); it cannot be set to %s\n",
                         assignment.feature.c_str(), enforced.c_str(),
                         Shown(*item, assignment.value).c_str());
            return false;
        }
        std::string limit;
        if (!item->CheckText(assignment.value.c_str(), &limit)) {
            std::fprintf(stderr, "plvhost: %s does not take the value %s: it takes %s\n",
                         assignment.feature.c_str(), Shown(*item, assignment.value).c_str(), limit.c_str());
            return false;
        }
        return true;
    }

    // Sets a checked value and keeps it: a value of the private DEVMODE waits for SaveDevmode;
    // any other is saved through its store's transfer at once and read back by a fresh settings
    // store, with the printer's data locked from the save to the read, so that what is read is
    // this save's result and not another process's.
    bool Set(const CAssignment& assignment)
    {
        Zqpf::CFeatureOnDevmode* item = nullptr;
        const int store = StoreOf(*m_settings, assignment.feature, &item);
        const int kind = KindOf(store);
        if (store != 0) {
            if (kind == 2) {
                // As the preferences sheet does once the user confirms it: the document values
                // are then the user's.
                (void)m_settings->SetValue(nullptr, 0, "PrinterPreference", "True");
                m_devmodeSets.push_back({{"PrinterPreference", "True"}, false});
            }
            m_settings->LoadSettings(m_printer.get(), kind);
            const char* old = nullptr;
            m_saved.push_back({assignment.feature,
                               SUCCEEDED(m_settings->GetValue(nullptr, 0, assignment.feature.c_str(), &old)) && old
                                   ? std::string(old)
                                   : std::string(),
                               kind});
        }
        if (FAILED(m_settings->SetValue(nullptr, 0, assignment.feature.c_str(), assignment.value.c_str()))) {
            std::fprintf(stderr, "plvhost: %s does not take the value %s\n", assignment.feature.c_str(),
                         Shown(*item, assignment.value).c_str());
            return false;
        }
        if (store == 0) {
            m_devmodeSets.push_back({assignment, !assignment.quiet});
            return true;
        }
        const CPlvPrinterDataLock lock(m_printer.get());
        m_settings->SaveSettings(m_printer.get(), kind);
        auto fresh = MakeSettings();
        fresh->LoadSettings(m_printer.get(), kind);
        // Compared with this run's own value as the store holds it (a number as it reads back).
        const char* text = nullptr;
        const char* saved = nullptr;
        if (FAILED(fresh->GetValue(nullptr, 0, assignment.feature.c_str(), &text)) ||
            FAILED(m_settings->GetValue(nullptr, 0, assignment.feature.c_str(), &saved)) ||
            std::strcmp(text, saved) != 0) {
            std::fprintf(stderr, "plvhost: %s could not be kept in %s: it reads back as before\n",
                         assignment.feature.c_str(), Where(store).c_str());
            return false;
        }
        if (!assignment.quiet) PrintKept(assignment, *item, store);
        return true;
    }

    // Every feature a store keeps, for suggestions.
    std::vector<std::string> StoredFeatures() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < CPrinterDriverSettings::kStoreCount; ++i)
            for (const auto& [keyword, item] : m_settings->GetStore(i)->GetItems()) names.push_back(keyword);
        return names;
    }

    bool IsSecret(const std::string& feature)
    {
        Zqpf::CFeatureOnDevmode* item = nullptr;
        return StoreOf(*m_settings, feature, &item) != kNoStore && item->IsEncrypted();
    }

    bool Get(const std::string& feature)
    {
        Zqpf::CFeatureOnDevmode* item = nullptr;
        const int store = StoreOf(*m_settings, feature, &item);
        if (store == kNoStore) {
            std::fprintf(stderr, "plvhost: %s is no stored feature of the sample printer%s\n", feature.c_str(),
                         Suggestion(feature, StoredFeatures()).c_str());
            return false;
        }
        if (store != 0 && store != CPrinterDriverSettings::kTempStore)
            m_settings->LoadSettings(m_printer.get(), KindOf(store));
        const char* text = nullptr;
        if (FAILED(m_settings->GetValue(nullptr, 0, feature.c_str(), &text))) {
            std::fprintf(stderr, "plvhost: %s has no value\n", feature.c_str());
            return false;
        }
        std::printf("%s=%s\n", feature.c_str(), item->IsEncrypted() ? "(hidden)" : text);
        return true;
    }

    // Keeps the values set in the DEVMODE in the user's own default DEVMODE of the printer: read
    // again under the printer's data lock (another process may have kept other values in it
    // since this one read it), the values set here put over it, written back. True when nothing
    // was set there.
    bool SaveDevmode()
    {
        if (m_devmodeSets.empty()) return true;
        bool kept = false;
        {
            const CPlvPrinterDataLock lock(m_printer.get());
            std::vector<BYTE> current =
                UserDevmode(m_printer.get(), m_settings->GetStore(0)->GetRequiredSize());
            std::vector<BYTE>& target = current.empty() ? m_devmode : current;
            if (!current.empty()) {
                CPrinterDriverSettings over(m_description, m_printer.get(), nullptr);
                DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(current.data());
                over.AttachPrivatePart(
                    Zqpf::GetPluginPrivatePart(dm, DWORD(current.size()), Zqpf::kCoreDriverUnidrv));
                for (const CDevmodeSet& set : m_devmodeSets)
                    (void)over.SetValue(nullptr, 0, set.assignment.feature.c_str(),
                                        set.assignment.value.c_str());
            }
            PRINTER_INFO_9W info{reinterpret_cast<DEVMODEW*>(target.data())};
            kept = SetPrinterW(m_printer.get(), 9, reinterpret_cast<LPBYTE>(&info), 0) != FALSE;
        }
        const DWORD error = GetLastError();
        for (const CDevmodeSet& set : m_devmodeSets) {
            Zqpf::CFeatureOnDevmode* item = nullptr;
            if (!set.report || StoreOf(*m_settings, set.assignment.feature, &item) != 0) continue;
            if (kept)
                PrintKept(set.assignment, *item, 0);
            else
                std::fprintf(stderr, "plvhost: %s could not be kept in %s: %s\n", set.assignment.feature.c_str(),
                             Where(0).c_str(), ErrorText(error).c_str());
        }
        return kept;
    }

    // Puts back, in the stores they were saved to, the values this run kept before one of its
    // list could not be kept: a list is kept whole or not at all. True when every one is back.
    bool Rollback()
    {
        bool all = true;
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            const CPlvPrinterDataLock lock(m_printer.get());
            m_settings->LoadSettings(m_printer.get(), it->kind);
            if (FAILED(m_settings->SetValue(nullptr, 0, it->feature.c_str(), it->old.c_str()))) {
                all = false;
                continue;
            }
            m_settings->SaveSettings(m_printer.get(), it->kind);
        }
        m_saved.clear();
        return all;
    }

    // Where a value of `store` is kept for this user: a device value without the right to change
    // the printer goes to the user's copy only.
    std::string Where(int store) const
    {
        if ((store == kDeviceOptionsStore || store == kDeviceCommunicationStore) && m_noRight != ERROR_SUCCESS)
            return std::string("the user's key of the printer only, the user's copy of the ") +
                   (store == kDeviceOptionsStore ? "device options" : "device communication") +
                   " package; other users still read the printer's data, which this user may not change: " +
                   ErrorText(m_noRight);
        return WhereOf(store);
    }

private:
    // The value as the user may see it: a secret's never.
    static std::string Shown(Zqpf::CFeatureOnDevmode& item, const std::string& value)
    {
        return item.IsEncrypted() ? "(hidden)" : "\"" + value + "\"";
    }
    // The value as the settings hold it (a number as it reads back, a byte string in full).
    void PrintKept(const CAssignment& assignment, Zqpf::CFeatureOnDevmode& item, int store)
    {
        const char* text = nullptr;
        if (FAILED(m_settings->GetValue(nullptr, 0, assignment.feature.c_str(), &text))) text = "";
        std::printf("%s=%s (kept in %s)\n", assignment.feature.c_str(),
                    item.IsEncrypted() ? "(hidden)" : text, Where(store).c_str());
    }

    CPrinterHandle m_printer;
    // The error of opening the printer with every right; ERROR_SUCCESS when this user may change it.
    DWORD m_noRight = ERROR_SUCCESS;
    // The values this run saved outside the DEVMODE, with what they held before, for Rollback.
    struct CSaved
    {
        std::string feature;
        std::string old;
        int kind;
    };
    std::vector<CSaved> m_saved;
    const Zqpf::CDeviceDescription_PlugIn* m_description = nullptr;
    // The administrator's presets of the driver's configuration file.
    std::unique_ptr<Zqpf::CPreConfigInfo> m_preConfig;
    // Declared before the settings store, which points into it.
    std::vector<BYTE> m_devmode;
    // The values set in the DEVMODE, in order, for SaveDevmode; those the user gave are reported.
    struct CDevmodeSet
    {
        CAssignment assignment;
        bool report;
    };
    std::vector<CDevmodeSet> m_devmodeSets;
    std::unique_ptr<CPrinterDriverSettings> m_settings;
};

// The assignment's value with every character no PJL line can carry replaced by a letter.
std::string PjlSafeStandIn(const std::string& value)
{
    std::string safe;
    for (size_t i = 0; i < value.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(value[i]);
        if (b == 0xC2 && i + 1 < value.size() && static_cast<unsigned char>(value[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(value[i + 1]) >= 0x80) {
            safe += 'x';
            ++i;
        } else {
            safe += b == '"' || b < 0x20 || b == 0x7F ? 'x' : value[i];
        }
    }
    return safe;
}

// Whether the values that hold a character no PJL line can carry (a double quote, a control
// character) stay out of the job header: the header is built over the real settings model
// with the whole list applied (in memory; nothing is kept), and a value that makes the header
// leave a line out, where a stand-in of safe characters does not, is refused here, naming the
// character. The job header would otherwise drop its line without a word. The header is the one
// of the stored job type, so a value kept for a job type the printer cannot take yet is checked
// too.
bool CheckPjlValues(const std::vector<CAssignment>& sets, const std::function<bool(const std::string&)>& isSecret)
{
    std::vector<size_t> unsafe;
    for (size_t i = 0; i < sets.size(); ++i)
        if (!Zqpf::CPjlCommand::UnsafeCharacterName(sets[i].value).empty()) unsafe.push_back(i);
    if (unsafe.empty()) return true;
    CSampleSettings sample;
    std::string error;
    if (!sample.Open(false, &error)) {
        if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return false;
    }
    Zqpf::CDeviceModelMgr& manager = sample.Manager();
    const auto snapshot = manager.CreateSettingsSnapshot();
    // The lines the header leaves out with the list applied, `standIn` (when not npos) holding
    // safe characters instead.
    const auto leftOut = [&](size_t standIn) {
        manager.RestoreSettingsSnapshot(*snapshot);
        for (size_t i = 0; i < sets.size(); ++i)
            (void)manager.SetOptionString(sets[i].feature, i == standIn ? PjlSafeStandIn(sets[i].value)
                                                                         : sets[i].value);
        return MakeJobHeader(manager, sample.Printer(), false).leftOut.size();
    };
    const size_t all = leftOut(std::string::npos);
    bool ok = true;
    for (const size_t i : unsafe) {
        if (leftOut(i) >= all) continue;
        const bool secret = isSecret(sets[i].feature);
        std::fprintf(stderr,
                     "plvhost: %s does not take the value %s: it holds %s, which the PJL job header "
                     "cannot carry\n",
                     sets[i].feature.c_str(), secret ? "(hidden)" : ("\"" + sets[i].value + "\"").c_str(),
                     Zqpf::CPjlCommand::UnsafeCharacterName(sets[i].value).c_str());
        ok = false;
    }
    manager.RestoreSettingsSnapshot(*snapshot);
    return ok;
}

} // namespace

int RunSettingsCommand(const std::vector<CAssignment>& given, const std::vector<std::string>& gets)
{
    if (!EnsureSamplePrinter()) return 1;
    // A watermark chosen by its name brings its settings, as choosing it in the list does.
    std::vector<CAssignment> sets = given;
    if (!WithChosenWatermarks(&sets)) return 1;
    CSession session;
    if (!session.Open()) return 1;
    int status = 0;
    // Every value is checked before any is set: a list with one value that cannot be set keeps
    // none of them.
    bool checked = true;
    for (const CAssignment& assignment : sets)
        if (!session.Check(assignment)) checked = false;
    if (checked && !CheckPjlValues(sets, [&](const std::string& feature) { return session.IsSecret(feature); }))
        checked = false;
    if (!checked) {
        std::fputs("plvhost: nothing was set\n", stderr);
        status = 1;
    } else {
        for (const CAssignment& assignment : sets) {
            if (session.Set(assignment)) continue;
            status = 1;
            break;
        }
        // The DEVMODE's values are kept only when every other value was.
        if (status == 0 && !session.SaveDevmode()) status = 1;
        if (status != 0) {
            if (!session.Rollback())
                std::fputs("plvhost: some values of the list could not be put back\n", stderr);
            else
                std::fputs("plvhost: nothing was kept: a list is kept whole or not at all\n", stderr);
        }
    }
    for (const std::string& feature : gets)
        if (!session.Get(feature)) status = 1;
    return status;
}

} // namespace plvhost
