#pragma once
// Reading a table by an index that may lie outside it (ids and rows come from stored data).

#include "shared/Types.h"

#include <cstddef>
#include <vector>

namespace views {

// The entry at i, a value-initialised one outside the table.
template <typename T>
T ValueAt(const std::vector<T>& v, shared::Index i)
{
    return i >= 0 && i < static_cast<shared::Index>(v.size()) ? v[static_cast<std::size_t>(i)] : T{};
}

// The entry at i is set; false outside the table.
template <typename T>
bool At(const std::vector<T>& v, shared::Index i)
{
    return i >= 0 && i < static_cast<shared::Index>(v.size()) && v[static_cast<std::size_t>(i)];
}

} // namespace views
