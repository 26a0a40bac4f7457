#pragma once
// Reading a whole text file with bounded memory: its lines (ended by LF, CR or CR LF) and the file
// itself have caps, and nothing past them is ever held.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace shared {

struct CappedTextRead
{
    enum class Outcome { Read, CannotOpen, ReadError, LineTooLong, FileTooLarge };
    Outcome Result = Outcome::CannotOpen;
    std::string Bytes;                 // the file (Read only); dropped lines left out
    std::int64_t Line = 0;             // LineTooLong: the 1-based number of the first over-long line
    std::vector<std::int64_t> Dropped; // with dropOverlong: the numbers of the lines left out
    bool Ok() const { return Result == Outcome::Read; }
};

// Reads file. A line longer than maxLineBytes (without its line end) ends the read with
// LineTooLong, or, with dropOverlong, is left out together with its line end and listed in
// Dropped. A file larger than maxFileBytes is not read (FileTooLarge).
CappedTextRead ReadCappedTextFile(const std::filesystem::path& file, std::size_t maxLineBytes,
                                  std::uintmax_t maxFileBytes, bool dropOverlong = false);
// The same from a file open for reading as fd (left open).
CappedTextRead ReadCappedText(int fd, std::size_t maxLineBytes, std::uintmax_t maxFileBytes, bool dropOverlong = false);

} // namespace shared
