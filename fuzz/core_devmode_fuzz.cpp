// A DEVMODE is outside input to the core helpers and the public device model: it comes from
// applications, the spooler and files. The target edits a valid DEVMODE of the sample printer
// (the first byte picks the Unidrv or the PostScript core and how much of the buffer the call is
// told about; then each three bytes write one byte at a 16-bit position) and hands it to the
// core's helper and to the public model. Whatever the bytes, nothing reads or writes outside the
// buffer; a core part the helper reads is one it can write, and a refused one is left unchanged.

#include "framework/model/devmodels/CDeviceModel_public.h"
#include "fuzz/fuzz_support.h"
#include "host/printcore/CPrintCoreHelperPS.h"
#include "host/printcore/CPrintCoreHelperUni.h"
#include "host/printcore/devmode_buffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using plvfuzz::Check;

namespace {

IPrintCoreHelper* Helper(bool postScript, plvcore::CCoreSettings** settings)
{
    static plvcore::CPrintCoreHelperUni* uni = [] {
        std::string error;
        return plvcore::CPrintCoreHelperUni::Open(PLV_SAMPLE_GPD, &error);
    }();
    static plvcore::CPrintCoreHelperPS* ps = [] {
        std::string error;
        return plvcore::CPrintCoreHelperPS::Open(PLV_SAMPLE_PPD, &error);
    }();
    Check(uni && ps);
    if (postScript) {
        *settings = &ps->Settings();
        return ps;
    }
    *settings = &uni->Settings();
    return uni;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    plvcore::CCoreSettings* settings = nullptr;
    IPrintCoreHelper* helper = Helper(data[0] & 1, &settings);
    std::vector<BYTE> bytes = plvcore::MakeDevmodeBuffer(u"Fuzz", settings->PartSize(), 40);
    Check(settings->WriteDefaultPart(reinterpret_cast<DEVMODEW*>(bytes.data()),
                                     static_cast<DWORD>(bytes.size())) == S_OK);
    for (size_t i = 1; i + 2 < size; i += 3) {
        const size_t at = (data[i] | (data[i + 1] << 8)) % bytes.size();
        bytes[at] = data[i + 2];
    }
    // The size the call is told: the whole buffer, or less of it.
    const DWORD told = static_cast<DWORD>(bytes.size()) - (data[0] >> 1) % 64;
    std::vector<BYTE> exact(bytes.begin(), bytes.begin() + told);
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(exact.data());

    const std::vector<BYTE> before = exact;
    LPCSTR option = nullptr;
    const char* feature = data[0] & 1 ? "PageSize" : "PaperSize";
    const HRESULT read = helper->GetOption(dm, told, feature, &option);
    const PRINT_FEATURE_OPTION pair{feature, "A3"};
    DWORD written = 0;
    const HRESULT set = helper->SetOptions(dm, told, TRUE, &pair, 1, &written, nullptr);
    Check((read == S_OK) == (set == S_OK));
    if (set != S_OK) Check(exact == before);

    Zqpf::CDeviceModel_public model(dm);
    for (const char* keyword : Zqpf::PublicFeatureKeywords()) {
        const char* value = nullptr;
        if (model.GetOptionFromDevmode(dm, told, keyword, &value) == S_OK && value) {
            const PRINT_FEATURE_OPTION back{keyword, value};
            DWORD result = 0;
            std::vector<BYTE> copy = exact;
            // A value read is written back unchanged.
            if (model.SetOptionInDevmode(reinterpret_cast<DEVMODEW*>(copy.data()), told, &back, &result) ==
                    S_OK &&
                std::string(keyword) != "dmFormName")
                Check(copy == exact);
        }
    }
    return 0;
}
