// A combo box whose list is filled afresh each time it drops down.
#pragma once

#include <QComboBox>

#include <functional>

namespace widgets {

class DropDownCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override
    {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};

} // namespace widgets
