/*
 * Maps a long long count onto QProgressBar's int range.
 */
#include "widgets/ProgressBar.h"

#include <QProgressBar>

#include <algorithm>
#include <climits>

namespace widgets {

void ShowProgress(QProgressBar& bar, long long value, long long max, IdleBar idle)
{
    if (idle == IdleBar::Hidden) {
        bar.setVisible(max > 0);
        if (max <= 0)
            return;
    }
    long long shownMax = max > 0 ? max : 100;
    long long shownValue = max > 0 ? std::clamp(value, 0LL, max) : 0;
    // Halving both keeps their share. For example, 2,500,000,000 of 5,000,000,000 becomes
    // 625,000,000 of 1,250,000,000.
    while (shownMax > INT_MAX) {
        shownMax /= 2;
        shownValue /= 2;
    }
    bar.setRange(0, static_cast<int>(shownMax));
    bar.setValue(static_cast<int>(shownValue));
}

} // namespace widgets
