#pragma once
// The standard log a converter makes from another kind of log ("StdLogTemp.tmp").

#include "shared/Descriptor.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace logimport {

// Opens the temporary file at path to write, with extraFlags (O_APPEND) added, where this user's
// own regular file of one name lies there, or with devicesWritten a device. Anything else there
// (another user's file, a file of several names, a link, with devicesWritten false any other kind
// of file) is deleted and the file made anew: nothing is written into another's file or through a
// link somebody put in its place. -1 with errno set when neither could be done.
int OpenOwnFileAnew(const std::string& path, int extraFlags, bool devicesWritten);

// Collects the lines of a converted log. The text is kept in memory while it is small; once it
// grows past the bound it goes to the file as it is written, so a huge log is never held whole.
// Close writes what is held to the file, which stays on disk either way; a text still held is
// then read from memory (see AnalyseConvertedLog) instead of being read back from the file.
class ConvertedLogWriter
{
public:
    // The text is kept in memory up to this many bytes.
    static constexpr std::size_t DefaultMemoryBytes = std::size_t{4} << 20;

    explicit ConvertedLogWriter(std::string path, std::size_t memoryBytes = DefaultMemoryBytes);
    ~ConvertedLogWriter();
    ConvertedLogWriter(const ConvertedLogWriter&) = delete;
    ConvertedLogWriter& operator=(const ConvertedLogWriter&) = delete;

    // Creates the file anew: an old one of ours is written over, anything else there deleted
    // first. False when it cannot be created (Error() then says why).
    bool Open();
    // The errno of the last Open that failed; 0 after one that succeeded.
    int Error() const { return error_; }
    void Write(std::string_view text);
    ConvertedLogWriter& operator<<(std::string_view text)
    {
        Write(text);
        return *this;
    }
    ConvertedLogWriter& operator<<(char c)
    {
        Write(std::string_view(&c, 1));
        return *this;
    }

    // Writes what is held to the file and closes it. False when the file was never created or
    // any write to it failed.
    bool Close();

    const std::string& Path() const { return path_; }
    // Whether the whole text is held in memory (the file holds it too once closed).
    bool InMemory() const { return !spilled_; }
    // The whole text while InMemory().
    std::string_view Text() const { return text_; }

private:
    // Writes text_ to the file and empties it; false on a failed write.
    bool WriteOut();

    std::string path_;
    std::size_t memoryBytes_;
    shared::Descriptor fd_;
    std::size_t written_ = 0; // bytes in the file so far
    bool ok_ = false;
    int error_ = 0;
    bool spilled_ = false;
    std::string text_;
};

} // namespace logimport
