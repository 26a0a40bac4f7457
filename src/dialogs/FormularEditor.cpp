/*
 * Builds the formula editor window in code and keeps its two lists in step with the collection.
 * Choosing a formula first runs the syntax check over all formulas, then sets the sum or average
 * option from TypeAvOrSum, refills the content choices and lists the formula's elements. Choosing
 * an element loads its type and content into the choosers and turns "Add" into "Modify". Each edit
 * calls a store operation, shows a refusal through Reported and refills the affected list. Closing
 * runs Form_Unload once, which redraws the main view unless the collection is leaving.
 */
#include "dialogs/FormularEditor.h"

#include "stats/eval/FormularSyntax.h"
#include "store/FormularEditing.h"
#include "views/CategoryMenus.h"
#include "views/MapStatsView.h"
#include "views/FormularEditorLists.h"
#include "widgets/Conversions.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace dialogs {

using widgets::FromUtf8;
using widgets::ToUtf8;

namespace {

// Indexes into avOrSum_, matching the optAvOrSumTotal0/1 object names.
constexpr int SumOption = 0;     // "Sum the total of formular"
constexpr int AverageOption = 1; // "Average the total"
// The element-type chooser's index is compared directly with this, so the order of
// ElementTypeNames has to follow the ElementType numbering.
constexpr int ValueType = static_cast<int>(shared::ElementType::Value);
constexpr std::int32_t SumMode = static_cast<std::int32_t>(shared::TypeOfScoreAvOrSumTotal::Sum);
constexpr std::int32_t AverageMode = static_cast<std::int32_t>(shared::TypeOfScoreAvOrSumTotal::Average);
const char* const InputTitle = "Korvalo";

// Ids and slots are stored under Qt::UserRole; with no current item the result is 0, which the
// callers read as nothing selected.
std::int64_t ItemData(const QListWidget& list)
{
    const QListWidgetItem* item = list.currentItem();
    return item == nullptr ? 0 : item->data(Qt::UserRole).toLongLong();
}

} // namespace

frmFormularEditor::frmFormularEditor(program::Program& program, shared::UserInterface& ui, widgets::Dialogs& dialogs,
                                     QWidget* parent)
    : QWidget(parent, Qt::Window), program_(program), owned_(ui, dialogs, *this), ui_(owned_), dialogs_(owned_)
{
    setObjectName(QStringLiteral("frmFormularEditor"));
    setWindowTitle(QStringLiteral("Calculation Editor"));
    // The window is deleted after closing, so Form_Unload and OnClosed run from closeEvent while
    // it still exists.
    setAttribute(Qt::WA_DeleteOnClose);

    names_ = new QListWidget(this);
    names_->setObjectName(QStringLiteral("lstFormularNames"));
    names_->setContextMenuPolicy(Qt::CustomContextMenu);
    names_->setToolTip(QStringLiteral("Right-click for a new formular or to rename one"));
    elements_ = new QListWidget(this);
    elements_->setObjectName(QStringLiteral("lstFormularElements"));
    elementType_ = new QComboBox(this);
    elementType_->setObjectName(QStringLiteral("cmbElementType"));
    elementContent_ = new QComboBox(this);
    elementContent_->setObjectName(QStringLiteral("cmbElementContent"));
    valueBox_ = new QLineEdit(this);
    valueBox_->setObjectName(QStringLiteral("txtElementContent"));
    add_ = new QPushButton(QStringLiteral("Add"), this);
    add_->setObjectName(QStringLiteral("cmdAdd"));
    remove_ = new QPushButton(QStringLiteral("Remove"), this);
    remove_->setObjectName(QStringLiteral("cmdRemove"));
    auto* totals = new QGroupBox(this);
    avOrSum_[SumOption] = new QRadioButton(QStringLiteral("Sum the total of formular"), totals);
    avOrSum_[AverageOption] = new QRadioButton(QStringLiteral("Average the total"), totals);
    for (int i = 0; i < 2; ++i)
        avOrSum_[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("optAvOrSumTotal%1").arg(i));
    formular_ = new QLabel(this);
    formular_->setObjectName(QStringLiteral("lblFormular"));
    formular_->setWordWrap(true);
    formular_->setFrameShape(QFrame::StyledPanel);
    formular_->setMinimumHeight(40);

    auto* totalsLayout = new QVBoxLayout(totals);
    totalsLayout->addWidget(avOrSum_[SumOption]);
    totalsLayout->addWidget(avOrSum_[AverageOption]);
    auto* editing = new QVBoxLayout;
    editing->addWidget(elementType_);
    editing->addWidget(elementContent_);
    editing->addWidget(valueBox_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    editing->addLayout(buttons);
    editing->addWidget(totals);
    editing->addStretch(1);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Formulars:"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Elements:"), this), 0, 1);
    layout->addWidget(names_, 1, 0);
    layout->addWidget(elements_, 1, 1);
    layout->addLayout(editing, 1, 2);
    layout->addWidget(formular_, 2, 0, 1, 3);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);

    menu_ = new QMenu(QStringLiteral("FormularList"), this);
    menu_->setObjectName(QStringLiteral("mnPopUpFormListHead"));
    // The captions follow the FormularMenu numbering, New then Rename.
    const std::array<const char*, FormularMenu::Count> captions = {"New", "Rename"};
    for (int i = 0; i < FormularMenu::Count; ++i) {
        QAction* entry = menu_->addAction(QString::fromUtf8(captions[static_cast<std::size_t>(i)]));
        entry->setObjectName(QStringLiteral("mnPopUpFormularlist%1").arg(i));
        connect(entry, &QAction::triggered, this, [this, i] { mnPopUpFormularlist_Click(i); });
        menuEntries_[static_cast<std::size_t>(i)] = entry;
    }

    // Clearing the list or setting row -1 emits -1, which must not count as a click.
    connect(names_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            lstFormularNames_Click();
    });
    connect(names_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(names_->viewport()->mapToGlobal(at)); });
    connect(elements_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            lstFormularElements_Click();
    });
    // Also fires when code changes the index, which is why the fills below block it.
    connect(elementType_, &QComboBox::currentIndexChanged, this, [this] { cmbElementType_Click(); });
    connect(add_, &QPushButton::clicked, this, &frmFormularEditor::cmdAdd_Click);
    connect(remove_, &QPushButton::clicked, this, &frmFormularEditor::cmdRemove_Click);
    for (QRadioButton* option : avOrSum_)
        connect(option, &QRadioButton::clicked, this, &frmFormularEditor::optAvOrSumTotal_Click);

    // Form_Load.
    resize(640, 400);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    {
        // Blocked so that filling the types and clearing the choice does not run
        // cmbElementType_Click before any formula is chosen.
        const QSignalBlocker quiet(elementType_);
        for (std::string_view name : views::ElementTypeNames)
            elementType_->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        elementType_->setCurrentIndex(-1);
    }
    elementType_->hide();
    valueBox_->hide();
    add_->hide();
    remove_->hide();
    UpdateFormularNamesDisplay();
}

void frmFormularEditor::ChooseFirstFormular()
{
    // Only when nothing is chosen yet, so an existing choice is kept.
    if (names_->count() > 0 && names_->currentRow() < 0)
        names_->setCurrentRow(0);
}

template <typename Result>
bool frmFormularEditor::Reported(const Result& result)
{
    // The result converts to bool on success and carries error().Description otherwise. Callers
    // ignore the return value and refill their lists either way.
    if (result)
        return true;
    ui_.Message(result.error().Description);
    return false;
}

shared::Id frmFormularEditor::SelectedFormular() const { return static_cast<shared::Id>(ItemData(*names_)); }

shared::Index frmFormularEditor::SelectedSlot() const { return static_cast<shared::Index>(ItemData(*elements_)); }

void frmFormularEditor::EnableAdding(bool visible)
{
    elementType_->setVisible(visible);
    elementContent_->setVisible(visible);
    add_->setVisible(visible);
}

void frmFormularEditor::UpdateFormularNamesDisplay()
{
    const store::Collection& c = program_.Collection();
    {
        const QSignalBlocker quiet(names_);
        names_->clear();
        // Formulas are stored from index 1 to FormularCount inclusive; each item keeps the
        // formula's id, not its row.
        for (shared::Index i = 1; i <= c.FormularCount; ++i) {
            auto* item = new QListWidgetItem(FromUtf8(c.FormularNames[static_cast<std::size_t>(i)]), names_);
            item->setData(Qt::UserRole, static_cast<qlonglong>(c.FormularIDs[static_cast<std::size_t>(i)]));
        }
        // Set under the blocker, so no formula is chosen and no click runs; the choosers are
        // hidden to match.
        names_->setCurrentRow(-1);
    }
    EnableAdding(false);
}

void frmFormularEditor::UpdateFromularElementsDisplay()
{
    const store::Collection& c = program_.Collection();
    const shared::Id formular = SelectedFormular();
    {
        const QSignalBlocker quiet(elements_);
        elements_->clear();
        for (const views::FormularElementEntry& entry : views::FormularElementList(c, formular)) {
            auto* item = new QListWidgetItem(FromUtf8(entry.Text), elements_);
            item->setData(Qt::UserRole, static_cast<qlonglong>(entry.Slot));
        }
        // With no element chosen, the button goes back to "Add" and "Remove" is hidden.
        elements_->setCurrentRow(-1);
    }
    add_->setText(QStringLiteral("Add"));
    remove_->hide();
    formular_->setText(FromUtf8(views::FormularLabelText(c, formular)));
}

void frmFormularEditor::lstFormularNames_Click()
{
    store::Collection& c = program_.Collection();
    const int row = names_->currentRow();
    if (row < 0)
        return;
    // The result is used as a row. If it names another row, that row is chosen and the unblocked
    // signal runs this method again for it. For example, clicking row 2 with formula 0 faulty
    // selects row 0, and that second call finds faulty equal to row and carries on. A negative or
    // out-of-range result lets the click proceed.
    const shared::Index faulty = stats::eval::CheckFromularSyntaxOK(c, ui_);
    if (faulty >= 0 && faulty < names_->count() && faulty != row) {
        // The faulty formula is chosen as a person would choose it, which shows it.
        names_->setCurrentRow(static_cast<int>(faulty));
        return;
    }
    add_->setText(QStringLiteral("Add"));
    remove_->hide();
    EnableAdding(true);

    const shared::Id formular = SelectedFormular();
    // The id indexes TypeAvOrSum directly, so ids outside its size leave the options as they are.
    if (formular > 0 && static_cast<std::size_t>(formular) < c.TypeAvOrSum.size()) {
        const std::int32_t mode = c.TypeAvOrSum[static_cast<std::size_t>(formular)];
        int chosen = -1;
        if (mode == SumMode)
            chosen = SumOption;
        else if (mode == AverageMode)
            chosen = AverageOption;
        // setChecked does not emit clicked, so the handler is called by hand; it writes back the
        // mode just read.
        if (chosen >= 0 && !avOrSum_[static_cast<std::size_t>(chosen)]->isChecked()) {
            avOrSum_[static_cast<std::size_t>(chosen)]->setChecked(true);
            optAvOrSumTotal_Click();
        }
    }
    // The content choices depend on the selected formula, so they are refilled for it.
    cmbElementType_Click();
    UpdateFromularElementsDisplay();
}

void frmFormularEditor::cmbElementType_Click()
{
    // With no type chosen, only the value box is hidden; the content chooser keeps its state.
    valueBox_->hide();
    const int type = elementType_->currentIndex();
    if (type < 0)
        return;
    if (type == ValueType) {
        elementContent_->hide();
        valueBox_->show();
        valueBox_->clear();
        return;
    }
    elementContent_->clear();
    for (const std::string& choice : views::ElementContentChoices(program_.Collection(), type, SelectedFormular()))
        elementContent_->addItem(FromUtf8(choice));
    // The first choice is taken when there is any.
    elementContent_->setCurrentIndex(elementContent_->count() > 0 ? 0 : -1);
    elementContent_->show();
}

void frmFormularEditor::lstFormularElements_Click()
{
    const store::Collection& c = program_.Collection();
    const shared::Index slot = SelectedSlot();
    // Slot 0 (nothing chosen) and slots past FormularElementCount are ignored.
    if (slot < 1 || slot > c.FormularElementCount)
        return;
    const store::FormularElement& element = c.FormularElements[static_cast<std::size_t>(slot)];
    add_->setText(QStringLiteral("Modify"));
    remove_->show();
    {
        // Blocked so the choosers are filled exactly once, by the explicit call below, before the
        // content is set.
        const QSignalBlocker quiet(elementType_);
        const bool known = element.ElementType >= 0 && element.ElementType < elementType_->count();
        elementType_->setCurrentIndex(known ? element.ElementType : -1);
    }
    cmbElementType_Click();
    // Value elements store their number. Other elements store a 1-based choice, so content 3
    // selects chooser row 2.
    if (element.ElementType == ValueType)
        valueBox_->setText(QString::number(element.ElementContent));
    else
        elementContent_->setCurrentIndex(element.ElementContent - 1);
}

void frmFormularEditor::cmdAdd_Click()
{
    store::Collection& c = program_.Collection();
    const shared::Id formular = SelectedFormular();
    if (formular <= 0)
        return;
    const int type = elementType_->currentIndex();
    // The 1-based choice; with none chosen (index -1) it is 0.
    std::int32_t content = elementContent_->currentIndex() + 1;
    if (type == ValueType) {
        // Any text it does not accept gets the too-large message, and nothing changes.
        const std::optional<std::int32_t> value = store::ValueElementContent(ToUtf8(valueBox_->text()));
        if (!value) {
            ui_.Message(store::ValueTooLargeMessage);
            return;
        }
        content = *value;
    }
    // The mode comes from the caption that lstFormularElements_Click and the refills set.
    if (add_->text() == QStringLiteral("Modify")) {
        const shared::Index slot = SelectedSlot();
        if (slot > 0)
            Reported(store::ModifyFormularElement(c, slot, type, content));
    } else {
        Reported(store::AddFormularElement(c, formular, type, content));
    }
    // Refilled even after a refusal, which also clears the element choice.
    UpdateFromularElementsDisplay();
}

void frmFormularEditor::cmdRemove_Click()
{
    const shared::Index slot = SelectedSlot();
    if (slot > 0)
        Reported(store::RemoveFormularElement(program_.Collection(), slot));
    UpdateFromularElementsDisplay();
}

void frmFormularEditor::optAvOrSumTotal_Click()
{
    const shared::Id formular = SelectedFormular();
    if (formular <= 0)
        return;
    // Average is written whenever Sum is not checked, including when neither option is checked.
    const std::int32_t mode = avOrSum_[SumOption]->isChecked() ? SumMode : AverageMode;
    Reported(store::SetFormularAvOrSum(program_.Collection(), formular, mode));
}

void frmFormularEditor::mnPopUpFormularlist_Click(int index)
{
    if (index == FormularMenu::New) {
        AddFormularName();
        EnableAdding(false);
    } else if (index == FormularMenu::Rename) {
        RenameFormular();
    } else {
        return;
    }
    // Set after either entry, whatever the input box returned.
    program_.Collection().DataBaseChanged = true;
}

void frmFormularEditor::AddFormularName()
{
    store::Collection& c = program_.Collection();
    // The limit is checked before anything is asked.
    if (c.FormularCount >= store::MaxFormulars) {
        ui_.Message(store::TooManyFormularsMessage);
        return;
    }
    const std::optional<std::string> name = dialogs_.InputBox(store::NewFormularPrompt, InputTitle, "");
    if (!name || name->empty())
        return;
    // The new formula takes the option currently checked, and Sum when Average is not checked.
    const std::int32_t mode = avOrSum_[AverageOption]->isChecked() ? AverageMode : SumMode;
    Reported(store::AddFormular(c, *name, mode));
    UpdateFormularNamesDisplay();
}

void frmFormularEditor::RenameFormular()
{
    const shared::Id formular = SelectedFormular();
    if (names_->currentRow() < 0 || formular <= 0)
        return;
    const std::optional<std::string> name = dialogs_.InputBox(store::RenameFormularPrompt, InputTitle, "");
    if (!name || name->empty())
        return;
    Reported(store::RenameFormular(program_.Collection(), formular, *name));
    // The refill leaves no formula chosen, so the element list is not refreshed here.
    UpdateFormularNamesDisplay();
}

void frmFormularEditor::closeEvent(QCloseEvent* event)
{
    // The closing steps run before the base handler accepts the close.
    Form_Unload();
    QWidget::closeEvent(event);
}

void frmFormularEditor::Form_Unload()
{
    // Guards against a second run, for example a close arriving twice.
    if (closed_)
        return;
    closed_ = true;
    // The collection goes (another opening, File > New, Quit): its menus and table are not worth
    // drawing again.
    if (program_.Collection().Leaving)
        return;
    // The menus are rebuilt before the ranking is shown, and OnClosed runs last so the main window
    // draws the finished state.
    views::InitCategoryAndSortByMenu(program_.View());
    views::ShowRankingAfterEditor(program_.View());
    if (OnClosed)
        OnClosed();
}

} // namespace dialogs
