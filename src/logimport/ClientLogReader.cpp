#include "logimport/ClientLogReader.h"

#include "logimport/LogKinds.h"
#include "logimport/StdLogFormat.h"
#include "logimport/StdLogReader.h"

#include "shared/Descriptor.h"
#include "shared/FileKind.h"
#include "shared/ProgramFolder.h"
#include "shared/SingleInstance.h"
#include "shared/TeamMembers.h"
#include "shared/Text.h"
#include "shared/Types.h"
#include "store/WorkingCopy.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace logimport {

namespace {

// The banner line a client prints when a level starts; the level name follows it on a line
// that begins with code 2.
const std::string kSeparator = std::string(1, '\x1D') + std::string(35, '\x1E') + std::string(1, '\x1F');
constexpr char kLevelMark = '\x02';
constexpr int kMaxEmptyLinesBeforeLevel = 5;
constexpr std::size_t kLongestConnectName = 49;
// Pending window events run (and Escape is looked at) every so many lines, not at every line.
constexpr long long kLinesBetweenEvents = 256;

bool Contains(std::string_view text, std::string_view part) { return FindText(text, part) != std::string_view::npos; }

// text with A-Z made lower case, into out (whose buffer is kept from line to line).
void Lower(std::string_view text, std::string& out)
{
    out.assign(text);
    for (char& c : out)
        c = shared::AsciiLower(c);
}

std::string TrimLeadingBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

// Whether the character after a "^" makes it a colour code: a digit or a letter (the colours and
// the styles of the clients that colour names), or a second "^" (both go).
bool IsColourCodeCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '^';
}

// Appends text without its colour codes: a "^" together with a digit, a letter or a "^" after it.
// Any other "^" is no code but a name's own: it goes alone, and what follows it stays, so that a
// name ending in "^" reads alike before a blank, a possessive or a colon ("myrmidon^ was cut in
// half", "ate myrmidon^'s rocket", "myrmidon^: gg" all name "myrmidon").
void AppendWithoutColor(std::string& out, std::string_view text)
{
    for (std::size_t caret = text.find('^'); caret != std::string_view::npos; caret = text.find('^')) {
        out.append(text.data(), caret);
        const bool code = caret + 1 < text.size() && IsColourCodeCharacter(text[caret + 1]);
        text.remove_prefix(caret + (code ? 2 : 1));
    }
    out.append(text);
}

// What each byte of a console line becomes when it is cleaned up, and whether it stays at all:
// codes 0-31 and 128-158 go, the highlighted letters 160-255 become plain ones (code - 128).
struct CleanUpTable
{
    std::array<char, 256> Byte{};
    std::array<std::uint8_t, 256> Kept{};
};
constexpr CleanUpTable kCleanUp = [] {
    CleanUpTable table;
    for (int c = 0; c < 256; ++c) {
        table.Kept[c] = c >= 32 && !(c >= 128 && c <= 158);
        table.Byte[c] = static_cast<char>(c >= 160 ? c - 128 : c);
    }
    return table;
}();

// Appends text cleaned up (kCleanUp). Eight bytes at a time are copied as they are when none of
// them is below 32 or above 127, as in most lines; the others go through the table.
void AppendCleanedUp(std::string& out, std::string_view text)
{
    constexpr std::uint64_t ones = 0x0101010101010101, highBits = 0x8080808080808080;
    const std::size_t start = out.size();
    out.resize(start + text.size());
    char* to = out.data() + start;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        // A byte below 32 borrows into its high bit; a byte above 127 has it set already.
        if ((((word - 32 * ones) | word) & highBits) == 0) {
            std::memcpy(to, &word, 8);
            to += 8;
            continue;
        }
        for (std::size_t i = at; i < at + 8; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            *to = kCleanUp.Byte[c];
            to += kCleanUp.Kept[c];
        }
    }
    for (; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        *to = kCleanUp.Byte[c];
        to += kCleanUp.Kept[c];
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

// The console log through a buffer of our own: a log shorter than a chunk is read whole into a
// buffer of its size, a longer one a chunk at a time, so a huge log never sits in memory.
class ConsoleLogReader
{
public:
    // sizeHint: the size of the regular file at path when the caller knows it (-1: unknown).
    bool Open(const fs::path& path, long long sizeHint)
    {
        fd_.Reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd_.get() < 0)
            return false;
        if (sizeHint < 0) {
            struct stat status;
            if (::fstat(fd_.get(), &status) == 0 && S_ISREG(status.st_mode))
                sizeHint = static_cast<long long>(status.st_size);
        }
        whole_ = sizeHint >= 0 && static_cast<unsigned long long>(sizeHint) < kChunkBytes;
        capacity_ = whole_ ? static_cast<std::size_t>(sizeHint) + 1 : kChunkBytes;
        buffer_.reset(new char[capacity_]);
        return true;
    }

    bool AtEnd() { return pos_ == len_ && !Refill(); }

    long long Position() const { return bufferStart_ + static_cast<long long>(pos_); }
    void Seek(long long position)
    {
        if (position >= bufferStart_ && position <= bufferStart_ + static_cast<long long>(len_)) {
            pos_ = static_cast<std::size_t>(position - bufferStart_);
            return;
        }
        ::lseek(fd_.get(), static_cast<off_t>(position), SEEK_SET);
        bufferStart_ = position;
        pos_ = len_ = 0;
        ended_ = false;
    }

    // The next line up to a line feed (one carriage return before it dropped), colour codes
    // removed, into line. A line past MaxLogLineBytes reads as empty, its rest skipped
    // (OverlongLines).
    void GetNextClientLogLine(std::string& line)
    {
        std::size_t length = 0;
        std::string_view text = ReadUntil('\n', '\n', length);
        Skip('\n');
        const bool cr = length <= kKept && !text.empty() && text.back() == '\r';
        line.clear();
        if (EndLine(length - (cr ? 1 : 0)))
            return;
        if (cr)
            text.remove_suffix(1);
        AppendWithoutColor(line, text);
    }

    // The line after the banner: up to a carriage return (a line feed right after it skipped)
    // or a lone line feed; colour codes kept. Past the cap as GetNextClientLogLine.
    std::string NextLevelLine()
    {
        std::size_t length = 0;
        std::string line(ReadUntil('\r', '\n', length));
        Skip('\r');
        Skip('\n');
        if (EndLine(length))
            std::string().swap(line);
        return line;
    }

    // The numbers of the lines that passed the cap, in order.
    const std::vector<long long>& OverlongLines() const { return overlongLines_; }

    // One comma-separated item: the text up to the next comma or line end, blanks around it
    // dropped and double quotes around it removed. nullopt at the end of the log.
    std::optional<std::string> NextItem()
    {
        if (AtEnd())
            return std::nullopt;
        std::size_t length = 0;
        std::string item(ReadUntil(',', '\n', length));
        if (!Skip(',')) {
            Skip('\n');
            if (EndLine(length))
                std::string().swap(item);
        } else if (length > MaxLogLineBytes) {
            Note(lineNumber_ + 1);
            std::string().swap(item);
        }
        while (!item.empty() && (item.back() == ' ' || item.back() == '\r'))
            item.pop_back();
        item.erase(0, std::min(item.find_first_not_of(' '), item.size()));
        if (item.size() >= 2 && item.front() == '"' && item.back() == '"')
            item = item.substr(1, item.size() - 2);
        return item;
    }

private:
    static constexpr std::size_t kChunkBytes = 1 << 16;
    // The most of a line ever held: one byte past the cap (a CR before the line feed is not part
    // of the line).
    static constexpr std::size_t kKept = MaxLogLineBytes + 1;

    // The next chunk; at the end the last one stays, so that Seek can still go back into it. A
    // log read whole has ended when it came back shorter than its buffer. A read error ends the
    // log as its end does.
    bool Refill()
    {
        if (ended_ || fd_.get() < 0)
            return false;
        if (whole_ && len_ == capacity_) {
            // The log grew after its size was taken: the rest is read a chunk at a time.
            whole_ = false;
            capacity_ = kChunkBytes;
            buffer_.reset(new char[capacity_]);
        }
        const ssize_t got = shared::ReadSome(fd_.get(), buffer_.get(), capacity_);
        if (got <= 0) {
            ended_ = true;
            return false;
        }
        bufferStart_ += static_cast<long long>(len_);
        pos_ = 0;
        len_ = static_cast<std::size_t>(got);
        ended_ = whole_ && len_ < capacity_;
        return true;
    }

    // Takes the next byte when it is c.
    bool Skip(char c)
    {
        if (AtEnd() || buffer_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }

    // Reads up to the next a or b (left unread) or the end of the log; length receives the
    // number of bytes read. The text is whole when length is at most kKept, and valid until the
    // next read.
    std::string_view ReadUntil(char a, char b, std::size_t& length)
    {
        length = 0;
        bool pieced = false;
        while (pos_ < len_ || Refill()) {
            const char* begin = buffer_.get() + pos_;
            const std::size_t available = len_ - pos_;
            const auto* stop = static_cast<const char*>(std::memchr(begin, a, available));
            if (b != a) {
                const std::size_t before = stop ? static_cast<std::size_t>(stop - begin) : available;
                if (const auto* other = static_cast<const char*>(std::memchr(begin, b, before)))
                    stop = other;
            }
            const std::size_t n = stop ? static_cast<std::size_t>(stop - begin) : available;
            pos_ += n;
            length += n;
            if (stop && !pieced)
                return {begin, n};
            // The line goes on in the next chunk: what is kept of it is copied.
            if (!pieced) {
                pieced_.clear();
                pieced = true;
            }
            pieced_.append(begin, std::min(n, kKept - std::min(pieced_.size(), kKept)));
            if (stop)
                break;
        }
        return pieced ? std::string_view(pieced_) : std::string_view();
    }

    // Counts a line of length bytes; true when it passed the cap (then noted).
    bool EndLine(std::size_t length)
    {
        ++lineNumber_;
        if (length <= MaxLogLineBytes)
            return false;
        Note(lineNumber_);
        return true;
    }

    void Note(long long line)
    {
        if (overlongLines_.empty() || overlongLines_.back() != line)
            overlongLines_.push_back(line);
    }

    shared::Descriptor fd_;
    bool whole_ = false; // the log fits its buffer
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    long long bufferStart_ = 0; // where buffer_[0] is in the log
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool ended_ = false;
    std::string pieced_;
    long long lineNumber_ = 0;
    std::vector<long long> overlongLines_;
};

const char* const kLineEnd = "\r\n";
// The unmatched lines that could be messages are kept up to this many bytes to be weighed at the
// end of the log; those past it are weighed against the players known when they are read.
constexpr std::size_t kKeptUnmatchedBytes = std::size_t{8} << 20;

// The names the matched messages of a log gave, each once, and their lengths: a line is looked up
// at each place a name could stand, so a long log of many players costs the same per line as a
// short one.
class KnownPlayers
{
public:
    void Add(std::string name)
    {
        const std::size_t length = name.size();
        if (!names_.insert(std::move(name)).second)
            return;
        const auto at = std::lower_bound(lengths_.begin(), lengths_.end(), length, std::greater<>());
        if (at == lengths_.end() || *at != length)
            lengths_.insert(at, length);
    }

    // The length of the longest name that line holds at at, followed by its end or by a character
    // of follows; 0 when none.
    std::size_t NameAt(std::string_view line, std::size_t at, std::string_view follows) const
    {
        for (const std::size_t length : lengths_) { // longest first
            const std::size_t end = at + length;
            if (end > line.size() || (end < line.size() && follows.find(line[end]) == std::string_view::npos))
                continue;
            if (names_.contains(line.substr(at, length)))
                return length;
        }
        return 0;
    }

    // Where line names them as a word of its own: at the line's start or after a blank, and before
    // its end, a blank, a possessive or a stop ("Bravo's", "Alpha.").
    struct Naming
    {
        std::size_t AtStart = 0; // the length of the name the line begins with; 0: none
        bool Elsewhere = false;  // a name stands after the line's start
    };
    Naming NamedIn(std::string_view line) const
    {
        Naming naming;
        naming.AtStart = NameAt(line, 0, kAfterName);
        for (std::size_t at = 1; at < line.size() && !naming.Elsewhere; ++at)
            naming.Elsewhere = line[at - 1] == ' ' && NameAt(line, at, kAfterName) > 0;
        return naming;
    }

    // Whether the character at at of line belongs to one of their names standing there as a word of
    // its own ("Vex:" in "Vex: was railed by Rook:" holds both colons).
    bool WithinName(std::string_view line, std::size_t at) const
    {
        if (lengths_.empty())
            return false;
        const std::size_t longest = lengths_.front();
        for (std::size_t start = at + 1 >= longest ? at + 1 - longest : 0; start <= at; ++start) {
            if ((start == 0 || line[start - 1] == ' ') && NameAt(line, start, kAfterName) > at - start)
                return true;
        }
        return false;
    }

    static constexpr std::string_view kAfterName = " '.,!?;)";

    std::vector<std::string> Names() const { return {names_.begin(), names_.end()}; }
    bool Contains(std::string_view name) const { return names_.contains(name); }

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_set<std::string, Hash, std::equal_to<>> names_;
    std::vector<std::size_t> lengths_; // longest first
};

// What an unmatched line inside a map is, as far as the fit of the data file goes.
enum class UnmatchedLine {
    Blank,
    Talk, // a player's talk: "Alpha: gg", the team's "(Alpha): go"
    // Talk of a speaker the matched messages never named ("Doc:): nice one", one who watches):
    // taken for talk by its colon and blank alone, which an obituary of another wording may also
    // hold when a player's name does ("Doc:) was nailed by a: b").
    Unnamed,
    Command, // a command the player typed, which the console echoes after "]": "]name Zulu"
    Other,   // a notice, the day's message, a command's output, or a message of another wording
};

// Where the speaker of a line that may be talk ends: at the first colon a blank follows, as the
// game prints a name, a colon and a blank before what was said; a line without one may still end
// in its only colon. A speaker's own name may hold colons ("Doc:): nice one").
std::size_t SpeakersColon(std::string_view line)
{
    if (const std::size_t colon = line.find(": "); colon != std::string_view::npos)
        return colon;
    const std::size_t colon = line.find(':');
    return colon != std::string_view::npos && colon + 1 == line.size() ? colon : std::string_view::npos;
}

// Talk is told by what the game prints for it, the speaker and a colon: a player the matched
// messages named, or a name in brackets, right before a colon, or a speaker the log does not name
// otherwise (one who watches), up to the first colon that a blank follows. A colon within a
// player's name makes no talk: a name may end in one ("Vex:"), and the obituaries of another
// wording that name him must not pass for talk; a colon no blank follows ("Doc:)", "=:Ace:=")
// makes none either. A typed command is a "]" and a word of letters, digits and "_+-" (the command
// or the variable); a name the matched messages gave is no command, whatever it begins with
// ("]fx[Ace", "]Ace").
// A typed command that says something, as the console echoes it: "]say ", "]say_team ".
bool IsEchoedSay(std::string_view line)
{
    for (const std::string_view command : {"]say ", "]say_team "})
        if (line.size() >= command.size() && shared::EqualsCaseBlind(line.substr(0, command.size()), command))
            return true;
    return false;
}

UnmatchedLine KindOfUnmatched(std::string_view line, const KnownPlayers& players)
{
    if (line.find_first_not_of(' ') == std::string_view::npos)
        return UnmatchedLine::Blank;
    if (const std::size_t speaker = players.NameAt(line, 0, ":"); speaker > 0 && speaker < line.size())
        return UnmatchedLine::Talk;
    if (const std::size_t colon = SpeakersColon(line);
        colon != std::string_view::npos && colon > 0 && !players.WithinName(line, colon))
        return UnmatchedLine::Unnamed;
    if (line.size() > 1 && line.front() == '(') {
        const std::size_t close = line.find("):", 1);
        if (close != std::string_view::npos && close > 1 && !players.WithinName(line, close + 1))
            return UnmatchedLine::Talk;
    }
    if (line.front() == ']' && players.NameAt(line, 0, KnownPlayers::kAfterName) == 0) {
        const std::size_t word = line.find(' ');
        const std::string_view command = line.substr(1, word == std::string_view::npos ? word : word - 1);
        if (std::all_of(command.begin(), command.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
                       c == '+' || c == '-';
            }))
            return UnmatchedLine::Command;
    }
    return UnmatchedLine::Other;
}

// The players a data file reads from one line, without the blanks around them: the player of a
// message that names one, and the target of a kill. In talk (speakersColon: where its speaker
// ends; npos: the line is no talk), a name that runs from the line's start past the speaker's
// colon (PastSpeaker) may be a player's own ("a: b" of "a: b rides Doc:)'s rocket") or what the
// speaker said: SaidBySpeaker, unless it is a kill's, whose other player and the name without the
// speaker are none the log shows elsewhere (named). A frag's name that ends at the colon counts as
// one that runs past it ("Zed:" of "Zed: died."). "Doc: lol Zed" of "Doc: lol Zed died" and
// "Doc: Ace" of "Doc: Ace rides Zed's rocket" (Zed having entered the game) are the speaker's words.
// A name that holds the speaker's colon and blank elsewhere ("X: hi" of "Ace squishes X: hi", said
// by "Ace squishes X") may be what he said as well (HoldsColon). The line is its Speaker's talk
// unless a name runs from its start past his colon as a player's own.
struct PlayersRead
{
    struct Name
    {
        std::string Text;
        bool PastSpeaker = false;
        bool SaidBySpeaker = false;
        bool HoldsColon = false; // PastSpeaker, or the speaker's colon and blank stand within it
    };
    bool Read = false;
    bool Kill = false;
    Name Player;
    Name Target;
    std::string Speaker; // of talk, what stands before its speaker's colon; empty: no talk

    // A kill between two players the line names.
    bool KillBetweenTwo() const
    {
        return Kill && !Player.Text.empty() && !Target.Text.empty() && Player.Text != Target.Text;
    }
};

std::string WithoutBlanksAround(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string()
                                           : std::string(text.substr(first, text.find_last_not_of(' ') + 1 - first));
}

// Whether name stands in line over the colon at colon and the blank after it.
bool HoldsColonAt(std::string_view line, std::string_view name, std::size_t colon)
{
    if (name.size() < 2 || name.find(": ") == std::string_view::npos)
        return false;
    for (std::size_t at = colon + 2 > name.size() ? colon + 2 - name.size() : 0; at <= colon; ++at) {
        if (line.substr(at, name.size()) == name)
            return true;
    }
    return false;
}

// Of the message id the line matched (-1: none).
PlayersRead ReadPlayers(const DeathMessageData& data, std::string_view line, int id, std::size_t speakersColon,
                        const std::unordered_set<std::string_view>& named)
{
    PlayersRead read;
    if (id == -1)
        return read;
    read.Read = true;
    read.Kill = shared::AsciiLower(data.Message(id).Kind) == "kill";
    const std::string player = ClientLogGetKiller(data, line, id);
    const std::string target = read.Kill ? ClientLogGetTarget(data, line, id) : std::string();
    read.Player.Text = WithoutBlanksAround(player);
    read.Target.Text = WithoutBlanksAround(target);
    // The least size of a name from the line's start that runs past the speaker's colon. A frag's
    // name that ends at the colon ("Zed:" of "Zed: died.", "(Zed):" of team talk, "Zed:" of "Zed: was
    // nailed by Ace") is the speaker and his colon, what he said being the wording itself: it counts
    // as one, and is weighed as talk (a player whose name ends in a colon, seen entering or in other
    // players' lines, keeps his frags: "Rook:" of "Rook: was railed by Vex:"). The names an entering
    // or leaving line takes up to the colon stay names ("Vex:" of "Vex: entered the game").
    std::size_t pastSpeaker = std::string_view::npos;
    if (speakersColon != std::string_view::npos) {
        const std::string& kind = data.Message(id).Kind;
        pastSpeaker =
            speakersColon + (shared::EqualsCaseBlind(kind, "suicide") || shared::EqualsCaseBlind(kind, "kill") ? 1 : 2);
    }
    const auto name = [&](PlayersRead::Name& into, const std::string& raw, const std::string& otherPlayer) {
        into.PastSpeaker = pastSpeaker != std::string_view::npos && raw.size() >= pastSpeaker && line.starts_with(raw);
        into.SaidBySpeaker = into.PastSpeaker && (!read.Kill || named.contains(otherPlayer) ||
                                                  named.contains(WithoutBlanksAround(raw.substr(speakersColon + 1))));
        into.HoldsColon = into.PastSpeaker ||
                          (speakersColon != std::string_view::npos && HoldsColonAt(line, into.Text, speakersColon));
    };
    name(read.Player, player, read.Target.Text);
    name(read.Target, target, read.Player.Text);
    const auto playersOwn = [](const PlayersRead::Name& given) { return given.PastSpeaker && !given.SaidBySpeaker; };
    if (speakersColon != std::string_view::npos && !playersOwn(read.Player) && !playersOwn(read.Target))
        read.Speaker = line.substr(0, speakersColon);
    return read;
}

PlayersRead ReadPlayers(const DeathMessageData& data, std::string_view line, std::size_t speakersColon,
                        const std::unordered_set<std::string_view>& named)
{
    return ReadPlayers(data, line, FindParserMessageID(data, line), speakersColon, named);
}

// The names a data file reads from a log's lines, to tell which of the kills it reads from the talk
// of speakers the log names nowhere else are between the log's players: each of the kill's names
// must be one the log shows elsewhere (named), or one that some line shows as a player's own (not
// SaidBySpeaker) and a line that is not the same speaker's talk reads too: a speaker who repeats
// himself shows no player ("X: hi" of "Ace squishes X: hi" again and again). A line of no talk
// needs another line. A kill of talk names each of its names once.
class NamesShown
{
public:
    explicit NamesShown(const std::unordered_set<std::string_view>& named) : named_(named) {}

    void Note(const PlayersRead& read)
    {
        for (const PlayersRead::Name* name : {&read.Player, &read.Target}) {
            if (name->Text.empty())
                continue;
            Readings& readings = readIn_[name->Text];
            if (readings.Lines++ == 0)
                readings.FirstSpeaker = read.Speaker;
            else if (readings.FirstSpeaker != read.Speaker)
                readings.OfSpeakers = true;
            if (!name->SaidBySpeaker)
                players_.insert(name->Text);
        }
    }

    // Whether the log shows name elsewhere than in the talk of speaker (PlayersRead::Speaker) that
    // read it: every line noted.
    bool ShownElsewhere(const std::string& name, const std::string& speaker) const
    {
        if (named_.contains(name))
            return true;
        const auto readings = readIn_.find(name);
        if (!players_.contains(name) || readings == readIn_.end())
            return false;
        if (speaker.empty())
            return readings->second.Lines > 1;
        return readings->second.OfSpeakers || readings->second.FirstSpeaker != speaker;
    }

    // Of talk (each line noted), the lines that read a kill between two names the log shows elsewhere.
    long long KillsBetweenPlayers(const std::vector<PlayersRead>& talk) const
    {
        return std::count_if(talk.begin(), talk.end(), [&](const PlayersRead& read) {
            return read.KillBetweenTwo() && ShownElsewhere(read.Player.Text, read.Speaker) &&
                   ShownElsewhere(read.Target.Text, read.Speaker);
        });
    }

private:
    // The lines that read a name, and whose talk they are (PlayersRead::Speaker).
    struct Readings
    {
        long long Lines = 0;
        std::string FirstSpeaker;
        bool OfSpeakers = false; // a line read it that is not the first one's speaker's talk
    };
    const std::unordered_set<std::string_view>& named_;
    std::unordered_map<std::string, Readings> readIn_;
    std::unordered_set<std::string> players_; // the names read where no speaker could have said them
};

// The unmatched lines and the trace are held up to this many bytes before they go to their files.
constexpr std::size_t kSideFileMemoryBytes = std::size_t{1} << 16;

// Deletes the file at the end of its scope: a converted log nobody reads once it is imported. A
// folder in its place stays, and a link is deleted, never what it points at. A signal that ends an
// unattended run meanwhile deletes it too.
class RemovedAtEnd
{
public:
    explicit RemovedAtEnd(std::string path) : path_(std::move(path)) { store::RemoveTemporaryFileOnSignal(path_); }
    ~RemovedAtEnd()
    {
        store::ForgetTemporaryFileOnSignal();
        ::unlink(path_.c_str());
    }
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

private:
    std::string path_;
};

// Why the temporary file at path could not be created (error: the errno of the try), naming the
// owner of what stands in the way.
std::string CannotWriteText(const std::string& path, int error)
{
    const fs::path file(path);
    const fs::path folder = file.parent_path();
    std::string why;
    struct stat status;
    if (::stat(folder.c_str(), &status) == 0 && ::access(folder.c_str(), W_OK | X_OK) != 0)
        why = "the folder " + folder.string() + " belongs to " + shared::OwnerName(status.st_uid) +
              ", and this account may not write in it";
    else if (::lstat(file.c_str(), &status) == 0 && status.st_uid != ::geteuid())
        why = "a file of " + shared::OwnerName(status.st_uid) + " is in its place, which this account may not remove";
    else
        why = std::system_category().message(error);
    return "Korvalo could not write its temporary file " + path + ": " + why + ".";
}

// Talk a data file read as frags, found by one run over a console log, to be converted again as
// talk: the matched lines by their number among the matched lines (in order) with their text, and
// how far the log was read.
struct TalkReadAsFrags
{
    std::vector<std::pair<long long, std::string>> MatchedLines;
    long long LogBytes = 0;
};

// One run over one console log.
class ClientLogConverter
{
public:
    ClientLogConverter(ClientLogState& state, const ClientLogSettings& settings, shared::UserInterface& ui,
                       ConvertedLogWriter& stdLog)
        : data_(state.DeathData), teams_(state.Teams), settings_(settings), ui_(ui), stdLog_(stdLog)
    {
    }

    // A run again over the log an earlier run read, with the data file that run loaded: the lines
    // it found to be talk write no frag (TalkAmongFrags), and the log is read as far as it was.
    ClientLogConverter(ClientLogState& state, const ClientLogSettings& settings, shared::UserInterface& ui,
                       ConvertedLogWriter& stdLog, TalkReadAsFrags talk)
        : ClientLogConverter(state, settings, ui, stdLog)
    {
        again_ = true;
        talkNotFrags_ = std::move(talk.MatchedLines);
        readUpTo_ = talk.LogBytes;
    }

    // Of a run that converted the log, the talk its data file read as frags; empty: none.
    const TalkReadAsFrags& TalkFound() const { return talkFound_; }

    ClientLogConversion Run(const fs::path& logPath)
    {
        ClientLogConversion result;
        const fs::path programFolder = shared::ProgramFolder();
        const std::string unmatchedPath = shared::FileInFolder(programFolder.native(), ClientLogUnmatchedFileName);
        if (!again_) {
            if (auto loaded = LoadDeathString(data_, programFolder, settings_.DeathDataFileName, ui_); !loaded)
                return Fail(std::move(loaded.Message), true);
        }

        std::error_code ec;
        const auto size = fs::file_size(logPath, ec);
        const bool sizeKnown = !ec; // a regular file
        logSize_ = sizeKnown ? static_cast<long long>(size) : 0;
        ui_.StatusText("Preprocessing Log ...");
        ui_.Progress(0, logSize_);

        logPath_ = logPath.string();
        if (!log_.Open(logPath, sizeKnown ? logSize_ : -1))
            return Fail("Korvalo could not open the log file " + logPath.string(), false);
        stdLogOpen_ = stdLog_.Open();
        result.StdLogPath = stdLog_.Path();
        if (!stdLogOpen_)
            return Fail(CannotWriteText(stdLog_.Path(), stdLog_.Error()), false);
        unmatched_.emplace(unmatchedPath, kSideFileMemoryBytes);
        if (!unmatched_->Open())
            return Fail(CannotWriteText(unmatchedPath, unmatched_->Error()), false);
        if (data_.WriteDebugLog) {
            debug_.emplace(shared::FileInFolder(programFolder.native(), ClientLogDebugFileName), kSideFileMemoryBytes);
            if (!debug_->Open())
                return Fail(CannotWriteText(debug_->Path(), debug_->Error()), false);
        }

        for (long long lines = 0; !log_.AtEnd() && (readUpTo_ < 0 || log_.Position() < readUpTo_); ++lines) {
            if (lines % kLinesBetweenEvents == 0)
                ui_.ProcessEvents();
            if (lines % kLinesBetweenEvents == 0 && ui_.AbortRequested()) {
                result.Outcome = ClientLogOutcome::Aborted;
                result.MapStarts = mapStarts_;
                return Finish(std::move(result));
            }
            ReadLine();
        }
        result.MapStarts = mapStarts_;
        result.Outcome = mapStarts_ > 0 ? ClientLogOutcome::Converted : ClientLogOutcome::NoData;
        if (result.Outcome == ClientLogOutcome::Converted && !again_) {
            talkFound_.MatchedLines = TalkAmongFrags();
            talkFound_.LogBytes = log_.Position();
        }
        return Finish(std::move(result));
    }

private:
    ClientLogConversion Fail(std::string message, bool shown)
    {
        if (!shown)
            ui_.Message(message);
        ClientLogConversion result;
        result.Outcome = ClientLogOutcome::Failed;
        result.Message = std::move(message);
        CloseFiles();
        return result;
    }

    ClientLogConversion Finish(ClientLogConversion result)
    {
        CloseFiles();
        // Talk and typed commands are told from the other lines once every player is known.
        std::vector<std::string> couldBeMessages;
        std::vector<std::string> unnamedTalk;
        for (std::string& line : keptUnmatched_) {
            const UnmatchedLine kind = KindOfUnmatched(line, players_);
            if (kind == UnmatchedLine::Unnamed)
                unnamedTalk.push_back(std::move(line));
            if (kind != UnmatchedLine::Other)
                continue;
            ++unmatchedLines_;
            CountNaming(line);
            couldBeMessages.push_back(std::move(line));
        }
        keptUnmatched_.clear();
        result.MatchedLines = matchedLines_;
        result.MatchedTalk = MatchedTalkNotCounted();
        result.MatchedObituaries = matchedObituaries_;
        result.UnmatchedLines = unmatchedLines_;
        result.UnmatchedNamingPlayers = unmatchedNamingPlayers_;
        result.UnmatchedKept = std::move(couldBeMessages);
        result.UnnamedTalk = std::move(unnamedTalk);
        result.NamedPlayers = players_.Names();
        for (const long long line : log_.OverlongLines())
            result.Warnings.push_back({logPath_, static_cast<shared::Index>(line), StdLogText::LineTooLong});
        if (!stdLogOk_) {
            result.Outcome = ClientLogOutcome::Failed;
            result.Message = "Korvalo could not write the file " + result.StdLogPath.string();
            ui_.Message(result.Message);
        }
        return result;
    }

    void CloseFiles()
    {
        if (stdLogOpen_)
            stdLogOk_ = stdLog_.Close() && stdLogOk_;
        stdLogOpen_ = false;
        if (unmatched_)
            unmatched_->Close();
        if (debug_)
            debug_->Close();
    }

    void ReadLine()
    {
        log_.GetNextClientLogLine(logLine_);
        if (std::string_view(logLine_) == "pics") {
            bool sky = false;
            while (auto item = log_.NextItem()) {
                if (*item == "sky") {
                    sky = true;
                    break;
                }
            }
            if (!sky)
                return;
            logLine_ = log_.NextItem().value_or(std::string());
        }
        if (logLine_.starts_with("You "))
            return;
        if (logLine_ == kSeparator) {
            PossibleMapStart(true);
            return;
        }
        if (!data_.MapNameIDText.empty() && logLine_ == data_.MapNameIDText) {
            PossibleMapStart(false);
            return;
        }
        if (mapStarted_)
            HandleLineInMap();
    }

    void PossibleMapStart(bool separator)
    {
        std::string level;
        const long long back = log_.Position();
        if (separator) {
            level = log_.NextLevelLine();
            for (int i = 0; i < kMaxEmptyLinesBeforeLevel && level.empty(); ++i)
                level = log_.NextLevelLine();
        } else {
            level = std::string(1, kLevelMark) + "NewMap";
        }
        if (level.size() < 2 || level.front() != kLevelMark) {
            if (separator)
                log_.Seek(back);
            return;
        }
        const long long progress = 128 * (log_.Position() / 128 - 1);
        if (progress >= 0 && progress <= logSize_)
            ui_.Progress(progress, logSize_);
        if (log_.AtEnd())
            return;

        WriteLine({"", "", "StdLog", "1.22"});
        WriteLine({"", "", "Map", level.substr(1)});
        WriteLine({"", "", "PatchName", settings_.PatchName});
        WriteLine({"", "", "GameStart", "0"});
        ++mapStarts_;
        mapStarted_ = true;
        blueFlagFrags_ = 0;
        redFlagFrags_ = 0;
        ui_.ProcessEvents();
        teams_.ClientLogBlueMembers.clear();
        teams_.ClientLogRedMembers.clear();
        saint_.clear();
        heretics_.clear();
    }

    void HandleLineInMap()
    {
        target_.clear();
        cleanLine_.clear();
        AppendCleanedUp(cleanLine_, logLine_);
        const std::string& line = cleanLine_;
        if (debug_)
            *debug_ << line;
        // What the player typed to say, echoed ("]say Ace was railed by Zed"), is talk, whatever
        // message its words hold.
        const int id = IsEchoedSay(line) ? -1 : FindParserMessageID(data_, line);
        if (id == -1) {
            if (!Contains(line, ":"))
                *unmatched_ << line << kLineEnd;
            NoteUnmatched(line);
            return;
        }
        ++matchedLines_;
        const DeathMessage& message = data_.Message(id);
        if (debug_)
            stdLog_ << line << kLineEnd;

        talk_ = IsTalkReadAsFrag(line);
        fragLine_ = false;
        speakersComingOrGoing_ = false;
        HandleMessage(id, message, line);
        const bool speakersWords = KeepIfSpeakersWords(id, line) || speakersComingOrGoing_;
        if (speakersWords && fragLine_ && !again_)
            heldFrags_.push_back({matchedLines_, matchedTalk_.size() - 1});
        // Talk found to be talk (a run again) shows no player: a name only such lines give would
        // make the speaker's other talk ("Doc:" of "Doc: died." in "Doc: nice one") pass for lines
        // that name a player.
        if (!talk_) {
            NotePlayer(killer_, speakersWords);
            NotePlayer(target_, speakersWords);
        }

        if (!talk_ &&
            (Contains(line, " BLUE") || Contains(line, "RED") || Contains(line, " red") || Contains(line, " blue")))
            LogTeamOfPlayer(data_, teams_, stdLog_, id, line, killer_);

        if (debug_) {
            stdLog_ << kLineEnd;
            *debug_ << message.Kind << '\t' << message.Weapon << '\t' << killer_ << '\t' << target_ << '\t'
                    << std::to_string(message.Score) << '\t' << kLineEnd;
        }
    }

    // In a run again, whether the matched line is one the first run found to be talk: the same
    // line at the same place (a log rewritten between the runs loses no frag by it).
    bool IsTalkReadAsFrag(const std::string& line) const
    {
        const auto talk = std::lower_bound(talkNotFrags_.begin(), talkNotFrags_.end(), matchedLines_,
                                           [](const auto& held, long long number) { return held.first < number; });
        return talk != talkNotFrags_.end() && talk->first == matchedLines_ && talk->second == line;
    }

    // An unmatched line: kept to be weighed once every player of the log is known, up to
    // kKeptUnmatchedBytes; past them weighed against the players known by then.
    void NoteUnmatched(const std::string& line)
    {
        if (line.find_first_not_of(' ') == std::string::npos)
            return;
        if (keptBytes_ + line.size() <= kKeptUnmatchedBytes) {
            keptBytes_ += line.size();
            keptUnmatched_.push_back(line);
        } else if (KindOfUnmatched(line, players_) == UnmatchedLine::Other) {
            ++unmatchedLines_;
            CountNaming(line);
        }
    }

    // Counts an unmatched line that names a player the matched messages named: every line that
    // names one after its start, as the obituary of a kill names its killer or victim, but a line
    // that names one at its start alone once for its wording (what follows the name): a notice
    // ("Alpha is ready!") says the same of every player, again and again, and is no obituary.
    void CountNaming(std::string_view line)
    {
        const KnownPlayers::Naming naming = players_.NamedIn(line);
        if (naming.Elsewhere) {
            ++unmatchedNamingPlayers_;
        } else if (naming.AtStart > 0) {
            const std::string_view wording = line.substr(naming.AtStart);
            if (wordingBytes_ > kKeptUnmatchedBytes) {
                ++unmatchedNamingPlayers_;
            } else if (wordings_.emplace(wording).second) {
                wordingBytes_ += wording.size();
                ++unmatchedNamingPlayers_;
            }
        }
    }

    // ofTalk: the line may be a speaker's words the data file read (KeepIfSpeakersWords).
    void NotePlayer(const std::string& name, bool ofTalk)
    {
        std::string player = WithoutBlanksAround(name);
        if (player.empty())
            return;
        if (ofTalk || !namesOfTalk_.empty())
            NoteNameOfTalk(player, ofTalk);
        players_.Add(std::move(player));
    }

    void NoteNameOfTalk(const std::string& player, bool ofTalk)
    {
        if (ofTalk) {
            // No line of talk gave it yet: one that gave it before was of no talk.
            namesOfTalk_.try_emplace(player, players_.Contains(player));
        } else if (const auto talk = namesOfTalk_.find(player); talk != namesOfTalk_.end()) {
            talk->second = true;
        }
    }

    // A matched line the data file may have read only by taking what a speaker said for a name: a
    // name it reads holds the speaker's colon ("Doc: lol Zed" of "Doc: lol Zed died", "X: hi" of
    // "Ace squishes X: hi"). Kept, up to kKeptUnmatchedBytes of them, to be weighed once every
    // player is known (MatchedTalkNotCounted); one past them counts as any matched line.
    bool KeepIfSpeakersWords(int id, const std::string& line)
    {
        if (line.find(':') == std::string::npos) // as most obituaries: looked through once
            return false;
        const std::size_t colon = SpeakersColon(line);
        if (colon == std::string::npos || colon == 0 || talkBytes_ + line.size() > kKeptUnmatchedBytes)
            return false;
        const std::unordered_set<std::string_view> none;
        const PlayersRead read = ReadPlayers(data_, line, id, colon, none);
        if (!read.Player.HoldsColon && !read.Target.HoldsColon)
            return false;
        talkBytes_ += line.size();
        matchedTalk_.push_back(line);
        return true;
    }

    // Of the matched lines kept as a speaker's words, those of a speaker the log names nowhere else
    // that read no kill between names the log shows elsewhere (NamesShown), as the talk another
    // data file reads is weighed: the names the other matched lines read are the log's.
    long long MatchedTalkNotCounted() const
    {
        if (matchedTalk_.empty())
            return 0;
        const std::vector<std::string> shownNames = NamesOutsideTalk();
        KnownPlayers shown;
        for (const std::string& name : shownNames)
            shown.Add(name);
        const std::unordered_set<std::string_view> named(shownNames.begin(), shownNames.end());
        NamesShown names(named);
        std::vector<PlayersRead> talk;
        for (const std::string& line : matchedTalk_) {
            const std::size_t colon = SpeakersColon(line);
            // A colon of a player's name (KindOfUnmatched): counted as any line. A player's own talk
            // is weighed as a spectator's is: his chat is no evidence of the file's game either.
            if (shown.WithinName(line, colon))
                continue;
            talk.push_back(ReadPlayers(data_, line, colon, named));
            names.Note(talk.back());
        }
        return static_cast<long long>(talk.size()) - names.KillsBetweenPlayers(talk);
    }

    // The names the matched lines gave that a line kept as a speaker's words did not give alone.
    std::vector<std::string> NamesOutsideTalk() const
    {
        std::vector<std::string> names;
        for (std::string& name : players_.Names()) {
            const auto talk = namesOfTalk_.find(name);
            if (talk == namesOfTalk_.end() || talk->second)
                names.push_back(std::move(name));
        }
        return names;
    }

    // A player's name an entering line or a rename gives: his own, whatever the line holds.
    void NoteEntered(const std::string& name)
    {
        if (std::string player = WithoutBlanksAround(name); !player.empty()) {
            enteredInMap_.emplace(mapStarts_, player);
            enteredNames_.insert(std::move(player));
        }
    }

    // An entering (entered) or leaving line of the player killer_. One whose name reaches the
    // speaker's colon ("Zed:" of "Zed: entered the game yet?" or "Zed: disconnected lol", "Zed: Ace"
    // of "Zed: Ace entered the game") may be what Zed said: it is weighed once the whole log is read
    // (SpeakersComingOrGoing), and its name is a name of talk till then. Any other gives the
    // player's own name.
    void NoteComingOrGoing(const std::string& line, bool entered)
    {
        const std::string name = WithoutBlanksAround(killer_);
        const std::size_t colon = SpeakersColon(line);
        if (!again_ && !name.empty() && colon != std::string::npos && colon > 0 &&
            name.starts_with(WithoutBlanksAround(std::string_view(line).substr(0, colon + 1)))) {
            std::string speaker = WithoutBlanksAround(std::string_view(line).substr(0, colon));
            if (speaker.size() > 2 && speaker.front() == '(' && speaker.back() == ')')
                speaker = WithoutBlanksAround(std::string_view(speaker).substr(1, speaker.size() - 2));
            comingOrGoingOfSpeakers_.push_back({matchedLines_, line, name, std::move(speaker), mapStarts_});
            speakersComingOrGoing_ = true;
            return;
        }
        if (entered)
            NoteEntered(killer_);
    }

    // Of the entering and leaving lines whose name reaches the speaker's colon, those of a speaker
    // the log shows entering the same map under the name before the colon ("Zed" entered, and "Zed:
    // disconnected lol" is what he said) are talk; the names of the others are players' own (a
    // player named "Vex:" or "a: b" entering). The names go into entered; the talk into talk.
    void SpeakersComingOrGoing(std::unordered_set<std::string>& entered,
                               std::vector<std::pair<long long, std::string>>& talk) const
    {
        for (const ComingOrGoing& line : comingOrGoingOfSpeakers_) {
            if (enteredInMap_.contains({line.Map, line.Speaker}))
                talk.emplace_back(line.MatchedLine, line.Line);
            else
                entered.insert(line.Name);
        }
    }

    // Of the frag lines kept as a speaker's words (heldFrags_), the numbers and texts of those that
    // are his talk: a name the data file read from the line holds his colon ("Zed: lol i" of "Zed: lol i
    // died to lag", "Zed: Ace" of "Zed: Ace cratered lol", "(Zed): Ace" of team talk) and is no
    // name the log shows elsewhere as a player's own: one that entered the game or was renamed to,
    // one a line of no talk gives, or one read in the lines of other speakers as well (NamesShown:
    // "a: b" of "Doc:) was nailed by a: b" and "a: b rides Doc:)'s rocket"). A line whose colon
    // lies within such a name is his ("Zed: the Dead died").
    std::vector<std::pair<long long, std::string>> TalkAmongFrags() const
    {
        std::vector<std::pair<long long, std::string>> talk;
        std::unordered_set<std::string> entered = enteredNames_;
        SpeakersComingOrGoing(entered, talk);
        if (heldFrags_.empty())
            return talk;
        std::vector<std::string> ownNames = NamesOutsideTalk();
        ownNames.insert(ownNames.end(), entered.begin(), entered.end());
        KnownPlayers own;
        for (const std::string& name : ownNames)
            own.Add(name);
        const std::unordered_set<std::string_view> named(ownNames.begin(), ownNames.end());
        NamesShown names(named);
        std::vector<std::optional<PlayersRead>> reads(matchedTalk_.size());
        for (std::size_t i = 0; i < matchedTalk_.size(); ++i) {
            const std::string& line = matchedTalk_[i];
            const std::size_t colon = SpeakersColon(line);
            if (own.WithinName(line, colon))
                continue;
            reads[i] = ReadPlayers(data_, line, colon, named);
            names.Note(*reads[i]);
        }
        for (const auto& [matchedLine, kept] : heldFrags_) {
            if (!reads[kept])
                continue;
            const PlayersRead& read = *reads[kept];
            const auto said = [&](const PlayersRead::Name& name) {
                return name.HoldsColon && !name.Text.empty() && !names.ShownElsewhere(name.Text, read.Speaker);
            };
            if (said(read.Player) || said(read.Target))
                talk.emplace_back(matchedLine, matchedTalk_[kept]);
        }
        // In the order of the log, as the run again looks them up.
        std::sort(talk.begin(), talk.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return talk;
    }

    void HandleMessage(int id, const DeathMessage& message, const std::string& line)
    {
        Lower(message.Kind, kind_);
        const std::string_view kind = kind_;
        auto takePlayer = [&] { killer_ = ClientLogGetKiller(data_, line, id); };
        // Looked at only by the flag and team kinds.
        const auto mentionsBlue = [&line] { return Contains(line, "BLUE") || Contains(line, "blue"); };
        const auto mentionsRed = [&line] { return Contains(line, "RED") || Contains(line, "red"); };

        if (kind == "gotflag") {
            takePlayer();
            if (mentionsRed())
                redFlagFrags_ = 0;
            else if (mentionsBlue())
                blueFlagFrags_ = 0;
        } else if (kind == "lostflag") {
            takePlayer();
            // The carrier lost the flag: the last killer gets a flag-carrier frag when the
            // carrier was his victim and someone fragged since that flag's last event.
            auto carrierFrag = [&](long& flagFrags) {
                if (!killer_.empty() && killer_ == lastVictim_ && flagFrags > 0)
                    WriteLine({lastKiller_, "", "FC Frag", "", "2", "0"});
                flagFrags = 0;
            };
            if (mentionsBlue())
                carrierFrag(blueFlagFrags_);
            else if (mentionsRed())
                carrierFrag(redFlagFrags_);
        } else if (kind == "playerleft") {
            takePlayer();
            if (talk_)
                return;
            NoteComingOrGoing(line, false);
            if (!killer_.empty())
                WriteLine({"", "", "PlayerLeft", killer_, "", "0"});
        } else if (kind == "playerconnect") {
            takePlayer();
            if (talk_)
                return;
            NoteComingOrGoing(line, true);
            if (!killer_.empty() && killer_.size() <= kLongestConnectName)
                WriteLine({"", "", "PlayerConnect", killer_, "", "0"});
        } else if (kind == "playerteamconnect") {
            takePlayer();
            if (talk_)
                return;
            NoteComingOrGoing(line, true);
            const std::string lowered = shared::AsciiLower(line);
            if (killer_.empty()) {
            } else if (Contains(lowered, "blue")) {
                shared::AddTeamMember(teams_.ClientLogBlueMembers, killer_);
                WriteLine({"", "", "PlayerTeamConnect", killer_, "Blue", "0"});
            } else if (Contains(lowered, "red")) {
                shared::AddTeamMember(teams_.ClientLogRedMembers, killer_);
                WriteLine({"", "", "PlayerTeamConnect", killer_, "Red", "0"});
            }
        } else if (kind == "playerteamchange") {
            takePlayer();
            if (killer_.empty()) {
            } else if (mentionsBlue()) {
                shared::AddTeamMember(teams_.ClientLogBlueMembers, killer_);
                teams_.ClientLogRedMembers = shared::RemovePlayerFromString(teams_.ClientLogRedMembers, killer_);
                WriteLine({"", "", "PlayerTeamChange", killer_, "Blue", "0"});
            } else if (mentionsRed()) {
                shared::AddTeamMember(teams_.ClientLogRedMembers, killer_);
                teams_.ClientLogBlueMembers = shared::RemovePlayerFromString(teams_.ClientLogBlueMembers, killer_);
                WriteLine({"", "", "PlayerTeamChange", killer_, "Red", "0"});
            }
        } else if (kind == "kvfcfragassist") {
            takePlayer();
        } else if (kind == "playerrename") {
            takePlayer();
            target_ = ClientLogGetTarget(data_, line, id);
            NoteEntered(target_);
            if (!killer_.empty() && !target_.empty())
                WriteLine({"", "", "PlayerRename", killer_, target_, "0"});
        } else if (kind == "gameend") {
            WriteLine({"", "", "GameEnd", "", "", "0"});
        } else if (kind == "kvholywarsid") {
            holyWars_ = true;
        } else if (kind == "kvsaintoff") {
            saint_.clear();
        } else if (kind == "kvheretic") {
            takePlayer();
            const std::string name = TrimLeadingBlanks(killer_);
            shared::AddTeamMember(heretics_, name);
        } else {
            // Talk found to be talk (a run again) is no obituary: no sign that the file fits the log.
            if (!talk_)
                ++matchedObituaries_;
            fragLine_ = true;
            if (holyWars_)
                HolyWarsFrag(id, message, line);
            else
                NormalFrag(id, message, line, kind);
        }
    }

    void NormalFrag(int id, const DeathMessage& message, const std::string& line, std::string_view kind)
    {
        killer_ = ClientLogGetKiller(data_, line, id);
        if (killer_.empty())
            return;
        if (kind == "kill")
            target_ = ClientLogGetTarget(data_, line, id);
        if (talk_)
            return;
        if (kind == "kill") {
            IsPlayerAssignedToTeam(teams_, stdLog_, killer_, target_, message.Weapon);
            IsPlayerAssignedToTeam(teams_, stdLog_, target_, killer_, message.Weapon);
        }
        WriteLine({killer_, target_, message.Kind, message.Weapon, std::to_string(message.Score), "0"});
        lastKiller_ = killer_;
        lastVictim_ = target_;
        ++blueFlagFrags_;
        ++redFlagFrags_;
    }

    void HolyWarsFrag(int id, const DeathMessage& message, const std::string& line)
    {
        killer_ = TrimLeadingBlanks(ClientLogGetKiller(data_, line, id));
        if (killer_.empty())
            return;
        const bool killerIsSaint = !saint_.empty() && killer_ == saint_;
        const bool killerIsHeretic = !killerIsSaint && PlayerIsHeretic(heretics_, killer_);
        if (message.Kind == "Kill") {
            target_ = TrimLeadingBlanks(ClientLogGetTarget(data_, line, id));
            if (target_.empty() || talk_)
                return;
            const bool targetIsSaint = !saint_.empty() && target_ == saint_;
            const bool targetIsHeretic = !targetIsSaint && PlayerIsHeretic(heretics_, target_);
            if (killerIsSaint) {
                if (targetIsHeretic) {
                    WriteLine({killer_, target_, "Heretic Frag", message.Weapon, "2", "0"});
                    heretics_ = shared::RemovePlayerFromString(heretics_, target_);
                } else {
                    WriteLine({killer_, target_, "Kill", message.Weapon, std::to_string(message.Score), "0"});
                    lastVictim_ = target_;
                }
            } else if (!killerIsHeretic) {
                if (targetIsSaint) {
                    WriteLine({killer_, target_, "Saint Frag", message.Weapon, "3", "0"});
                    saint_.clear();
                } else if (targetIsHeretic) {
                    WriteLine({killer_, target_, "Heretic Frag", message.Weapon, "1", "0"});
                    heretics_ = shared::RemovePlayerFromString(heretics_, target_);
                }
            } else if (targetIsSaint) {
                saint_.clear();
            }
            return;
        }
        if (talk_)
            return;
        WriteLine({killer_, "", message.Kind, message.Weapon, std::to_string(message.Score), "0"});
        if (killerIsHeretic)
            heretics_ = shared::RemovePlayerFromString(heretics_, killer_);
        if (killerIsSaint && message.Kind == "Suicide")
            saint_.clear();
        if (message.Kind == "Halo") {
            saint_ = killer_;
            if (PlayerIsHeretic(heretics_, killer_))
                heretics_ = shared::RemovePlayerFromString(heretics_, killer_);
        }
    }

    void WriteLine(std::initializer_list<std::string_view> fields)
    {
        bool first = true;
        for (std::string_view field : fields) {
            if (!first)
                stdLog_ << '\t';
            stdLog_ << field;
            first = false;
        }
        stdLog_ << kLineEnd;
    }

    DeathMessageData& data_;
    ClientLogTeams& teams_;
    const ClientLogSettings& settings_;
    shared::UserInterface& ui_;

    ConsoleLogReader log_;
    std::string logPath_;
    ConvertedLogWriter& stdLog_;
    // The lines no message matched ("cllogout.tmp") and the trace of a debug data file
    // ("debug.log"), written through the same kind of buffer as the converted log.
    std::optional<ConvertedLogWriter> unmatched_;
    std::optional<ConvertedLogWriter> debug_;
    bool stdLogOpen_ = false;
    bool stdLogOk_ = true;
    long long logSize_ = 0;

    std::string logLine_;
    std::string cleanLine_; // logLine_ cleaned up (a line inside a map)
    std::string kind_;      // the kind of the message matched, lower case
    bool mapStarted_ = false;
    int mapStarts_ = 0;
    long long matchedLines_ = 0;
    long long matchedObituaries_ = 0;
    long long unmatchedLines_ = 0;
    long long unmatchedNamingPlayers_ = 0;
    std::unordered_set<std::string> wordings_; // of the lines that name a player at their start alone
    std::size_t wordingBytes_ = 0;
    std::vector<std::string> keptUnmatched_;
    std::size_t keptBytes_ = 0;
    KnownPlayers players_; // every name the matched messages gave
    // The names lines kept as a speaker's words gave, and whether a line of no talk gave them too.
    std::unordered_map<std::string, bool> namesOfTalk_;
    std::vector<std::string> matchedTalk_; // the matched lines kept as a speaker's words
    std::size_t talkBytes_ = 0;
    // Of them, the frag lines: their number among the matched lines, and their place in matchedTalk_.
    std::vector<std::pair<long long, std::size_t>> heldFrags_;
    std::unordered_set<std::string> enteredNames_; // NoteEntered
    // The entering and leaving lines whose name reaches the speaker's colon ("Zed:" of "Zed:
    // disconnected lol"): their number among the matched lines, their text, the name and the speaker.
    struct ComingOrGoing
    {
        long long MatchedLine;
        std::string Line;
        std::string Name;
        std::string Speaker;
        int Map; // mapStarts_ at the line
    };
    std::vector<ComingOrGoing> comingOrGoingOfSpeakers_;
    std::set<std::pair<int, std::string>> enteredInMap_; // the names NoteEntered gave, by map
    bool speakersComingOrGoing_ = false;                 // the current line is one of them
    bool fragLine_ = false;                              // the line matched is a frag's message
    // A run again (the second constructor): the lines that are talk, and the current line is one.
    bool again_ = false;
    std::vector<std::pair<long long, std::string>> talkNotFrags_;
    bool talk_ = false;
    long long readUpTo_ = -1; // where the run stops reading the log; -1: at its end
    TalkReadAsFrags talkFound_;
    bool holyWars_ = false;
    std::string saint_;
    std::string heretics_;
    long blueFlagFrags_ = 0;
    long redFlagFrags_ = 0;
    std::string lastKiller_;
    std::string lastVictim_;
    std::string killer_;
    std::string target_;
};

// What another data file reads of the lines the chosen one left.
struct OtherFileReading
{
    long long Lines = 0;  // the lines it reads, those taken for talk included
    long long OfTalk = 0; // of them, the lines taken for talk
    bool Kills = false;   // among them a kill between two of the log's players
};

// A line that could be a message counts for another file when the file reads it at all; one taken
// for the talk of a speaker the log names nowhere else only when the file reads from it a kill
// between names the log shows elsewhere: players the chosen file read, or names the other file
// reads in a line that is not the same speaker's talk, that some line shows as a player's own
// (NamesShown). A word the chosen file left in a spectator's talk ("died", "blew up") must not
// outweigh the game it read, nor may the name his talk begins with ("Doc: Ace" of "Doc: Ace rides
// Zed's rocket"), nor a name only his own lines show ("X: hi" of "Ace squishes X: hi").
OtherFileReading ReadWithOtherFile(const DeathMessageData& other, const ClientLogConversion& conversion)
{
    OtherFileReading reading;
    std::vector<PlayersRead> talk;
    talk.reserve(conversion.UnnamedTalk.size());
    const std::unordered_set<std::string_view> named(conversion.NamedPlayers.begin(), conversion.NamedPlayers.end());
    NamesShown shown(named);
    for (const std::string& line : conversion.UnmatchedKept) {
        const PlayersRead read = ReadPlayers(other, line, std::string_view::npos, named);
        reading.Lines += read.Read ? 1 : 0;
        reading.Kills = reading.Kills || read.KillBetweenTwo();
        shown.Note(read);
    }
    for (const std::string& line : conversion.UnnamedTalk) {
        talk.push_back(ReadPlayers(other, line, SpeakersColon(line), named));
        shown.Note(talk.back());
    }
    reading.OfTalk = shown.KillsBetweenPlayers(talk);
    reading.Lines += reading.OfTalk;
    reading.Kills = reading.Kills || reading.OfTalk > 0;
    return reading;
}

// The matched lines that count when another data file is weighed against the chosen one.
long long MatchedLinesWeighed(const ClientLogConversion& conversion)
{
    return conversion.MatchedLines - conversion.MatchedTalk;
}

} // namespace

DataFileFit JudgeDataFile(const ClientLogConversion& conversion, const fs::path& programFolder,
                          std::string_view dataFile)
{
    DataFileFit fit;
    if (conversion.UnmatchedLines == 0 && conversion.UnnamedTalk.empty())
        return fit;
    // Another file of the folder that reads more of the lines this one left than this one read
    // at all is the log's own. Where this one read as many lines as it left, none can: the other
    // files are not loaded then, as for most logs of the file's own game. The talk of speakers
    // the log names nowhere else is tried as well (ReadWithOtherFile): read with the wrong file,
    // the obituaries of players whose names hold a colon and a blank look like it. Such talk that
    // this one read counts for it no more than for the others (MatchedTalk): a spectator's words
    // that this file holds must not outweigh the game another file reads.
    shared::SilentUserInterface quiet; // another data file is only looked at, never shown
    const long long matched = MatchedLinesWeighed(conversion);
    const bool anotherMayReadMore =
        static_cast<long long>(conversion.UnmatchedKept.size() + conversion.UnnamedTalk.size()) > matched;
    for (const DeathDataFileRow& row :
         anotherMayReadMore ? LoadDeathDataFiles(programFolder) : std::vector<DeathDataFileRow>()) {
        if (shared::CompareCaseBlind(row.FileName, dataFile) == 0)
            continue;
        DeathMessageData other;
        if (!LoadDeathString(other, programFolder, row.FileName, quiet))
            continue;
        const OtherFileReading read = ReadWithOtherFile(other, conversion);
        // One that reads kills between the log's players goes before one that reads more lines.
        if (read.Lines > matched &&
            std::pair(read.Kills, read.Lines) > std::pair(fit.BetterFileReadsKills, fit.BetterMatches)) {
            fit.BetterFile = row.FileName;
            fit.BetterMatches = read.Lines;
            fit.BetterMatchesOfTalk = read.OfTalk;
            fit.BetterFileReadsKills = read.Kills;
        }
    }
    fit.Fits = (conversion.UnmatchedLines == 0 ||
                (conversion.MatchedLines > 0 && conversion.UnmatchedNamingPlayers <= conversion.MatchedObituaries)) &&
               fit.BetterFile.empty();
    return fit;
}

std::string DataFileDoesNotFitText(const ClientLogConversion& conversion, const DataFileFit& fit,
                                   const std::string& dataFile, const std::string& logPath,
                                   const std::string& unmatchedPath)
{
    // Against the better file, the lines of talk either file reads count as they were weighed.
    const long long matchedLines = fit.BetterFile.empty() ? conversion.MatchedLines : MatchedLinesWeighed(conversion);
    const long long lines =
        matchedLines + conversion.UnmatchedLines + (fit.BetterFile.empty() ? 0 : fit.BetterMatchesOfTalk);
    const std::string where = " in the maps of " + logPath + " that could be ";
    std::string matched;
    if (matchedLines > 0)
        matched = "The death messages of " + dataFile + " matched only " + std::to_string(matchedLines) + " of the " +
                  std::to_string(lines) + " lines" + where + "messages";
    else if (lines == 1)
        matched = "No death message of " + dataFile + " matched the one line" + where + "a message";
    else
        matched = "No death message of " + dataFile + " matched any of the " + std::to_string(lines) + " lines" +
                  where + "messages";
    if (!fit.BetterFile.empty())
        matched +=
            ", those of " + fit.BetterFile + " match " + std::to_string(fit.BetterMatches) + " of the lines it left";
    else if (matchedLines > 0)
        matched += "; of the lines it left, " + std::to_string(conversion.UnmatchedNamingPlayers) +
                   " name its players, more than the " + std::to_string(conversion.MatchedObituaries) +
                   (conversion.MatchedObituaries == 1 ? " obituary" : " obituaries") + " it matched";
    return matched + " (the lines no message matched are in " + unmatchedPath +
           "). Nothing of the log was imported: choose the death-message file of its game and patch" +
           (fit.BetterFileReadsKills ? ", such as " + fit.BetterFile : std::string()) + ".";
}

std::string removeColor(std::string_view text)
{
    std::string out;
    AppendWithoutColor(out, text);
    return out;
}

std::string CleanUpLogZeile(std::string_view text)
{
    std::string out;
    AppendCleanedUp(out, text);
    return out;
}

std::string_view CleanUpLogZeile(std::string_view text, std::string& out)
{
    out.clear();
    AppendCleanedUp(out, text);
    return out;
}

ClientLogConversion ConvertClientLog(ClientLogState& state, const ClientLogSettings& settings, const fs::path& logPath,
                                     shared::UserInterface& ui, ConvertedLogWriter& stdLog)
{
    ClientLogConverter converter(state, settings, ui, stdLog);
    ClientLogConversion conversion = converter.Run(logPath);
    if (conversion.Outcome != ClientLogOutcome::Converted || converter.TalkFound().MatchedLines.empty())
        return conversion;
    // Whether a line is talk or a frag may show only after it (a player entering later): the log is
    // converted again, its talk writing nothing, so that no frag, team guess or flag count of the
    // converted log comes of it. All else reads as in the first run.
    ClientLogConverter again(state, settings, ui, stdLog, converter.TalkFound());
    return again.Run(logPath);
}

ClientLogConversion ConvertClientLog(ClientLogState& state, const ClientLogSettings& settings, const fs::path& logPath,
                                     shared::UserInterface& ui)
{
    ConvertedLogWriter stdLog(shared::FileInFolder(shared::ProgramFolderText(), StdLogTempFileName));
    return ConvertClientLog(state, settings, logPath, ui, stdLog);
}

namespace {

// The converted log an earlier version of the program left in the collection's data folder, where
// it converted: this account's own regular file there is of no use to anyone and holds a copy of a
// console, its chat among it. Another account's file, a link or anything else stays, and so does
// the one of a program folder (its lock or its record is there): a run of that folder, of this
// account too, may be converting into it now, and its own runs replace it.
void RemoveConvertedLogLeftInDataFolder(const std::string& dataDir)
{
    if (dataDir.empty())
        return;
    const std::string left = shared::FileInFolder(dataDir, StdLogTempFileName);
    if (left == shared::FileInFolder(shared::ProgramFolderText(), StdLogTempFileName))
        return;
    struct stat status;
    for (const std::string_view programFile : {shared::InstanceLockName, shared::ShippedRecordName})
        if (::lstat(shared::FileInFolder(dataDir, programFile).c_str(), &status) == 0)
            return;
    if (::lstat(left.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
        ::unlink(left.c_str());
}

} // namespace

LogImportResult AnalyseLogFile(ImportContext& context, const std::string& gameName, const std::string& patchName,
                               const fs::path& path)
{
    RemoveConvertedLogLeftInDataFolder(context.Settings.DataDir);

    ClientLogSettings settings;
    settings.DeathDataFileName = context.Settings.DeathDataFileName;
    settings.PatchName = shared::Utf8ToCp1252(patchName);
    settings.Unattended = context.Settings.AutoExecRunning;

    // In the program folder, whose lock this account's run holds: the collections of two accounts
    // may share a data folder, and their runs would convert into one file there at the same time.
    ConvertedLogWriter stdLog(shared::FileInFolder(shared::ProgramFolderText(), StdLogTempFileName));
    // Gone when the import ends, however it ends, with whatever a killed run left in its place.
    const RemovedAtEnd removeStdLog(stdLog.Path());
    const ClientLogConversion conversion =
        ConvertClientLog(context.State.ClientLog, settings, path, context.Ui, stdLog);
    LogImportResult result;
    switch (conversion.Outcome) {
    case ClientLogOutcome::Converted:
        if (const DataFileFit fit = JudgeDataFile(conversion, shared::ProgramFolder(), settings.DeathDataFileName);
            !fit.Fits) {
            // Its maps would hold the few lines a file of other wording matches by chance, and
            // the log would pass for read.
            const std::string shownPath = context.Settings.ClientLogShownAs.empty()
                                              ? "the log " + path.string()
                                              : "the demo " + context.Settings.ClientLogShownAs;
            const std::string text =
                DataFileDoesNotFitText(conversion, fit, settings.DeathDataFileName, shownPath,
                                       shared::FileInFolder(shared::ProgramFolderText(), ClientLogUnmatchedFileName));
            result.Messages.push_back(text);
            if (!settings.Unattended)
                context.Ui.Message(text);
            break;
        }
        result = AnalyseConvertedLog(context, gameName, stdLog, LogKindCode(shared::LogType::Standard));
        break;
    case ClientLogOutcome::NoData:
        result.Messages.push_back(ClientLogText::NoData);
        if (!settings.Unattended)
            context.Ui.Message(ClientLogText::NoData);
        break;
    case ClientLogOutcome::Failed:
        // Shown already; an unattended run cannot go on without its data file.
        result.Messages.push_back(conversion.Message);
        result.EndProgram = settings.Unattended;
        break;
    case ClientLogOutcome::Aborted:
        result.Aborted = true;
        result.Messages.push_back(StdLogText::Aborted);
        if (!settings.Unattended)
            context.Ui.Message(StdLogText::Aborted);
        break;
    }
    // The console log's own over-long lines come first: they were met before the converted log was read.
    result.Warnings.insert(result.Warnings.begin(), conversion.Warnings.begin(), conversion.Warnings.end());
    context.Ui.StatusText(StdLogText::Ready);
    context.Ui.Progress(0, 0);
    return result;
}

} // namespace logimport
