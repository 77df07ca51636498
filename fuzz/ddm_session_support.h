#pragma once
// A confirmed settings session of the sample printer for the fuzz targets of the settings
// interface, and the escape packets a program sends it: the sample printer installed in the
// run's machine root with a DEVMODE of its own as the printer's default (the public part, a core
// part of 16 bytes, a plug-in part with its header), a print core of a few features, and the
// session opened and confirmed on it as a program's device context opens one.

#include "fuzz/fuzz_support.h"

#include "framework/constraints/constraint_engine.h"
#include "framework/ddm/escape/CDdmEscapeContext.h"
#include "framework/model/testing/table_helpers.h"
#include "framework/settings/private_part.h"

#include "models/sample_model.h"

#include "platform/spooler.h"

#include <cstring>
#include <memory>
#include <vector>

namespace plvfuzz {

struct CDdmSession
{
    plvtest::CTableHelperUni core;
    HANDLE printer = nullptr;
    std::unique_ptr<Zqpf::CDdmEscapeContext> session;

    IPrintCoreHelper* Helper() { return static_cast<IPrintCoreHelperUni*>(&core); }
};

// The packet header as the sending library writes it, with `data` after it.
inline std::vector<BYTE> DdmPacket(WORD commandClass, WORD subCommand, INT32 value,
                                   const std::vector<BYTE>& data = {})
{
    std::vector<BYTE> packet(16, 0);
    const INT32 result = -10;
    const DWORD size = static_cast<DWORD>(data.size());
    std::memcpy(packet.data(), &result, 4);
    std::memcpy(packet.data() + 4, &commandClass, 2);
    std::memcpy(packet.data() + 6, &subCommand, 2);
    std::memcpy(packet.data() + 8, &value, 4);
    std::memcpy(packet.data() + 12, &size, 4);
    packet.insert(packet.end(), data.begin(), data.end());
    return packet;
}

// The sample printer, installed once per process with its print core.
inline CDdmSession& DdmPrinter()
{
    static CDdmSession* made = [] {
        auto s = std::make_unique<CDdmSession>();
        Zqpf::InstallConstraintEngine();
        Check(plvmodels::InstallSampleModel(plvmodels::StagedSampleModelFolder()) == ERROR_SUCCESS);
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        Check(OpenPrinterW(plvmodels::kSampleModelName, &s->printer, &all));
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
        Check(SetPrinterW(s->printer, 8, reinterpret_cast<LPBYTE>(&info), 0));
        return s.release();
    }();
    return *made;
}

// Opens and confirms a new session of the user's defaults on the sample printer into
// `s.session`, which reads what the stores hold now.
inline void OpenDdmSession(CDdmSession& s)
{
    s.session.reset();
    std::vector<BYTE> open = DdmPacket(0, 1000, 0);
    s.session = Zqpf::CDdmEscapeContext::Create(s.printer, s.Helper(), 4608, open.data(), DWORD(open.size()));
    Check(s.session != nullptr);
    std::vector<BYTE> confirm = DdmPacket(0, 1001, 0);
    Check(Zqpf::CDdmEscapeContext::Dispatch(s.session.get(), s.Helper(), 4608, confirm.data(), DWORD(confirm.size()),
                                            false));
}

} // namespace plvfuzz
