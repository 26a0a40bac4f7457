#include "logimport/ImportContext.h"

#include "store/MapWriter.h"
#include "store/Registration.h"

namespace logimport {

// Turns a store result into an outcome and gives ImportStore default weapon and map writers that
// forward to the store functions on the collection.
StoreOutcome OutcomeOf(const store::dao::Result<shared::Id>& result)
{
    // A failure without a description names its number, for example "database error 19", so an
    // outcome's Error is never empty on failure.
    if (!result)
        return {0, result.error().Description.empty() ? "database error " + std::to_string(result.error().Number)
                                                      : result.error().Description};
    return {*result, ""};
}

StoreOutcome ImportStore::AddWeaponToWeaponDataBase(store::Collection& collection, const std::string& name)
{
    return OutcomeOf(store::AddWeaponToWeaponDataBase(collection, name));
}

StoreOutcome ImportStore::StoreMap(store::Collection& collection, const store::NewMap& map,
                                   const std::vector<shared::FragRecord>& frags)
{
    // The lambda captures frags by reference and always hands them back as a successful result, so
    // the frag rows are never the cause of a failure here.
    return OutcomeOf(store::StoreMap(collection, map,
                                     [&]() -> store::dao::Result<std::vector<shared::FragRecord>> { return frags; }));
}

} // namespace logimport
