#pragma once
// The options of a printer as a core driver holds them, whichever file they came from (a GPD
// or a PPD): features in the core's order, each with its options and default, the pairs of
// options that cannot be selected together, and the rule by which a conflict is resolved.
//
// A selection is one option index per feature, in feature order.

#include "platform/types.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plvcore {

struct CCoreOption
{
    std::string keyword;
    std::string displayName; // UTF-8; empty when the file names none
};

struct CCoreFeature
{
    std::string keyword;
    std::string displayName;
    std::vector<CCoreOption> options; // at least one
    WORD defaultOption = 0;
};

// Option `optionA` of feature `featureA` cannot be selected together with option `optionB` of
// feature `featureB` (indexes into the table).
struct CCoreConstraint
{
    WORD featureA;
    WORD optionA;
    WORD featureB;
    WORD optionB;
};

using CSelection = std::vector<WORD>;

// Limits that keep a selection inside a DEVMODE's core part.
inline constexpr size_t kCoreMaxFeatures = 1024;
inline constexpr size_t kCoreMaxOptions = 0xFFFF;

// The features, options and constraints of one printer. The keyword texts and the keyword
// arrays that the table hands out stay at their addresses while it lives; it is neither copied
// nor moved (hold it by pointer).
class CCoreOptionTable
{
public:
    // The readers have checked the features: keywords unique, at least one option each, the
    // default an index of an option, no more than kCoreMaxFeatures features of at most
    // kCoreMaxOptions options; constraints name existing indexes.
    CCoreOptionTable(std::vector<CCoreFeature> features, std::vector<CCoreConstraint> constraints);
    CCoreOptionTable(const CCoreOptionTable&) = delete;
    CCoreOptionTable& operator=(const CCoreOptionTable&) = delete;

    size_t FeatureCount() const { return m_features.size(); }
    const CCoreFeature& Feature(size_t index) const { return m_features[index]; }
    const std::vector<CCoreConstraint>& Constraints() const { return m_constraints; }
    // The index of a feature or of an option of feature `feature`; -1 when there is none.
    int FindFeature(std::string_view keyword) const;
    int FindOption(size_t feature, std::string_view keyword) const;
    // The feature keywords, and the option keywords of one feature, each array ending with null.
    const char** FeatureKeywords() const { return const_cast<const char**>(m_featureKeywords.data()); }
    const char** OptionKeywords(size_t feature) const
    {
        return const_cast<const char**>(m_optionKeywords[feature].data());
    }
    // A 32-bit digest of every feature and option keyword in order: a DEVMODE part written for
    // another table (another printer, another version of its file) does not match it.
    DWORD Checksum() const { return m_checksum; }
    // Every feature at its default option.
    CSelection Defaults() const;

    // True when some constraint is broken by `selection`.
    bool HasConflicts(const CSelection& selection) const;
    // Resolves the constraints that `selection` breaks. `priority` lists feature indexes from
    // the most to the least important; features it leaves out follow in table order. Walking
    // that order, each feature whose option conflicts with an option of a more important
    // feature moves to the first option that conflicts with none: its default first, then its
    // options in order; a feature without such an option keeps its option. Answers true when
    // any option changed; `remaining` is true when a conflict is left afterwards.
    bool ResolveConflicts(CSelection& selection, const std::vector<size_t>& priority, bool& remaining) const;

private:
    bool ConflictsWithMoreImportant(const CSelection& selection, const std::vector<size_t>& rank,
                                    size_t feature, size_t option) const;

    std::vector<CCoreFeature> m_features;
    std::vector<CCoreConstraint> m_constraints;
    std::vector<const char*> m_featureKeywords;
    std::vector<std::vector<const char*>> m_optionKeywords;
    std::unordered_map<std::string_view, size_t> m_featureIndex;
    // For each feature, for each option: the options it conflicts with, as (feature, option).
    std::vector<std::vector<std::vector<std::pair<WORD, WORD>>>> m_partners;
    DWORD m_checksum = 0;
};

} // namespace plvcore
