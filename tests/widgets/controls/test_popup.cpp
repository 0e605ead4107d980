// The selection pop-up: labels, removed choices and their values, the value offset, confirmation, the dynamic list, the disabled face.
#include "controlfixture.h"

#include "widgets/controls/cpopup.h"
#include "widgets/controls/cpopupitem.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>

using namespace controltest;

namespace {

constexpr short kCascade = Lib::kBackupSlotCascade; // values 0 … 32, no procedures
constexpr short kCascadeParam = Lib::P_kBackupSlotCascade::kSlotCascade;
constexpr short kSurround = Lib::kInputSurround; // kSurroundX: values -63 … 63
constexpr short kSurroundX = Lib::P_kInputSurround::kSurroundX;
constexpr short kStrip = 5;
// A string list of the console's value tables with 260 texts, "00" … "END".
constexpr int kTableId = 20;
constexpr int kTableSize = 260;

QString eight() { return QStringLiteral("c0;c1;c2;c3;c4;c5;c6;c7"); }

// A confirmation hook that records what it was asked and answers as told.
class Hook : public NS_Utilities::IConfirmUserAction
{
public:
    int CUA_accept(QWidget *widget, int oldValue, int newValue) override
    {
        asked.append({oldValue, newValue});
        if (during)
            during(widget);
        return answer;
    }
    int answer = 0;
    QList<QPair<int, int>> asked;
    std::function<void(QWidget *)> during;
};

class Popup : public ControlFixture
{
protected:
    void TearDown() override
    {
        window.reset();
        ControlFixture::TearDown();
    }
    // A pop-up in a fresh window, bound to `address` of the test strip.
    CPopup *make(const QString &labels, const char *address = "FEkBackupSlotCascade/kSlotCascade")
    {
        window = std::make_unique<QWidget>();
        auto *popup = new CPopup(window.get(), "popup");
        popup->resize(60, 16);
        popup->setLabels(labels);
        if (address) {
            popup->setNamedAddress(QString::fromLatin1(address));
            EXPECT_EQ(api().MAPI_assignServer(window.get(), kStrip), S_OK);
        }
        window->show();
        return popup;
    }
    int cascade() { return value(kCascade, kCascadeParam, kStrip); }

    std::unique_ptr<QWidget> window;
};

TEST_F(Popup, EmptyPiecesAreDroppedAndTheSameTextChangesNothing)
{
    CPopup *popup = make(QStringLiteral("A;;B"), nullptr);
    EXPECT_EQ(popup->labelList(), QStringList({"A", "B"}));
    popup->removeMenuEntry(0); // a mapping now exists: setting the equal text must not reset anything
    popup->setLabels(QStringLiteral("B"));
    EXPECT_EQ(popup->labelList(), QStringList({"B"}));
    EXPECT_EQ(popup->valueMapping(), QList<int>({1}));
}

// Removing choices keeps the values of the others; the value written is choice value + offset.
struct RemoveCase
{
    const char *name;
    const char *address;
    short element;
    short param;
    int offset;
};

void PrintTo(const RemoveCase &c, std::ostream *os) { *os << c.name; }

class PopupRemove : public Popup, public ::testing::WithParamInterface<RemoveCase>
{
};

TEST_P(PopupRemove, ChoosingTheThirdOfWhatRemainsWritesItsOwnValue)
{
    const RemoveCase &c = GetParam();
    ASSERT_EQ(set(c.element, c.param, kStrip, c.offset + 6), S_OK);
    CPopup *popup = make(eight(), c.address);
    EXPECT_EQ(popup->valueOffset(), c.offset);
    EXPECT_EQ(popup->currentSelection(), 6);
    EXPECT_EQ(value(c.element, c.param, kStrip), c.offset + 6); // the refresh wrote nothing back

    popup->removeMenuRange(2, 4);
    EXPECT_EQ(popup->labelList(), QStringList({"c0", "c1", "c5", "c6", "c7"}));
    EXPECT_EQ(popup->currentSelection(), 3); // the re-read moved the selection with its value
    EXPECT_EQ(popup->text(), "c6");

    QSignalSpy changed(popup, qOverload<int>(&CPopup::selectionChanged));
    popup->setSelection(2);
    EXPECT_EQ(value(c.element, c.param, kStrip), c.offset + 5);
    EXPECT_EQ(popup->text(), "c5");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toInt(), 2);

    // The memory moves the selection through the mapping; a removed value selects nothing.
    ASSERT_EQ(set(c.element, c.param, kStrip, c.offset + 7), S_OK);
    ASSERT_TRUE(waitFor([&] { return popup->currentSelection() == 4; }));
    ASSERT_EQ(set(c.element, c.param, kStrip, c.offset + 3), S_OK);
    QCoreApplication::processEvents();
    popup->process(nullptr, TMemProxy::kRefresh, 0);
    EXPECT_EQ(popup->currentSelection(), 4);
    EXPECT_EQ(popup->text(), "c7"); // the previous face stays
    EXPECT_EQ(value(c.element, c.param, kStrip), c.offset + 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PopupRemove,
    ::testing::Values(RemoveCase{"MinimumZero", "FEkBackupSlotCascade/kSlotCascade", kCascade, kCascadeParam, 0},
                      RemoveCase{"MinimumMinus63", "FEkInputSurround/kSurroundX", kSurround, kSurroundX, -63}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Popup, RemovingFromTheTopKeepsTheValues)
{
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 5), S_OK);
    CPopup *popup = make(eight());
    popup->removeMenuEntry(0);
    popup->removeMenuEntry(0);
    EXPECT_EQ(popup->valueMapping(), QList<int>({2, 3, 4, 5, 6, 7}));
    popup->setSelection(0);
    EXPECT_EQ(cascade(), 2);
    popup->mappingsDelete();
    popup->setSelection(1);
    EXPECT_EQ(cascade(), 1);
    EXPECT_EQ(popup->calculateValueFromIndex(99), 0); // outside the choices counts as index 0
}

TEST_F(Popup, DefaultAndPasteWriteTheirValueARefreshOnlyShows)
{
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 3), S_OK);
    CPopup *popup = make(eight());
    EXPECT_EQ(popup->currentSelection(), 3);
    popup->process(nullptr, TMemProxy::kDefault, 0);
    EXPECT_EQ(cascade(), defaultOf(kCascade, kCascadeParam, kStrip));
    EXPECT_EQ(popup->currentSelection(), cascade());
}

// --- confirmation --------------------------------------------------------------------------------------

TEST_F(Popup, TheHookIsAskedWithChoiceValuesAndItsVetoKeepsEverything)
{
    ASSERT_EQ(set(kSurround, kSurroundX, kStrip, -63 + 1), S_OK);
    CPopup *popup = make(eight(), "FEkInputSurround/kSurroundX");
    popup->removeMenuRange(2, 4); // choices c0 c1 c5 c6 c7, current c1
    Hook hook;
    popup->setUserConfirmAction(&hook);
    QSignalSpy changed(popup, qOverload<int>(&CPopup::selectionChanged));

    hook.answer = int(0x80000008);
    popup->setSelectionConfirm(3);
    ASSERT_EQ(hook.asked.size(), 1);
    EXPECT_EQ(hook.asked.first(), qMakePair(1, 6)); // values without the offset
    EXPECT_EQ(value(kSurround, kSurroundX, kStrip), -63 + 1);
    EXPECT_EQ(popup->currentSelection(), 1);
    EXPECT_EQ(popup->text(), "c1");
    EXPECT_EQ(changed.count(), 0);

    hook.answer = 0;
    popup->setSelectionConfirm(3);
    EXPECT_EQ(value(kSurround, kSurroundX, kStrip), -63 + 6);
    EXPECT_EQ(popup->currentSelection(), 3);

    // The current choice again asks nothing.
    popup->setSelectionConfirm(3);
    EXPECT_EQ(hook.asked.size(), 2);
    // A position outside the mapping has no value: nothing is asked or changed.
    popup->setSelectionConfirm(9);
    EXPECT_EQ(hook.asked.size(), 2);
}

TEST_F(Popup, WithAHookAPopupWithoutSelectionCannotBeChanged)
{
    CPopup *popup = make(eight(), nullptr);
    Hook hook;
    popup->removeMenuEntry(7); // a mapping: the missing current selection has no value
    popup->setUserConfirmAction(&hook);
    popup->setSelectionConfirm(2);
    EXPECT_TRUE(hook.asked.isEmpty());
    EXPECT_EQ(popup->currentSelection(), -1);
}

TEST_F(Popup, APopupDeletedWhileTheHookRunsIsNotTouched)
{
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 1), S_OK);
    CPopup *popup = make(eight());
    Hook hook;
    hook.during = [](QWidget *widget) { delete widget; };
    popup->setUserConfirmAction(&hook);
    const QPointer<CPopup> guard(popup);
    popup->setSelectionConfirm(4);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(cascade(), 1);
}

// --- disabled ------------------------------------------------------------------------------------------------

TEST_F(Popup, DisabledShowsDashesAndIgnoresChoicesUnlessGreyed)
{
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 2), S_OK);
    CPopup *popup = make(eight());
    popup->setEnabled(false);
    EXPECT_EQ(popup->text(), "---");
    popup->setSelection(5);
    EXPECT_EQ(cascade(), 2);
    popup->setEnabled(true);
    EXPECT_EQ(popup->text(), "c2");

    popup->setGreyOnDisable(true);
    popup->setEnabled(false);
    EXPECT_EQ(popup->text(), "c2");
    // The greyed face: text pixels are grey, none in the button text colour.
    const QImage face = popup->grab().toImage();
    bool grey = false;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
            grey = grey || face.pixelColor(x, y) == QColor(128, 128, 128);
            ASSERT_NE(face.pixelColor(x, y), popup->buttonTextColor());
        }
    EXPECT_TRUE(grey);
    popup->setSelection(5);
    EXPECT_EQ(cascade(), 5);
    EXPECT_EQ(popup->text(), "c5");
}

// --- the dynamic list --------------------------------------------------------------------------------------------

TEST_F(Popup, TheListIsFetchedOnceAndCanBeTrimmedFromItsSignal)
{
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 4), S_OK);
    CPopup *popup = make(QString());
    QSignalSpy created(popup, &CPopup::dynamicListCreated);
    QSignalSpy asked(popup, &CPopup::updateTableId);
    QObject::connect(popup, &CPopup::dynamicListCreated, [](CPopup *p) { p->removeMenuRange(10, kTableSize - 1); });
    popup->setTableId(kTableId);
    EXPECT_EQ(popup->tableId(), kTableId);

    popup->setSelectText(4);
    EXPECT_EQ(popup->tableId(), ~kTableId);
    EXPECT_LT(popup->tableId(), 0);
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(asked.first().at(0).toInt(), kTableId);
    EXPECT_EQ(popup->labelList().size(), 10);
    EXPECT_EQ(popup->text(), "04");

    popup->setSelection(3); // no second fetch
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(cascade(), 3);

    // Recreation fetches again and applies the current choice again: it writes. (A value without
    // a choice is shown as nothing, so the refresh it brings leaves the selection as it was.)
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 20), S_OK);
    QCoreApplication::processEvents();
    popup->process(nullptr, TMemProxy::kRefresh, 0);
    ASSERT_EQ(popup->currentSelection(), 3);
    QSignalSpy changed(popup, qOverload<int>(&CPopup::selectionChanged));
    popup->forceDynamicListRecreation(0);
    EXPECT_EQ(created.count(), 2);
    EXPECT_EQ(popup->labelList().size(), 10);
    EXPECT_EQ(popup->currentSelection(), 3);
    EXPECT_EQ(cascade(), 3);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(Popup, RecreationThatCannotApplyTheChoiceKeepsTheSelection)
{
    ASSERT_EQ(set(kCascade, kCascadeParam, kStrip, 4), S_OK);
    CPopup *popup = make(eight());
    popup->setEnabled(false); // without greyOnDisable nothing can be applied
    popup->forceDynamicListRecreation(0);
    EXPECT_EQ(popup->currentSelection(), 4);
    popup->setEnabled(true);
    EXPECT_EQ(popup->text(), "c4");
    popup->forceDynamicListRecreation(0);
    EXPECT_EQ(popup->currentSelection(), 4);
    EXPECT_EQ(cascade(), 4);
}

TEST_F(Popup, WithoutMemoryApiTheListStaysArmedAndTrimmingFromItsSignalEnds)
{
    CPopup *popup = make(eight(), nullptr);
    QSignalSpy created(popup, &CPopup::dynamicListCreated);
    // An owner that trims the list when it is created: without a memory API the id stays
    // positive, so the removal asks for the list again from within the signal.
    QObject::connect(popup, &CPopup::dynamicListCreated, [](CPopup *p) { p->removeMenuRange(6, 7); });
    popup->setTableId(kTableId);
    popup->setSelection(1);
    EXPECT_EQ(popup->tableId(), kTableId);
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(popup->labelList().size(), 6);
    EXPECT_EQ(popup->currentSelection(), 1);
}

// --- group override ------------------------------------------------------------------------------------------------

TEST_F(Popup, TheOverrideTextIsParsedAndForgotten)
{
    CPopup *popup = make(eight(), nullptr);
    popup->setGroupOverride(QStringLiteral("4;0"));
    EXPECT_EQ(popup->getGroupOverride(), QList<quint16>({4, 0}));
    EXPECT_TRUE(popup->groupOverride().isEmpty());
    popup->setGroupOverride(QString()); // equals the emptied text: the sizes stay
    EXPECT_EQ(popup->getGroupOverride(), QList<quint16>({4, 0}));
    popup->getGroupOverride() = {1};
    popup->setGroupOverride(QStringLiteral("4;0")); // the same text again is parsed again
    EXPECT_EQ(popup->getGroupOverride(), QList<quint16>({4, 0}));
}

TEST_F(Popup, ColumnsBelowOneCountAsOne)
{
    CPopup *popup = make(eight(), nullptr);
    popup->setColumnsCount(0);
    EXPECT_EQ(popup->columnsCount(), 1);
    popup->dynamicPopup();
    ASSERT_NE(popup->PopupItem(), nullptr);
    EXPECT_EQ(popup->PopupItem()->grid().size(), 8);
    popup->cancel();
}

} // namespace

// The face shows the model's infinity code as the infinity sign, as the value displays do.
TEST(PopupFace, DrawsTheModelsInfinityCodeAsTheInfinitySign)
{
    const auto face = [](const QString &labels) {
        CPopup popup(nullptr, "popup");
        popup.resize(60, 14);
        popup.setLabels(labels);
        popup.setSelectText(0, false);
        return popup.grab().toImage();
    };
    EXPECT_EQ(face(QString::fromUtf16(u"-\u20ACdB;0dB")), face(QString::fromUtf16(u"-\u221EdB;0dB")));
    EXPECT_NE(face(QString::fromUtf16(u"-\u20ACdB;0dB")), face(QStringLiteral("-EdB;0dB")));
}

// With a picture the face shows the picture with the current choice's label over it; before the
// first choice only the picture.
TEST(PopupFace, APictureFaceShowsTheChoicesLabel)
{
    QPixmap picture(60, 28);
    picture.fill(QColor(58, 61, 72));
    const auto face = [&](int choice) {
        CPopup popup(nullptr, "popup");
        popup.setCombinedImage(picture);
        popup.setnSubImages(2);
        popup.resize(60, 14);
        popup.setLabels(QStringLiteral("CH 9;CH 10"));
        if (choice >= 0)
            popup.setSelectText(choice, false);
        return popup.grab().toImage();
    };
    const QImage bare = face(-1);
    EXPECT_NE(face(0), bare);
    EXPECT_NE(face(1), bare);
    EXPECT_NE(face(0), face(1));
}
