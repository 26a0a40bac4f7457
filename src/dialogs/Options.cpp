/*
 * Builds a fixed-size three-tab options dialog over the program's option record and fills its
 * boxes from that record on construction. Form_Load copies each option into a box or check.
 * OK_Click first resets a shown date chooser to its first entry. It then reads checks as 0/1,
 * number boxes through ReadNumberBox and text boxes as UTF-8, marks the collection changed when
 * the record differs from its earlier copy, runs OnOK and closes. DisplayOnlyTopXPlayers_Click
 * keeps the top-x box enabled only while its check is ticked.
 */
#include "dialogs/Options.h"

#include "shared/NumberBox.h"
#include "views/Choosers.h"
#include "widgets/Conversions.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdint>
#include <limits>
#include <string>

namespace dialogs {

using widgets::FromUtf8;
using widgets::ToUtf8;

namespace {

// A line edit owned by parent through Qt parenting and carrying the given object name, so it is
// deleted with the dialog.
QLineEdit* Box(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

// A check box with its caption, owned by parent and carrying the given object name.
QCheckBox* Check(QWidget* parent, const QString& caption, const char* name)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QString::fromUtf8(name));
    return check;
}

// The 0/1 form in which the record stores a flag; Form_Load treats any nonzero value as ticked.
std::int16_t Checked(const QCheckBox& check) { return check.isChecked() ? 1 : 0; }

// The number in the box when it holds one that the option can hold; else the option keeps its
// value (a plain conversion would wrap it silently).
template <typename Field>
void ReadNumberBox(const QLineEdit& box, Field& field)
{
    // The allowed range is the whole range of Field's type. For a std::int16_t field, the text
    // "40000" is above 32767 and yields no number, so the assignment below is skipped.
    const std::optional<std::int64_t> number = shared::NumberBoxWholeInRange(
        ToUtf8(box.text()), std::numeric_limits<Field>::min(), std::numeric_limits<Field>::max());
    // An empty optional leaves the field untouched; no error is shown.
    if (number)
        field = static_cast<Field>(*number);
}

} // namespace

// Qt::Dialog makes this a top-level dialog window even with a parent. The program reference is
// kept, so the program must outlive the dialog.
Options::Options(program::Program& program, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), program_(program)
{
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(QStringLiteral("Options"));
    // Both the close box and the close() at the end of OK_Click destroy the dialog, so no caller
    // may keep a pointer to it after closing.
    setAttribute(Qt::WA_DeleteOnClose);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("TabStrip1"));

    // The page has no parent yet; addTab below makes the tab widget its parent.
    auto* display = new QWidget;
    display->setObjectName(QStringLiteral("OptFrame0"));
    auto* displayForm = new QFormLayout(display);
    // The check goes in the label column and its box beside it, so the option and its number share
    // one row.
    onlyTopX_ = Check(display, QStringLiteral("Display only top x Players:"), "DisplayOnlyTopXPlayers");
    topX_ = Box(display, "TopXPlayers");
    displayForm->addRow(onlyTopX_, topX_);
    fragLimit_ = Box(display, "IgnorePlayerFragLimit");
    displayForm->addRow(QStringLiteral("Ignore Players with less then x frags:"), fragLimit_);
    colWidth_ = Box(display, "ColWidth");
    displayForm->addRow(QStringLiteral("Width of the Colums:"), colWidth_);
    lineThickness_ = Box(display, "LineThickness");
    displayForm->addRow(QStringLiteral("Thickness of lines in graphs in pixels (1-100):"), lineThickness_);
    graphRes_ = Box(display, "GraphResolution");
    displayForm->addRow(QStringLiteral("Resolution of Graph (greater =slower)"), graphRes_);
    maxGraphPlayer_ = Box(display, "txtMaxGraphPlayer");
    displayForm->addRow(QStringLiteral("Max Player on Graph:"), maxGraphPlayer_);
    resetOnLeave_ = Check(display, QStringLiteral("Reset score when player leaves game"), "ResetOnLeave");
    displayForm->addRow(resetOnLeave_);
    newRankFormula_ = Check(display, QStringLiteral("Use new ranking formular"), "chkOptNewRankFormula");
    displayForm->addRow(newRankFormula_);
    tabs_->addTab(display, QStringLiteral("Display"));

    // The Logs tab stacks each label above its box, and the closing stretch keeps them at the top.
    auto* logs = new QWidget;
    logs->setObjectName(QStringLiteral("OptFrame1"));
    auto* logsLayout = new QVBoxLayout(logs);
    minFrag_ = Box(logs, "MinFrag");
    ignorePlayer_ = Box(logs, "IgnorePlayerInput");
    ignoreBrackets_ = Check(logs, QStringLiteral("Ignore \"[...]\" in players names in logs"), "IgnoreB");
    logsLayout->addWidget(
        new QLabel(QStringLiteral("State the minimum kills of a level to be included into the database:"), logs));
    logsLayout->addWidget(minFrag_);
    logsLayout->addWidget(new QLabel(QStringLiteral("Type in Playername to be ignored by Korvalo in logs:"), logs));
    logsLayout->addWidget(ignorePlayer_);
    logsLayout->addWidget(ignoreBrackets_);
    logsLayout->addStretch(1);
    tabs_->addTab(logs, QStringLiteral("Logs"));

    auto* html = new QWidget;
    html->setObjectName(QStringLiteral("OptFrame2"));
    auto* htmlLayout = new QVBoxLayout(html);
    // This form has no parent; addLayout hands it to htmlLayout.
    auto* wallForm = new QFormLayout;
    wallPaper_ = Box(html, "WallPaper");
    wallForm->addRow(QStringLiteral("Wallpaper:"), wallPaper_);
    htmlLayout->addLayout(wallForm);
    auto* colours = new QGroupBox(QStringLiteral("Colours"), html);
    auto* coloursForm = new QFormLayout(colours);
    textCol_ = Box(colours, "TextCol");
    linkCol_ = Box(colours, "LinkCol");
    vLinkCol_ = Box(colours, "VLinkCol");
    backCol_ = Box(colours, "BackCol");
    coloursForm->addRow(QStringLiteral("Text:"), textCol_);
    coloursForm->addRow(QStringLiteral("Links:"), linkCol_);
    coloursForm->addRow(QStringLiteral("VLinks:"), vLinkCol_);
    coloursForm->addRow(QStringLiteral("BColour:"), backCol_);
    htmlLayout->addWidget(colours);
    auto* pictures = new QGroupBox(QStringLiteral("Text / Pics"), html);
    auto* picturesForm = new QFormLayout(pictures);
    topLogo_ = Box(pictures, "TopLogo");
    botLogo_ = Box(pictures, "BotLogo");
    topText_ = Box(pictures, "TopText");
    fontFaceGeneral_ = Box(pictures, "FontFaceGeneral");
    fontSizeGeneral_ = Box(pictures, "FontSizeGeneral");
    fontFaceSpecial_ = Box(pictures, "FontFaceSpecial");
    fontSizeSpecial_ = Box(pictures, "FontSizeSpecial");
    picturesForm->addRow(QStringLiteral("Top Logo:"), topLogo_);
    picturesForm->addRow(QStringLiteral("Bot. Logo:"), botLogo_);
    picturesForm->addRow(QStringLiteral("Top Text:"), topText_);
    picturesForm->addRow(QStringLiteral("Font Face 1:"), fontFaceGeneral_);
    picturesForm->addRow(QStringLiteral("Font Size 1 (px):"), fontSizeGeneral_);
    picturesForm->addRow(QStringLiteral("Font Face 2:"), fontFaceSpecial_);
    picturesForm->addRow(QStringLiteral("Font Size 2 (px):"), fontSizeSpecial_);
    htmlLayout->addWidget(pictures);
    tabs_->addTab(html, QStringLiteral("HTML Output"));

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("OK"));
    ok_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);

    // Connected to clicked rather than toggled, so the setChecked in Form_Load does not run the
    // handler and overwrite the loaded number with 0.
    connect(onlyTopX_, &QCheckBox::clicked, this, &Options::DisplayOnlyTopXPlayers_Click);
    connect(ok_, &QPushButton::clicked, this, &Options::OK_Click);

    // A fixed dialog of its designed size (or the room its texts need), centred.
    const QSize designed(widgets::TwipsToPixels(6180), widgets::TwipsToPixels(5460));
    // expandedTo takes the larger width and the larger height of the two sizes, so texts that need
    // more room than the designed size still fit.
    setFixedSize(designed.expandedTo(sizeHint()));
    // Without a primary screen the dialog stays where Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Runs last, once every box it writes to exists.
    Form_Load();
}

void Options::Form_Load()
{
    // A reference to the live record: loading reads it and changes nothing.
    const store::KVOptions& o = program_.Options();
    // Index 0 is the Display tab, the first one added.
    tabs_->setCurrentIndex(0);
    onlyTopX_->setChecked(o.OnlyTopXPlayer != 0);
    topX_->setText(QString::number(o.TopXPlayer));
    // The enabled state follows the stored flag, just as a click on the check sets it.
    topX_->setEnabled(o.OnlyTopXPlayer != 0);
    // A number that is not negative is shown after a blank, where its sign would stand.
    fragLimit_->setText((o.PlayerFragLimit >= 0 ? QStringLiteral(" ") : QString()) +
                        QString::number(o.PlayerFragLimit));
    colWidth_->setText(QString::number(o.ColWidth));
    lineThickness_->setText(QString::number(o.LineThickness));
    graphRes_->setText(QString::number(o.GraphRes));
    maxGraphPlayer_->setText(QString::number(o.MaxGraphPlayer));
    resetOnLeave_->setChecked(o.ResetOnLeave != 0);
    newRankFormula_->setChecked(o.NewRankFormula != 0);
    minFrag_->setText(QString::number(o.MinKillsPerMap));
    // Text options are stored as UTF-8 and converted to QString for the boxes.
    ignorePlayer_->setText(FromUtf8(o.IgnorePlayer));
    ignoreBrackets_->setChecked(o.IgnoreBrackets != 0);
    wallPaper_->setText(FromUtf8(o.WallPaper));
    textCol_->setText(FromUtf8(o.TextCol));
    linkCol_->setText(FromUtf8(o.LinkCol));
    vLinkCol_->setText(FromUtf8(o.VLinkCol));
    backCol_->setText(FromUtf8(o.BackCol));
    topLogo_->setText(FromUtf8(o.TopLogo));
    botLogo_->setText(FromUtf8(o.BotLogo));
    topText_->setText(FromUtf8(o.TopText));
    fontFaceGeneral_->setText(FromUtf8(o.GenFont));
    fontSizeGeneral_->setText(FromUtf8(o.GenFontSize));
    fontFaceSpecial_->setText(FromUtf8(o.FontSpe));
    fontSizeSpecial_->setText(FromUtf8(o.FontSpeSize));
}

// Unticking writes "0" into the box, so OK then stores TopXPlayer 0 with the flag off. Ticking
// again only enables the box; the earlier number is not restored.
void Options::DisplayOnlyTopXPlayers_Click()
{
    if (onlyTopX_->isChecked()) {
        topX_->setEnabled(true);
    } else {
        topX_->setText(QStringLiteral("0"));
        topX_->setEnabled(false);
    }
}

void Options::OK_Click()
{
    views::ViewContext& view = program_.View();
    views::ListBoxModel& games = view.Controls.ChooseDate;
    // When the date chooser is shown with an entry past the first selected, it is set back to
    // entry 0 and its click handler runs, all before any option changes.
    if (views::ChooseDateShown(view) && games.ListIndex > 0) {
        games.ListIndex = 0;
        views::ChooseDate_Click(view);
    }

    store::KVOptions& o = program_.Options();
    // A copy of the whole record taken before the boxes are read, for the comparison after them.
    const store::KVOptions before = o;
    // Each field is written straight into the live record; the number boxes skip values that do
    // not parse or fit.
    o.OnlyTopXPlayer = Checked(*onlyTopX_);
    ReadNumberBox(*topX_, o.TopXPlayer);
    ReadNumberBox(*fragLimit_, o.PlayerFragLimit);
    ReadNumberBox(*colWidth_, o.ColWidth);
    ReadNumberBox(*lineThickness_, o.LineThickness);
    ReadNumberBox(*graphRes_, o.GraphRes);
    ReadNumberBox(*maxGraphPlayer_, o.MaxGraphPlayer);
    o.ResetOnLeave = Checked(*resetOnLeave_);
    o.NewRankFormula = Checked(*newRankFormula_);
    ReadNumberBox(*minFrag_, o.MinKillsPerMap);
    // Text boxes are stored exactly as typed, including empty ones.
    o.IgnorePlayer = ToUtf8(ignorePlayer_->text());
    o.IgnoreBrackets = Checked(*ignoreBrackets_);
    o.WallPaper = ToUtf8(wallPaper_->text());
    o.TextCol = ToUtf8(textCol_->text());
    o.LinkCol = ToUtf8(linkCol_->text());
    o.VLinkCol = ToUtf8(vLinkCol_->text());
    o.BackCol = ToUtf8(backCol_->text());
    o.TopLogo = ToUtf8(topLogo_->text());
    o.BotLogo = ToUtf8(botLogo_->text());
    o.TopText = ToUtf8(topText_->text());
    o.GenFont = ToUtf8(fontFaceGeneral_->text());
    o.GenFontSize = ToUtf8(fontSizeGeneral_->text());
    o.FontSpe = ToUtf8(fontFaceSpecial_->text());
    o.FontSpeSize = ToUtf8(fontSizeSpecial_->text());
    // The options belong to the collection: changed ones make it due for saving, so that quitting
    // asks before they are lost.
    if (!(o == before))
        program_.Collection().DataBaseChanged = true;

    // Runs while the dialog still exists and after the record and the changed flag are set.
    if (OnOK)
        OnOK();
    // With WA_DeleteOnClose, closing also destroys the dialog.
    close();
}

} // namespace dialogs
