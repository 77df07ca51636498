#pragma once
// A (feature, option) pair as the constraint messages name them: the feature keyword and the
// option keyword of the description (narrow UTF-8 text), in that order.

#include <string>
#include <vector>

namespace Zqpf {

struct CFeatureOptionPair
{
    std::string feature;
    std::string option;

    bool operator==(const CFeatureOptionPair&) const = default;
};

// The causes of a check or the solutions of a change, in the order the engine found them.
using CFeatureOptionPairs = std::vector<CFeatureOptionPair>;

} // namespace Zqpf
