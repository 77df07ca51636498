#include "framework/jobheader/pjl_trace.h"

#include <array>

namespace Zqpf {

namespace {

// The lines that carry a secret, up to where the (quoted) value starts.
constexpr std::array<std::string_view, 4> kSecretLines = {
    "@PJL SET JOBATTR=\"@JOEP=",
    "@PJL SET JOBATTR=\"@ACEP=",
    "@PJL SET HOLDENCRYPTKEY=\"",
    "@PJL SET BOXENCRYPTKEY=\"",
};

constexpr std::string_view kHidden = "(hidden)";

// The line with its secret value hidden; false when it carries none.
bool HideInLine(std::string_view line, std::string& out)
{
    const size_t at = line.find("@PJL"); // a line may start after the universal exit language
    if (at == std::string_view::npos) return false;
    for (const std::string_view prefix : kSecretLines) {
        if (!line.substr(at).starts_with(prefix)) continue;
        const size_t valueStart = at + prefix.size();
        size_t valueEnd = line.find('"', valueStart);
        if (valueEnd == std::string_view::npos) valueEnd = line.find_first_of("\r\n", valueStart);
        if (valueEnd == std::string_view::npos) valueEnd = line.size();
        if (valueEnd == valueStart) return false; // an empty value hides nothing
        out.append(line.substr(0, valueStart)).append(kHidden).append(line.substr(valueEnd));
        return true;
    }
    return false;
}

} // namespace

std::string HidePjlSecrets(std::string_view pjl)
{
    std::string out;
    out.reserve(pjl.size());
    size_t pos = 0;
    while (pos < pjl.size()) {
        const size_t lf = pjl.find('\n', pos);
        const size_t end = lf == std::string_view::npos ? pjl.size() : lf + 1;
        const std::string_view line = pjl.substr(pos, end - pos);
        pos = end;
        if (!HideInLine(line, out)) out.append(line);
    }
    return out;
}

} // namespace Zqpf
