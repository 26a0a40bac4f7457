#pragma once

#include "stats/graph/GraphWindowState.h"

namespace graphs {

// What the graphs window keeps while the program runs: a window closed and opened again starts
// with the "Add" entries as they were.
using GraphsKept = stats::graph::AddedLines;

} // namespace graphs
