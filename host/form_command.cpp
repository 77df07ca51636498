#include "host/form_command.h"

#include "host/error_text.h"
#include "host/sample_settings.h"

#include "framework/foundation/strings.h"
#include "framework/jobheader/CUICmd_RegisterForm.h"
#include "framework/jobheader/CZqFormFile.h"
#include "framework/model/manager/CDataMgr.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/spooler.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace plvhost {

namespace {

std::u16string WindowsPathOf(const std::string& given)
{
    if (given.find('\\') != std::string::npos) return Zqpf::Utf8ToWString(given);
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(given, ec);
    return PlvWindowsPath(ec ? given : absolute.string());
}

// Why the form file is refused, or empty when it is taken.
std::string Refusal(const std::string& given, const std::u16string& path)
{
    Zqpf::CZqFormFile file;
    if (!file.Open(path.c_str(), Zqpf::CZqFile::kRead, nullptr)) {
        switch (file.GetFailure()) {
        case Zqpf::CZqFormFile::EFailure::TooLarge:
            return given + " is larger than the printer's form store takes (" +
                   std::to_string(Zqpf::kMaxFormFileSize) + " bytes)";
        case Zqpf::CZqFormFile::EFailure::CannotRead:
            return given + " cannot be read: " + ErrorText(GetLastError());
        default:
            return given + " cannot be opened as a file: " + ErrorText(GetLastError());
        }
    }
    if (!file.Scan())
        return given + " holds no form: no language line, a line longer than 2048 bytes, or no closing "
                       "universal exit language in its last 2048 bytes";
    if (file.GetScan().BodyLength() == 0) return given + " holds no page data";
    return {};
}

} // namespace

int RunRegisterFormCommand(const std::string& given)
{
    const std::u16string path = WindowsPathOf(given);
    if (const std::string refusal = Refusal(given, path); !refusal.empty()) {
        std::fprintf(stderr, "plvhost: %s\n", refusal.c_str());
        return 1;
    }
    CSampleSettings sample;
    std::string error;
    if (!sample.Open(false, &error)) {
        if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    Zqpf::CDataMgr facade;
    facade.SetDeviceModelMgr(&sample.Manager());
    Zqpf::CUICmd_RegisterForm command(&facade, nullptr, path);
    const bool sent = command.Execute();
    facade.SetDeviceModelMgr(nullptr);
    const std::string printer = Zqpf::WStringToUtf8(plvmodels::kSampleModelName);
    if (!sent) {
        std::fprintf(
            stderr,
            "plvhost: the form %s was not registered on the printer \"%s\": the job could not be "
            "sent and was aborted (or the accounting settings ask for details this job cannot give)\n",
            given.c_str(), printer.c_str());
        return 1;
    }
    DWORD size = 0;
    DWORD needed = 0;
    GetJobW(sample.Printer(), command.GetJobId(), 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed && GetJobW(sample.Printer(), command.GetJobId(), 2, buffer.data(), needed, &needed))
        size = reinterpret_cast<const JOB_INFO_2W*>(buffer.data())->Size;
    char spool[64];
    std::snprintf(spool, sizeof spool, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL",
                  static_cast<unsigned>(command.GetJobId()));
    std::printf("Registered the form \"%s\" on the printer \"%s\": job %u of %u bytes, queued as %s\n",
                command.GetJobInfo().GetItemString(Zqpf::CJobInfo::DocumentName).c_str(), printer.c_str(),
                static_cast<unsigned>(command.GetJobId()), static_cast<unsigned>(size), spool);
    return 0;
}

} // namespace plvhost
