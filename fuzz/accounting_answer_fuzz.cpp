// The accounting tool's answer buffer as the tool may leave it: any bytes, up to the buffer's
// 1024, read with nothing after them.

#include "ui/docevent/jobstart/accounting_tool.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(Zqpf::kAccountingAnswerSize)) return 0;
    // An exactly sized copy, so that a read past the answer is caught.
    std::unique_ptr<char[]> buffer(new char[size ? size : 1]);
    for (std::size_t i = 0; i < size; ++i) buffer[i] = static_cast<char>(data[i]);
    Zqps::CMultiSzPairA answer('=');
    if (!Zqpf::ReadAccountingAnswer(buffer.get(), size, answer)) return 0;
    WCHAR userId[Zqpf::kToolUserIdRoom] = {};
    WCHAR password[Zqpf::kToolPasswordRoom] = {};
    WCHAR domain[Zqpf::kToolDomainRoom] = {};
    const bool user = Zqpf::GetAccountingAnswerValue(answer, "UserID", userId, sizeof userId);
    (void)Zqpf::GetAccountingAnswerValue(answer, "Password", password, sizeof password);
    (void)Zqpf::GetAccountingAnswerValue(answer, "Domain", domain, sizeof domain);
    // A value taken is terminated inside its field.
    if (user) {
        std::size_t length = 0;
        while (length < Zqpf::kToolUserIdRoom && userId[length]) ++length;
        if (length == Zqpf::kToolUserIdRoom) __builtin_trap();
    }
    return 0;
}
