#pragma once
// Help > "Database Info": what the open collection holds. Its figures are taken afresh whenever
// it is shown or activated; "OK" only hides it.

#include "views/DatabaseInfo.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QPushButton;

namespace mainwindow {

class Info : public QDialog
{
    Q_OBJECT
public:
    // counts selects everything, recalculates and counts (views::UpDateInfo on the main window's
    // state, with the window redrawn).
    explicit Info(std::function<views::DatabaseInfoCounts()> counts, QWidget* parent = nullptr);

    void UpDateInfo();
    void OK_Click();

    // The value labels: "Games:", "Maps:", "Players:", "Total Frags:", "Total CTF:", "Total
    // Points:" and "DB entries:".
    static constexpr int ValueCount = 7;
    QLabel& Value(int index) { return *values_[static_cast<std::size_t>(index)]; }
    QPushButton& OK() { return *ok_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<views::DatabaseInfoCounts()> counts_;
    std::array<QLabel*, ValueCount> values_{};
    QPushButton* ok_ = nullptr;
    bool freshFromShow_ = false;
};

} // namespace mainwindow
