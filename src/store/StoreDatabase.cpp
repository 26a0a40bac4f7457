/*
 * Runs a database's steps in one transaction, inserts a row and reads back its new id, and reads a
 * single number from a query. It also matches field names case-blind and names a map's frag table.
 * Stored integers, reals and text convert to int32 without ever failing: empty, unparsable,
 * non-finite or out-of-range values all become 0.
 */
#include "store/StoreDatabase.h"

#include "shared/Text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace store {

namespace {

// Out-of-range values give 0, not a clamped value: 3000000000 becomes 0, not 2147483647.
std::int32_t InRange(std::int64_t v)
{
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(v);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::int32_t DoubleToInt32(double d)
{
    // The 4e9 bound lies above the int32 maximum, so it keeps huge values out of the rounding
    // without changing any result.
    if (!std::isfinite(d) || std::fabs(d) > 4e9)
        return 0;
    return InRange(shared::RoundHalfEven(d));
}

} // namespace

dao::Status InTransaction(dao::Database& db, const std::function<dao::Status()>& steps)
{
    // A failed begin returns before steps run, so nothing is rolled back.
    if (auto begun = db.BeginTrans(); !begun)
        return begun;
    dao::Status done = steps();
    if (done)
        done = db.CommitTrans();
    // Reached when the steps or the commit fail; the rollback's own result is dropped, so the
    // caller sees the first failure.
    if (!done)
        (void)db.Rollback();
    return done;
}

dao::Result<shared::Id> InsertRow(dao::Database& db, std::string_view sql, const std::vector<dao::Value>& params)
{
    auto done = db.Execute(sql, params);
    if (!done)
        return tl::unexpected(done.error());
    auto id = QueryLong(db, "SELECT last_insert_rowid()");
    if (!id)
        return tl::unexpected(id.error());
    // QueryLong gives 0 when no row comes back, so this check turns a missing id into an error
    // too.
    if (*id <= 0 || *id > std::numeric_limits<shared::Id>::max())
        return dao::Fail(dao::ErrorNumber::NumericOverflow, "The database gave the new row an id out of range.");
    return static_cast<shared::Id>(*id);
}

dao::Result<std::int64_t> QueryLong(const dao::Database& db, std::string_view sql,
                                    const std::vector<dao::Value>& params)
{
    auto rows = db.Query(sql, params);
    if (!rows)
        return tl::unexpected(rows.error());
    // No row or no column reads as 0, not as a failure.
    if (rows->Rows.empty() || rows->Rows.front().empty())
        return 0;
    return rows->Rows.front().front().AsLong();
}

bool HasField(const std::vector<dao::FieldDef>& fields, std::string_view name)
{
    for (const auto& f : fields)
        if (shared::EqualsCaseBlind(f.Name, name))
            return true;
    return false;
}

// Id 12 uses the table "12".
std::string FragTableName(shared::Id mapId) { return std::to_string(mapId); }

namespace {

std::int32_t TextToInt32(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    // std::from_chars takes no leading '+', so " +7 " is cut down to "7" first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return 0;
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc() && end == text.data() + text.size())
        return InRange(v);
    // Tried only when the whole text is no int64 (or overflows it); fixed format takes no
    // exponent, so "1e3" gives 0.
    double d = 0;
    auto [dend, dec] = std::from_chars(text.data(), text.data() + text.size(), d, std::chars_format::fixed);
    if (dec == std::errc() && dend == text.data() + text.size())
        return DoubleToInt32(d);
    return 0;
}

} // namespace

std::int32_t ToInt32(const dao::Value& value)
{
    const auto& raw = value.Raw();
    if (const auto* i = std::get_if<std::int64_t>(&raw))
        return InRange(*i);
    if (const auto* d = std::get_if<double>(&raw))
        return DoubleToInt32(*d);
    if (const auto* s = std::get_if<std::string>(&raw))
        return TextToInt32(*s);
    // Any other alternative, such as a null, reads as 0.
    return 0;
}

std::int32_t ToInt32(const dao::RowView& row, int column)
{
    switch (row.KindOf(column)) {
    case dao::RowView::Kind::Integer: return InRange(row.Integer(column));
    case dao::RowView::Kind::Double: return DoubleToInt32(row.Double(column));
    case dao::RowView::Kind::Text: return TextToInt32(row.Text(column));
    default: return 0;
    }
}

} // namespace store
