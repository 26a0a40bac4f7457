/*
 * Builds and runs the "Create Autoexec File" dialog. BuildTabs creates the six tabs of controls
 * once, FillForm fills them from the stored options and the collection, and Values reads them back
 * into an exporting::ExportDialogValues. Each of the three action buttons starts the same way: it
 * calls Values, then a check from the exporting core, which shows its message and stops if the
 * check fails. After that comes TakeOver, which transfers the values into the collection's options
 * and the template-site switches. "Create Autoexec" writes its file between the check and TakeOver
 * and then closes, "Export now" goes on to ExportNow, and "Save Settings" stores the options in
 * the database. Closing runs Form_Unload once, which calls OnClosed, and a close is refused while
 * exporting_ is set.
 */
#include "dialogs/CreateAutoExec.h"

#include "export/AutoExecFile.h"
#include "logimport/DeathMessages.h"
#include "logimport/LogKinds.h"
#include "store/KVOptions.h"
#include "widgets/BusyCursor.h"
#include "widgets/Conversions.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace dialogs {

using widgets::FromUtf8;
using widgets::ToUtf8;

namespace {

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression; the names, such as "txtDBName", let the controls be found by object name.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

// Word wrap lets long captions, such as the database caption, break over several lines inside
// their grid cell.
QLabel* Caption(const char* text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    return label;
}

// Reads a text box as a UTF-8 std::string through ToUtf8, the form in which Values passes every
// text field on.
std::string Text(const QLineEdit* box) { return ToUtf8(box->text()); }

// A text longer than its box shows from its start, as a person reads it.
void SetText(QLineEdit* box, const std::string& text)
{
    box->setText(FromUtf8(text));
    box->setCursorPosition(0);
}

bool Ticked(const QCheckBox* box) { return box->isChecked(); }

// Only the stored value 1 ticks the box; 0, -1 or any other value leaves it unticked.
void Tick(QCheckBox* box, std::int64_t option) { box->setChecked(option == 1); }

// Closing the folder chooser without a choice changes nothing.
std::string WithTrailingSeparator(std::string folder)
{
    // Appends '/' only when it is missing: "/data/html" becomes "/data/html/", and "/data/html/"
    // stays as it is. Both callers pass only a non-empty folder returned by ChooseFolder.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The items as check boxes in the grid's next rows: left and right column side by side.
void AddPairs(QGridLayout* grid, const std::vector<std::pair<QCheckBox*, QCheckBox*>>& pairs)
{
    // Starts below whatever the grid already holds, because rowCount is one past the last used
    // row; on the HTML Export tab, rows 0 to 7 are taken, so this starts at 8. A null entry leaves
    // its cell empty, and each pair still uses one row.
    int row = grid->rowCount();
    for (const auto& [left, right] : pairs) {
        if (left != nullptr)
            grid->addWidget(left, row, 0);
        if (right != nullptr)
            grid->addWidget(right, row, 1);
        ++row;
    }
}

} // namespace

// The window flags give a dialog frame with only a title and a close button, without minimize or
// maximize.
frmCreateAutoExec::frmCreateAutoExec(program::Program& program, shared::UserInterface& ui, widgets::Dialogs& dialogs,
                                     QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      program_(program), ui_(ui), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("frmCreateAutoExec"));
    setWindowTitle(QStringLiteral("Create Autoexec File"));
    // With WA_DeleteOnClose, Qt deletes the dialog once a close is accepted, so anyone holding a
    // pointer to it must drop it no later than OnClosed.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    setFont(font);

    tabs_ = Named(new QTabWidget(this), "TabStrip1");
    BuildTabs();

    cmdSave_ = Named(new QPushButton(QStringLiteral("Create Autoexec"), this), "cmdSave");
    cmdExeHTML_ = Named(new QPushButton(QStringLiteral("Export now"), this), "cmdExeHTML");
    cmdSaveOptions_ = Named(new QPushButton(QStringLiteral("Save Settings"), this), "cmdSaveOptions");
    cmdCancle_ = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancle");
    auto* label2 =
        Named(new QLabel(QStringLiteral("* = only used for autoexec file not for HTML export"), this), "Label2");
    lblStatus_ = Named(new QLabel(this), "lblStatus");
    progress_ = Named(new QProgressBar(this), "ProgressBar");
    progress_->hide();

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {cmdSave_, cmdExeHTML_, cmdSaveOptions_, cmdCancle_})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    // Stretch factor 1 gives the tabs all spare height; the two labels, the bar and the button row
    // keep their natural height.
    layout->addWidget(tabs_, 1);
    layout->addWidget(label2);
    layout->addWidget(lblStatus_);
    layout->addWidget(progress_);
    layout->addLayout(buttons);

    connect(cmdSave_, &QPushButton::clicked, this, &frmCreateAutoExec::cmdSave_Click);
    connect(cmdExeHTML_, &QPushButton::clicked, this, &frmCreateAutoExec::cmdExeHTML_Click);
    connect(cmdSaveOptions_, &QPushButton::clicked, this, &frmCreateAutoExec::cmdSaveOptions_Click);
    connect(cmdCancle_, &QPushButton::clicked, this, &frmCreateAutoExec::cmdCancle_Click);

    // Runs last because it fills controls created above. The signal connections made in BuildTabs
    // are already live while it runs, which is why FillForm guards against them.
    Form_Load();
}

frmCreateAutoExec::~frmCreateAutoExec() = default;

void frmCreateAutoExec::BuildTabs()
{
    // General
    auto* general = Named(new QWidget, "Frame1_0");
    {
        // Row 0 holds the caption across both columns, and row 1 puts the database text box next
        // to its Dir button.
        auto* grid = new QGridLayout(general);
        txtDBName_ = Named(new QLineEdit(general), "txtDBName");
        auto* dirDB = Named(new QPushButton(QStringLiteral("Dir"), general), "DirDB");
        connect(dirDB, &QPushButton::clicked, this, &frmCreateAutoExec::DirDB_Click);
        grid->addWidget(Caption("Add logs to this Database when autoexec is run (leave blank if new database is to "
                                "be created)*:",
                                general),
                        0, 0, 1, 2);
        grid->addWidget(txtDBName_, 1, 0);
        grid->addWidget(dirDB, 1, 1);
        chkSaveDatabase_ =
            Named(new QCheckBox(QStringLiteral("Save Database after executing autoexec*"), general), "chkSaveDatabase");
        chkCloseKV_ =
            Named(new QCheckBox(QStringLiteral("Close Korvalo after executing autoexec*"), general), "chkCloseKV");
        grid->addWidget(chkSaveDatabase_, 2, 0, 1, 2);
        grid->addWidget(chkCloseKV_, 3, 0, 1, 2);
        txtMinKillsOfPlayer_ = Named(new QLineEdit(general), "txtMinKillsOfPlayer");
        txtOnlyTopXPlayer_ = Named(new QLineEdit(general), "txtOnlyTopXPlayer");
        grid->addWidget(Caption("Do not export players with less then x kills:", general), 4, 0);
        grid->addWidget(txtMinKillsOfPlayer_, 4, 1);
        grid->addWidget(Caption("Only export the top x players:", general), 5, 0);
        grid->addWidget(txtOnlyTopXPlayer_, 5, 1);
        grid->setRowStretch(6, 1);
    }
    tabs_->addTab(general, QStringLiteral("General"));

    // Logs
    auto* logs = Named(new QWidget, "Frame1_1");
    {
        auto* grid = new QGridLayout(logs);
        cbLogType_ = Named(new QComboBox(logs), "cbLogType");
        cbLogName_ = Named(new QComboBox(logs), "cbLogName");
        cbQuake1Or2_ = Named(new QComboBox(logs), "cbQuake1Or2");
        cmbDeathDataFile_ = Named(new QComboBox(logs), "cmbDeathDataFile");
        txtLogName_ = Named(new QLineEdit(logs), "txtLogName");
        txtGameName_ = Named(new QLineEdit(logs), "txtGameName");
        txtPatchName_ = Named(new QLineEdit(logs), "txtPatchName");
        txtMinKillsPerMap_ = Named(new QLineEdit(logs), "txtMinKillsPerMap");
        chkDeleteLog_ =
            Named(new QCheckBox(QStringLiteral("Delete log after executing autoexec*"), logs), "chkDeleteLog");
        int row = 0;
        // Each pair becomes one row, with the caption in column 0 and the control in column 1.
        // After the eight pairs, row is 8, so the delete check box lands on row 8 and the stretch
        // on row 9.
        for (auto [caption, control] : std::initializer_list<std::pair<const char*, QWidget*>>{
                 {"Type*:", cbLogType_},
                 {"Mode*:", cbLogName_},
                 {"Game*", cbQuake1Or2_},
                 {"Client death data file:", cmbDeathDataFile_},
                 {"Name/ Dir*:", txtLogName_},
                 {"Name of Game*:", txtGameName_},
                 {"Name of Patch*:", txtPatchName_},
                 {"Do not include maps into database with less than x frags*:", txtMinKillsPerMap_}}) {
            grid->addWidget(Caption(caption, logs), row, 0);
            grid->addWidget(control, row, 1);
            ++row;
        }
        grid->addWidget(chkDeleteLog_, row, 0, 1, 2);
        grid->setRowStretch(row + 1, 1);
        grid->setColumnStretch(1, 1);
        // currentIndexChanged fires for changes made in code as well as by the user, so FillForm
        // blocks it while filling the list. cbLogName_ reacts to activated instead, which Qt emits
        // for a user's choice and not for setCurrentIndex.
        connect(cbLogType_, &QComboBox::currentIndexChanged, this, [this] { cbLogType_Click(); });
        connect(cbLogName_, &QComboBox::activated, this, [this] { cbLogName_Click(); });
    }
    tabs_->addTab(logs, QStringLiteral("Logs"));

    // HTML Export
    auto* html = Named(new QWidget, "Frame1_2");
    {
        auto* grid = new QGridLayout(html);
        chkExportHTML_ = Named(new QCheckBox(QStringLiteral("Export HTML"), html), "chkExportHTML");
        chkOnlyUpdate_ = Named(new QCheckBox(QStringLiteral("Only update existing HTMLfiles"), html), "chkOnlyUpdate");
        chkUseTemplate_ =
            Named(new QCheckBox(QStringLiteral("Use templates to format HTML (*.tpl files)"), html), "chkUseTemplate");
        chkDefaultTemplate_ = Named(new QCheckBox(QStringLiteral("Templates are located in Korvalo directory"), html),
                                    "chkDefaultTemplate");
        grid->addWidget(chkExportHTML_, 0, 0, 1, 2);
        grid->addWidget(chkOnlyUpdate_, 1, 0, 1, 2);
        grid->addWidget(chkUseTemplate_, 2, 0, 1, 2);
        grid->addWidget(chkDefaultTemplate_, 3, 0, 1, 2);
        grid->addWidget(Caption("Output all HTML to the following directory:", html), 4, 0, 1, 2);
        txtHTMLDir_ = Named(new QLineEdit(html), "txtHTMLDir");
        auto* cmdHTMLDir = Named(new QPushButton(QStringLiteral("Dir"), html), "cmdHTMLDir");
        connect(cmdHTMLDir, &QPushButton::clicked, this, &frmCreateAutoExec::cmdHTMLDir_Click);
        auto* folderRow = new QHBoxLayout;
        folderRow->addWidget(txtHTMLDir_, 1);
        folderRow->addWidget(cmdHTMLDir);
        grid->addLayout(folderRow, 5, 0, 1, 2);
        cbExportRange_ = Named(new QComboBox(html), "cbExportRange");
        cbSortCrit_ = Named(new QComboBox(html), "cbSortCrit");
        grid->addWidget(Caption("Export range:", html), 6, 0);
        grid->addWidget(cbExportRange_, 6, 1);
        grid->addWidget(Caption("Sort table by:", html), 7, 0);
        grid->addWidget(cbSortCrit_, 7, 1);
        // Creates one check box parented to the HTML tab and named for lookup; the caller stores
        // the result in its member.
        auto box = [html](const char* caption, const char* name) {
            return Named(new QCheckBox(QString::fromUtf8(caption), html), name);
        };
        chkRanking_ = box("Ranking of Players", "chkRanking");
        chkRankingByMapName_ = box("Ranking by Map Name", "chkRankingByMapName");
        chkClanTeamTables_ = box("Clan/ Team Tables", "chkClanTeamTables");
        chkDatabaseInfo_ = box("Database Info", "chkDatabaseInfo");
        chkHighScores_ = box("Highscores", "chkHighScores");
        chkLegend_ = box("Legend", "chkLegend");
        chkNormalMap_ = box("Maps as Player Matrix", "chkNormalMap");
        chkMapTablesAsRanking_ = box("Maps as Ranking Table", "chkMapTablesAsRanking");
        chkCTF_ = box("CTF scores (if available)", "chkCTF");
        chkDebriefs_[0] = box("Player Debriefs", "chkDebriefs_0");
        chkDebriefs_[1] = box("Long Debriefs", "chkDebriefs_1");
        chkTeamDebriefs_ = box("Team Debriefs", "chkTeamDebriefs");
        // The template site's own pages; shown while "Use templates" is ticked.
        chkRankingByMapName_->hide();
        chkDatabaseInfo_->hide();
        AddPairs(grid, {{chkRanking_, chkRankingByMapName_},
                        {chkClanTeamTables_, chkDatabaseInfo_},
                        {chkHighScores_, chkLegend_},
                        {chkNormalMap_, chkMapTablesAsRanking_},
                        {chkCTF_, nullptr},
                        {chkDebriefs_[0], chkDebriefs_[1]},
                        {chkTeamDebriefs_, nullptr}});
        // The stretch goes on the first free row, 15 here (8 + 7 pairs), and keeps the boxes
        // packed at the top.
        grid->setRowStretch(grid->rowCount(), 1);
        grid->setColumnStretch(1, 1);
        // toggled fires only on a real change of state, including when FillForm sets the box in
        // code.
        connect(chkUseTemplate_, &QCheckBox::toggled, this, [this] { chkUseTemplate_Click(); });
    }
    tabs_->addTab(html, QStringLiteral("HTML Export"));

    // HTML Graphics
    auto* graphics = Named(new QWidget, "Frame1_3");
    {
        auto* grid = new QGridLayout(graphics);
        chkGraphs_ = Named(new QCheckBox(QStringLiteral("Export graphs"), graphics), "chkGraphs");
        txtGraphWidth_ = Named(new QLineEdit(graphics), "txtGraphWidth");
        txtGraphHeight_ = Named(new QLineEdit(graphics), "txtGraphHeight");
        cbGraphFormat_ = Named(new QComboBox(graphics), "cbGraphFormat");
        txtMaxGraphPlayer_ = Named(new QLineEdit(graphics), "txtMaxGraphPlayer");
        chkGamesMapsLegend_ =
            Named(new QCheckBox(QStringLiteral("Games/ Maps Legend"), graphics), "chkGamesMapsLegend");
        grid->addWidget(chkGraphs_, 0, 0, 1, 2);
        grid->addWidget(chkGamesMapsLegend_, 0, 2, 1, 2);
        grid->addWidget(Caption("Width (pixel):", graphics), 1, 0);
        grid->addWidget(txtGraphWidth_, 1, 1);
        grid->addWidget(Caption("Height (pixel):", graphics), 1, 2);
        grid->addWidget(txtGraphHeight_, 1, 3);
        grid->addWidget(Caption("Graphics Fromat:", graphics), 2, 0);
        grid->addWidget(cbGraphFormat_, 2, 1);
        grid->addWidget(Caption("Max Player on Graph:", graphics), 2, 2);
        grid->addWidget(txtMaxGraphPlayer_, 2, 3);

        // A frame of captioned text boxes, one row each.
        using TextBoxRow = std::tuple<const char*, const char*, QLineEdit**>;
        // Takes the address of each member field, so every created QLineEdit is stored straight
        // into its member, e.g. &txtTopLogo_. Captions go in column 0 and boxes in column 1, one
        // row each.
        const auto fillTextBoxes = [](QGroupBox* frame, std::initializer_list<TextBoxRow> rows) {
            auto* inner = new QGridLayout(frame);
            int row = 0;
            for (auto [caption, name, field] : rows) {
                *field = Named(new QLineEdit(frame), name);
                inner->addWidget(Caption(caption, frame), row, 0);
                inner->addWidget(*field, row, 1);
                ++row;
            }
        };
        fmeHTMLText_ = Named(new QGroupBox(QStringLiteral("Text / Pics"), graphics), "fmeHTMLText");
        fillTextBoxes(fmeHTMLText_, {{"Top Logo:", "txtTopLogo", &txtTopLogo_},
                                     {"Bot. Logo:", "txtBotLogo", &txtBotLogo_},
                                     {"Top Text:", "txtTopText", &txtTopText_},
                                     {"Font Face 1:", "txtGenFont", &txtGenFont_},
                                     {"Font Size 1 (px):", "txtFontSizeGeneral", &txtFontSizeGeneral_},
                                     {"Font Face 2:", "txtSpecFont", &txtSpecFont_},
                                     {"Font Size 2 (px):", "txtFontSizeSpecial", &txtFontSizeSpecial_}});
        fmeHTMLColor_ = Named(new QGroupBox(QStringLiteral("Colours"), graphics), "fmeHTMLColor");
        fillTextBoxes(fmeHTMLColor_, {{"Text:", "txtTextCol", &txtTextCol_},
                                      {"Links:", "txtLinkCol", &txtLinkCol_},
                                      {"VLinks:", "txtVLinkCol", &txtVLinkCol_},
                                      {"BColour:", "txtBackCol", &txtBackCol_}});
        fmeHTMLWall_ = Named(new QGroupBox(QStringLiteral("Wallpaper"), graphics), "fmeHTMLWall");
        {
            auto* inner = new QGridLayout(fmeHTMLWall_);
            chkGraphWallpaper_ =
                Named(new QCheckBox(QStringLiteral("Show Wallpaper in graph"), fmeHTMLWall_), "chkGraphWallpaper");
            txtWallPaper_ = Named(new QLineEdit(fmeHTMLWall_), "txtWallPaper");
            inner->addWidget(chkGraphWallpaper_, 0, 0, 1, 2);
            inner->addWidget(Caption("Filename (only jpg):", fmeHTMLWall_), 1, 0);
            inner->addWidget(txtWallPaper_, 1, 1);
        }
        // Stacks Colours over Wallpaper to the right of the Text / Pics frame; addStretch keeps
        // both at the top.
        auto* right = new QVBoxLayout;
        right->addWidget(fmeHTMLColor_);
        right->addWidget(fmeHTMLWall_);
        right->addStretch(1);
        grid->addWidget(fmeHTMLText_, 3, 0, 1, 2);
        grid->addLayout(right, 3, 2, 1, 2);
        grid->setRowStretch(4, 1);
    }
    tabs_->addTab(graphics, QStringLiteral("HTML Graphics"));

    // Ex. Fields: two columns of 21 and 20 boxes.
    auto* fields = Named(new QWidget, "Frame1_4");
    {
        auto* grid = new QGridLayout(fields);
        grid->setVerticalSpacing(0);
        // Box i stands for category id i + 1 (see FillForm and Values). Row i % 21 and column i /
        // 21 give two columns: i = 0 to 20 fill column 0, and i = 21 to 40 fill rows 0 to 19 of
        // column 1. For example, i = 25 goes to row 4, column 1.
        for (int i = 0; i < TypeOfScoreBoxCount; ++i) {
            auto* box = new QCheckBox(fields);
            box->setObjectName(QStringLiteral("TypeOfScoreToExport_%1").arg(i));
            typeBoxes_[static_cast<std::size_t>(i)] = box;
            grid->addWidget(box, i % 21, i / 21);
        }
        // The stretch on row 21, below the taller column, packs the boxes to the top; vertical
        // spacing 0 places them directly under each other.
        grid->setRowStretch(21, 1);
    }
    tabs_->addTab(fields, QStringLiteral("Ex. Fields"));

    // Param.
    auto* params = Named(new QWidget, "Frame1_5");
    {
        auto* grid = new QGridLayout(params);
        grid->addWidget(Caption("Mission Parameter for debriefs:", params), 0, 0);
        // Six boxes sit on rows 1 to 6 below the caption; box i shows mission parameter i + 1 of
        // the options (see FillForm).
        for (int i = 0; i < 6; ++i) {
            auto* box = new QLineEdit(params);
            box->setObjectName(QStringLiteral("txtMissionParameters_%1").arg(i));
            mission_[static_cast<std::size_t>(i)] = box;
            grid->addWidget(box, i + 1, 0);
        }
        grid->setRowStretch(7, 1);
    }
    tabs_->addTab(params, QStringLiteral("Param."));
}

void frmCreateAutoExec::Form_Load()
{
    const store::Collection& c = program_.Collection();
    // "Export now" is enabled only when the collection holds at least one game and one map; the
    // clan/team tables box is enabled only when it holds a clan.
    cmdExeHTML_->setEnabled(c.GameCount >= 1 && c.MapCount >= 1);
    chkClanTeamTables_->setEnabled(c.ClanCount > 0);
    tabs_->setCurrentIndex(0);
    // FillForm runs before sizing, so sizeHint already reflects the filled lists and texts.
    FillForm();
    // Fixed size, at least the size of the old layout (6100 x 7200 twips).
    const QSize size = sizeHint().expandedTo(QSize(widgets::TwipsToPixels(6100), widgets::TwipsToPixels(7200)));
    setFixedSize(size);
    // Centres the dialog on the primary screen's available area; with no screen, the dialog keeps
    // its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr)
        move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
}

void frmCreateAutoExec::FillForm()
{
    const store::KVOptions& o = program_.Options();
    const store::Collection& c = program_.Collection();

    // While this flag is set, cbLogName_Click returns at once, so adding the two entries and
    // choosing one cannot open a chooser.
    fillingForm_ = true;
    cbLogName_->addItems({QStringLiteral("Last"), QStringLiteral("Log filename")});
    // The mode is "Last" when the stored name ends in the four letters "Last" (case-sensitive),
    // e.g. "/logs/Last" as cbLogName_Click builds it. Any other name, including an empty one,
    // selects "Log filename".
    const bool last = o.FileLogName.size() >= 4 && o.FileLogName.compare(o.FileLogName.size() - 4, 4, "Last") == 0;
    cbLogName_->setCurrentIndex(last ? 0 : 1);
    fillingForm_ = false;

    int logType = 0;
    {
        // The entry chosen last runs the list's rule once.
        const QSignalBlocker quiet(cbLogType_);
        // Kinds with an empty caption are skipped, so the matching index is taken from count()
        // before adding rather than from the position in LogKinds. If no kind's Code matches
        // o.LogType, index 0 stays chosen.
        for (const logimport::LogKind& kind : logimport::LogKinds) {
            if (kind.ListCaption.empty())
                continue;
            if (kind.Code() == o.LogType)
                logType = cbLogType_->count();
            cbLogType_->addItem(FromUtf8(std::string(kind.ListCaption)));
        }
        cbLogType_->setCurrentIndex(logType);
    }
    cbLogType_Click();

    for (std::string_view entry : exporting::ExportRangeEntries)
        cbExportRange_->addItem(FromUtf8(std::string(entry)));
    // An ExRange outside the list leaves no entry selected (-1), which Values later reads as range
    // 0.
    cbExportRange_->setCurrentIndex(o.ExRange >= 0 && o.ExRange < cbExportRange_->count() ? o.ExRange : -1);

    // Fills the list whatever the log type, so it has entries even while cbLogType_Click keeps it
    // disabled; for a data-file type, this reloads what cbLogType_Click just loaded.
    UpdataDeathDataFile();

    // Names are indexed by id from 1 to LastTypeOfScoreID, so list index = id - 1. SortBy 3
    // selects index 2; a SortBy of 0 or beyond the list selects nothing.
    for (shared::Id id = 1; id <= c.LastTypeOfScoreID; ++id)
        cbSortCrit_->addItem(FromUtf8(c.TypeOfScoreNames[static_cast<std::size_t>(id)]));
    cbSortCrit_->setCurrentIndex(o.SortBy >= 1 && o.SortBy <= cbSortCrit_->count() ? o.SortBy - 1 : -1);

    for (std::string_view entry : exporting::GraphFormatEntries)
        cbGraphFormat_->addItem(FromUtf8(std::string(entry)));
    // Needs an exact, case-sensitive match. A stored format not in GraphFormatEntries gives -1,
    // and Values then passes an empty format text.
    cbGraphFormat_->setCurrentIndex(cbGraphFormat_->findText(FromUtf8(o.GraphFormat), Qt::MatchCaseSensitive));

    SetText(txtOnlyTopXPlayer_, std::to_string(o.TopXPlayer));
    SetText(txtHTMLDir_, o.HTMLDir);
    SetText(txtMinKillsOfPlayer_, std::to_string(o.PlayerFragLimit));
    SetText(txtMinKillsPerMap_, std::to_string(o.MinKillsPerMap));
    SetText(txtGameName_, o.GameName);
    SetText(txtPatchName_, o.PatchName);
    SetText(txtDBName_, o.DBName);
    Tick(chkExportHTML_, o.ExHTML);
    Tick(chkOnlyUpdate_, o.OnlyUpdate);
    SetText(txtLogName_, o.FileLogName);
    Tick(chkDeleteLog_, o.DelLog);
    SetText(txtGenFont_, o.GenFont);
    SetText(txtFontSizeGeneral_, o.GenFontSize);
    SetText(txtSpecFont_, o.FontSpe);
    SetText(txtFontSizeSpecial_, o.FontSpeSize);
    Tick(chkGraphs_, o.ExGraph);
    SetText(txtGraphHeight_, std::to_string(o.GraphHeight));
    SetText(txtGraphWidth_, std::to_string(o.GraphWidth));
    SetText(txtTopLogo_, o.TopLogo);
    SetText(txtBotLogo_, o.BotLogo);
    SetText(txtTopText_, o.TopText);
    SetText(txtTextCol_, o.TextCol);
    SetText(txtLinkCol_, o.LinkCol);
    SetText(txtVLinkCol_, o.VLinkCol);
    SetText(txtBackCol_, o.BackCol);
    SetText(txtWallPaper_, o.WallPaper);
    Tick(chkRanking_, o.ExRanking);
    Tick(chkHighScores_, o.ExHighScore);
    Tick(chkNormalMap_, o.ExMap);
    Tick(chkMapTablesAsRanking_, o.ExTableAsRanking);
    Tick(chkClanTeamTables_, o.ClanTeamTables);
    Tick(chkDebriefs_[0], o.ExDebrief);
    Tick(chkDebriefs_[1], o.LongDebriefs);
    SetText(txtMaxGraphPlayer_, std::to_string(o.MaxGraphPlayer));
    Tick(chkSaveDatabase_, o.ExSaveDatabase);
    Tick(chkCloseKV_, o.ExCloseKorvalo);
    Tick(chkCTF_, o.ExCTF);
    Tick(chkTeamDebriefs_, o.TeamDebrief);
    Tick(chkGraphWallpaper_, o.GraphWallPaper);
    Tick(chkGamesMapsLegend_, o.GamesMapsLegend);

    // Boxes past the last category are hidden and keep their former text and state; Values never
    // reads them because it stops at LastTypeOfScoreID. A TypeDisplay too short for the id leaves
    // the box unticked.
    for (int i = 0; i < TypeOfScoreBoxCount; ++i) {
        QCheckBox* box = typeBoxes_[static_cast<std::size_t>(i)];
        const shared::Id id = i + 1;
        box->setVisible(id <= c.LastTypeOfScoreID);
        if (id > c.LastTypeOfScoreID)
            continue;
        box->setText(FromUtf8(c.TypeOfScoreNames[static_cast<std::size_t>(id)]));
        box->setChecked(static_cast<std::size_t>(id) < c.TypeDisplay.size() &&
                        c.TypeDisplay[static_cast<std::size_t>(id)]);
    }
    // The options' mission parameters start at index 1: box 0 shows MissionParameters[1], while
    // Values writes box 0 into v.MissionParameters[0].
    for (std::size_t i = 0; i < mission_.size(); ++i)
        SetText(mission_[i], o.MissionParameters[i + 1]);

    // Set after the other boxes. Ticking raises toggled and so runs chkUseTemplate_Click, which
    // shows and hides boxes filled above; left unticked, nothing fires and the hidden
    // template-only boxes from BuildTabs stay hidden.
    Tick(chkUseTemplate_, o.UseTemplate);
    Tick(chkDefaultTemplate_, o.DefaultTemplate);
}

void frmCreateAutoExec::cbLogType_Click()
{
    // Looks the kind up by its displayed caption. An unknown caption disables the death data file
    // list, just like a kind whose ChoosesDataFile is false.
    const logimport::LogKind* kind = logimport::FindLogKindOfListEntry(ToUtf8(cbLogType_->currentText()));
    const bool dataFile = kind != nullptr && kind->ChoosesDataFile;
    cmbDeathDataFile_->setEnabled(dataFile);
    if (dataFile)
        UpdataDeathDataFile();
}

void frmCreateAutoExec::UpdataDeathDataFile()
{
    // Rebuilds the combo box and deathDataFiles_ together, so that deathDataFiles_[k] is always
    // the file name of loaded row k.
    const std::vector<logimport::DeathDataFileRow> rows = logimport::LoadDeathDataFiles(program_.ProgramFolder());
    cmbDeathDataFile_->clear();
    deathDataFiles_.clear();
    std::vector<std::pair<std::string, int>> entries;
    for (const logimport::DeathDataFileRow& row : rows) {
        // Each caption is "Game / Patch" and remembers its row number, because sorting reorders
        // the captions while deathDataFiles_ keeps the file order.
        entries.emplace_back(row.Game + " / " + row.Patch, static_cast<int>(deathDataFiles_.size()));
        deathDataFiles_.push_back(row.FileName);
    }
    // Sorts case-insensitively; stable_sort keeps file order for equal captions. For example, rows
    // "quake / ctf" (0) and "Arena / base" (1) list Arena first, with item data 1.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return FromUtf8(a.first).compare(FromUtf8(b.first), Qt::CaseInsensitive) < 0;
    });
    for (const auto& [text, row] : entries)
        cmbDeathDataFile_->addItem(FromUtf8(text), row);
    // Chooses the first sorted entry, or none when no data file was found.
    cmbDeathDataFile_->setCurrentIndex(cmbDeathDataFile_->count() > 0 ? 0 : -1);
}

void frmCreateAutoExec::cbLogName_Click()
{
    if (fillingForm_)
        return;
    // The "Last" mode takes a folder: choosing "/logs" gives "/logs/Last". Cancelling leaves the
    // text box unchanged, while the combo box stays on "Last" either way.
    if (cbLogName_->currentText() == QStringLiteral("Last")) {
        if (const auto folder = ChooseFolder("Select Directory"))
            SetText(txtLogName_, WithTrailingSeparator(*folder) + "Last");
        return;
    }
    // Opens in the options' LogDir, filtered to *.log; a cancelled or empty result keeps the old
    // name.
    const auto file = dialogs_.OpenFile({"Select a log ...", "*.log", program_.Options().LogDir, "*.log", ""});
    if (file && !file->empty())
        SetText(txtLogName_, *file);
}

void frmCreateAutoExec::chkUseTemplate_Click()
{
    // With templates on, the template-only boxes (ranking by map name, database info) appear and
    // the default-template box becomes usable. Clan/team tables, team debriefs and CTF are hidden,
    // and the text, colour and wallpaper frames are disabled. Hidden and disabled controls keep
    // their state, and Values still reads them.
    const bool templates = chkUseTemplate_->isChecked();
    chkDefaultTemplate_->setEnabled(templates);
    chkRankingByMapName_->setVisible(templates);
    chkDatabaseInfo_->setVisible(templates);
    chkClanTeamTables_->setVisible(!templates);
    chkTeamDebriefs_->setVisible(!templates);
    chkCTF_->setVisible(!templates);
    fmeHTMLColor_->setEnabled(!templates);
    fmeHTMLText_->setEnabled(!templates);
    fmeHTMLWall_->setEnabled(!templates);
}

exporting::ExportDialogValues frmCreateAutoExec::Values() const
{
    const store::Collection& c = program_.Collection();
    exporting::ExportDialogValues values;
    // Most fields go into values.AutoExec; the template site's extra boxes, the category box count
    // and the sort position go directly on values.
    exporting::AutoExecDialogValues& v = values.AutoExec;
    v.DatabaseName = Text(txtDBName_);
    v.LogName = Text(txtLogName_);
    v.LogTypeText = ToUtf8(cbLogType_->currentText());
    v.DeleteLog = Ticked(chkDeleteLog_);
    v.GameName = Text(txtGameName_);
    v.PatchName = Text(txtPatchName_);
    v.ExportHTML = Ticked(chkExportHTML_);
    v.HTMLDir = Text(txtHTMLDir_);
    // No selected range (-1) counts as range 0.
    v.ExportRange = std::max(cbExportRange_->currentIndex(), 0);
    v.SortCriterion = ToUtf8(cbSortCrit_->currentText());
    v.OnlyUpdate = Ticked(chkOnlyUpdate_);
    v.MinKillsOfPlayer = Text(txtMinKillsOfPlayer_);
    v.MinKillsPerMap = Text(txtMinKillsPerMap_);
    v.OnlyTopXPlayer = Text(txtOnlyTopXPlayer_);
    v.Ranking = Ticked(chkRanking_);
    v.HighScores = Ticked(chkHighScores_);
    v.NormalMap = Ticked(chkNormalMap_);
    v.MapTablesAsRanking = Ticked(chkMapTablesAsRanking_);
    v.CTF = Ticked(chkCTF_);
    v.Graphs = Ticked(chkGraphs_);
    v.PlayerDebriefs = Ticked(chkDebriefs_[0]);
    v.LongDebriefs = Ticked(chkDebriefs_[1]);
    v.GraphWidth = Text(txtGraphWidth_);
    v.GraphHeight = Text(txtGraphHeight_);
    v.GraphFormat = ToUtf8(cbGraphFormat_->currentText());
    v.SaveDatabase = Ticked(chkSaveDatabase_);
    v.CloseKorvalo = Ticked(chkCloseKV_);
    v.GenFont = Text(txtGenFont_);
    v.GenFontSize = Text(txtFontSizeGeneral_);
    v.SpecFont = Text(txtSpecFont_);
    v.SpecFontSize = Text(txtFontSizeSpecial_);
    v.TextCol = Text(txtTextCol_);
    v.BackCol = Text(txtBackCol_);
    v.LinkCol = Text(txtLinkCol_);
    v.VLinkCol = Text(txtVLinkCol_);
    v.TopText = Text(txtTopText_);
    v.TopLogo = Text(txtTopLogo_);
    v.BotLogo = Text(txtBotLogo_);
    v.WallPaper = Text(txtWallPaper_);
    v.MaxGraphPlayer = Text(txtMaxGraphPlayer_);
    v.Quake1Or2 = ToUtf8(cbQuake1Or2_->currentText());
    v.GraphWallpaper = Ticked(chkGraphWallpaper_);
    v.TeamDebriefs = Ticked(chkTeamDebriefs_);
    // A negative LastTypeOfScoreID counts as no categories. Every id from 1 to last gets one flag:
    // ids up to 41 from their box, later ones from TypeDisplay (false past its end). For last =
    // 45, CategoryBoxes is 41 and flags 42 to 45 come from TypeDisplay.
    const shared::Id last = std::max<shared::Id>(c.LastTypeOfScoreID, 0);
    values.CategoryBoxes = static_cast<int>(std::min<shared::Id>(last, TypeOfScoreBoxCount));
    for (shared::Id id = 1; id <= last; ++id) {
        const auto slot = static_cast<std::size_t>(id);
        v.TypeOfScoreToExport.push_back(id <= TypeOfScoreBoxCount ? typeBoxes_[slot - 1]->isChecked()
                                                                  : slot < c.TypeDisplay.size() && c.TypeDisplay[slot]);
    }
    v.GamesMapsLegend = Ticked(chkGamesMapsLegend_);
    for (std::size_t i = 0; i < mission_.size(); ++i)
        v.MissionParameters[i] = Text(mission_[i]);
    // The item data is a row of deathDataFiles_ (see UpdataDeathDataFile). With no selection, or a
    // row outside the vector, the file name stays empty.
    const int row = cmbDeathDataFile_->currentIndex() >= 0 ? cmbDeathDataFile_->currentData().toInt() : -1;
    v.DeathDataFile = row >= 0 && row < static_cast<int>(deathDataFiles_.size())
                          ? deathDataFiles_[static_cast<std::size_t>(row)]
                          : std::string();
    v.UseTemplate = Ticked(chkUseTemplate_);
    v.DefaultTemplate = Ticked(chkDefaultTemplate_);
    values.ClanTeamTables = Ticked(chkClanTeamTables_);
    values.RankingByMapName = Ticked(chkRankingByMapName_);
    values.DatabaseInfo = Ticked(chkDatabaseInfo_);
    values.Legend = Ticked(chkLegend_);
    // The list index, which is -1 when nothing is selected; in that case SortCriterion is an empty
    // text too.
    values.SortPosition = cbSortCrit_->currentIndex();
    return values;
}

std::optional<std::string> frmCreateAutoExec::ChooseFolder(const std::string& title)
{
    // Both Dir buttons that pick a folder share lastFolder_, so the chooser opens where the
    // previous choice was made in either one. A cancel or an empty result leaves lastFolder_ as it
    // was.
    auto chosen = dialogs_.ChooseFolder(title, lastFolder_);
    if (!chosen || chosen->empty())
        return std::nullopt;
    lastFolder_ = *chosen;
    return chosen;
}

void frmCreateAutoExec::DirDB_Click()
{
    const auto file = dialogs_.OpenFile({"Select Database ... ", "*.kvd", program_.Options().DataDir, "*.kvd", ""});
    // Only a result longer than three characters replaces the name; a cancel or a shorter result
    // keeps the text box as it is.
    if (file && file->size() > 3)
        SetText(txtDBName_, *file);
}

void frmCreateAutoExec::cmdHTMLDir_Click()
{
    if (const auto folder = ChooseFolder("Select Directory"))
        SetText(txtHTMLDir_, WithTrailingSeparator(*folder));
}

bool frmCreateAutoExec::TakeOver(const exporting::ExportDialogValues& values)
{
    store::Collection& c = program_.Collection();
    // TransferOpsToVars writes into the collection's KVOptions and into switches_. A non-empty
    // message means the values were refused; it is shown, and false tells the caller to stop.
    if (std::string message = exporting::TransferOpsToVars(values, c.KVOptions, c, switches_); !message.empty()) {
        ui_.Message(message);
        return false;
    }
    return true;
}

void frmCreateAutoExec::cmdSave_Click()
{
    const exporting::ExportDialogValues values = Values();
    // The dialog values are checked first, and the graph sizes only if that check passed. The
    // first message found is shown and stops before any file dialog opens.
    std::string message = exporting::CheckAutoExecDialogValues(values.AutoExec);
    if (message.empty())
        message = exporting::CheckGraphSizes(values);
    if (!message.empty()) {
        ui_.Message(message);
        return;
    }
    const auto chosen =
        dialogs_.SaveFile({"Create Autoexec File", "*.kvc", program_.Options().DataDir, "*.kvc", "kvc"});
    // A cancelled choice, a name containing '*', or one shorter than three characters gets the
    // same message.
    if (!chosen || chosen->find('*') != std::string::npos || chosen->size() < 3) {
        ui_.Message("Invalid filename!");
        return;
    }
    // The busy cursor is released right after the write, before any message is shown.
    widgets::BusyCursor busy;
    const exporting::AutoExecWriteResult written =
        exporting::WriteAutoExecFile(exporting::AutoExecFileName(*chosen), values.AutoExec);
    busy.Release();
    if (!written.Ok()) {
        ui_.Message(written.Message);
        return;
    }
    // Options are taken over only after the file was written, so a failed write leaves them
    // untouched. The collection is then marked changed and the dialog closes.
    if (!TakeOver(values))
        return;
    program_.Collection().DataBaseChanged = true;
    close();
}

void frmCreateAutoExec::cmdExeHTML_Click()
{
    const exporting::ExportDialogValues values = Values();
    // Checks with true, where "Save Settings" passes false. After the take-over, switches_ holds
    // these values when ExportNow hands them on.
    if (std::string message = exporting::CheckExportSettings(values, true); !message.empty()) {
        ui_.Message(message);
        return;
    }
    if (!TakeOver(values))
        return;
    ExportNow();
}

void frmCreateAutoExec::cmdSaveOptions_Click()
{
    const exporting::ExportDialogValues values = Values();
    if (std::string message = exporting::CheckExportSettings(values, false); !message.empty()) {
        ui_.Message(message);
        return;
    }
    if (!TakeOver(values))
        return;
    store::Collection& c = program_.Collection();
    // Stores the options together with the current view; an error is shown by its description, and
    // the collection is marked changed in both cases.
    if (const auto saved = store::SaveKVOptions(c.DB, c.KVOptions, program_.Selection().CurrentView, ui_); !saved)
        ui_.Message(saved.error().Description);
    c.DataBaseChanged = true;
}

// close() goes through closeEvent, so Cancel is refused while an export is under way.
void frmCreateAutoExec::cmdCancle_Click() { close(); }

void frmCreateAutoExec::closeEvent(QCloseEvent* event)
{
    // The export works on the dialog's label and bar and closes the dialog itself at its end.
    if (exporting_) {
        // An ignored close keeps the dialog open and skips Form_Unload, so OnClosed runs only for
        // a close that is accepted.
        event->ignore();
        return;
    }
    // Form_Unload runs before QWidget::closeEvent accepts the close; deletion follows because of
    // WA_DeleteOnClose.
    Form_Unload();
    QWidget::closeEvent(event);
}

void frmCreateAutoExec::Form_Unload()
{
    // closed_ makes OnClosed run at most once, even if a close is accepted more than once; an
    // empty OnClosed is skipped.
    if (closed_)
        return;
    closed_ = true;
    if (OnClosed)
        OnClosed();
}

} // namespace dialogs
