/*
 * Edits how the score categories are displayed: their order, whether each is shown, whether its
 * total is an average or a sum, and its minimum and maximum limits. Each change is made in memory
 * first, and then the category's TypeOfScore row is written from memory. When the write fails,
 * memory is put back; only on success is DataBaseChanged set. A move and a save of the whole order
 * write their rows inside one InTransaction. Ids and positions run from 1 to LastTypeOfScoreID and
 * must fit the vectors they index.
 */
#include "store/DisplayConfig.h"

#include "shared/Text.h"
#include "store/StoreDatabase.h"

#include <limits>

namespace store {

namespace {

std::size_t At(shared::Index i) { return static_cast<std::size_t>(i); }

bool IsCategory(const Collection& c, shared::Id id)
{
    // Index 0 is never a category, and the id must index all four per-category vectors, so a short
    // vector makes the id unknown.
    return id >= 1 && id <= c.LastTypeOfScoreID && At(id) < c.TypeDisplay.size() && At(id) < c.TypeAvOrSum.size() &&
           At(id) < c.TypeDispMin.size() && At(id) < c.TypeDispMax.size();
}

bool IsPosition(const Collection& c, shared::Index position)
{
    return position >= 1 && position <= c.LastTypeOfScoreID && At(position) < c.TypeOrder.size();
}

// The row of category id as memory holds it, shown at position; a category at no position (0)
// keeps the position its row has.
dao::Status WriteRow(Collection& c, shared::Index position, shared::Id id)
{
    // An unknown id writes nothing and counts as success.
    if (!IsCategory(c, id))
        return {};
    const std::size_t k = At(id);
    // A null first parameter (position 0) makes coalesce keep the stored TypeOfScoreOrder; the
    // other four columns always take the values memory holds.
    auto stored = c.DB.Execute(
        "UPDATE TypeOfScore SET TypeOfScoreOrder = coalesce(?1, TypeOfScoreOrder), "
        "Display = ?2, TypeOfScoreAvOrSumTotal = ?3, TypeOfScoreDispMin = ?4, "
        "TypeOfScoreDispMax = ?5 WHERE TypeOfScoreID = ?6",
        {position > 0 ? dao::Value(static_cast<std::int64_t>(position)) : dao::Value(),
         dao::Value(bool(c.TypeDisplay[k])), dao::Value(static_cast<std::int64_t>(c.TypeAvOrSum[k])),
         dao::Value(static_cast<std::int64_t>(c.TypeDispMin[k])),
         dao::Value(static_cast<std::int64_t>(c.TypeDispMax[k])), dao::Value(static_cast<std::int64_t>(id))});
    if (!stored)
        return tl::unexpected(stored.error());
    return {};
}

// The display position of category id; 0 when it has none.
shared::Index PositionOf(const Collection& c, shared::Id id)
{
    // Positions are scanned upward from 1 and the scan stops at the first invalid one.
    for (shared::Index p = 1; IsPosition(c, p); ++p)
        if (c.TypeOrder[At(p)] == id)
            return p;
    return 0;
}

// Changes category id in memory and stores its row; puts memory back when the row is refused.
template <typename Change, typename Undo>
dao::Status ChangeCategory(Collection& c, shared::Id id, Change change, Undo undo)
{
    if (!IsCategory(c, id))
        return dao::Fail(dao::ErrorNumber::ItemNotFound, "There is no category " + std::to_string(id) + ".");
    change();
    // The row is written at the category's current position, so its stored order is rewritten
    // along with the changed value.
    if (auto st = WriteRow(c, PositionOf(c, id), id); !st) {
        undo();
        return st;
    }
    c.DataBaseChanged = true;
    return {};
}

dao::Result<bool> SetLimit(Collection& c, shared::Id id, std::string_view answer, std::vector<std::int32_t>& limits)
{
    const std::optional<std::int32_t> limit = ReadLimitAnswer(answer);
    // False means the answer was no usable number; nothing was changed or written.
    if (!limit)
        return false;
    // The old value is read only for a known id; for an unknown one ChangeCategory fails before
    // either lambda runs.
    const std::int32_t before = IsCategory(c, id) ? limits[At(id)] : 0;
    auto changed = ChangeCategory(
        c, id, [&] { limits[At(id)] = *limit; }, [&] { limits[At(id)] = before; });
    if (!changed)
        return tl::unexpected(changed.error());
    return true;
}

} // namespace

std::string MinimumValuePrompt(std::string_view categoryName)
{
    return "Type the minimum value for players to be displayed in the category " + std::string(categoryName) + ":";
}

std::string MaximumValuePrompt(std::string_view categoryName)
{
    return "Type the maximum value for players to be displayed in the category " + std::string(categoryName) + ":";
}

dao::Result<shared::Index> MoveTypeOfScore(Collection& c, shared::Index position, int direction)
{
    if (!IsPosition(c, position))
        return tl::unexpected(dao::Error{dao::ErrorNumber::ItemNotFound,
                                         "There is no display position " + std::to_string(position) + "."});
    // Any negative direction moves one step up and any other, zero included, one step down; for
    // example, position 3 with direction -1 pairs with position 2.
    const shared::Index other = position + (direction < 0 ? -1 : 1);
    // At either end the position comes back unchanged: nothing is written, and this is not an
    // error.
    if (!IsPosition(c, other))
        return position;
    std::swap(c.TypeOrder[At(position)], c.TypeOrder[At(other)]);
    auto stored = InTransaction(c.DB, [&]() -> dao::Status {
        if (auto st = WriteRow(c, position, c.TypeOrder[At(position)]); !st)
            return st;
        return WriteRow(c, other, c.TypeOrder[At(other)]);
    });
    if (!stored) {
        // Swapping again restores the in-memory order when either row could not be written.
        std::swap(c.TypeOrder[At(position)], c.TypeOrder[At(other)]);
        return tl::unexpected(stored.error());
    }
    c.DataBaseChanged = true;
    return other;
}

dao::Status ToggleTypeDisplay(Collection& c, shared::Id id)
{
    auto flip = [&] { c.TypeDisplay[At(id)] = !c.TypeDisplay[At(id)]; };
    return ChangeCategory(c, id, flip, flip);
}

dao::Status ToggleTypeAvOrSum(Collection& c, shared::Id id)
{
    // Sum becomes average, and any other stored value becomes sum; the undo restores the exact old
    // value.
    const std::int32_t before = IsCategory(c, id) ? c.TypeAvOrSum[At(id)] : 0;
    const auto average = static_cast<std::int32_t>(shared::TypeOfScoreAvOrSumTotal::Average);
    const auto sum = static_cast<std::int32_t>(shared::TypeOfScoreAvOrSumTotal::Sum);
    return ChangeCategory(
        c, id, [&] { c.TypeAvOrSum[At(id)] = before == sum ? average : sum; }, [&] { c.TypeAvOrSum[At(id)] = before; });
}

std::optional<std::int32_t> ReadLimitAnswer(std::string_view answer)
{
    // Only spaces and tabs are trimmed, from both ends.
    auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
    while (!answer.empty() && blank(answer.front()))
        answer.remove_prefix(1);
    while (!answer.empty() && blank(answer.back()))
        answer.remove_suffix(1);
    // The whole answer must be one number: a sign, digits, a point and digits.
    std::size_t pos = 0;
    // For " -12.5 ", trimming leaves "-12.5": a sign, three digits and one point, so the answer is
    // accepted and rounds half-even to -12. A lone "+" or "." has no digits, and a second point is
    // refused.
    if (pos < answer.size() && (answer[pos] == '+' || answer[pos] == '-'))
        ++pos;
    std::size_t digits = 0;
    bool point = false;
    for (; pos < answer.size(); ++pos) {
        if (answer[pos] >= '0' && answer[pos] <= '9')
            ++digits;
        else if (answer[pos] == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    const std::int64_t n = shared::RoundHalfEven(shared::LeadingNumber(answer));
    // A rounded value outside the int32 range is refused rather than truncated.
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(n);
}

dao::Result<bool> SetTypeDispMin(Collection& c, shared::Id id, std::string_view answer)
{
    return SetLimit(c, id, answer, c.TypeDispMin);
}

dao::Result<bool> SetTypeDispMax(Collection& c, shared::Id id, std::string_view answer)
{
    return SetLimit(c, id, answer, c.TypeDispMax);
}

dao::Status SaveTypeOfScoreOrder(Collection& c)
{
    auto stored = InTransaction(c.DB, [&]() -> dao::Status {
        // Every valid position is written with the category memory holds there, starting from 1.
        for (shared::Index i = 1; IsPosition(c, i); ++i)
            if (auto st = WriteRow(c, i, c.TypeOrder[At(i)]); !st)
                return st;
        return {};
    });
    // A failed transaction leaves DataBaseChanged as it was.
    if (stored)
        c.DataBaseChanged = true;
    return stored;
}

} // namespace store
