#pragma once
// The order of the values in the private DEVMODE part.
//
// Every reader and writer of a private DEVMODE part (the DEVMODE settings store and the light
// access that reads a part without the settings model, in both plug-ins) must give each
// feature the same offset, so they all lay the part out with this one ordering: by the
// feature's "*DMOrder:" text, compared byte by byte as unsigned characters (so "10" comes
// before "9", and a text before every longer text that begins with it), features without
// "*DMOrder:" counting as the empty text; features with equal texts stay in description order
// (the lower "*Feature:" entry index first). The result is a strict weak order with no ties
// between two features of one description, so any sort gives the same layout.

#include "platform/types.h"

#include <string_view>

namespace Zqpf {

class CDeviceDescription_PlugIn;

// True when the feature with order text `orderA` and "*Feature:" entry index `featureA` lies
// before the one with `orderB` and `featureB`.
bool CompareByDMOrder(std::string_view orderA, DWORD featureA, std::string_view orderB, DWORD featureB);

// The order text of the feature whose "*Feature:" entry has index `featureIndex`: the value of
// its first "*DMOrder:" child, or the empty text without one. The text is the description's.
std::string_view GetDMOrderText(const CDeviceDescription_PlugIn& description, DWORD featureIndex);

} // namespace Zqpf
