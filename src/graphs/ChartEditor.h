#pragma once
// The chart editor of the graphs window ("All Options (settings are not saved)"): the header and
// footer texts, the legend, each series' title, colour, line width and visibility, the axes' ends
// and grid lines, the 3D view and the background of one drawn chart. The boxes start from what
// the chart shows; "OK" checks them and closes with the settings for the window to apply, "Cancel"
// and the close box change nothing. Colours are chosen through the window's dialogs.

#include "graphs/ChartRenderer.h"
#include "stats/graph/ChartSettings.h"
#include "widgets/Dialogs.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace graphs {

class ChartEditor : public QDialog
{
public:
    // chart is read once, here: the editor keeps no hold on it.
    ChartEditor(const ChartView& chart, int chartNumber, widgets::Dialogs& dialogs, QWidget* parent = nullptr);

    // The settings as the boxes hold them.
    const stats::graph::ChartSettings& Settings() const { return settings_; }

    // Closes with the settings only when they can be applied; otherwise says why and stays open.
    void accept() override;

    struct AxisBoxes
    {
        QGroupBox* Group = nullptr;
        QCheckBox* Automatic = nullptr;
        QDoubleSpinBox* Minimum = nullptr;
        QDoubleSpinBox* Maximum = nullptr;
        QCheckBox* GridLines = nullptr;
    };

    QTabWidget* Tabs = nullptr;
    QPlainTextEdit* HeaderText = nullptr;
    QPlainTextEdit* FooterText = nullptr;
    QCheckBox* LegendVisible = nullptr;
    QPushButton* BackgroundColour = nullptr;
    QCheckBox* ThreeD = nullptr;
    QSpinBox* ThreeDPercent = nullptr;
    QListWidget* SeriesList = nullptr;
    QLineEdit* SeriesTitle = nullptr;
    QPushButton* SeriesColour = nullptr;
    QSpinBox* SeriesWidth = nullptr;
    QCheckBox* SeriesVisible = nullptr;
    AxisBoxes LeftAxis;
    AxisBoxes BottomAxis;
    QLabel* Problem = nullptr;
    QDialogButtonBox* Buttons = nullptr;

private:
    QWidget* BuildChartTab();
    QWidget* BuildSeriesTab();
    QWidget* BuildAxesTab();
    AxisBoxes BuildAxis(const char* title, const char* name, stats::graph::AxisSettings& axis);
    // The boxes of the series chosen in the list.
    void ShowSeries();
    void ShowAxis(const AxisBoxes& boxes, const stats::graph::AxisSettings& axis);
    void ChooseSeriesColour();
    void ChooseBackgroundColour();
    stats::graph::SeriesSettings* CurrentSeries();

    widgets::Dialogs& dialogs_;
    stats::graph::ChartSettings settings_;
    bool showing_ = false; // the boxes are being filled: their change handlers keep still
};

} // namespace graphs
