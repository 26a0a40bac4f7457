#pragma once
// SHA-256 of bytes, as the 64 lower-case hex digits sha256sum prints: what the program folder
// records of the files it copied there, so that a person can check them with sha256sum.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shared {

std::string Sha256Hex(std::string_view bytes);

// The digest of a whole file; none when it cannot be read.
std::optional<std::string> FileSha256Hex(const std::filesystem::path& file);

// The digest of what is left to read from an open file; nullopt when a read fails.
std::optional<std::string> DescriptorSha256Hex(int fd);

} // namespace shared
