// Feeds bytes as escape packets (the escape's whole input) to one confirmed settings session of
// the sample printer, packet after packet, as a program on a device context sends them: every
// class and sub-command. A handler must read and write only within the packet, and a packet
// that is not handled must come back as it was sent.
#include "fuzz/fuzz_support.h"

#include "framework/constraints/constraint_engine.h"
#include "framework/ddm/escape/CDdmEscapeContext.h"
#include "framework/model/testing/table_helpers.h"
#include "framework/settings/private_part.h"

#include "models/sample_model.h"

#include "platform/spooler.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct CSession
{
    plvtest::CTableHelperUni core;
    HANDLE printer = nullptr;
    std::unique_ptr<Zqpf::CDdmEscapeContext> session;
};

// The packet header as the sending library writes it.
std::vector<BYTE> Header(WORD commandClass, WORD subCommand, INT32 value)
{
    std::vector<BYTE> packet(16, 0);
    const INT32 result = -10;
    std::memcpy(packet.data(), &result, 4);
    std::memcpy(packet.data() + 4, &commandClass, 2);
    std::memcpy(packet.data() + 6, &subCommand, 2);
    std::memcpy(packet.data() + 8, &value, 4);
    return packet;
}

// The sample printer with a DEVMODE of its own (the public part, a core part of 16 bytes, a
// plug-in part with its header), and a session on it, opened and confirmed.
CSession* Session()
{
    static CSession* made = [] {
        auto s = std::make_unique<CSession>();
        Zqpf::InstallConstraintEngine();
        plvfuzz::Check(plvmodels::InstallSampleModel(plvmodels::StagedSampleModelFolder()) == ERROR_SUCCESS);
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        plvfuzz::Check(OpenPrinterW(plvmodels::kSampleModelName, &s->printer, &all));
        for (const char* feature : {"PaperSize", "Orientation", "InputBin", "Duplex", "Resolution"})
            s->core.Add(feature, {"A"});
        constexpr WORD kCorePart = 16;
        constexpr DWORD kPlugInPart = Zqpf::kPrivatePartHeaderSize + 4096;
        std::vector<BYTE> devmode(sizeof(DEVMODEW) + kCorePart + kPlugInPart, 0);
        DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = kCorePart + kPlugInPart;
        dm->dmSpecVersion = 0x0401;
        std::memcpy(devmode.data() + sizeof(DEVMODEW) + 8, &kCorePart, 2);
        BYTE* part = devmode.data() + sizeof(DEVMODEW) + kCorePart;
        std::memcpy(part, &kPlugInPart, 4);
        std::memcpy(part + 4, &Zqpf::kPrivatePartSignature, 4);
        PRINTER_INFO_8W info{dm};
        plvfuzz::Check(SetPrinterW(s->printer, 8, reinterpret_cast<LPBYTE>(&info), 0));
        IPrintCoreHelper* helper = static_cast<IPrintCoreHelperUni*>(&s->core);
        std::vector<BYTE> open = Header(0, 1000, 0);
        s->session = Zqpf::CDdmEscapeContext::Create(s->printer, helper, 4608, open.data(), DWORD(open.size()));
        plvfuzz::Check(s->session != nullptr);
        std::vector<BYTE> confirm = Header(0, 1001, 0);
        plvfuzz::Check(Zqpf::CDdmEscapeContext::Dispatch(s->session.get(), helper, 4608, confirm.data(),
                                                         DWORD(confirm.size()), false));
        return s.release();
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x10000) return 0;
    CSession* s = Session();
    // The packet in a buffer of exactly its size, so that any access past it is caught.
    auto packet = std::make_unique<BYTE[]>(size ? size : 1);
    if (size) std::memcpy(packet.get(), data, size);
    const bool handled =
        Zqpf::CDdmEscapeContext::Dispatch(s->session.get(), static_cast<IPrintCoreHelperUni*>(&s->core), 4608,
                                          packet.get(), static_cast<DWORD>(size), false);
    if (!handled) plvfuzz::Check(size == 0 || std::memcmp(packet.get(), data, size) == 0);
    return 0;
}
