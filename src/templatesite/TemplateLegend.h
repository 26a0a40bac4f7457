#pragma once
// "legend.html": what the built-in types of score mean, and each user formula as readable text.

#include "shared/Types.h"
#include "store/Collection.h"

#include <string>

namespace templatesite {

struct TemplateSiteRun;

// The elements of the formula with that category id, in slot order, each as a blank and its
// piece ("Frags", "100", "*", "Kills with Railgun", "(", ...): the text starts with a blank,
// and a formula without elements gives empty text. Category and weapon names come from logs:
// they are escaped for the page.
std::string FormularToText(const store::Collection& collection, shared::Id formularId);

// Writes "legend.html", framed by its own template pair (kind 11). Formula names are escaped.
// False when the page could not be written.
bool WriteLegendPage(TemplateSiteRun& run);

} // namespace templatesite
