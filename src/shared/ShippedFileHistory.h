#pragma once
// The versions of the data files that earlier versions of the program shipped, by their SHA-256.

#include <span>
#include <string_view>

namespace shared {

struct ShippedVersion
{
    std::string_view File;   // its path in the data folder, with '/' between the parts
    std::string_view Sha256; // lower-case hex, as sha256sum prints it
};

// Every version any earlier release shipped, sorted by file.
std::span<const ShippedVersion> EarlierShippedVersions();

} // namespace shared
