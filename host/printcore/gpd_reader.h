#pragma once
// The reader of the GPD files that the Unidrv core's stand-in answers from.
//
// A GPD file is text in lines (LF or CR LF). Statements are "*Keyword: value"; a line that
// starts with "+" continues the value of the line before it; "*%" starts a comment that ends
// with the line. A statement may open a block in braces, on its own line or on the same line,
// and blocks nest. Values are symbols, numbers, PAIR(..)/LIST(..) forms or texts in double
// quotes (which end at the next double quote on the same line).
//
// What the reader keeps:
// - top-level statements as global attributes (keyword and value as written);
// - "*Feature: <symbol>" blocks with their "*Name:" (display name), "*DefaultOption:" and
//   "*Option: <symbol>" blocks; every other statement of a feature is kept as its attribute;
// - in an option block its "*Name:" and "*Constraints:" (one "Feature.Option" or a
//   LIST(Feature.Option, ...) of them; several statements add up); every other statement is
//   kept as an option attribute;
// - "*TTFS: <symbol>" blocks with "*TTFontName:" and "*DevFontName:": the TrueType fonts that
//   the printer prints with a font of its own.
// Blocks of any other statement (conditional "*Switch:"/"*Case:" blocks, commands, fonts) are
// read for their syntax and their content is skipped: the reader evaluates no condition.
//
// The file is outside input. It is rejected, with a message that names the line, when it breaks
// the syntax (a statement without its colon, a text without its closing quote, text that is not
// a statement, braces that do not pair, a block that no statement opens), exceeds a limit
// below, or does not make sense as a printer's options: a feature or option keyword that is
// not a symbol, a feature defined twice, an option defined twice in a feature, a feature without
// options, a default option or a constraint that names an option that does not exist, a GPD
// without features, a font substitution without both names. Keywords the reader does not know
// are kept, never an error.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plvcore {

// Limits of what a GPD may hold.
inline constexpr size_t kGpdMaxFileSize = 4u << 20;
inline constexpr size_t kGpdMaxLineLength = 4096;
inline constexpr size_t kGpdMaxDepth = 16;
inline constexpr size_t kGpdMaxSymbolLength = 64;
inline constexpr size_t kGpdMaxFeatures = 512;
inline constexpr size_t kGpdMaxOptions = 512;
inline constexpr size_t kGpdMaxConstraints = 16384;

struct CGpdAttribute
{
    std::string keyword; // without "*" and ":"
    std::string value;   // as written, quotes included
    int line = 0;
};

struct CGpdOption
{
    std::string keyword;
    std::string name; // "*Name:" without its quotes; empty when the option has none
    // Each constraint as (feature, option): this option cannot be selected with that one.
    std::vector<std::pair<std::string, std::string>> constraints;
    std::vector<CGpdAttribute> attributes;
    int line = 0;
};

struct CGpdFeature
{
    std::string keyword;
    std::string name;
    std::string defaultOption; // the "*DefaultOption:", else the first option
    std::vector<CGpdOption> options;
    std::vector<CGpdAttribute> attributes;
    int line = 0;
};

struct CGpdFontSubstitution
{
    std::string trueTypeFont;
    std::string deviceFont;
};

struct CGpdFile
{
    std::vector<CGpdAttribute> globals;
    std::vector<CGpdFeature> features;
    std::vector<CGpdFontSubstitution> fonts;
};

// Reads GPD text. True with `out` filled; false with `error` set ("line N: what is wrong", or
// what is wrong with the file as a whole) and `out` unchanged.
bool ParseGpd(std::string_view text, CGpdFile& out, std::string& error);

// The two numbers of a GPD pair value "PAIR(x, y)" (blanks allowed around each part): true with
// both set; false, both unchanged, when the value is no pair of decimal numbers of at most
// kGpdMaxPairValue.
inline constexpr long long kGpdMaxPairValue = 100000000;
bool ParseGpdPair(std::string_view value, long long& x, long long& y);

// The GPD's "*MasterUnits:", the units per inch of its lengths (horizontal, vertical): false,
// both unchanged, when it has none, when it is no pair, or when a value is 0.
bool GetGpdMasterUnits(const CGpdFile& gpd, long long& x, long long& y);

// Reads the GPD file at the host path `path`: as ParseGpd, and false with "cannot be read" in
// `error` when the file cannot be opened or read, or is larger than kGpdMaxFileSize.
bool ReadGpdFile(const std::string& path, CGpdFile& out, std::string& error);

} // namespace plvcore
