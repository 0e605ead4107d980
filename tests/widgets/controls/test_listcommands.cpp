// The library list's commands and command buttons: the enable table, confirmations from the preferences, progress, errors and undo across a pair of lists.
#include "listfixture.h"

#include "../../console/memapi/apifixture.h"
#include "../../utilities/fakeuserdialogs.h"
#include "widgets/controls/conoffbutton.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using listtest::TestRow;

namespace {

// A row whose Store can run a step of the test first, and that notes what the progress dialog
// showed while it was stored or cleared.
class CommandRow : public TestRow
{
public:
    using TestRow::TestRow;

    // Runs inside Store, after the progress dialog state is noted and before the base store, so a
    // test can act on the list while a command is underway.
    std::function<void(CommandRow &)> onStore;
    QString labelSeen; // "" also when there was no dialog
    // Stays -1 when no progress dialog was open at the time of the call.
    int progressSeen = -1;

    // Notes the dialog first, so the label and value are those shown for this row before the step
    // can change or close the dialog.
    QString Store() override
    {
        noteProgress();
        if (onStore)
            onStore(*this);
        return TestRow::Store();
    }
    // Clear does the same noting, so Clear's progress can be checked per row.
    QString Clear() override
    {
        noteProgress();
        return TestRow::Clear();
    }

private:
    void noteProgress();
};

// The command's progress dialog, when one is open.
QProgressDialog *openProgressDialog()
{
    // Searches the top-level widgets and takes the first QProgressDialog; nullptr when none is
    // open, which tests use to check that a command closed its dialog.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QProgressDialog *>(widget))
            return dialog;
    return nullptr;
}

QPushButton *stopButton(QProgressDialog *dialog)
{
    // The button is found by its text, "Stop"; nullptr if the dialog has no such button.
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Stop"))
            return button;
    return nullptr;
}

void CommandRow::noteProgress()
{
    // With no dialog open, the fields keep their previous values.
    if (QProgressDialog *dialog = openProgressDialog()) {
        labelSeen = dialog->labelText();
        progressSeen = dialog->value();
    }
}

// Answers the list's questions in order and records every box; a step may run at each box.
class Dialogs : public FakeUserDialogs
{
public:
    // Called with the box just recorded, after it is answered, so a test can change the list while
    // the list waits on that box.
    std::function<void(const Box &)> onBox;

    // Records the button set, the default and the escape button of each question, then lets the
    // base answer and record the box.
    QMessageBox::StandardButton question(QWidget *parent, const QString &caption, const QString &text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton,
                                         QMessageBox::StandardButton escape) override
    {
        questionButtons.push_back({buttons, defaultButton, escape});
        const auto answer = FakeUserDialogs::question(parent, caption, text, buttons, defaultButton, escape);
        // The step is copied first, so the callable stays alive even if the step itself reassigns
        // onBox.
        if (auto step = onBox)
            step(boxes.back());
        return answer;
    }
    // Error boxes go through the same step, so a test can act while an error is showing.
    void critical(QWidget *parent, const QString &caption, const QString &text) override
    {
        FakeUserDialogs::critical(parent, caption, text);
        if (auto step = onBox)
            step(boxes.back());
    }

    struct Buttons
    {
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton escape;
    };
    // One entry per question, in the order asked.
    std::vector<Buttons> questionButtons;

    // "caption: text" of every box of that kind, in order.
    std::vector<std::string> texts(const QString &kind) const
    {
        // Only boxes of the given kind, "question" or "critical", in the order they were shown.
        std::vector<std::string> out;
        for (const Box &box : boxes)
            if (box.kind == kind)
                out.push_back((box.caption + QStringLiteral(": ") + box.text).toStdString());
        return out;
    }
};

// kButtons is the count of the five buttons and sizes the button array.
enum Button { kStore, kRecall, kClear, kUndo, kProtect, kButtons };

// A list of rows 1..count with the five buttons attached; rows reach the console memory API made
// offline, whose preferences 6 and 7 the tests set.
class ListCommands : public apitest::ApiFixture
{
protected:
    // associate() runs before any row is made, so the rows' memory API has preferences to read;
    // without it every preference reads as off.
    void SetUp() override
    {
        apitest::ApiFixture::SetUp();
        associate();
        list = makeList(rows, 6);
        for (auto &button : buttons) {
            button = std::make_unique<COnOffButton>();
            // Buttons start enabled, so the tests can see the list itself disable them.
            button->setEnabled(true);
        }
        list->setStore(buttons[kStore].get());
        list->setRecall(buttons[kRecall].get());
        list->setClear(buttons[kClear].get());
        list->setUndo(buttons[kUndo].get());
        list->setProtect(buttons[kProtect].get());
        // Recall is allowed here; makeList leaves it off for other lists.
        list->bRecallAllowed = true;
    }
    void TearDown() override
    {
        // The lists go first, then the rows that were taken out of them, and the API fixture last,
        // since rows point at its API.
        list.reset();
        partner.reset();
        for (auto &row : orphans)
            delete row;
        apitest::ApiFixture::TearDown();
    }

    // Rows are made from the last number down, because insertItem puts each new row in front; the
    // list then shows 1..count and made[k] holds row number k+1.
    std::unique_ptr<CListWidge> makeList(std::vector<CommandRow *> &made, int count)
    {
        auto made_list = std::make_unique<CListWidge>();
        made_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        made_list->setColTitles(QStringLiteral("No."));
        made_list->setColSizes(QStringLiteral("100"));
        made.assign(std::size_t(count), nullptr);
        for (int k = count - 1; k >= 0; --k) {
            auto *row = new CommandRow(k + 1, made_list.get());
            row->memApi = &api();
            made_list->insertItem(row);
            made[std::size_t(k)] = row;
        }
        return made_list;
    }

    // Numbers are 1-based row numbers, not indexes.
    void select(std::initializer_list<int> numbers)
    {
        list->clearSelection();
        for (int n : numbers)
            rows[std::size_t(n - 1)]->setSelected(true);
    }
    void setPreference(int id, const QVariant &value) { m_prefs.properties.insert(id, value); }

    // Takes every row out of the list (the test then owns them) and destroys the list.
    void closeListKeepingRows()
    {
        // takeTopLevelItem hands the row back to the caller, so orphans keeps the rows alive for
        // later checks and TearDown deletes them.
        while (list->topLevelItemCount() > 0)
            orphans.push_back(static_cast<CommandRow *>(list->takeTopLevelItem(0)));
        list.reset();
    }

    bool enabled(Button b) const { return buttons[b]->isEnabled(); }
    bool on(Button b) const { return buttons[b]->isChecked(); }

    Dialogs dialogs;
    std::unique_ptr<CListWidge> list;
    std::unique_ptr<CListWidge> partner;
    std::vector<CommandRow *> rows;
    std::vector<CommandRow *> partnerRows;
    std::vector<CommandRow *> orphans;
    std::array<std::unique_ptr<COnOffButton>, kButtons> buttons;
};

// --- The enable table ---

struct EnableCase
{
    const char *name;
    // One letter per selected row: v valid, e empty, p valid and protected, r valid and read-only.
    const char *selection;
    bool recallAllowed;
    std::array<bool, kButtons> enabled; // Store, Recall, Clear, Undo, Protect
    bool protectOn;                     // checked only where Protect is enabled
};

void PrintTo(const EnableCase &c, std::ostream *os) { *os << c.name; }

class ButtonTable : public ListCommands, public ::testing::WithParamInterface<EnableCase>
{
};

// Read from the cases below: Store needs no protected or read-only row, Recall exactly one valid
// row and recall allowed, Clear a valid row and no protected or read-only row, Protect a valid
// writable row, and Protect is on only when every selected row is protected.
TEST_P(ButtonTable, ButtonsFollowTheSelectedRows)
{
    const EnableCase &c = GetParam();
    list->bRecallAllowed = c.recallAllowed;
    // Rows outside the selection are protected and read-only, so that only the selection counts.
    for (CommandRow *row : rows) {
        row->fill("x");
        row->protect = true;
        row->readOnly = true;
    }
    list->clearSelection();
    int number = 0;
    for (const char *letter = c.selection; *letter; ++letter) {
        CommandRow *row = rows[std::size_t(number++)];
        // A read-only row counts as valid; only 'e' makes a row empty.
        row->valid = *letter != 'e';
        row->protect = *letter == 'p';
        row->readOnly = *letter == 'r';
        row->setSelected(true); // the selection signal updates the buttons
    }
    // With no letters no row changes selection and no signal fires, so the slot is called
    // directly.
    if (number == 0)
        list->slotSelectionChanged();

    const char *names[kButtons] = {"Store", "Recall", "Clear", "Undo", "Protect"};
    for (int b = 0; b < kButtons; ++b)
        EXPECT_EQ(enabled(Button(b)), c.enabled[std::size_t(b)]) << names[b];
    // An enabled Recall button must also show as checked.
    if (c.enabled[kRecall]) {
        EXPECT_TRUE(on(kRecall));
    }
    if (c.enabled[kProtect]) {
        EXPECT_EQ(on(kProtect), c.protectOn);
    }
    // Store, Clear and Undo are never checked by a selection change.
    EXPECT_FALSE(on(kStore));
    EXPECT_FALSE(on(kClear));
    EXPECT_FALSE(on(kUndo));
}

// Two valid rows disable Recall ("vv", "vr", "pv"), while one valid row plus an empty one still
// recalls ("ve", "pe"). No row has an undo step here, so Undo is off in every case.
INSTANTIATE_TEST_SUITE_P(
    ListCommands, ButtonTable,
    ::testing::Values(
        EnableCase{"OneWritableSlot", "v", true, {true, true, true, false, true}, false},
        EnableCase{"TwoValidSlotsNoRecall", "vv", true, {true, false, true, false, true}, false},
        EnableCase{"OneValidOneEmptyRecalls", "ve", true, {true, true, true, false, true}, false},
        EnableCase{"EmptySlotStoresOnly", "e", true, {true, false, false, false, false}, false},
        EnableCase{"ReadOnlyBlocksStoreAndClear", "vr", true, {false, false, false, false, true}, false},
        EnableCase{"ReadOnlyAloneNoProtect", "r", true, {false, true, false, false, false}, false},
        EnableCase{"ProtectedShowsOn", "p", true, {false, true, false, false, true}, true},
        EnableCase{"AllProtectedShowsOn", "pp", true, {false, false, false, false, true}, true},
        EnableCase{"ProtectedAndEmptyNotOn", "pe", true, {false, true, false, false, true}, false},
        EnableCase{"ProtectedAndValidNotOn", "pv", true, {false, false, false, false, true}, false},
        EnableCase{"RecallNotAllowed", "v", false, {true, false, true, false, true}, false},
        EnableCase{"NothingSelected", "", true, {false, false, false, false, false}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Attaching a button disables it at once; disableAllButtons disables without changing which
// buttons show as checked.
TEST_F(ListCommands, AttachingAButtonDisablesItAndDisableAllLeavesTheLooks)
{
    COnOffButton late;
    late.setEnabled(true);
    list->setStore(&late);
    EXPECT_FALSE(late.isEnabled());

    rows[0]->fill("x");
    rows[0]->protect = true;
    select({1});
    ASSERT_TRUE(enabled(kProtect));
    ASSERT_TRUE(on(kProtect));
    ASSERT_TRUE(on(kRecall));
    list->disableAllButtons();
    for (const auto &button : buttons)
        EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(late.isEnabled());
    EXPECT_TRUE(on(kProtect));
    EXPECT_TRUE(on(kRecall));
}

// With centred selection on, a selection change does not enable any button, which stay as
// attaching left them.
TEST_F(ListCommands, CentredModeLeavesTheButtonsAlone)
{
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setDoCentreSel(true);
    rows[1]->fill("x");
    rows[1]->setSelected(true);
    list->slotSelectionChanged();
    for (const auto &button : buttons)
        EXPECT_FALSE(button->isEnabled());
}

// makeList leaves bRecallAllowed false, so selecting a valid row leaves Recall off until the owner
// allows it and the selection is re-evaluated.
TEST_F(ListCommands, ANewListEnablesRecallOnlyOnceItsOwnerAllowsIt)
{
    std::vector<CommandRow *> fresh;
    auto other = makeList(fresh, 2);
    COnOffButton recall;
    other->setRecall(&recall);
    fresh[0]->fill("x");
    fresh[0]->setSelected(true);
    EXPECT_FALSE(recall.isEnabled());
    other->bRecallAllowed = true;
    other->slotSelectionChanged();
    EXPECT_TRUE(recall.isEnabled());
}

// --- Undo across a pair of lists ---

struct UndoCase
{
    const char *name;
    bool ownStep;
    bool ownStepHidden;
    bool partnerStep;
    bool available; // with the partner
};

void PrintTo(const UndoCase &c, std::ostream *os) { *os << c.name; }

class UndoAvailability : public ListCommands, public ::testing::WithParamInterface<UndoCase>
{
};

// The lists point at each other; the undo step sits in an unselected row, so the button counts
// steps anywhere in either list.
TEST_P(UndoAvailability, UndoButtonCountsBothLists)
{
    const UndoCase &c = GetParam();
    partner = makeList(partnerRows, 3);
    list->pPartnerList = partner.get();
    partner->pPartnerList = list.get();
    if (c.ownStep)
        rows[2]->setBuffer("own");
    rows[2]->setHidden(c.ownStepHidden);
    if (c.partnerStep)
        partnerRows[1]->setBuffer("partner");

    select({1});
    EXPECT_EQ(enabled(kUndo), c.available);
    // true includes the partner's steps, false only this list's shown rows; a hidden row's step
    // never counts.
    EXPECT_EQ(list->isUndoAvailable(true), c.available);
    EXPECT_EQ(list->isUndoAvailable(false), c.ownStep && !c.ownStepHidden);
}

INSTANTIATE_TEST_SUITE_P(ListCommands, UndoAvailability,
                         ::testing::Values(UndoCase{"None", false, false, false, false},
                                           UndoCase{"OwnRow", true, false, false, true},
                                           UndoCase{"OwnHiddenRowDoesNotCount", true, true, false, false},
                                           UndoCase{"PartnerRow", false, false, true, true},
                                           UndoCase{"Both", true, false, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Undo(false) takes back only this list's shown rows; Undo(true) also takes back the partner's.
TEST_F(ListCommands, UndoWithThePartnerTakesBackBothListsLastChange)
{
    partner = makeList(partnerRows, 3);
    list->pPartnerList = partner.get();
    partner->pPartnerList = list.get();
    rows[0]->setBuffer("mine");
    rows[3]->setBuffer("hidden");
    rows[3]->setHidden(true);
    partnerRows[2]->setBuffer("theirs");
    select({1});
    ASSERT_TRUE(enabled(kUndo));

    list->Undo(false);
    EXPECT_FALSE(rows[0]->valid);
    EXPECT_TRUE(rows[3]->valid) << "a hidden row is not taken back";
    EXPECT_TRUE(partnerRows[2]->valid) << "without the partner only this list";

    list->Undo(true);
    EXPECT_FALSE(partnerRows[2]->valid);
    EXPECT_TRUE(rows[3]->valid);
    EXPECT_FALSE(enabled(kUndo)) << "Undo(true) updates the buttons";
}

// The partner is destroyed while this list still has it as partner; Undo(true) and
// goClearAllUndo(true) must still act on this list alone.
TEST_F(ListCommands, AListWhosePartnerWasDeletedGoesOnAlone)
{
    partner = makeList(partnerRows, 2);
    list->pPartnerList = partner.get();
    partner->pPartnerList = list.get();
    partnerRows[0]->setBuffer("theirs");
    partner.reset();

    rows[0]->setBuffer("mine");
    select({1}); // the buttons count the undo steps of both lists
    EXPECT_TRUE(enabled(kUndo));
    list->Undo(true);
    list->goClearAllUndo(true);
    EXPECT_FALSE(rows[0]->valid);
    EXPECT_FALSE(enabled(kUndo));
}

// After each of Store, Recall and Clear, no undo step may remain in the partner or in a hidden row
// of this list.
TEST_F(ListCommands, EveryChangeForgetsTheUndoStepsOfBothLists)
{
    partner = makeList(partnerRows, 2);
    list->pPartnerList = partner.get();
    partner->pPartnerList = list.get();
    using Command = std::function<void(CListWidge &)>;
    const std::vector<std::pair<const char *, Command>> commands = {
        {"Store", [](CListWidge &l) { l.Store(); }},
        {"Recall", [](CListWidge &l) { l.Recall(); }},
        {"Clear", [](CListWidge &l) { l.Clear(); }},
    };
    for (const auto &[name, command] : commands) {
        partnerRows[0]->setBuffer("theirs");
        rows[4]->setHidden(true);
        rows[4]->setBuffer("hidden");
        rows[1]->fill("x");
        select({2});
        // One Yes, for the question that Clear asks.
        dialogs.answers = {QMessageBox::Yes};
        command(*list);
        EXPECT_FALSE(partnerRows[0]->hasUndo()) << name;
        EXPECT_FALSE(rows[4]->hasUndo()) << name << ": hidden rows forget theirs too";
        // The row is shown again here so the next command starts from the same state.
        rows[4]->setHidden(false);
    }
}

// --- Store ---

// How a row's memory API answers preference 6 (store confirmation) or 7 (recall confirmation).
struct PreferenceCase
{
    const char *name;
    std::optional<QVariant> value; // none: not stored
    bool withMemApi;
    bool asks;
};

void PrintTo(const PreferenceCase &c, std::ostream *os) { *os << c.name; }

// Shared by the store and recall suites: only true or 1 from a row that has a memory API asks;
// false, no value, a null value or no API stores or recalls without asking.
const auto kPreferenceCases = ::testing::Values(
    PreferenceCase{"On", QVariant(true), true, true}, PreferenceCase{"OnAsNumber", QVariant(1), true, true},
    PreferenceCase{"Off", QVariant(false), true, false}, PreferenceCase{"NotStored", std::nullopt, true, false},
    PreferenceCase{"NullValue", QVariant(), true, false}, PreferenceCase{"NoMemoryApi", QVariant(true), false, false});

class StoreConfirmation : public ListCommands, public ::testing::WithParamInterface<PreferenceCase>
{
protected:
    // Sets the value only when the case has one; a case without a memory API takes it off every
    // row.
    void applyPreference(int id)
    {
        const PreferenceCase &c = GetParam();
        if (c.value)
            setPreference(id, *c.value);
        if (!c.withMemApi)
            for (CommandRow *row : rows)
                row->memApi = nullptr;
    }
};

// Slots 2, 13 and 105 exercise the number format of the question against that of the progress
// label.
TEST_P(StoreConfirmation, AsksForEachSlotOrCountsThemInTheProgressDialog)
{
    applyPreference(CListWidge::kPrefStoreConfirm);
    rows[1]->libName = QStringLiteral("CH LIB");
    rows[2]->libName = QStringLiteral("CH LIB");
    rows[4]->libName = QStringLiteral("CH LIB");
    rows[1]->slot = 2;
    rows[2]->slot = 13;
    rows[4]->slot = 105;
    select({2, 3, 5});
    // Consumed in order, one answer per selected slot.
    dialogs.answers = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Yes};

    list->Store();

    // Questions pad the slot to three digits, so 2 becomes #002; the answer No skips that slot,
    // and no progress label shows while asking.
    if (GetParam().asks) {
        EXPECT_EQ(dialogs.texts(QStringLiteral("question")),
                  (std::vector<std::string>{std::string("Confirmation: Store to CH LIB #002?"),
                                        std::string("Confirmation: Store to CH LIB #013?"),
                                        std::string("Confirmation: Store to CH LIB #105?")}));
        for (const auto &b : dialogs.questionButtons) {
            EXPECT_EQ(b.buttons, QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(b.defaultButton, QMessageBox::No);
            EXPECT_EQ(b.escape, QMessageBox::No);
        }
        EXPECT_EQ(rows[1]->calls.store, 1);
        EXPECT_EQ(rows[2]->calls.store, 0) << "answered No";
        EXPECT_EQ(rows[4]->calls.store, 1);
        EXPECT_EQ(rows[1]->labelSeen, QString()) << "no progress label while asking";
        EXPECT_EQ(rows[4]->labelSeen, QString());
    } else {
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_EQ(rows[1]->labelSeen, QStringLiteral("Storing library slot #2"));
        EXPECT_EQ(rows[2]->labelSeen, QStringLiteral("Storing library slot #13"));
        EXPECT_EQ(rows[4]->labelSeen, QStringLiteral("Storing library slot #105"));
        EXPECT_EQ(rows[1]->progressSeen, 1);
        EXPECT_EQ(rows[2]->progressSeen, 2);
        EXPECT_EQ(rows[4]->progressSeen, 3);
        for (int n : {2, 3, 5})
            EXPECT_EQ(rows[std::size_t(n - 1)]->calls.store, 1);
    }
    // Rows 1, 4 and 6 were not selected and must not be stored.
    EXPECT_EQ(rows[0]->calls.store + rows[3]->calls.store + rows[5]->calls.store, 0);
    EXPECT_EQ(openProgressDialog(), nullptr) << "the dialog goes when the command ends";
    EXPECT_TRUE(list->updatesEnabled());
}

INSTANTIATE_TEST_SUITE_P(ListCommands, StoreConfirmation, kPreferenceCases,
                         [](const auto &info) { return std::string(info.param.name); });

class RecallConfirmation : public StoreConfirmation
{
};

// Only the first selected row is recalled, and the question names it.
TEST_P(RecallConfirmation, AsksBeforeRecallingTheFirstSelectedSlot)
{
    applyPreference(CListWidge::kPrefRecallConfirm);
    // The store confirmation never stands for the recall confirmation.
    setPreference(CListWidge::kPrefStoreConfirm, true);
    rows[3]->libName = QStringLiteral("EQ LIB");
    rows[3]->fill("x");
    rows[5]->fill("y");
    select({4, 6});

    dialogs.answers = {QMessageBox::No};
    list->Recall();
    // When asking, the first Recall is answered No and changes nothing, then a second Recall
    // answered Yes does the recall.
    if (GetParam().asks) {
        EXPECT_EQ(dialogs.texts(QStringLiteral("question")),
                  std::vector<std::string>{std::string("Confirmation: Recall from EQ LIB #004?")});
        EXPECT_EQ(rows[3]->calls.recall, 0) << "answered No";
        dialogs.answers = {QMessageBox::Yes};
        list->Recall();
    } else {
        EXPECT_TRUE(dialogs.boxes.empty());
    }
    EXPECT_EQ(rows[3]->calls.recall, 1);
    EXPECT_EQ(rows[5]->calls.recall, 0) << "only the first selected row";
}

INSTANTIATE_TEST_SUITE_P(ListCommands, RecallConfirmation, kPreferenceCases,
                         [](const auto &info) { return std::string(info.param.name); });

// The boxes themselves, without the test's answering seam: the real modal boxes are found and
// answered from the event loop they run.
TEST_F(ListCommands, RealBoxesAskWithNoAsDefaultAndShowTheRowsError)
{
    // Without the answering seam the list shows real QMessageBox instances.
    NS_Utilities::setUserDialogs(nullptr);
    setPreference(CListWidge::kPrefRecallConfirm, true);
    rows[0]->fill("x");
    rows[0]->libName = QStringLiteral("EQ LIB");
    rows[0]->recallAnswer = QStringLiteral("Recall failed");
    select({1});

    struct Seen
    {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        bool noIsDefaultAndEscape;
    };
    std::vector<Seen> seen;
    QObject polling; // pending polls end with the test
    std::function<void()> answer;
    // Polls every millisecond until a modal box is active, records it, clicks Yes or else Ok, and
    // after a question polls again for the error box that follows.
    answer = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(1, &polling, answer);
            return;
        }
        QAbstractButton *no = box->button(QMessageBox::No);
        seen.push_back({box->icon(), box->windowTitle(), box->text(),
                        no && box->defaultButton() == no && box->escapeButton() == no});
        QAbstractButton *choice = box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)
                                                                 : box->button(QMessageBox::Ok);
        ASSERT_NE(choice, nullptr);
        choice->click();
        if (box->icon() == QMessageBox::Question)
            QTimer::singleShot(1, &polling, answer); // the error box follows
    };
    // Scheduled before Recall, so it first runs inside the event loop of the question box.
    QTimer::singleShot(0, &polling, answer);

    list->Recall();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].icon, QMessageBox::Question);
    EXPECT_EQ(seen[0].title, QStringLiteral("Confirmation"));
    EXPECT_EQ(seen[0].text, QStringLiteral("Recall from EQ LIB #001?"));
    EXPECT_TRUE(seen[0].noIsDefaultAndEscape);
    EXPECT_EQ(seen[1].icon, QMessageBox::Critical);
    // An error from a recall is captioned "KALO", while store errors are captioned "Error".
    EXPECT_EQ(seen[1].title, QStringLiteral("KALO"));
    EXPECT_EQ(seen[1].text, QStringLiteral("Recall failed"));
    EXPECT_EQ(rows[0]->calls.recall, 1);
}

// The name must appear unchanged, with "%2" kept as written.
TEST_F(ListCommands, ALibraryNameIsShownAsItIs)
{
    setPreference(CListWidge::kPrefRecallConfirm, true);
    rows[0]->fill("x");
    rows[0]->libName = QStringLiteral("50%2 MIX");
    select({1});
    list->Recall();
    EXPECT_EQ(dialogs.texts(QStringLiteral("question")),
              std::vector<std::string>{std::string("Confirmation: Recall from 50%2 MIX #001?")});
}

// A single slot is stored without any progress label.
TEST_F(ListCommands, OneSlotIsStoredWithoutAProgressLabel)
{
    select({3});
    list->Store();
    EXPECT_EQ(rows[2]->calls.store, 1);
    EXPECT_EQ(rows[2]->labelSeen, QString());
    EXPECT_TRUE(rows[2]->valid);
}

// Rows 2 and 3 fail; each failure gets its own error box, and rows 1 and 4 are still stored.
TEST_F(ListCommands, FailedStoresAreShownAndTheOtherSlotsStillStored)
{
    rows[1]->storeAnswer = QStringLiteral("Slot 2 is busy");
    rows[2]->storeAnswer = QStringLiteral("Slot 3 is busy");
    select({1, 2, 3, 4});
    list->Store();
    EXPECT_EQ(dialogs.texts(QStringLiteral("critical")),
              (std::vector<std::string>{std::string("Error: Slot 2 is busy"), std::string("Error: Slot 3 is busy")}));
    EXPECT_TRUE(rows[0]->valid);
    EXPECT_TRUE(rows[3]->valid);
    EXPECT_EQ(rows[3]->calls.store, 1);
}

TEST_F(ListCommands, FailedRecallIsShownUnderTheApplicationsCaption)
{
    rows[0]->fill("x");
    rows[0]->recallAnswer = QStringLiteral("Recall failed");
    select({1});
    list->Recall();
    EXPECT_EQ(dialogs.texts(QStringLiteral("critical")), std::vector<std::string>{std::string("KALO: Recall failed")});
}

// Stop is clicked while row 2 is being stored: row 2 finishes, rows 3 and 4 are never stored, and
// the dialog closes.
TEST_F(ListCommands, StopEndsStoreAfterTheCurrentSlot)
{
    rows[1]->onStore = [this](CommandRow &) {
        QProgressDialog *dialog = openProgressDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isModal());
        // Above the window that asks.
        EXPECT_EQ(dialog->parentWidget(), list->window());
        QPushButton *stop = stopButton(dialog);
        ASSERT_NE(stop, nullptr);
        stop->click();
    };
    select({1, 2, 3, 4});
    list->Store();
    EXPECT_TRUE(rows[0]->valid);
    EXPECT_TRUE(rows[1]->valid) << "the current slot is done";
    EXPECT_EQ(rows[2]->calls.store, 0);
    EXPECT_EQ(rows[3]->calls.store, 0);
    EXPECT_EQ(openProgressDialog(), nullptr);
}

TEST_F(ListCommands, ClosingTheProgressDialogEndsStore)
{
    // The dialog is deleted while row 1 is stored; Store must not touch it again, stop with rows 2
    // and 3 unstored, and turn updates back on.
    rows[0]->onStore = [](CommandRow &) { delete openProgressDialog(); };
    select({1, 2, 3});
    list->Store();
    EXPECT_EQ(rows[0]->calls.store, 1);
    EXPECT_EQ(rows[1]->calls.store, 0);
    EXPECT_EQ(rows[2]->calls.store, 0);
    EXPECT_TRUE(list->updatesEnabled());
}

TEST_F(ListCommands, ClosingTheListDuringStoreEndsIt)
{
    // The error box of slot 1 is open when the window with the list goes away.
    rows[0]->storeAnswer = QStringLiteral("Slot 1 is busy");
    // The list is destroyed while the error box for slot 1 is open; Store must return without
    // touching row 2.
    dialogs.onBox = [this](const FakeUserDialogs::Box &) { closeListKeepingRows(); };
    CommandRow *second = rows[1];
    select({1, 2, 3});
    list->Store();
    // closeListKeepingRows reset the pointer, so the list is gone.
    EXPECT_FALSE(list);
    EXPECT_EQ(second->calls.store, 0);
    EXPECT_EQ(openProgressDialog(), nullptr);
}

// While a question box is open the event loop runs: a row may leave the list, or the list may go.
enum class Command { Store, Recall, Clear };

struct ModalCase
{
    const char *name;
    Command command;
    bool closeList; // else the first selected row leaves the list
};

void PrintTo(const ModalCase &c, std::ostream *os) { *os << c.name; }

class ChangesDuringAQuestion : public ListCommands, public ::testing::WithParamInterface<ModalCase>
{
};

TEST_P(ChangesDuringAQuestion, RowsThatLeftTheListAreNotTouched)
{
    const ModalCase &c = GetParam();
    setPreference(CListWidge::kPrefStoreConfirm, true);
    setPreference(CListWidge::kPrefRecallConfirm, true);
    for (CommandRow *row : rows)
        row->fill("x");
    CommandRow *first = rows[1];
    CommandRow *second = rows[2];
    select({2, 3});
    dialogs.answers = {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes};
    bool done = false;
    dialogs.onBox = [&](const FakeUserDialogs::Box &) {
        // std::exchange returns the old value, so only the first box makes the change.
        if (std::exchange(done, true))
            return;
        if (c.closeList) {
            closeListKeepingRows();
        } else {
            // Row 2 leaves the list and the fixture takes ownership of it.
            list->takeTopLevelItem(list->indexOfTopLevelItem(first));
            orphans.push_back(first);
        }
    };

    switch (c.command) {
    case Command::Store: list->Store(); break;
    case Command::Recall: list->Recall(); break;
    case Command::Clear: list->Clear(); break;
    }

    EXPECT_EQ(first->calls.store + first->calls.recall + first->calls.clear, 0);
    const int secondCalls = second->calls.store + second->calls.recall + second->calls.clear;
    // Recall acts only on the first selected row, so row 3 never runs; when the list closes,
    // nothing after the first box runs.
    const bool secondRuns = !c.closeList && c.command != Command::Recall;
    EXPECT_EQ(secondCalls, secondRuns ? 1 : 0);
    EXPECT_EQ(dialogs.texts(QStringLiteral("critical")).size(), 0u);
    EXPECT_EQ(openProgressDialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ListCommands, ChangesDuringAQuestion,
                         ::testing::Values(ModalCase{"StoreRowLeaves", Command::Store, false},
                                           ModalCase{"StoreListCloses", Command::Store, true},
                                           ModalCase{"RecallRowLeaves", Command::Recall, false},
                                           ModalCase{"RecallListCloses", Command::Recall, true},
                                           ModalCase{"ClearRowLeaves", Command::Clear, false},
                                           ModalCase{"ClearListCloses", Command::Clear, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Clear, clear all, protect ---

struct ClearCase
{
    const char *name;
    QMessageBox::StandardButton answer;
    bool storeConfirm;
    // Existing note aside, the check is that rows 1 and 4 end empty exactly when this is set.
    bool cleared; // the valid, unprotected selected rows
};

void PrintTo(const ClearCase &c, std::ostream *os) { *os << c.name; }

class ClearQuestion : public ListCommands, public ::testing::WithParamInterface<ClearCase>
{
};

// Clear always asks one question for the whole selection, whatever the confirmation preferences;
// row 2 is protected and row 3 empty, so only rows 1 and 4 can be cleared.
TEST_P(ClearQuestion, AlwaysAsksOnceAndSkipsProtectedAndEmptySlots)
{
    const ClearCase &c = GetParam();
    setPreference(CListWidge::kPrefStoreConfirm, c.storeConfirm);
    setPreference(CListWidge::kPrefRecallConfirm, c.storeConfirm);
    for (CommandRow *row : rows)
        row->fill("x");
    rows[1]->protect = true;
    rows[2]->valid = false;
    // Row 6 is unselected; its undo step survives a No but is forgotten once Clear runs.
    rows[5]->setBuffer("undo me"); // an undo step that a cancelled Clear keeps
    select({1, 2, 3, 4});
    dialogs.answers = {c.answer};

    list->Clear();

    EXPECT_EQ(dialogs.texts(QStringLiteral("question")),
              std::vector<std::string>{std::string("Confirmation: Are you sure you want to clear selection?")});
    EXPECT_EQ(dialogs.questionButtons.at(0).defaultButton, QMessageBox::No);
    EXPECT_EQ(dialogs.questionButtons.at(0).escape, QMessageBox::No);
    EXPECT_EQ(rows[0]->valid, !c.cleared);
    EXPECT_EQ(rows[3]->valid, !c.cleared);
    EXPECT_TRUE(rows[1]->valid) << "protected";
    EXPECT_EQ(rows[1]->calls.clear, 0);
    EXPECT_EQ(rows[2]->calls.clear, 0) << "empty";
    EXPECT_TRUE(rows[4]->valid) << "not selected";
    EXPECT_EQ(rows[5]->hasUndo(), !c.cleared);
    if (c.cleared) {
        // The progress value is the row's position in the selection, skipped rows counted: row 4
        // is the fourth selected and shows 4.
        EXPECT_EQ(rows[0]->labelSeen, QStringLiteral("Clearing library slot #1"));
        EXPECT_EQ(rows[0]->progressSeen, 1);
        EXPECT_EQ(rows[3]->labelSeen, QStringLiteral("Clearing library slot #4"));
        EXPECT_EQ(rows[3]->progressSeen, 4);
    }
    EXPECT_EQ(openProgressDialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ListCommands, ClearQuestion,
                         ::testing::Values(ClearCase{"Yes", QMessageBox::Yes, false, true},
                                           ClearCase{"YesWithConfirmationsOn", QMessageBox::Yes, true, true},
                                           ClearCase{"No", QMessageBox::No, false, false},
                                           ClearCase{"NoWithConfirmationsOn", QMessageBox::No, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// ClearAll ignores the selection and asks nothing; it skips protected and hidden rows and calls
// nothing on an empty one.
TEST_F(ListCommands, ClearAllEmptiesEveryShownWritableSlotWithoutAsking)
{
    for (CommandRow *row : rows)
        row->fill("x");
    rows[1]->protect = true;
    rows[2]->setHidden(true);
    rows[3]->valid = false;
    select({1});
    list->ClearAll();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(rows[0]->valid);
    EXPECT_TRUE(rows[1]->valid);
    EXPECT_TRUE(rows[2]->valid) << "hidden";
    EXPECT_EQ(rows[3]->calls.clear, 0);
    EXPECT_FALSE(rows[4]->valid) << "not selected, still cleared";
    EXPECT_FALSE(rows[5]->valid);
}

struct ProtectCase
{
    const char *name;
    const char *before; // per selected row: p protected, u unprotected
    const char *after;
};

void PrintTo(const ProtectCase &c, std::ostream *os) { *os << c.name; }

class ProtectSelection : public ListCommands, public ::testing::WithParamInterface<ProtectCase>
{
};

// If any selected row is protected, Protect unprotects the whole selection; otherwise it protects
// all of it.
TEST_P(ProtectSelection, AnyProtectedRowUnprotectsTheSelectionElseAllAreProtected)
{
    const ProtectCase &c = GetParam();
    list->clearSelection();
    int k = 0;
    for (const char *letter = c.before; *letter; ++letter, ++k) {
        rows[std::size_t(k)]->fill("x");
        rows[std::size_t(k)]->protect = *letter == 'p';
        rows[std::size_t(k)]->setSelected(true);
    }
    rows[5]->fill("x"); // unselected, unprotected: stays so
    list->Protect();
    QString after;
    for (int j = 0; j < k; ++j)
        after += rows[std::size_t(j)]->protect ? QLatin1Char('p') : QLatin1Char('u');
    EXPECT_EQ(after, QString::fromLatin1(c.after));
    EXPECT_FALSE(rows[5]->protect);
    // Protect shows on only when every selected row ends protected.
    EXPECT_EQ(on(kProtect), after.count(QLatin1Char('p')) == k) << "the buttons follow";
}

INSTANTIATE_TEST_SUITE_P(ListCommands, ProtectSelection,
                         ::testing::Values(ProtectCase{"NoneProtected", "uuu", "ppp"},
                                           ProtectCase{"SomeProtected", "upu", "uuu"},
                                           ProtectCase{"AllProtected", "pp", "uu"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
