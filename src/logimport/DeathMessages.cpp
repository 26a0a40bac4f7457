#include "logimport/DeathMessages.h"

#include "shared/ProgramFolder.h"
#include "shared/Text.h"
#include "shared/TextFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>
#include <utility>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace logimport {

namespace {

constexpr std::string_view kParserMessages = "[ParserMessages]";
constexpr double kLowestVersion = 1.22;
// Counted lines beyond this do not fit the 16-bit message ids.
constexpr std::size_t kMaxCountedLines = 32766;

// Error numbers shown in the read-failure message.
constexpr int kErrorInvalidArgument = 5;
constexpr int kErrorOverflow = 6;
constexpr int kErrorPastEndOfFile = 62;
constexpr int kErrorFileAccess = 75;

const std::string kNotFoundMessage =
    "Korvalo could not find the file deathdata config\nThis file has to be in the same dir as Korvalo!";
const std::string kWrongVersionMessage = "The Quake1 or Quake2 data file has a wrong version number!";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Reads a data file the two ways it is laid out: comma-separated items (blanks around an item
// dropped, double quotes around it removed, a quoted item may hold commas; items end at a comma
// or a line end, blank lines hold none), and after that whole lines. The bytes stay the
// caller's and must outlive the reader.
class DataFileReader
{
public:
    explicit DataFileReader(std::string_view bytes) : bytes_(bytes) {}

    // The next item, a view into the caller's bytes.
    std::optional<std::string_view> NextItem()
    {
        // Blanks and the ends of blank lines before an item.
        while (pos_ < bytes_.size() && (IsBlank(bytes_[pos_]) || bytes_[pos_] == '\r' || bytes_[pos_] == '\n'))
            ++pos_;
        if (pos_ >= bytes_.size())
            return std::nullopt;
        std::string_view item;
        if (bytes_[pos_] == '"') {
            const std::size_t close = bytes_.find('"', pos_ + 1);
            const std::size_t end = close == std::string_view::npos ? bytes_.size() : close;
            item = bytes_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = end == bytes_.size() ? end : end + 1;
            // Anything between the closing quote and the delimiter is not part of the item.
            pos_ = std::min(bytes_.find_first_of(",\r\n", pos_), bytes_.size());
        } else {
            const std::size_t start = pos_;
            pos_ = std::min(bytes_.find_first_of(",\r\n", pos_), bytes_.size());
            item = Trim(bytes_.substr(start, pos_ - start));
        }
        SkipDelimiter();
        return item;
    }

    bool AtEnd() const { return pos_ >= bytes_.size(); }

    // The next line without its line end (CR LF, LF or CR).
    std::string_view NextLine()
    {
        const std::size_t start = pos_;
        pos_ = LineEnd(start);
        const std::string_view line = bytes_.substr(start, pos_ - start);
        SkipLineEnd();
        return line;
    }

private:
    // The first CR or LF at or after from (the end when there is none), found with memchr: the
    // next LF is looked for again only once reading has passed it.
    std::size_t LineEnd(std::size_t from)
    {
        if (nextLf_ < from || nextLf_ == std::string_view::npos) {
            const void* lf = std::memchr(bytes_.data() + from, '\n', bytes_.size() - from);
            nextLf_ = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes_.data()) : bytes_.size();
        }
        const void* cr = std::memchr(bytes_.data() + from, '\r', nextLf_ - from);
        return cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - bytes_.data()) : nextLf_;
    }

    void SkipDelimiter()
    {
        if (pos_ < bytes_.size() && bytes_[pos_] == ',')
            ++pos_;
        else
            SkipLineEnd();
    }
    void SkipLineEnd()
    {
        if (pos_ < bytes_.size() && bytes_[pos_] == '\r')
            ++pos_;
        if (pos_ < bytes_.size() && bytes_[pos_] == '\n')
            ++pos_;
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::size_t nextLf_ = std::string_view::npos;
};

// A death-message file holds a few hundred short lines; the caps keep a damaged or hostile one
// from taking any amount of memory.
constexpr std::size_t DeathDataMaxLineBytes = 64 * 1024;
constexpr std::uintmax_t DeathDataMaxFileBytes = 4 * 1024 * 1024;

shared::CappedTextRead ReadDeathDataFile(const fs::path& file)
{
    return shared::ReadCappedTextFile(file, DeathDataMaxLineBytes, DeathDataMaxFileBytes);
}

bool IsBlankLine(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return IsBlank(c); });
}

bool IsComment(std::string_view line) { return !line.empty() && line.front() == '/'; }

bool IsMapChangeLine(std::string_view line) { return line.size() >= 10 && line.substr(1, 9) == "MapNameID"; }

// The field cut: valType 1 a quoted text (rest then starts with it), 2 the text before the first
// comma, else empty text. rest is trimmed first and cut as GetDeathMessagePart cuts its text.
std::optional<std::string_view> CutPart(std::string_view& rest, int valType)
{
    rest = Trim(rest);
    if (valType == 1) {
        const std::size_t open = rest.find('"');
        if (open == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(open + 1);
        const std::size_t close = rest.find('"');
        if (close == std::string_view::npos)
            return std::nullopt;
        return rest.substr(0, close);
    }
    if (valType == 2) {
        const std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos)
            return std::nullopt;
        return rest.substr(0, comma);
    }
    return std::string_view();
}

// Advances past the comma that follows a quoted field: rest starts with the field's text and
// its closing quote.
bool SkipPastFieldComma(std::string_view& rest, std::string_view field)
{
    const std::size_t close = rest.find('"', field.size());
    if (close == std::string_view::npos)
        return false;
    const std::size_t comma = rest.find(',', close + 1);
    if (comma == std::string_view::npos)
        return false;
    rest.remove_prefix(comma + 1);
    return true;
}

std::int32_t ToInt32(double value)
{
    const std::int64_t whole = shared::RoundHalfEven(value);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(whole, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Cuts the six fields of a message line; nullopt when a quote or a comma is missing. part1
// receives the first field (a view into line) as soon as it is cut, for the failure message.
std::optional<DeathMessage> CutMessageLine(std::string_view line, std::string_view& part1)
{
    DeathMessage message;
    std::string_view rest = line;
    auto quoted = [&rest](std::string& into, std::string_view* cut = nullptr) {
        auto field = CutPart(rest, 1);
        if (!field)
            return false;
        into = *field;
        if (!SkipPastFieldComma(rest, *field))
            return false;
        if (cut)
            *cut = *field;
        return true;
    };
    if (!quoted(message.Part1, &part1))
        return std::nullopt;
    if (!quoted(message.Part2) || !quoted(message.Kind))
        return std::nullopt;
    auto order = CutPart(rest, 2);
    if (!order)
        return std::nullopt;
    message.Order = ToInt32(shared::LeadingNumber(*order));
    rest.remove_prefix(rest.find(',') + 1);
    if (!quoted(message.Weapon))
        return std::nullopt;
    message.Score = ToInt32(shared::LeadingNumber(rest));
    return message;
}

std::optional<std::string> CutMapChangeLine(std::string_view line)
{
    std::string_view rest = line;
    auto id = CutPart(rest, 1);
    if (!id || !SkipPastFieldComma(rest, *id))
        return std::nullopt;
    auto text = CutPart(rest, 1);
    if (!text)
        return std::nullopt;
    return std::string(*text);
}

bool IsFaulty(const DeathMessage& message)
{
    return message.Kind.empty() || message.Part1.empty() || (message.Order != 1 && message.Order != 2) ||
           (message.Kind == "Kill" && message.Score == 0);
}

std::string ReadFailureMessage(std::string_view lastPart1, int errorNumber)
{
    return "Something went wrong while reading the death data config file!\nLast read Line was:" +
           shared::Cp1252ToUtf8(lastPart1) + "\nError:  " + std::to_string(errorNumber);
}

// After the program's own words, the file they are about, so that whoever mends it knows which.
std::string AboutFile(const fs::path& file)
{
    std::error_code ec;
    const fs::path full = fs::absolute(file, ec);
    return "\nThe file read was " + (ec ? file : full).string();
}

bool HasKvlExtension(const fs::path& file) { return shared::EqualsCaseBlind(file.extension().string(), ".kvl"); }

} // namespace

std::optional<std::string> GetDeathMessagePart(std::string& mess, int valType)
{
    std::string_view rest = mess;
    const auto part = CutPart(rest, valType);
    std::optional<std::string> result;
    if (part)
        result.emplace(*part);
    mess = std::string(rest);
    return result;
}

fs::path FindFileCaseBlind(const fs::path& folder, std::string_view fileName)
{
    if (!shared::IsBareFileName(fileName))
        return {};
    // The name as given is what is nearly always there; it is looked for without making a path
    // of it first.
    std::string exact = shared::FileInFolder(folder.native(), fileName);
    struct stat status;
    if (::stat(exact.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        return fs::path(std::move(exact));
    std::error_code ec;
    std::vector<fs::path> matches;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && shared::EqualsCaseBlind(it->path().filename().string(), fileName))
            matches.push_back(it->path());
    }
    if (matches.empty())
        return {};
    // Several names that differ only in case: take the same one every time.
    return *std::min_element(matches.begin(), matches.end());
}

std::vector<DeathDataFileRow> LoadDeathDataFiles() { return LoadDeathDataFiles(shared::ProgramFolder()); }

std::vector<DeathDataFileRow> LoadDeathDataFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && HasKvlExtension(it->path()))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const int order = shared::CompareCaseBlind(a.filename().string(), b.filename().string());
        return order != 0 ? order < 0 : a.filename() < b.filename();
    });

    std::vector<DeathDataFileRow> rows;
    for (const fs::path& file : files) {
        if (rows.size() >= MaxDeathDataFiles)
            break;
        shared::CappedTextRead read = ReadDeathDataFile(file);
        if (!read.Ok())
            continue;
        DataFileReader reader(read.Bytes);
        std::vector<std::string_view> items;
        while (items.size() < 6) {
            auto item = reader.NextItem();
            if (!item)
                break;
            items.push_back(*item);
        }
        if (items.size() < 6)
            continue;
        if (static_cast<double>(shared::RoundHalfEven(shared::LeadingNumber(items[1]))) <= kLowestVersion)
            continue;
        rows.push_back({shared::Cp1252ToUtf8(items[3]), shared::Cp1252ToUtf8(items[5]), file.filename().string()});
    }
    return rows;
}

DeathDataLoadResult LoadDeathString(DeathMessageData& data, std::string_view fileName, shared::UserInterface& ui)
{
    return LoadDeathString(data, shared::ProgramFolder(), fileName, ui);
}

DeathDataLoadResult LoadDeathString(DeathMessageData& data, const fs::path& programFolder, std::string_view fileName,
                                    shared::UserInterface& ui)
{
    auto fail = [&ui](std::string message) {
        ui.Message(message);
        ui.StatusText("Ready");
        return DeathDataLoadResult{false, std::move(message)};
    };

    const fs::path file = FindFileCaseBlind(programFolder, fileName);
    if (file.empty())
        return fail(kNotFoundMessage);
    const auto failOf = [&](const std::string& message) { return fail(message + AboutFile(file)); };
    shared::CappedTextRead read = ReadDeathDataFile(file);
    // An over-long line is a faulty line: the file is not used.
    if (read.Result == shared::CappedTextRead::Outcome::LineTooLong)
        return failOf("The following line in the death data file seems faulty!\nLine " + std::to_string(read.Line) +
                      " is longer than " + std::to_string(DeathDataMaxLineBytes) + " bytes.");
    if (read.Result == shared::CappedTextRead::Outcome::FileTooLarge)
        return failOf(ReadFailureMessage("", kErrorOverflow));
    if (!read.Ok())
        return failOf(ReadFailureMessage("", kErrorFileAccess));
    const std::string& bytes = read.Bytes;

    // First pass: the header and the number of lines the table needs.
    DataFileReader counter(bytes);
    data.WriteDebugLog = false;
    auto first = counter.NextItem();
    if (!first)
        return failOf(ReadFailureMessage("", kErrorPastEndOfFile));
    if (*first == "VersDebug")
        data.WriteDebugLog = true;
    auto version = counter.NextItem();
    if (!version)
        return failOf(ReadFailureMessage("", kErrorPastEndOfFile));
    if ((*first != "Vers" && *first != "VersDebug") || shared::LeadingNumber(*version) < kLowestVersion)
        return failOf(kWrongVersionMessage);

    auto skipHeader = [](DataFileReader& reader) {
        for (;;) {
            auto item = reader.NextItem();
            if (!item)
                return false;
            if (*item == kParserMessages)
                return true;
        }
    };
    if (!skipHeader(counter))
        return failOf(ReadFailureMessage("", kErrorPastEndOfFile));
    std::size_t count = 0;
    while (!counter.AtEnd()) {
        const std::string_view line = counter.NextLine();
        if (!IsBlankLine(line) && !IsComment(line))
            ++count;
    }
    if (count > kMaxCountedLines)
        return failOf(ReadFailureMessage("", kErrorOverflow));

    ui.Progress(0, static_cast<long long>(count) + 1);
    ui.StatusText("Loading messages ...");
    ui.ProcessEvents();

    // Second pass: fill a new table; the old one stays until this one is complete.
    DataFileReader reader(bytes);
    skipHeader(reader);
    std::vector<DeathMessage> table;
    table.reserve(count);
    std::string mapNameIdText;
    while (!reader.AtEnd()) {
        const std::string_view line = reader.NextLine();
        if (IsBlankLine(line) || IsComment(line))
            continue;
        if (IsMapChangeLine(line)) {
            auto text = CutMapChangeLine(line);
            if (!text)
                return failOf(ReadFailureMessage("", kErrorInvalidArgument));
            mapNameIdText = *text;
            continue;
        }
        std::string_view part1;
        auto message = CutMessageLine(line, part1);
        if (!message)
            return failOf(ReadFailureMessage(part1, kErrorInvalidArgument));
        if (IsFaulty(*message)) {
            return failOf("The following line in the death data file seems faulty!\n" +
                          shared::Cp1252ToUtf8(message->Part1) + " " + shared::Cp1252ToUtf8(message->Part2));
        }
        table.push_back(std::move(*message));
        ui.Progress(static_cast<long long>(table.size()), static_cast<long long>(count) + 1);
    }

    data.DeathMessageTable = std::move(table);
    data.MapNameIDText = std::move(mapNameIdText);
    ui.StatusText("Ready");
    return {};
}

} // namespace logimport
