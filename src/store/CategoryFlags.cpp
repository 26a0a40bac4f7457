/*
 * Writes each category's Display and SortBy flags from the in-memory TypeOfScore table into the
 * open database, with one UPDATE per category id.
 */
#include "store/CategoryFlags.h"

namespace store {

dao::Status SaveDispCateAndSortBy(Collection& c)
{
    for (shared::Id id = 1; id <= c.LastTypeOfScoreID; ++id) {
        const auto k = static_cast<std::size_t>(id);
        // An id past the end of TypeDisplay is stored as not shown.
        const bool shown = k < c.TypeDisplay.size() && c.TypeDisplay[k];
        auto stored =
            c.DB.Execute("UPDATE TypeOfScore SET Display = ?1, SortBy = ?2 WHERE TypeOfScoreID = ?3",
                         {dao::Value(shown), dao::Value(id == c.SortByTypeOfScore), dao::Value(static_cast<int>(id))});
        // Rows already updated stay written, and no later row is touched.
        if (!stored)
            return tl::unexpected(stored.error());
    }
    return {};
}

} // namespace store
