#pragma once
// The hourglass over the whole program while an operation runs, for as long as the object lives.

namespace widgets {

class BusyCursor
{
public:
    enum class Shown {
        WithNextEvents, // appears once the window handles its events again
        AtOnce,         // pending events run first, so that it appears before the work starts
    };
    explicit BusyCursor(Shown shown = Shown::WithNextEvents);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Puts the cursor back before the object goes (before a message about the work's outcome);
    // nothing when it is back already.
    void Release();

private:
    bool busy_ = true;
};

} // namespace widgets
