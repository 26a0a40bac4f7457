#pragma once
// The contrast of text on its background as the web's accessibility guidelines define it: the
// relative luminances L1 >= L2 of the two sRGB colours give (L1 + 0.05) / (L2 + 0.05), from 1
// (none) to 21 (black on white). 4.5 is the least that ordinary text needs.
//
// Colours are read as pages write them: "#rgb", "#rrggbb" or one of the basic colour names.
//
// How far apart two colours look: their distance in CIELAB (D65), where 2.3 is about the least
// difference an eye notices side by side, and colours of lines some tens apart are told at a glance.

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

inline double ColourDifference(const Rgb& a, const Rgb& b)
{
    const auto lab = [](const Rgb& colour) {
        const auto linear = [](int value) {
            const double c = value / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        const double red = linear(colour[0]);
        const double green = linear(colour[1]);
        const double blue = linear(colour[2]);
        const auto f = [](double t) {
            return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
        };
        const double fx = f((0.4124 * red + 0.3576 * green + 0.1805 * blue) / 0.95047);
        const double fy = f(0.2126 * red + 0.7152 * green + 0.0722 * blue);
        const double fz = f((0.0193 * red + 0.1192 * green + 0.9505 * blue) / 1.08883);
        return std::array<double, 3>{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
    };
    const std::array<double, 3> la = lab(a);
    const std::array<double, 3> lb = lab(b);
    return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

} // namespace testsupport
