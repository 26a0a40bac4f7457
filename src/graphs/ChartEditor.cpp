/*
 * Builds a three-tab dialog (Chart, Series, Axes) over a copy of the chart's settings, made once
 * in the constructor from the chart's model and the ranges its value axes show. Each box starts
 * from settings_ and writes its changes straight back into settings_ through a lambda, so
 * Settings() reads what the boxes hold. The series boxes edit whichever row the list has current,
 * and ShowSeries refills them while showing_ keeps their handlers from writing back. Each axis
 * group is bound by reference to the settings_ axis it edits. accept closes only when
 * stats::graph::SettingsProblem finds nothing, and colours are chosen through the injected
 * Dialogs.
 */
#include "graphs/ChartEditor.h"

#include <QAbstractAxis>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace graphs {

namespace {

using stats::graph::AxisRange;
using stats::graph::AxisSettings;
using stats::graph::Rgb;

// Wide enough for any category's values; the axis ends need no more than two decimals.
constexpr double AxisLimit = 1e9;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Alpha is dropped, and each Qt channel (0 to 255) fits a byte.
Rgb ToRgb(const QColor& colour)
{
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

// A 16 by 16 pixmap filled with the colour, with a 1-pixel grey frame drawn from 0 to 15 so it
// stays inside the pixmap.
QIcon Swatch(const Rgb& rgb)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Colour(rgb));
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

// A series without a title is named by its place, as the legend would leave it blank.
QString SeriesName(const stats::graph::SeriesSettings& series, int row)
{
    // row counts from 0, so row 0 without a title reads "Series 1".
    return series.Title.empty() ? QStringLiteral("Series %1").arg(row + 1) : Text(series.Title);
}

// An empty AxisRange when the chart has no value axis in that orientation.
AxisRange ShownRange(const ChartView& chart, Qt::Orientation orientation)
{
    const QValueAxis* axis = ValueAxisOf(*chart.chart(), orientation);
    if (axis == nullptr)
        return {};
    return {axis->min(), axis->max()};
}

// Returns the widget it was given, so it can be created and named in one expression.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

QPlainTextEdit* TextBox(const char* name)
{
    auto* box = Named(new QPlainTextEdit, name);
    // Tab moves the focus instead of typing a tab character.
    box->setTabChangesFocus(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Four lines plus 10 pixels of margin; a line spacing of 16 gives 74 pixels.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * 4 + 10);
    return box;
}

// As wide as its text: a stretched button reads as a field.
QPushButton* ColourButton(const char* name)
{
    auto* button = Named(new QPushButton(QStringLiteral("Colour...")), name);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QDoubleSpinBox* AxisEnd(const char* name)
{
    auto* box = Named(new QDoubleSpinBox, name);
    // With two decimals, the ends run from -1,000,000,000.00 to 1,000,000,000.00.
    box->setRange(-AxisLimit, AxisLimit);
    box->setDecimals(2);
    return box;
}

} // namespace

// settings_ is built in the initializer list because the Build*Tab calls below read it. dialogs_
// is declared first and is kept by reference.
ChartEditor::ChartEditor(const ChartView& chart, int chartNumber, widgets::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs),
      settings_(
          stats::graph::SettingsOf(chart.Model(), ShownRange(chart, Qt::Vertical), ShownRange(chart, Qt::Horizontal)))
{
    setObjectName(QStringLiteral("ChartEditor"));
    setWindowTitle(QStringLiteral("Chart %1 Options (settings are not saved)").arg(chartNumber));

    Tabs = Named(new QTabWidget(this), "Tabs");
    Tabs->addTab(BuildChartTab(), QStringLiteral("Chart"));
    Tabs->addTab(BuildSeriesTab(), QStringLiteral("Series"));
    Tabs->addTab(BuildAxesTab(), QStringLiteral("Axes"));
    // The wallpaper lies over the background colour.
    if (chart.HasWallPaper()) {
        // BackgroundColour exists only once BuildChartTab has run, so this has to follow the
        // addTab calls.
        BackgroundColour->setEnabled(false);
        BackgroundColour->setToolTip(QStringLiteral("The wallpaper covers the background."));
    }

    // Stays hidden until accept finds a problem with the settings.
    Problem = Named(new QLabel(this), "Problem");
    Problem->setWordWrap(true);
    Problem->setStyleSheet(QStringLiteral("color: #b00000"));
    Problem->hide();
    Buttons = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "Buttons");
    // OK goes through the overridden accept, which may keep the dialog open.
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tabs);
    layout->addWidget(Problem);
    layout->addWidget(Buttons);
}

// Every box gets its value from settings_ before any connect call, so filling them writes nothing
// back.
QWidget* ChartEditor::BuildChartTab()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    HeaderText = TextBox("HeaderText");
    HeaderText->setPlainText(Text(settings_.Header));
    FooterText = TextBox("FooterText");
    FooterText->setPlainText(Text(settings_.Footer));
    LegendVisible = Named(new QCheckBox(QStringLiteral("Show the legend")), "LegendVisible");
    LegendVisible->setChecked(settings_.LegendVisible);
    BackgroundColour = ColourButton("BackgroundColour");
    BackgroundColour->setIcon(Swatch(settings_.BackgroundColour));
    ThreeD = Named(new QCheckBox(QStringLiteral("3D view")), "ThreeD");
    ThreeD->setChecked(settings_.ThreeD);
    ThreeDPercent = Named(new QSpinBox, "ThreeDPercent");
    ThreeDPercent->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ThreeDPercent->setRange(0, stats::graph::MaxThreeDPercent);
    ThreeDPercent->setSuffix(QStringLiteral(" %"));
    // The minimum, 0, is shown as "Automatic", so a stored 0 means an automatic depth.
    ThreeDPercent->setSpecialValueText(QStringLiteral("Automatic"));
    ThreeDPercent->setValue(settings_.ThreeDPercent);
    // The depth can be edited only while 3D is on; the ThreeD handler below keeps the two in step.
    ThreeDPercent->setEnabled(settings_.ThreeD);

    form->addRow(QStringLiteral("Header:"), HeaderText);
    form->addRow(QStringLiteral("Footer:"), FooterText);
    form->addRow(QString(), LegendVisible);
    form->addRow(QStringLiteral("Background:"), BackgroundColour);
    form->addRow(QString(), ThreeD);
    form->addRow(QStringLiteral("3D depth:"), ThreeDPercent);

    // textChanged fires on every keystroke, so settings_ always holds the whole current text.
    connect(HeaderText, &QPlainTextEdit::textChanged, this,
            [this] { settings_.Header = HeaderText->toPlainText().toStdString(); });
    connect(FooterText, &QPlainTextEdit::textChanged, this,
            [this] { settings_.Footer = FooterText->toPlainText().toStdString(); });
    connect(LegendVisible, &QCheckBox::toggled, this, [this](bool on) { settings_.LegendVisible = on; });
    connect(BackgroundColour, &QPushButton::clicked, this, [this] { ChooseBackgroundColour(); });
    connect(ThreeD, &QCheckBox::toggled, this, [this](bool on) {
        settings_.ThreeD = on;
        ThreeDPercent->setEnabled(on);
    });
    connect(ThreeDPercent, &QSpinBox::valueChanged, this, [this](int value) { settings_.ThreeDPercent = value; });
    return page;
}

// Row k of the list stands for settings_.Series[k], and CurrentSeries relies on that one-to-one
// order.
QWidget* ChartEditor::BuildSeriesTab()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    SeriesList = Named(new QListWidget, "SeriesList");
    for (std::size_t k = 0; k < settings_.Series.size(); ++k) {
        const int row = static_cast<int>(k);
        SeriesList->addItem(
            new QListWidgetItem(Swatch(settings_.Series[k].Colour), SeriesName(settings_.Series[k], row)));
    }
    SeriesTitle = Named(new QLineEdit, "SeriesTitle");
    SeriesColour = ColourButton("SeriesColour");
    SeriesWidth = Named(new QSpinBox, "SeriesWidth");
    SeriesWidth->setRange(0, stats::graph::MaxPenWidth);
    SeriesVisible = Named(new QCheckBox(QStringLiteral("Visible")), "SeriesVisible");
    auto* details = new QFormLayout;
    details->addRow(QStringLiteral("Title:"), SeriesTitle);
    details->addRow(QStringLiteral("Colour:"), SeriesColour);
    details->addRow(QStringLiteral("Line width:"), SeriesWidth);
    details->addRow(QString(), SeriesVisible);
    layout->addWidget(SeriesList, 1);
    layout->addLayout(details, 1);

    connect(SeriesList, &QListWidget::currentRowChanged, this, [this] { ShowSeries(); });
    // textEdited fires only on the user's typing, not on ShowSeries's setText, so this handler
    // needs no showing_ guard.
    connect(SeriesTitle, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (stats::graph::SeriesSettings* series = CurrentSeries()) {
            series->Title = text.toStdString();
            // Renames the list row as the user types; clearing the title turns it back into
            // "Series n".
            SeriesList->currentItem()->setText(SeriesName(*series, SeriesList->currentRow()));
        }
    });
    connect(SeriesColour, &QPushButton::clicked, this, [this] { ChooseSeriesColour(); });
    // The showing_ guard stops ShowSeries's setValue from writing back. Otherwise a stored pen
    // width outside 0..MaxPenWidth, which the box clamps, would be overwritten.
    connect(SeriesWidth, &QSpinBox::valueChanged, this, [this](int value) {
        if (stats::graph::SeriesSettings* series = CurrentSeries(); series != nullptr && !showing_)
            series->PenWidth = value;
    });
    connect(SeriesVisible, &QCheckBox::toggled, this, [this](bool on) {
        if (stats::graph::SeriesSettings* series = CurrentSeries(); series != nullptr && !showing_)
            series->Visible = on;
    });
    // Selecting row 0 fires currentRowChanged. With no series the row is already -1, no signal
    // comes, and only the explicit ShowSeries below disables the boxes.
    SeriesList->setCurrentRow(settings_.Series.empty() ? -1 : 0);
    ShowSeries();
    return page;
}

// axis is a reference into settings_, which lives as long as the dialog. The connections use this
// as their context, so the captured reference never outlives it. The box pointers are captured by
// value.
ChartEditor::AxisBoxes ChartEditor::BuildAxis(const char* title, const char* name, AxisSettings& axis)
{
    const std::string prefix(name);
    AxisBoxes boxes;
    boxes.Group = Named(new QGroupBox(QString::fromUtf8(title)), (prefix + "Axis").c_str());
    boxes.Automatic = Named(new QCheckBox(QStringLiteral("Automatic")), (prefix + "Automatic").c_str());
    boxes.Minimum = AxisEnd((prefix + "Minimum").c_str());
    boxes.Maximum = AxisEnd((prefix + "Maximum").c_str());
    boxes.GridLines = Named(new QCheckBox(QStringLiteral("Grid lines")), (prefix + "GridLines").c_str());
    auto* form = new QFormLayout(boxes.Group);
    form->addRow(QString(), boxes.Automatic);
    form->addRow(QStringLiteral("Minimum:"), boxes.Minimum);
    form->addRow(QStringLiteral("Maximum:"), boxes.Maximum);
    form->addRow(QString(), boxes.GridLines);
    // Fills the group before connecting, so the initial values write nothing back.
    ShowAxis(boxes, axis);

    // Refills the group so the ends are enabled or disabled. setChecked with the value already
    // shown emits no toggled signal, so this does not recurse.
    connect(boxes.Automatic, &QCheckBox::toggled, this, [this, boxes, &axis](bool on) {
        axis.Automatic = on;
        ShowAxis(boxes, axis);
    });
    connect(boxes.Minimum, &QDoubleSpinBox::valueChanged, this, [&axis](double value) { axis.Minimum = value; });
    connect(boxes.Maximum, &QDoubleSpinBox::valueChanged, this, [&axis](double value) { axis.Maximum = value; });
    connect(boxes.GridLines, &QCheckBox::toggled, this, [&axis](bool on) { axis.GridVisible = on; });
    return boxes;
}

QWidget* ChartEditor::BuildAxesTab()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    LeftAxis = BuildAxis("Left axis", "Left", settings_.LeftAxis);
    BottomAxis = BuildAxis("Bottom axis", "Bottom", settings_.BottomAxis);
    layout->addWidget(LeftAxis.Group, 0, Qt::AlignTop);
    layout->addWidget(BottomAxis.Group, 0, Qt::AlignTop);
    return page;
}

// While the two blockers hold, setValue cannot reach the Minimum/Maximum handlers, so a stored end
// that the box clamps to ±AxisLimit stays as stored.
void ChartEditor::ShowAxis(const AxisBoxes& boxes, const AxisSettings& axis)
{
    const QSignalBlocker blockMinimum(boxes.Minimum);
    const QSignalBlocker blockMaximum(boxes.Maximum);
    boxes.Automatic->setChecked(axis.Automatic);
    // When RangeEditable is false, Automatic and both ends are disabled, but grid lines can still
    // be changed.
    boxes.Automatic->setEnabled(axis.RangeEditable);
    boxes.Minimum->setValue(axis.Minimum);
    boxes.Maximum->setValue(axis.Maximum);
    boxes.Minimum->setEnabled(axis.RangeEditable && !axis.Automatic);
    boxes.Maximum->setEnabled(axis.RangeEditable && !axis.Automatic);
    boxes.GridLines->setChecked(axis.GridVisible);
}

// Null when no row is current (-1) or when the row lies past the series list.
stats::graph::SeriesSettings* ChartEditor::CurrentSeries()
{
    const int row = SeriesList->currentRow();
    if (row < 0 || row >= static_cast<int>(settings_.Series.size()))
        return nullptr;
    return &settings_.Series[static_cast<std::size_t>(row)];
}

// With no series, all four boxes are disabled and only the title is cleared; the others keep the
// last values they showed.
void ChartEditor::ShowSeries()
{
    showing_ = true;
    const stats::graph::SeriesSettings* series = CurrentSeries();
    for (QWidget* box : std::initializer_list<QWidget*>{SeriesTitle, SeriesColour, SeriesWidth, SeriesVisible})
        box->setEnabled(series != nullptr);
    if (series != nullptr) {
        SeriesTitle->setText(Text(series->Title));
        SeriesColour->setIcon(Swatch(series->Colour));
        SeriesWidth->setValue(series->PenWidth);
        SeriesVisible->setChecked(series->Visible);
    } else {
        SeriesTitle->clear();
    }
    showing_ = false;
}

// Nothing changes when no series is chosen or the colour dialog is cancelled; otherwise the swatch
// of the button and of the list row both change.
void ChartEditor::ChooseSeriesColour()
{
    stats::graph::SeriesSettings* series = CurrentSeries();
    if (series == nullptr)
        return;
    const std::optional<QColor> chosen = dialogs_.ChooseColour(
        "Colour of " + SeriesName(*series, SeriesList->currentRow()).toStdString(), Colour(series->Colour));
    if (!chosen)
        return;
    series->Colour = ToRgb(*chosen);
    SeriesColour->setIcon(Swatch(series->Colour));
    SeriesList->currentItem()->setIcon(Swatch(series->Colour));
}

void ChartEditor::ChooseBackgroundColour()
{
    const std::optional<QColor> chosen = dialogs_.ChooseColour("Background colour", Colour(settings_.BackgroundColour));
    if (!chosen)
        return;
    settings_.BackgroundColour = ToRgb(*chosen);
    BackgroundColour->setIcon(Swatch(settings_.BackgroundColour));
}

// On a problem, the label shows its text and the dialog stays open with its settings; otherwise
// QDialog::accept closes it.
void ChartEditor::accept()
{
    if (const std::optional<std::string> problem = stats::graph::SettingsProblem(settings_)) {
        Problem->setText(Text(*problem));
        Problem->show();
        return;
    }
    QDialog::accept();
}

} // namespace graphs
