#pragma once
// The frame every job of the renderer must have around its page stream: a PJL job header and a
// trailer that pass the PJL grammar check, the trailer being the universal exit, the
// job-information lines and "@PJL EOJ" with one line feed, nothing after it.

#include "render/testhelpers/pclxl_decoder.h"

#include "framework/jobheader/testhelpers/pjl_grammar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plvrendertest {

inline constexpr char kJobInfoPrefix[] = "@PJL COMMENT ZQJOBINFO ";

// The texts of the trailer's job-information lines, in order, without their prefix.
inline std::vector<std::string> JobInfoLines(const std::string& trailer)
{
    std::vector<std::string> lines;
    const std::string prefix = kJobInfoPrefix;
    for (size_t at = trailer.find(prefix); at != std::string::npos; at = trailer.find(prefix, at + 1)) {
        const size_t start = at + prefix.size();
        lines.push_back(trailer.substr(start, trailer.find('\n', start) - start));
    }
    return lines;
}

inline ::testing::AssertionResult IsJobFrame(const CXLDecoded& job)
{
    if (!job.ok) return ::testing::AssertionFailure() << "the job does not decode: " << job.error;
    const std::string lineEnd = job.pjlHeader.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    if (::testing::AssertionResult header = plvtest::IsPjlText(job.pjlHeader, lineEnd); !header)
        return ::testing::AssertionFailure() << "header: " << header.message();
    if (::testing::AssertionResult trailer = plvtest::IsPjlText(job.trailer, "\n"); !trailer)
        return ::testing::AssertionFailure() << "trailer: " << trailer.message();
    const std::string exit = "\x1B%-12345X";
    const std::string end = "@PJL EOJ\n";
    if (job.trailer.compare(0, exit.size(), exit) != 0 || job.trailer.size() < exit.size() + end.size() ||
        job.trailer.compare(job.trailer.size() - end.size(), end.size(), end) != 0)
        return ::testing::AssertionFailure() << "the trailer is not the exit, its lines and \"@PJL EOJ\": "
                                             << job.trailer;
    // Between the exit and the end only job-information lines stand.
    const std::string body = job.trailer.substr(exit.size(), job.trailer.size() - exit.size() - end.size());
    for (size_t at = 0; at < body.size();) {
        const size_t stop = body.find('\n', at);
        if (body.compare(at, sizeof kJobInfoPrefix - 1, kJobInfoPrefix) != 0)
            return ::testing::AssertionFailure() << "not a job-information line: " << body.substr(at, stop - at);
        at = stop + 1;
    }
    return ::testing::AssertionSuccess();
}

} // namespace plvrendertest
