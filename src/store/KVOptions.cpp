/*
 * Keeps the collection's options as typed database properties, one per key, driven by the Options
 * table. Each row of that table pairs a key with its field type, a member of KVOptions (or an
 * entry of MissionParameters) and its defaults. SaveKVOptions and LoadKVOptions walk the table in
 * order through WriteDBProp and ReadDBProp, which return a damaged file as an error and show any
 * other engine error through the UserInterface. Loading fills a copy of the record, runs
 * ValidationOfKVOptions on it and only then replaces the caller's record, so a failure partway
 * leaves memory unchanged. The folder checks at the end use the effective user ids to tell whether
 * stored paths are usable by this user.
 */
#include "store/KVOptions.h"

#include "shared/ProgramFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <variant>

namespace fs = std::filesystem;

namespace store {

using dao::FieldType;
using dao::Value;

namespace {

// A default that depends on where the program lives.
enum class Dynamic { None, AppDir, ProgramFolder };

// One row of the option table; Field says where the value lives in KVOptions, as a member pointer
// of the field's own type.
struct Option
{
    std::string_view Key;
    FieldType Type;
    std::variant<std::string KVOptions::*, std::int16_t KVOptions::*, std::int32_t KVOptions::*, bool KVOptions::*, int>
        Field; // int: entry of MissionParameters
    // Written in place of an empty Text or Boolean value on saving; number types never use it,
    // which is why those rows leave it null.
    Value StoredWhenEmpty;
    // Returned, and created in the file, when the property is missing on reading; it can differ
    // from StoredWhenEmpty.
    Value ReadWhenMissing;
    // When not None, replaces both defaults with a path computed at the call, so the defaults
    // follow wherever the program folder is at that moment.
    Dynamic DynamicDefault = Dynamic::None;
};

// In the order they are written; ViewTable (held outside the record) comes first.
const std::vector<Option>& Options()
{
    using K = KVOptions;
    const auto T = FieldType::Text;
    const auto I = FieldType::Integer;
    const auto L = FieldType::Long;
    // Built once, on the first call, as a function-local static, so every save and load walks the
    // same rows in the same order.
    static const std::vector<Option> options = {
        {"DataDir", T, &K::DataDir, {}, {}, Dynamic::AppDir},
        {"LogDir", T, &K::LogDir, {}, {}, Dynamic::ProgramFolder},
        {"LineThickness", L, &K::LineThickness, {}, 25},
        {"MinKillsPerMap", L, &K::MinKillsPerMap, {}, 1},
        {"ColWidth", L, &K::ColWidth, {}, 1000},
        {"IgnorePlayer", T, &K::IgnorePlayer, "none", "none"},
        {"GraphRes", L, &K::GraphRes, {}, 400},
        {"IngnoreBrackets", I, &K::IgnoreBrackets, {}, 0},
        {"WallPaper", T, &K::WallPaper, "wall3.jpg", "wall3.jpg"},
        {"TextCol", T, &K::TextCol, "Black", "Black"},
        {"LinkCol", T, &K::LinkCol, "Blue", "Navy"},
        {"VLinkCol", T, &K::VLinkCol, "Purple", "Purple"},
        {"TopLogo", T, &K::TopLogo, "velmbanner.jpg", "velmbanner.jpg"},
        {"TopText", T, &K::TopText, "Tournament", "Tournament"},
        {"BotLogo", T, &K::BotLogo, "velmbut.gif", "velmbut.gif"},
        {"BackCol", T, &K::BackCol, "White", "White"},
        {"GenFont", T, &K::GenFont, "arial, helvetica", "arial, helvetica"},
        {"GenFontSize", T, &K::GenFontSize, "12", "12"},
        {"FontSpe", T, &K::FontSpe, "comic sans ms, helvetica", "comic sans ms, helvetica"},
        {"FontSpeSize", T, &K::FontSpeSize, "12", "12"},
        {"GraphWidth", I, &K::GraphWidth, {}, 700},
        {"GraphHeight", I, &K::GraphHeight, {}, 350},
        {"ResetOnLeave", I, &K::ResetOnLeave, {}, 0},
        {"OnlyTopXPlayer", I, &K::OnlyTopXPlayer, {}, 0},
        {"TopXPlayer", L, &K::TopXPlayer, {}, 0},
        {"PlayerFragLimit", I, &K::PlayerFragLimit, {}, 0},
        {"ExRanking", I, &K::ExRanking, {}, 0},
        {"ExIndvPlayer", I, &K::ExIndvPlayer, {}, 0},
        {"ExHighScore", I, &K::ExHighScore, {}, 0},
        {"ExMap", I, &K::ExMap, {}, 0},
        {"ExTableAsRanking", I, &K::ExTableAsRanking, {}, 0},
        {"ExCTF", I, &K::ExCTF, {}, 0},
        {"ExDebrief", I, &K::ExDebrief, {}, 0},
        {"ExGraph", I, &K::ExGraph, {}, 0},
        {"ExSaveDatabase", I, &K::ExSaveDatabase, {}, 0},
        {"ExCloseKorvalo", I, &K::ExCloseKorvalo, {}, 0},
        {"ExHTML", I, &K::ExHTML, {}, 0},
        {"DBName", T, &K::DBName, "none", "none"},
        {"OnlyUpdate", I, &K::OnlyUpdate, {}, 0},
        {"ExRange", I, &K::ExRange, {}, 0},
        {"SortBy", I, &K::SortBy, {}, shared::TypeOfScoreId::Frags},
        {"LogType", I, &K::LogType, {}, 0},
        {"FileLogName", T, &K::FileLogName, "none", "none"},
        {"GameName", T, &K::GameName, "none", "none"},
        {"PatchName", T, &K::PatchName, "Deathmatch", "Deathmatch"},
        {"DelLog", I, &K::DelLog, {}, 0},
        {"GraphFormat2", T, &K::GraphFormat, "jpg", "jpg"},
        {"HTMLDir", T, &K::HTMLDir, "none", "none"},
        {"MaxGraphPlayer", I, &K::MaxGraphPlayer, {}, 20},
        {"Quake1Or2Log", I, &K::Quake1Or2Log, {}, 1},
        {"GraphWallPaper", I, &K::GraphWallPaper, {}, 1},
        {"GameOrderAlpha", FieldType::Boolean, &K::GameOrderAlpha, false, false},
        {"TeamDebrief", I, &K::TeamDebrief, {}, 0},
        {"GamesMapsLegend", I, &K::GamesMapsLegend, {}, 1},
        {"MisssionParameters1", T, 1, "N/A", "N/A"},
        {"MisssionParameters2", T, 2, "N/A", "N/A"},
        {"MisssionParameters3", T, 3, "N/A", "N/A"},
        {"MisssionParameters4", T, 4, "N/A", "N/A"},
        {"MisssionParameters5", T, 5, "N/A", "N/A"},
        {"MisssionParameters6", T, 6, "N/A", "N/A"},
        {"WeaponRanking", I, &K::WeaponRanking, {}, 0},
        {"ClanTeamTables", I, &K::ClanTeamTables, {}, 0},
        {"GraphFixedColours", I, &K::GraphFixedColours, {}, 0},
        {"DeathDataFileName", T, &K::DeathDataFileName, "Quake1data.kvl", "Quake1Data.kvl"},
        {"LongDebriefs", I, &K::LongDebriefs, {}, 0},
        {"UseTemplate", I, &K::UseTemplate, {}, 1},
        {"DefaultTemplate", I, &K::DefaultTemplate, {}, 1},
        {"NewRankFormula", I, &K::NewRankFormula, {}, 1},
        {"RTSGameName", T, &K::RTSGameName, "Real Time Stats", "Real Time Stats"},
        {"RTSLogFileName", T, &K::RTSLogFileName, "None", "None"},
        {"RTSRecFile", I, &K::RTSRecFile, {}, 0},
        {"RTSRecIP", I, &K::RTSRecIP, {}, 0},
        {"RTSLogInterval", L, &K::RTSLogInterval, {}, 20},
        {"RTSPortNr", T, &K::RTSPortNr, "28000", "28000"},
        {"RTSHTMLExport", I, &K::RTSHTMLExport, {}, 0},
        {"RTSHTMLExportInterval", I, &K::RTSHTMLExportInterval, {}, 60},
    };
    return options;
}

// The default for an option: AppDir() keeps its trailing "/" and ProgramFolderText() has none,
// matching DataDir and LogDir in StartupKVOptions.
Value DynamicValue(Dynamic d, const Value& fixed)
{
    switch (d) {
    case Dynamic::AppDir: return Value(AppDir());
    case Dynamic::ProgramFolder: return Value(ProgramFolderText());
    case Dynamic::None: break;
    }
    return fixed;
}

// Reads an option's current value as a Value; 16- and 32-bit numbers are widened to 64 bits, so
// the write sees one integer form whatever the field's width.
Value FieldValue(const KVOptions& o, const Option& opt)
{
    return std::visit(
        [&](auto field) -> Value {
            using F = decltype(field);
            if constexpr (std::is_same_v<F, int>)
                return Value(o.MissionParameters[static_cast<std::size_t>(field)]);
            else if constexpr (std::is_same_v<F, bool KVOptions::*>)
                return Value(o.*field);
            else if constexpr (std::is_same_v<F, std::string KVOptions::*>)
                return Value(o.*field);
            else
                return Value(static_cast<std::int64_t>(o.*field));
        },
        opt.Field);
}

// Puts a number or numeric text into an integer field of type T only when it fits; for
// std::int16_t, 32767 fits and 40000 is refused because it lies above 32767.5.
template <typename T>
bool FitNumber(const Value& v, T& out)
{
    // A null or other kind of value is refused at once, leaving the field as it was.
    if (!v.IsNumber() && !v.IsText())
        return false;
    auto converted = dao::ConvertForField(v, FieldType::Double, 0, "");
    if (!converted)
        return false;
    const double d = converted->AsDouble();
    // The double test comes first, so AsLong is only asked for values near T's range; the integer
    // test then catches those still outside after conversion.
    if (d < static_cast<double>(std::numeric_limits<T>::min()) - 0.5 ||
        d > static_cast<double>(std::numeric_limits<T>::max()) + 0.5)
        return false;
    const std::int64_t whole = converted->AsLong();
    if (whole < std::numeric_limits<T>::min() || whole > std::numeric_limits<T>::max())
        return false;
    out = static_cast<T>(whole);
    return true;
}

// Puts a read value into the field; a value that does not fit leaves the field unchanged.
void AssignField(KVOptions& o, const Option& opt, const Value& v)
{
    std::visit(
        [&](auto field) {
            using F = decltype(field);
            if constexpr (std::is_same_v<F, int>) {
                // Text fields take any value's text form, so they never keep their earlier value.
                o.MissionParameters[static_cast<std::size_t>(field)] = v.AsText();
            } else if constexpr (std::is_same_v<F, std::string KVOptions::*>) {
                o.*field = v.AsText();
            } else if constexpr (std::is_same_v<F, bool KVOptions::*>) {
                // A null value leaves the flag as it was; any number or text sets it to whether
                // its integer value is nonzero.
                if (v.IsNumber() || v.IsText())
                    o.*field = v.AsLong() != 0;
            } else {
                FitNumber(v, o.*field);
            }
        },
        opt.Field);
}

// Copies back into text fields the value WriteDBProp may have swapped for its default, so the
// record holds what was stored; number and Boolean fields are skipped, as FieldValue never gives
// them a null or text value to swap.
void StoreBack(KVOptions& o, const Option& opt, const Value& v)
{
    std::visit(
        [&](auto field) {
            using F = decltype(field);
            if constexpr (std::is_same_v<F, int>)
                o.MissionParameters[static_cast<std::size_t>(field)] = v.AsText();
            else if constexpr (std::is_same_v<F, std::string KVOptions::*>)
                o.*field = v.AsText();
        },
        opt.Field);
}

// What a look at a stored path finds. Refused: a folder on the way is closed to this user (the
// path is another account's, and so is the folder).
enum class Look { There, Gone, Refused, Failed };

// Sorts the outcome by the error the file system reports; a missing path, or one running through
// something that is not a folder, counts as gone, not as a failure.
Look LookAt(const std::string& path)
{
    std::error_code ec;
    const bool exists = fs::exists(fs::path(path), ec);
    // Without an error, the answer is exists itself.
    if (!ec)
        return exists ? Look::There : Look::Gone;
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
        return Look::Gone;
    if (ec == std::errc::permission_denied)
        return Look::Refused;
    return Look::Failed;
}

} // namespace

// Strips trailing '/' from the program folder but keeps a lone "/": "/opt/kv//" becomes "/opt/kv",
// and "/" stays "/" (AppDir then gives "//").
std::string ProgramFolderText()
{
    std::string folder = shared::ProgramFolderText();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string AppDir() { return ProgramFolderText() + "/"; }

// Starts from the record's member defaults and fills only the two folder fields, which have no
// fixed default.
KVOptions StartupKVOptions()
{
    KVOptions o;
    o.DataDir = AppDir();
    o.LogDir = ProgramFolderText();
    return o;
}

void ShowDAOErrors(shared::UserInterface& ui, const dao::Error& error)
{
    // The "\r" separates number and description within the one message.
    ui.Message("Fehlernummer: " + std::to_string(error.Number) + "\r" + error.Description);
}

void CreateDBProp(dao::Database& db, std::string_view name, const Value& value, FieldType type)
{
    (void)db.CreateProperty(name, type, value);
}

// The test both primitives use to return an error instead of showing it; OptionsDamaged keeps the
// number, so a wrapped error still passes it.
bool IsDamage(const dao::Error& error) { return error.Number == dao::ErrorNumber::DatabaseCorrupt; }

namespace {

// The primitives' work, with a damaged file returned instead of shown.
dao::Status WriteDBProp(dao::Database& db, std::string_view name, Value& value, FieldType type,
                        const Value& defaultValue, shared::UserInterface& ui)
{
    // The value is changed in place, so the caller sees the default that was written.
    if ((type == FieldType::Text || type == FieldType::Boolean) &&
        (value.IsNull() || (value.IsText() && value.AsText().empty())))
        value = defaultValue;
    auto st = db.SetProperty(name, value);
    if (st)
        return {};
    // A damaged file is returned before anything else is tried, so no property is created in it.
    if (IsDamage(st.error()))
        return st;
    // A missing property is expected and silent, while any other error is shown. In both cases
    // creation with the value is then tried, its failure is ignored, and the result is success.
    if (st.error().Number != dao::ErrorNumber::PropertyNotFound)
        ShowDAOErrors(ui, st.error());
    CreateDBProp(db, name, value, type);
    return {};
}

// Gives the stored value, or the default for a missing property, which is also created; only a
// damaged file fails.
dao::Result<Value> ReadDBProp(dao::Database& db, std::string_view name, const Value& defaultValue, FieldType type,
                              shared::UserInterface& ui)
{
    Value v;
    auto prop = db.GetProperty(name);
    if (prop) {
        v = prop->Val;
    } else {
        if (IsDamage(prop.error()))
            return tl::unexpected(prop.error());
        if (prop.error().Number == dao::ErrorNumber::PropertyNotFound)
            CreateDBProp(db, name, defaultValue, type);
        else
            ShowDAOErrors(ui, prop.error());
        v = defaultValue;
    }
    // Applies to defaults as well: DBName's default "none" reads as "", and SaveKVOptions stores
    // an empty DBName as "none" again, so the two round-trip.
    if (type == FieldType::Text && v.IsText() && v.AsText() == "none")
        v = Value(std::string());
    return v;
}

// Keeps the engine's error number so IsDamage still recognises the wrapped error, and puts the
// operation's wording ahead of the engine's description.
dao::Error OptionsDamaged(const dao::Error& cause, const std::string& what)
{
    return dao::Error{cause.Number,
                      "The database has errors: its options could not be " + what + ".\n" + cause.Description};
}

} // namespace

// The shown form of WriteDBProp: a damaged file is shown too, and the caller gets no result.
void SetDBProp(dao::Database& db, std::string_view name, Value& value, FieldType type, const Value& defaultValue,
               shared::UserInterface& ui)
{
    if (auto st = WriteDBProp(db, name, value, type, defaultValue, ui); !st)
        ShowDAOErrors(ui, st.error());
}

// On a damaged file the error is shown and the default returned, unlike GetDBPropUnlessDamaged.
Value GetDBProp(dao::Database& db, std::string_view name, const Value& defaultValue, FieldType type,
                shared::UserInterface& ui)
{
    auto read = ReadDBProp(db, name, defaultValue, type, ui);
    if (read)
        return *read;
    ShowDAOErrors(ui, read.error());
    return defaultValue;
}

dao::Result<Value> GetDBPropUnlessDamaged(dao::Database& db, std::string_view name, const Value& defaultValue,
                                          FieldType type, shared::UserInterface& ui)
{
    auto read = ReadDBProp(db, name, defaultValue, type, ui);
    if (!read)
        return tl::unexpected(OptionsDamaged(read.error(), "read"));
    return read;
}

// Not all or nothing: a damaged file stops at the failing option, and the options written before
// it stay written.
dao::Status SaveKVOptions(dao::Database& db, KVOptions& options, shared::TableView currentView,
                          shared::UserInterface& ui)
{
    Value view(static_cast<int>(currentView));
    // ViewTable is Integer, so its null default is never used.
    if (auto st = WriteDBProp(db, "ViewTable", view, FieldType::Integer, Value(), ui); !st)
        return tl::unexpected(OptionsDamaged(st.error(), "written"));
    for (const Option& opt : Options()) {
        Value v = FieldValue(options, opt);
        if (auto st = WriteDBProp(db, opt.Key, v, opt.Type, DynamicValue(opt.DynamicDefault, opt.StoredWhenEmpty), ui);
            !st)
            return tl::unexpected(OptionsDamaged(st.error(), "written"));
        // Runs after each write, so text fields that were written as defaults keep those defaults
        // in the record.
        StoreBack(options, opt, v);
    }
    return {};
}

dao::Status LoadKVOptions(dao::Database& db, KVOptions& options, shared::TableView& currentView,
                          shared::UserInterface& ui)
{
    // Read whole before anything is taken: a damaged file leaves the options in memory as they were.
    KVOptions read = options;
    // A missing ViewTable reads as 1 and is created as 1.
    auto view = GetDBPropUnlessDamaged(db, "ViewTable", Value(1), FieldType::Integer, ui);
    if (!view)
        return tl::unexpected(view.error());
    // Regular and Map Statistics are never restored: they are slow to draw at start.
    std::int16_t v = 1;
    // A value that FitNumber refuses (null, not numeric, outside the 16-bit range) or that lies
    // outside 1..6 gives view 1.
    if (!FitNumber(*view, v) || v < 1 || v > 6)
        v = 1;
    // HTMLDir is read ahead of the table and skipped in the loop, so it is read, and created, only
    // once; its "none" default reads as "".
    auto htmlDir = GetDBPropUnlessDamaged(db, "HTMLDir", Value("none"), FieldType::Text, ui);
    if (!htmlDir)
        return tl::unexpected(htmlDir.error());
    read.HTMLDir = htmlDir->AsText();
    for (const Option& opt : Options()) {
        if (opt.Key == "HTMLDir")
            continue;
        auto value =
            GetDBPropUnlessDamaged(db, opt.Key, DynamicValue(opt.DynamicDefault, opt.ReadWhenMissing), opt.Type, ui);
        if (!value)
            return tl::unexpected(value.error());
        AssignField(read, opt, *value);
    }
    // Validation works on the copy, so its folder changes are part of the one replacement.
    ValidationOfKVOptions(read);
    options = std::move(read);
    // currentView is set only after the record, once nothing can fail.
    currentView = static_cast<shared::TableView>(v);
    return {};
}

void ValidationOfKVOptions(KVOptions& options)
{
    // Both put back fixed values: a GraphRes of 10 becomes 400, and a MaxGraphPlayer of 1 becomes
    // 16, not the member default 20.
    if (options.GraphRes < 20)
        options.GraphRes = 400;
    if (options.MaxGraphPlayer < 2)
        options.MaxGraphPlayer = 16;
    // A path the file system fails to look at ends the checks, as a failing folder test did. One
    // that this user may not look at is another account's: its HTML folder stays (an export there
    // says why it cannot write), its data and log folders are of no use to this user.
    const Look html = LookAt(options.HTMLDir);
    // Refused keeps HTMLDir; Gone and Failed clear it.
    if (html == Look::Gone || html == Look::Failed)
        options.HTMLDir.clear();
    if (html == Look::Failed)
        return;
    const Look data = LookAt(options.DataDir);
    // A refused or missing data folder, or one this user cannot make files in, falls back to
    // AppDir().
    if (data != Look::There || !IsWritableFolder(options.DataDir))
        options.DataDir = AppDir();
    if (data == Look::Failed)
        return;
    const Look log = LookAt(options.LogDir);
    // Falls back to AppDir(), with its trailing "/"; a file that is there passes both tests and
    // stays.
    if (log != Look::There || !CanLookInto(options.LogDir))
        options.LogDir = AppDir();
}

// W_OK and X_OK together are needed to make an entry in a folder; a read-only file system also
// fails the call.
bool IsWritableFolder(const std::string& path)
{
    // The error code keeps is_directory from throwing; a failure reads as not a folder.
    std::error_code ec;
    // The effective ids decide, as they decide whether a file can be made there.
    return !path.empty() && fs::is_directory(path, ec) &&
           ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool CanLookInto(const std::string& path)
{
    std::error_code ec;
    // An empty, missing or non-folder path passes; whether it exists is left to the caller's
    // LookAt.
    if (path.empty() || !fs::is_directory(path, ec))
        return true;
    // R_OK to list and X_OK to enter, judged by the effective ids.
    return ::faccessat(AT_FDCWD, path.c_str(), R_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace store
