#pragma once
// CJclMakerBase: the base of the job-header makers. A maker appends the job header that comes
// before a job's page data, and its trailer, to a caller's text.

#include <string>

namespace Zqpf {

class CJclMakerBase
{
public:
    CJclMakerBase() = default;
    CJclMakerBase(const CJclMakerBase&) = delete;
    CJclMakerBase& operator=(const CJclMakerBase&) = delete;
    virtual ~CJclMakerBase() = default;

    // Append the header or the trailer to `text` (never clearing it). False means "no header";
    // the base writes nothing and answers true.
    virtual bool MakeHeader(std::string& text);
    virtual bool MakeTrailer(std::string& text);
};

} // namespace Zqpf
