#pragma once
// The frame every job of the renderer must have around its page stream: a PJL job header and a
// trailer that pass the PJL grammar check, the trailer being the universal exit, the
// job-information lines and "@PJL EOJ" with one line feed, nothing after it; and each page in
// it whole, its graphics states pushed and popped in pairs.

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
    // Every page pairs its PushGS and PopGS, and nothing that belongs in a page stands outside one.
    int page = 0, depth = 0;
    bool open = false;
    for (const CXLItem& item : job.items) {
        if (item.kind != CXLItem::EKind::Operator) continue;
        if (item.op == 0x43) {
            if (open) return ::testing::AssertionFailure() << "page " << page << " does not end before the next";
            open = true;
            ++page;
            depth = 0;
        } else if (item.op == 0x61 || item.op == 0x60) {
            if (!open) return ::testing::AssertionFailure() << "a graphics state outside a page, after page " << page;
            depth += item.op == 0x61 ? 1 : -1;
            if (depth < 0) return ::testing::AssertionFailure() << "page " << page << " pops a state it did not push";
        } else if (item.op == 0x44) {
            if (!open) return ::testing::AssertionFailure() << "an EndPage without a page, after page " << page;
            if (depth != 0)
                return ::testing::AssertionFailure()
                       << "page " << page << " ends with " << depth << " graphics states pushed and not popped";
            open = false;
        }
    }
    if (open) return ::testing::AssertionFailure() << "page " << page << " does not end";
    return ::testing::AssertionSuccess();
}

} // namespace plvrendertest
