#pragma once
// Progress of long work on a QProgressBar, which counts in int while the work counts in long long.

class QProgressBar;

namespace widgets {

// What the bar does while there is no count (max 0 or less).
enum class IdleBar {
    Hidden, // the bar goes out of sight
    Empty,  // the bar stays, empty
};

// Shows value of max on the bar (value kept within 0 .. max). A count beyond the bar's range is
// scaled down, value and max together, so that the bar shows the same share.
void ShowProgress(QProgressBar& bar, long long value, long long max, IdleBar idle);

} // namespace widgets
