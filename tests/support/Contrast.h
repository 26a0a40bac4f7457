#pragma once
// The contrast of text on its background as the web's accessibility guidelines define it: the
// relative luminances L1 >= L2 of the two sRGB colours give (L1 + 0.05) / (L2 + 0.05), from 1
// (none) to 21 (black on white). 4.5 is the least that ordinary text needs.
//
// Colours are read as pages write them: "#rgb", "#rrggbb" or one of the basic colour names.

#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

using Rgb = std::array<int, 3>;

inline std::optional<Rgb> ParseColour(std::string_view text)
{
    std::string lower;
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Named
    {
        std::string_view Name;
        Rgb Value;
    };
    static constexpr Named names[] = {{"black", {0, 0, 0}},      {"white", {255, 255, 255}}, {"blue", {0, 0, 255}},
                                      {"red", {255, 0, 0}},      {"navy", {0, 0, 128}},      {"maroon", {128, 0, 0}},
                                      {"purple", {128, 0, 128}}, {"green", {0, 128, 0}},     {"yellow", {255, 255, 0}},
                                      {"gray", {128, 128, 128}}, {"silver", {192, 192, 192}}};
    for (const auto& named : names)
        if (lower == named.Name)
            return named.Value;
    if (lower.empty() || lower[0] != '#')
        return std::nullopt;
    const std::string hex = lower.substr(1);
    for (const char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    if (hex.size() == 3)
        return Rgb{std::stoi(std::string(2, hex[0]), nullptr, 16), std::stoi(std::string(2, hex[1]), nullptr, 16),
                   std::stoi(std::string(2, hex[2]), nullptr, 16)};
    if (hex.size() == 6)
        return Rgb{std::stoi(hex.substr(0, 2), nullptr, 16), std::stoi(hex.substr(2, 2), nullptr, 16),
                   std::stoi(hex.substr(4, 2), nullptr, 16)};
    return std::nullopt;
}

inline double RelativeLuminance(const Rgb& colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour[0]) + 0.7152 * channel(colour[1]) + 0.0722 * channel(colour[2]);
}

inline double ContrastRatio(const Rgb& a, const Rgb& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

} // namespace testsupport
