#pragma once
// A small decoder of the page stream's binary binding for tests that assert operator
// sequences: the PJL header and the stream header line are skipped, then tags, attribute
// identifiers, operators and embedded data are read up to the universal exit of the trailer.

#include "platform/types.h"

#include <string>
#include <vector>

namespace plvrendertest {

struct CXLItem
{
    enum class EKind
    {
        Value,     // tag and its numbers (arrays: every element)
        Attribute, // attr: the identifier
        Operator,  // op: the byte
        Data,      // embedded data: its bytes
    } kind;
    BYTE tag = 0;
    WORD attr = 0;
    BYTE op = 0;
    std::vector<double> numbers;
    std::vector<BYTE> data;
};

struct CXLDecoded
{
    bool ok = false;
    std::string error;
    std::string pjlHeader;   // up to and including the ENTER LANGUAGE line
    std::string streamHeader; // the stream header line with its line feed
    std::vector<CXLItem> items;
    std::string trailer;     // from the universal exit after the stream to the end
};

CXLDecoded DecodeJob(const std::vector<BYTE>& job);
// The operators of a decoded stream in order.
std::vector<BYTE> Operators(const CXLDecoded& decoded);
// The attribute values written just before the operator at `index` of items: attribute id to
// its value item.
std::vector<std::pair<WORD, CXLItem>> AttributesBefore(const CXLDecoded& decoded, size_t operatorIndex);
// The text of the Comment operators in order.
std::vector<std::string> Comments(const CXLDecoded& decoded);

std::vector<BYTE> ReadFileBytes(const std::string& path);

} // namespace plvrendertest

namespace plvrendertest {

// What makes a decoded stream one a printer refuses, or empty when it reads whole: sessions,
// data sources, pages and graphics states balanced and in their order; the downloads of fonts,
// characters, images, patterns and streams whole, with nothing between their operators;
// drawing only on a page; the values the writer cannot help knowing out of range (character
// scale and shear, page scale, and the page origin through the saved states) within what the
// printer takes.
std::string StreamFault(const CXLDecoded& decoded);

} // namespace plvrendertest
