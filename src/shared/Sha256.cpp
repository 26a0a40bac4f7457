/*
 * Computes SHA-256 digests as 64 lowercase hex characters, either of bytes in memory or of
 * everything readable from a file or descriptor. A Sha256 object gathers bytes into a 64-byte
 * block and compresses each full block into its eight-word state. HexDigest pads the final block
 * with the message's bit length, so it is called once, after the last Add, because it changes both
 * block and state. FileSha256Hex opens the file and hands the descriptor to DescriptorSha256Hex,
 * which feeds it to one Sha256 piece by piece until end of file.
 */
#include "shared/Sha256.h"

#include "shared/Descriptor.h"

#include <array>
#include <cstdint>
#include <fcntl.h>

namespace shared {

namespace {

constexpr std::array<std::uint32_t, 64> RoundConstants{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::uint32_t Rotate(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

class Sha256
{
public:
    // A full block is compressed at once, so filled_ is always below 64 between calls; length_
    // counts every byte for the padding.
    void Add(std::string_view bytes)
    {
        for (const char c : bytes) {
            block_[filled_++] = static_cast<unsigned char>(c);
            if (filled_ == block_.size())
                Compress();
        }
        length_ += bytes.size();
    }

    std::string HexDigest()
    {
        // For example, 3 bytes give 24 bits, which are written big-endian as the block's last
        // eight bytes.
        const std::uint64_t bits = length_ * 8;
        block_[filled_++] = 0x80;
        // The 0x80 byte may leave fewer than eight bytes for the length. With 60 bytes pending, it
        // makes 61, so this block is zero-filled and compressed, and the length goes into a fresh
        // block.
        if (filled_ > 56) {
            while (filled_ < 64)
                block_[filled_++] = 0;
            Compress();
        }
        while (filled_ < 56)
            block_[filled_++] = 0;
        for (int i = 7; i >= 0; --i)
            block_[filled_++] = static_cast<unsigned char>(bits >> (8 * i));
        Compress();
        static constexpr char Digits[] = "0123456789abcdef";
        std::string hex;
        hex.reserve(64);
        // Each of the eight words gives eight digits, most significant nibble first, which makes
        // 64 characters in all.
        for (const std::uint32_t word : state_)
            for (int shift = 28; shift >= 0; shift -= 4)
                hex += Digits[(word >> shift) & 0xf];
        return hex;
    }

private:
    void Compress()
    {
        std::array<std::uint32_t, 64> w{};
        // The block's bytes are read as sixteen big-endian words.
        for (std::size_t i = 0; i < 16; ++i)
            w[i] = static_cast<std::uint32_t>(block_[4 * i]) << 24 |
                   static_cast<std::uint32_t>(block_[4 * i + 1]) << 16 |
                   static_cast<std::uint32_t>(block_[4 * i + 2]) << 8 | static_cast<std::uint32_t>(block_[4 * i + 3]);
        for (std::size_t i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        auto [a, b, c, d, e, f, g, h] = state_;
        for (std::size_t i = 0; i < 64; ++i) {
            const std::uint32_t s1 = Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25);
            const std::uint32_t choose = (e & f) ^ (~e & g);
            const std::uint32_t t1 = h + s1 + choose + RoundConstants[i] + w[i];
            const std::uint32_t s0 = Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22);
            const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
            const std::uint32_t t2 = s0 + majority;
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        const std::array<std::uint32_t, 8> add{a, b, c, d, e, f, g, h};
        for (std::size_t i = 0; i < 8; ++i)
            state_[i] += add[i];
        // Resetting filled_ here lets Add and HexDigest go on filling the next block from its
        // start.
        filled_ = 0;
    }

    std::array<std::uint32_t, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<unsigned char, 64> block_{};
    std::size_t filled_ = 0;
    std::uint64_t length_ = 0;
};

} // namespace

std::string Sha256Hex(std::string_view bytes)
{
    Sha256 sha;
    sha.Add(bytes);
    return sha.HexDigest();
}

std::optional<std::string> FileSha256Hex(const std::filesystem::path& file)
{
    // An open that fails gives no digest rather than the digest of nothing.
    const Descriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return std::nullopt;
    return DescriptorSha256Hex(in.get());
}

std::optional<std::string> DescriptorSha256Hex(int fd)
{
    Sha256 sha;
    std::array<char, 64 * 1024> buffer{};
    for (;;) {
        // A read error at any point gives no digest, never one of part of the file; zero bytes
        // means end of file.
        const ssize_t got = ReadSome(fd, buffer.data(), buffer.size());
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return sha.HexDigest();
        sha.Add(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
}

} // namespace shared
