#pragma once
// Holds an HTML folder for the length of one export, against every other export into it, in
// this process or another (a window's export and a run from cron, two runs, two users): two
// exports at once would share the staging folder, each clearing it at its start and end, and
// publish a mix.

#include "shared/Descriptor.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace site {

// The lock file of a site folder; no export writes or deletes a file of this name otherwise.
inline constexpr std::string_view SiteLockFileName = ".korvalo-export.lock";

// The lock is a file inside the site folder, locked with flock and removed again when the export
// lets go; an export that finds it held is refused, not made to wait, since the other may sit at
// a question. The lock needs no write access to its file: a file left by an export of another
// user that was killed is locked as it stands (read-only), and one that cannot even be read is
// taken away, so that no file left behind stops an export.
class SiteFolderLock
{
public:
    // Takes htmlFolder's lock: Held() tells whether it got it, Refusal() why not. On a file
    // system that keeps no locks the export goes on unlocked, as before there was a lock, and
    // Note() says so.
    static SiteFolderLock Take(const std::filesystem::path& htmlFolder);

    SiteFolderLock(SiteFolderLock&& other) noexcept;
    SiteFolderLock& operator=(SiteFolderLock&&) = delete;
    SiteFolderLock(const SiteFolderLock&) = delete;
    SiteFolderLock& operator=(const SiteFolderLock&) = delete;
    ~SiteFolderLock();

    bool Held() const { return fd_.get() >= 0 || !note_.empty(); }
    const std::string& Refusal() const { return refusal_; }
    const std::string& Note() const { return note_; }

private:
    SiteFolderLock() = default;
    shared::Descriptor fd_;
    std::filesystem::path file_;
    std::string refusal_;
    std::string note_;
};

// Why an export into htmlFolder is refused while another one holds it.
std::string SiteInUseMessage(const std::string& htmlFolder);

} // namespace site
