#include "views/ViewDrawing.h"

#include "shared/Text.h"

#include <algorithm>

namespace views {

const std::string& CategoryName(const store::Collection& collection, Id typeId)
{
    static const std::string none;
    return typeId >= 0 && typeId < static_cast<Id>(collection.TypeOfScoreNames.size())
               ? collection.TypeOfScoreNames[static_cast<std::size_t>(typeId)]
               : none;
}

const std::string& RowName(const store::Collection& collection, Index row)
{
    static const std::string none;
    return row >= 0 && row < static_cast<Index>(collection.PlayerNames.size())
               ? collection.PlayerNames[static_cast<std::size_t>(row)]
               : none;
}

double MeasuredWidth(const MainControls& controls, std::string_view text, double margin)
{
    return static_cast<double>(shared::RoundHalfEven(controls.MeasureText(text) + margin));
}

DrawingProgress::DrawingProgress(shared::UserInterface& ui, Index rows) : ui_(ui)
{
    if (rows <= 200)
        return;
    shown_ = true;
    step_ = std::max<Index>(shared::RoundHalfEven(static_cast<double>(rows) / 10.0), 1);
    // The bar's maximum is a whole number: 1.1 times the rows, the fraction dropped.
    max_ = static_cast<long long>(static_cast<float>(rows) * 1.1f);
    ui_.Progress(0, max_);
    ui_.StatusText("Building Display ...");
    ui_.ProcessEvents();
}

void DrawingProgress::Step(Index done)
{
    if (shown_ && done % step_ == 0)
        ui_.Progress(done, max_);
}

void DrawingProgress::Finish()
{
    ui_.StatusText("Ready");
    ui_.Progress(0, 0);
}

} // namespace views
