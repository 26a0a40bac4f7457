/*
 * Runs the Display Config window. The GridView shows grid_, and every edit goes through a store
 * function on program_.Collection(). On success, UpdateDisplay refills the whole grid from the
 * collection, so the table always shows what is stored. Reported turns a failed result into a
 * message on ui_. Form_Unload runs at most once, guarded by closed_. It is skipped entirely while
 * the collection is leaving, and otherwise ends by calling OnClosed.
 */
#include "dialogs/ConfigDisplay.h"

#include "store/DisplayConfig.h"
#include "views/CategoryMenus.h"
#include "views/DisplayConfigGrid.h"
#include "views/MapStatsView.h"
#include "widgets/Conversions.h"
#include "widgets/GridView.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace dialogs {

namespace {

// The returned function measures text in the widget's font, adds 8 pixels of margin and converts
// to twips. It keeps its own copy of the metrics, so it stays usable after this call returns.
views::TextWidthFunction WidthIn(const QWidget& widget)
{
    const QFontMetrics metrics(widget.font());
    return [metrics](std::string_view text) {
        return widgets::PixelsToTwips(
            metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) + 8);
    };
}

} // namespace

frmConfigDisplay::frmConfigDisplay(program::Program& program, shared::UserInterface& ui, widgets::Dialogs& dialogs,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window), program_(program), ui_(ui), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("frmConfigDisplay"));
    setWindowTitle(QStringLiteral("Display Config"));
    setAttribute(Qt::WA_DeleteOnClose);

    view_ = new widgets::GridView(grid_, this);
    view_->setObjectName(QStringLiteral("flxDisplay"));
    up_ = new QPushButton(QStringLiteral("Up"), this);
    up_->setObjectName(QStringLiteral("cmdUpDown0"));
    down_ = new QPushButton(QStringLiteral("Down"), this);
    down_->setObjectName(QStringLiteral("cmdUpDown1"));
    auto* note = new QLabel(QString::fromUtf8(store::DisplayLimitsNote), this);
    note->setWordWrap(true);
    // Up, Down and the limits note share one fixed width of 1500 twips.
    const int sideWidth = widgets::TwipsToPixels(1500);
    for (QWidget* widget : std::initializer_list<QWidget*>{up_, down_, note})
        widget->setFixedWidth(sideWidth);

    auto* side = new QVBoxLayout;
    side->addStretch(1);
    side->addWidget(up_);
    side->addWidget(down_);
    side->addWidget(note);
    side->addStretch(1);
    auto* layout = new QGridLayout(this);
    layout->addWidget(view_, 0, 0);
    layout->addLayout(side, 0, 1);
    layout->setColumnStretch(0, 1);

    connect(view_, &widgets::GridView::Clicked, this, &frmConfigDisplay::flxDisplay_Click);
    connect(view_, &widgets::GridView::DoubleClicked, this, &frmConfigDisplay::flxDisplay_DblClick);
    connect(up_, &QPushButton::clicked, this, [this] { cmdUpDown_Click(0); });
    connect(down_, &QPushButton::clicked, this, [this] { cmdUpDown_Click(1); });

    // Form_Load: 5580 twips high, wide enough for the five columns, centred.
    resize(widgets::TwipsToPixels(7300), widgets::TwipsToPixels(5580));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The selection starts on row 1 before the first fill.
    grid_.Row = 1;
    UpdateDisplay();
}

frmConfigDisplay::~frmConfigDisplay() = default;

// The result converts to bool and carries error() on failure. On success it returns true;
// otherwise it shows the error's Description and returns false, so callers can stop.
template <typename Result>
bool frmConfigDisplay::Reported(const Result& result)
{
    if (result)
        return true;
    ui_.Message(result.error().Description);
    return false;
}

void frmConfigDisplay::UpdateDisplay()
{
    // The grid is rebuilt from the collection each time, and the focus goes back to it for the
    // next click.
    views::FillDisplayConfigGrid(grid_, program_.Collection(), WidthIn(*this));
    view_->Refresh();
    view_->setFocus();
}

void frmConfigDisplay::flxDisplay_Click()
{
    // Only a click on a single cell asks for a limit; a selection stretched over several cells
    // does nothing.
    if (grid_.ColSel != grid_.Col || grid_.RowSel != grid_.Row)
        return;
    if (grid_.Col == views::DisplayConfigColumn::Min)
        SetNewMinDisp(grid_.Row);
    else if (grid_.Col == views::DisplayConfigColumn::Max)
        SetNewMaxDisp(grid_.Row);
}

void frmConfigDisplay::flxDisplay_DblClick()
{
    store::Collection& c = program_.Collection();
    // A row with no category gives 0, so only a category's Visible or Total cell is toggled. The
    // table is redrawn in every case.
    const shared::Id type = views::DisplayConfigTypeOfRow(c, grid_.Row);
    if (type > 0) {
        if (grid_.Col == views::DisplayConfigColumn::Visible)
            Reported(store::ToggleTypeDisplay(c, type));
        else if (grid_.Col == views::DisplayConfigColumn::Total)
            Reported(store::ToggleTypeAvOrSum(c, type));
    }
    UpdateDisplay();
}

void frmConfigDisplay::cmdUpDown_Click(int index)
{
    const views::Index row = grid_.Row;
    // A row without a category cannot be moved; index 0 moves up by one row, index 1 down.
    if (views::DisplayConfigTypeOfRow(program_.Collection(), row) == 0)
        return;
    const auto moved = store::MoveTypeOfScore(program_.Collection(), row, index == 0 ? -1 : 1);
    // A failure is reported, and a move that leaves the row where it is (the first or last
    // category) needs no redraw.
    if (!Reported(moved) || *moved == row)
        return;
    // The moved category stays selected, so further clicks move it on.
    grid_.Row = *moved;
    grid_.RowSel = *moved;
    // Keeping the selection on one cell means a following click on Min or Max still asks for a
    // limit.
    grid_.ColSel = grid_.Col;
    UpdateDisplay();
}

void frmConfigDisplay::SetNewMinDisp(views::Index row)
{
    store::Collection& c = program_.Collection();
    const shared::Id type = views::DisplayConfigTypeOfRow(c, row);
    if (type == 0)
        return;
    // InputBox gives no value when cancelled. The prompt names the category through its type id
    // used as an index into TypeOfScoreNames.
    const std::optional<std::string> answer = dialogs_.InputBox(
        store::MinimumValuePrompt(c.TypeOfScoreNames[static_cast<std::size_t>(type)]), store::SetMinimumTitle, "");
    if (!answer)
        return;
    // Only a value that was actually stored redraws the table; a failure has already been
    // reported.
    const auto stored = store::SetTypeDispMin(c, type, *answer);
    if (Reported(stored) && *stored)
        UpdateDisplay();
}

void frmConfigDisplay::SetNewMaxDisp(views::Index row)
{
    store::Collection& c = program_.Collection();
    const shared::Id type = views::DisplayConfigTypeOfRow(c, row);
    if (type == 0)
        return;
    const std::optional<std::string> answer = dialogs_.InputBox(
        store::MaximumValuePrompt(c.TypeOfScoreNames[static_cast<std::size_t>(type)]), store::SetMaximumTitle, "");
    if (!answer)
        return;
    // The same steps as SetNewMinDisp, for the upper limit.
    const auto stored = store::SetTypeDispMax(c, type, *answer);
    if (Reported(stored) && *stored)
        UpdateDisplay();
}

void frmConfigDisplay::closeEvent(QCloseEvent* event)
{
    // The closing steps run before Qt's own close handling.
    Form_Unload();
    QWidget::closeEvent(event);
}

void frmConfigDisplay::Form_Unload()
{
    // A second close, or a close after the first, finds closed_ set and does nothing.
    if (closed_)
        return;
    closed_ = true;
    // The collection goes (another opening, File > New, Quit): every change is stored already and
    // its table is not worth drawing again. Storing it all once more would only mark it changed
    // after the question about saving was answered.
    if (program_.Collection().Leaving)
        return;
    // The order is fixed: store the order, check the category menu, show the Ranking view, and
    // only then call OnClosed, so the main window draws the final state.
    Reported(store::SaveTypeOfScoreOrder(program_.Collection()));
    views::CheckDisplayCategoryMenu(program_.View());
    // The columns, their order and the rows within the limits are settled by a calculation: the
    // Ranking view that follows draws them.
    views::ShowRankingAfterEditor(program_.View());
    if (OnClosed)
        OnClosed();
}

} // namespace dialogs
