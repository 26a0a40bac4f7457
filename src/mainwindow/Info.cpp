/*
 * Builds a fixed-size dialog of seven captions and counts, which it takes from the counts callback
 * whenever the dialog is shown and on each later activation. showEvent fills the figures and sets
 * freshFromShow_, so the activation that follows a show does not query the counts a second time.
 */
#include "mainwindow/Info.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace mainwindow {

namespace {

// Captions and ValueNames follow the order of the shown array in UpDateInfo, and a count is
// labelled by its index alone; all three must keep the same order.
constexpr const char* Captions[Info::ValueCount] = {
    "Games:", "Maps:", "Players:", "Total Frags:", "Total CTF:", "Total Points:", "DB entries:"};
constexpr const char* ValueNames[Info::ValueCount] = {"lblGames", "lblMaps",   "lblPlayers",  "lblFrags",
                                                      "lblCTF",   "lblPoints", "lblDBEntries"};

} // namespace

Info::Info(std::function<views::DatabaseInfoCounts()> counts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      counts_(std::move(counts))
{
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(QStringLiteral("Info"));

    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(18);
    for (int k = 0; k < ValueCount; ++k) {
        figures->addWidget(new QLabel(QString::fromUtf8(Captions[k]), this), k, 0);
        auto* value = new QLabel(QStringLiteral("0"), this);
        value->setObjectName(QString::fromUtf8(ValueNames[k]));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(80);
        values_[static_cast<std::size_t>(k)] = value;
        figures->addWidget(value, k, 1);
    }
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("OK"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &Info::OK_Click);

    auto* body = new QHBoxLayout;
    body->addWidget(picture);
    body->addSpacing(12);
    body->addLayout(figures, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->addLayout(body);
    layout->addWidget(ok_, 0, Qt::AlignRight);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    adjustSize();
    // Centred on the primary screen; with no screen, it stays wherever Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Info::UpDateInfo()
{
    // With no callback, every figure keeps its last value, or 0 at first.
    if (!counts_)
        return;
    const views::DatabaseInfoCounts c = counts_();
    const long long shown[ValueCount] = {c.Games,    c.Maps,        c.Players,  c.TotalFrags,
                                         c.TotalCTF, c.TotalPoints, c.DbEntries};
    for (int k = 0; k < ValueCount; ++k)
        values_[static_cast<std::size_t>(k)]->setText(QString::number(shown[k]));
}

// Hidden, not closed: the dialog is kept, and its next show fetches the figures again.
void Info::OK_Click() { hide(); }

void Info::showEvent(QShowEvent* event)
{
    UpDateInfo();
    // Set after the figures are filled, for the WindowActivate that usually follows a show.
    freshFromShow_ = true;
    QDialog::showEvent(event);
}

bool Info::event(QEvent* event)
{
    // The activation that comes with showing finds the figures fresh; a later one takes them again.
    if (event->type() == QEvent::WindowActivate) {
        if (!freshFromShow_)
            UpDateInfo();
        // Cleared on every activation, so only the first activation after a show is skipped.
        freshFromShow_ = false;
    }
    return QDialog::event(event);
}

} // namespace mainwindow
