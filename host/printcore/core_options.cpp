/*
 * Keeps a printer's features, options and constraints as index tables and repairs selections that
 * break a constraint. The constructor builds the derived tables once: null-ended keyword lists, a
 * keyword index, a checksum and, for each option, the options it excludes. A selection holds one
 * option index per feature, in feature order. The methods index with it unchecked, so it must
 * match the table in length and range.
 */
#include "host/printcore/core_options.h"

namespace plvcore {

namespace {

// FNV-1a over the bytes of `text` and a separator.
void Digest(DWORD& hash, std::string_view text)
{
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    // The separator marks where a keyword ends, so that "AB", "C" and "A", "BC" feed different
    // bytes into the hash.
    hash ^= 0xFFu;
    hash *= 16777619u;
}

} // namespace

CCoreOptionTable::CCoreOptionTable(std::vector<CCoreFeature> features,
                                   std::vector<CCoreConstraint> constraints)
    : m_features(std::move(features)), m_constraints(std::move(constraints))
{
    m_checksum = 2166136261u;
    m_optionKeywords.resize(m_features.size());
    m_partners.resize(m_features.size());
    for (size_t f = 0; f < m_features.size(); ++f) {
        const CCoreFeature& feature = m_features[f];
        // These pointers refer to the strings inside m_features, so that vector must not change
        // from here on.
        m_featureKeywords.push_back(feature.keyword.c_str());
        m_featureIndex.emplace(feature.keyword, f);
        // Only the keywords and their order feed the checksum; display names, defaults and
        // constraints do not.
        Digest(m_checksum, feature.keyword);
        for (const CCoreOption& option : feature.options) {
            m_optionKeywords[f].push_back(option.keyword.c_str());
            Digest(m_checksum, option.keyword);
        }
        m_optionKeywords[f].push_back(nullptr);
        m_partners[f].resize(feature.options.size());
    }
    m_featureKeywords.push_back(nullptr);
    for (const CCoreConstraint& c : m_constraints) {
        // A constraint written on one side holds both ways, so each option gets the other as its
        // partner.
        m_partners[c.featureA][c.optionA].emplace_back(c.featureB, c.optionB);
        m_partners[c.featureB][c.optionB].emplace_back(c.featureA, c.optionA);
    }
}

int CCoreOptionTable::FindFeature(std::string_view keyword) const
{
    const auto it = m_featureIndex.find(keyword);
    return it == m_featureIndex.end() ? -1 : static_cast<int>(it->second);
}

// The feature index must be valid, as it is not checked; only an unknown option keyword gives -1.
int CCoreOptionTable::FindOption(size_t feature, std::string_view keyword) const
{
    const std::vector<CCoreOption>& options = m_features[feature].options;
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].keyword == keyword) return static_cast<int>(i);
    return -1;
}

CSelection CCoreOptionTable::Defaults() const
{
    CSelection selection;
    selection.reserve(m_features.size());
    for (const CCoreFeature& feature : m_features) selection.push_back(feature.defaultOption);
    return selection;
}

bool CCoreOptionTable::HasConflicts(const CSelection& selection) const
{
    // A constraint within one feature is skipped, because a feature has just one option selected
    // at a time.
    for (const CCoreConstraint& c : m_constraints)
        if (selection[c.featureA] == c.optionA && selection[c.featureB] == c.optionB &&
            c.featureA != c.featureB)
            return true;
    return false;
}

// Partners in less important features are ignored here; those features give way when their own
// turn comes.
bool CCoreOptionTable::ConflictsWithMoreImportant(const CSelection& selection,
                                                  const std::vector<size_t>& rank, size_t feature,
                                                  size_t option) const
{
    for (const auto& [other, otherOption] : m_partners[feature][option])
        if (rank[other] < rank[feature] && selection[other] == otherOption) return true;
    return false;
}

// Works from the most important feature down, so the features that outrank the current one are
// already settled. With three features and priority {2} the order is 2, 0, 1: feature 2 keeps its
// option, 0 may yield to 2, and 1 to either.
bool CCoreOptionTable::ResolveConflicts(CSelection& selection, const std::vector<size_t>& priority,
                                        bool& remaining) const
{
    const size_t none = m_features.size();
    std::vector<size_t> order;
    std::vector<size_t> rank(m_features.size(), none);
    for (size_t f : priority) {
        // Indexes out of range and repeats in priority are dropped, so each feature gets one rank.
        if (f < m_features.size() && rank[f] == none) {
            rank[f] = order.size();
            order.push_back(f);
        }
    }
    for (size_t f = 0; f < m_features.size(); ++f) {
        if (rank[f] == none) {
            rank[f] = order.size();
            order.push_back(f);
        }
    }
    bool changed = false;
    for (size_t f : order) {
        if (!ConflictsWithMoreImportant(selection, rank, f, selection[f])) continue;
        const CCoreFeature& feature = m_features[f];
        // The default is tried first, then the other options in table order. If none fits, the
        // selection stays as it was and remaining comes out true.
        std::vector<size_t> candidates{feature.defaultOption};
        for (size_t o = 0; o < feature.options.size(); ++o)
            if (o != feature.defaultOption) candidates.push_back(o);
        for (size_t o : candidates) {
            if (!ConflictsWithMoreImportant(selection, rank, f, o)) {
                selection[f] = static_cast<WORD>(o);
                changed = true;
                break;
            }
        }
    }
    remaining = HasConflicts(selection);
    return changed;
}

} // namespace plvcore
