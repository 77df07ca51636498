/*
 * Sends a saved form file to the sample printer as a job and reports what was queued. The path is
 * first turned into a Windows path, then Refusal opens and scans the file and words the reason if
 * it will not do. Only a file that passes leads to opening the printer's settings, whose manager
 * is lent through a CDataMgr to the command that sends the job. The job id that the command leaves
 * behind then serves to look up the size and to form the spool file's name.
 */
#include "host/form_command.h"

#include "host/error_text.h"
#include "host/sample_settings.h"

#include "framework/foundation/CSpoolJobInfo.h"
#include "framework/foundation/strings.h"
#include "framework/jobheader/CUICmd_RegisterForm.h"
#include "framework/jobheader/CZqFormFile.h"
#include "framework/model/manager/CDataMgr.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/paths.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

namespace plvhost {

namespace {

// One backslash anywhere marks the argument as a Windows path, taken unchanged; anything else,
// such as "forms/a.prn", is made absolute against the current folder and converted.
std::u16string WindowsPathOf(const std::string& given)
{
    if (given.find('\\') != std::string::npos) return Zqpf::Utf8ToWString(given);
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(given, ec);
    return PlvWindowsPath(ec ? given : absolute.string());
}

// What a path names that is no regular file ("a folder", "a FIFO"); empty for a file or a
// name that names nothing.
std::string NoFileKind(const std::u16string& path)
{
    // Since stat follows symbolic links, a link is judged by its target. A failed stat gives an
    // empty answer, which leaves the wording to the system error.
    struct stat st{};
    if (::stat(PlvMapPath(path).c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "a device";
}

// Why the form file is refused, or empty when it is taken.
std::string Refusal(const std::string& given, const std::u16string& path)
{
    Zqpf::CZqFormFile file;
    if (!file.Open(path.c_str(), Zqpf::CZqFile::kRead, nullptr)) {
        // Fetched before anything else runs, because a later call could overwrite the thread's
        // last error.
        const DWORD error = GetLastError();
        switch (file.GetFailure()) {
        case Zqpf::CZqFormFile::EFailure::TooLarge:
            return given + " is larger than the printer's form store takes (" +
                   std::to_string(Zqpf::kMaxFormFileSize) + " bytes)";
        case Zqpf::CZqFormFile::EFailure::CannotRead:
            return given + " cannot be read: " + ErrorText(error);
        default:
            // From the most specific reason to the most general: a link that is not followed, then
            // something that is no regular file, then the plain system error.
            if (error == ERROR_CANT_ACCESS_FILE)
                return given + " is a symbolic link of another user; it is not followed";
            if (const std::string kind = NoFileKind(path); !kind.empty())
                return given + " is " + kind + ", not a form file";
            return given + " cannot be opened as a file: " + ErrorText(error, given);
        }
    }
    // Scanned only once the file is open; each failure gets its own wording, so the user can tell
    // which part of the form is missing or misplaced.
    if (!file.Scan()) {
        switch (file.GetScanFailure()) {
        case Zqpf::EFormScanFailure::LineTooLong:
            return given + " holds no form: a line before its language line is longer than 2048 bytes";
        case Zqpf::EFormScanFailure::NoClosingExit:
            return given + " holds no form: no closing universal exit language in its last 2048 bytes";
        case Zqpf::EFormScanFailure::ZeroAfterExit:
            return given + " holds no form: a zero byte follows its closing universal exit language";
        case Zqpf::EFormScanFailure::ExitBeforeBody:
            return given + " holds no form: its closing universal exit language stands before its page data";
        default:
            return given + " holds no form: no language line (\"@PL>\" or \"@PJL ENTER LANGUAGE=\")";
        }
    }
    // A file can have both its language line and its closing exit and still have nothing between
    // them to print.
    if (file.GetScan().BodyLength() == 0) return given + " holds no page data";
    return {};
}

} // namespace

int RunRegisterFormCommand(const std::string& given)
{
    const std::u16string path = WindowsPathOf(given);
    // Checked before the printer is opened, so a refused file creates no job.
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
    // The manager comes from the sample settings and is only lent to the facade, so it is taken
    // back on success and failure alike. From here on the command may be asked for its results but
    // not executed again.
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
    // Stays 0 when the job's record cannot be read; the job has been sent by then, so that is not
    // treated as a failure.
    DWORD size = 0;
    Zqpf::CSpoolJobInfo record(sample.Printer(), command.GetJobId(), 2);
    if (record.Update()) size = record.GetInfo2()->Size;
    char spool[64];
    // The name is derived from the job id, not asked of the spooler: job 7 gives 00007.SPL. Even a
    // ten-digit id makes only 49 characters, which fit the buffer with their terminator.
    std::snprintf(spool, sizeof spool, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL",
                  static_cast<unsigned>(command.GetJobId()));
    std::printf("Registered the form \"%s\" on the printer \"%s\": job %u of %u bytes, queued as %s\n",
                command.GetJobInfo().GetItemString(Zqpf::CJobInfo::DocumentName).c_str(), printer.c_str(),
                static_cast<unsigned>(command.GetJobId()), static_cast<unsigned>(size), spool);
    return 0;
}

} // namespace plvhost
