#pragma once
// The way to a folder the program takes from a setting (the program folder, a folder of the
// shipped files), part by part, as the system follows it: which symbolic links lead there, and
// whose they are.

#include "shared/Descriptor.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

namespace shared {

// A symbolic link on the way to a folder, and the user it belongs to.
struct LinkOnTheWay
{
    std::filesystem::path Link; // where it lies, every link before it followed
    unsigned Owner = 0;
    bool IsTheFolder = false; // the link is the last part of the path as named, not a part a link leads to
};

// The first symbolic link on the way to path (the path itself included) that belongs to neither
// this user nor root: whoever owns it may point it anywhere, also at a folder only this user may
// write. Links of this user's and root's (a /home moved elsewhere) are followed. Nothing when there
// is none, also when the way stops at a part that is not there (the start makes that as a folder,
// and no link can be made by it) or that this user may not look at.
std::optional<LinkOnTheWay> LinkOfAnotherUserOnTheWay(const std::filesystem::path& path);

// A file opened to be read on a way that follows the links of this user and root only, or why not.
struct OpenedOnOwnWay
{
    Descriptor Fd{-1};                   // open only on a regular file
    std::optional<LinkOnTheWay> Refused; // the other user's link the way met
    std::string Kind;                    // what stands there when it is no regular file ("a folder", ...)
    int Error = 0;                       // why it could not be opened otherwise (ENOENT, EACCES, ...);
                                         // ReplacedAtEveryTry: see below; EAGAIN: the open refused at
                                         // once (a lease another program holds)
};
// OpenedOnOwnWay::Error for a file found replaced between the look and the open at every try.
inline constexpr int ReplacedAtEveryTry = ESTALE;

// Opens path to be read as LinkOfAnotherUserOnTheWay walks it, every part looked at where it
// lies: a link, or a file, renamed in while the way is walked is never followed or read (a file of
// another user's folder that another user keeps swapping for a link to a file only this user may
// read). A named pipe is not opened. A file found replaced between the look and the open (an
// editor saving by rename) is looked at anew, a few times, before the open gives up with
// ReplacedAtEveryTry.
OpenedOnOwnWay OpenOnOwnWay(const std::filesystem::path& path);

// The folder `folder` leads to, walked as OpenOnOwnWay walks a file's way and opened to work in
// relative to it (Fd: open to be listed, or where this user may not list it, only naming it): a
// folder swapped meanwhile for another user's link to another folder never has a file of that
// other folder removed, renamed or written in its stead. Error ENOTDIR when it is no folder.
OpenedOnOwnWay OpenFolderOnOwnWay(const std::filesystem::path& folder);

// Opens the file `name` of a folder OpenFolderOnOwnWay opened as OpenOnOwnWay opens a path;
// folderPath names the folder in what is told of a link.
OpenedOnOwnWay OpenOnOwnWayAt(int folder, const std::filesystem::path& folderPath, const std::filesystem::path& name);

// A file read whole as OpenOnOwnWay opens it, or why not: another user's link on the way
// (Refused), nothing or no regular file there (Missing), or one there that could not be opened or
// read (Error: an errno, or ReplacedAtEveryTry; CannotReadText says it).
struct ReadOnOwnWay
{
    std::string Bytes;
    std::optional<LinkOnTheWay> Refused;
    bool Missing = false;
    int Error = 0;
    bool Read() const { return !Refused && !Missing && Error == 0; }
};
ReadOnOwnWay ReadFileOnOwnWay(const std::filesystem::path& path);

// "<path> cannot be read by the user <this user>: <why>; <what to do>", for a file that is there but could
// not be opened or read for error (an errno, or ReplacedAtEveryTry). A permission denied
// names the file itself, or the folder on its way this user may not enter, with its owner and mode.
std::string CannotReadText(const std::filesystem::path& path, int error);

// The folder itself that path leads to (every link followed, "." and ".." taken out), for a remedy
// that must act on the folder, not on a link to it (chown -R changes a link, not what it points
// to); the path as it is when that cannot be told.
std::filesystem::path FolderItself(const std::filesystem::path& path);

// "<path> is a symbolic link of <owner>" or "<path> is reached through <link>, a symbolic link of
// <owner>", and that Korvalo run by this user does not follow it: for a file of the program folder
// that another user's link there would have this start read, and publish, in its place.
std::string LinkNotFollowedText(const std::filesystem::path& path, const LinkOnTheWay& link);

// The one line that refuses the program folder folder, reached through another user's link: whose
// the link is and what to do, naming the folder itself, never the link.
std::string ProgramFolderLinkMessage(const std::filesystem::path& folder, const LinkOnTheWay& link);

} // namespace shared
