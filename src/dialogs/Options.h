#pragma once
// "Options": the general options of the open collection on three tabs ("Display", "Logs", "HTML
// Output"). Modeless. The boxes start from the options as they are when the dialog opens; "OK"
// copies them into the options and closes the dialog, the close box discards them. A number box
// that holds no number, or one its option cannot hold, keeps the option's value. The options
// reach the database file when the collection is saved.

#include "program/Program.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace dialogs {

class Options : public QWidget
{
    Q_OBJECT
public:
    explicit Options(program::Program& program, QWidget* parent = nullptr);

    // Runs after "OK" has stored the boxes, for the main window to draw the new state.
    std::function<void()> OnOK;

    // Every box from the options, the "Display" tab in front.
    void Form_Load();
    void DisplayOnlyTopXPlayers_Click();
    void OK_Click();

    QTabWidget& TabStrip1() { return *tabs_; }
    QCheckBox& DisplayOnlyTopXPlayers() { return *onlyTopX_; }
    QLineEdit& TopXPlayers() { return *topX_; }
    QLineEdit& IgnorePlayerFragLimit() { return *fragLimit_; }
    QLineEdit& ColWidth() { return *colWidth_; }
    QLineEdit& LineThickness() { return *lineThickness_; }
    QLineEdit& GraphResolution() { return *graphRes_; }
    QLineEdit& txtMaxGraphPlayer() { return *maxGraphPlayer_; }
    QCheckBox& ResetOnLeave() { return *resetOnLeave_; }
    QCheckBox& chkOptNewRankFormula() { return *newRankFormula_; }
    QLineEdit& MinFrag() { return *minFrag_; }
    QLineEdit& IgnorePlayerInput() { return *ignorePlayer_; }
    QCheckBox& IgnoreB() { return *ignoreBrackets_; }
    QLineEdit& WallPaper() { return *wallPaper_; }
    QLineEdit& TextCol() { return *textCol_; }
    QLineEdit& LinkCol() { return *linkCol_; }
    QLineEdit& VLinkCol() { return *vLinkCol_; }
    QLineEdit& BackCol() { return *backCol_; }
    QLineEdit& TopLogo() { return *topLogo_; }
    QLineEdit& BotLogo() { return *botLogo_; }
    QLineEdit& TopText() { return *topText_; }
    QLineEdit& FontFaceGeneral() { return *fontFaceGeneral_; }
    QLineEdit& FontSizeGeneral() { return *fontSizeGeneral_; }
    QLineEdit& FontFaceSpecial() { return *fontFaceSpecial_; }
    QLineEdit& FontSizeSpecial() { return *fontSizeSpecial_; }
    QPushButton& OK() { return *ok_; }

private:
    program::Program& program_;
    QTabWidget* tabs_ = nullptr;
    QCheckBox* onlyTopX_ = nullptr;
    QLineEdit* topX_ = nullptr;
    QLineEdit* fragLimit_ = nullptr;
    QLineEdit* colWidth_ = nullptr;
    QLineEdit* lineThickness_ = nullptr;
    QLineEdit* graphRes_ = nullptr;
    QLineEdit* maxGraphPlayer_ = nullptr;
    QCheckBox* resetOnLeave_ = nullptr;
    QCheckBox* newRankFormula_ = nullptr;
    QLineEdit* minFrag_ = nullptr;
    QLineEdit* ignorePlayer_ = nullptr;
    QCheckBox* ignoreBrackets_ = nullptr;
    QLineEdit* wallPaper_ = nullptr;
    QLineEdit* textCol_ = nullptr;
    QLineEdit* linkCol_ = nullptr;
    QLineEdit* vLinkCol_ = nullptr;
    QLineEdit* backCol_ = nullptr;
    QLineEdit* topLogo_ = nullptr;
    QLineEdit* botLogo_ = nullptr;
    QLineEdit* topText_ = nullptr;
    QLineEdit* fontFaceGeneral_ = nullptr;
    QLineEdit* fontSizeGeneral_ = nullptr;
    QLineEdit* fontFaceSpecial_ = nullptr;
    QLineEdit* fontSizeSpecial_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace dialogs
