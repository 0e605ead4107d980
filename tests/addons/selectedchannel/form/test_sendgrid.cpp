// The send grid of the selected-channel window, the bindings of every control for input channel 1, real presses, and screenshots.
#include "common/testpaths.h"
#include "formfixture.h"

#include "addons/common/formtable.h"
#include "selectedchannel/form/matrixlayout.h"
#include "selectedchannel/form/selectedchannel.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtTest/QTest>

using namespace selchtest;
using NSSelectedChannel::matrixLayout;
using NSSelectedChannel::selectedChannel;

namespace {

using SendGrid = FormFixture;

// The first group holds cells 1 to 8 and the second cells 9 to 24. Each cell is 41 by 84, and the
// grid steps 56 pixels across and 89 down in rows of four.
TEST_F(SendGrid, GroupFramesAndCellsLieWhereTheGridPlacesThem)
{
    ASSERT_NE(form->firstSendGroup(), nullptr);
    ASSERT_NE(form->secondSendGroup(), nullptr);
    EXPECT_EQ(form->firstSendGroup()->geometry(), QRect(610, 21, 209, 173));
    EXPECT_EQ(form->secondSendGroup()->geometry(), QRect(610, 199, 209, 351));
    EXPECT_EQ(form->firstSendGroup()->parentWidget(), form.get());

    // Exactly 24 cells are expected, named mixDialFrame_1 to mixDialFrame_24 in order, so the
    // index i maps to the suffix i + 1.
    ASSERT_EQ(form->sendCells().size(), 24);
    for (int i = 0; i < 24; ++i) {
        QWidget *cell = form->sendCells().at(i);
        EXPECT_EQ(cell->objectName(), QStringLiteral("mixDialFrame_%1").arg(i + 1));
        const int place = i < 8 ? i : i - 8;
        EXPECT_EQ(cell->parentWidget(), i < 8 ? form->firstSendGroup() : form->secondSendGroup());
        EXPECT_EQ(cell->geometry(), QRect(56 * (place % 4), 89 * (place / 4), 41, 84)) << i + 1;
    }
    // Cell 5 has i = 4 and place 4, which gives column 0 and row 1, so its position is (0, 89).
    EXPECT_EQ(child(QStringLiteral("mixDialFrame_5"))->pos(), QPoint(0, 89));
    EXPECT_EQ(child(QStringLiteral("mixDialFrame_24"))->pos(), QPoint(168, 267));
}

TEST_F(SendGrid, PairButtonsSitBetweenTheCellsOfEachPair)
{
    // There are twelve pair buttons, one per two adjacent cells. Button 0 at x = 42 sits just
    // after column 0 (0 to 40) and before column 1 (from 56). Button 1 at x = 154 sits between
    // columns 2 and 3. Button 2 has y = 124, which is 89 + 35, the next row.
    ASSERT_EQ(form->pairButtons().size(), 12);
    EXPECT_EQ(form->pairButtons().at(0)->geometry(), QRect(42, 35, 15, 15));
    EXPECT_EQ(form->pairButtons().at(1)->geometry(), QRect(154, 35, 15, 15));
    EXPECT_EQ(form->pairButtons().at(2)->geometry(), QRect(42, 124, 15, 15));
    // Index 4 already belongs to the second group, so the first group holds indices 0 to 3 (two
    // rows of two), which matches its eight cells.
    EXPECT_EQ(form->pairButtons().at(4)->parentWidget(), form->secondSendGroup());
    // The last button has y = 302, which is 267 + 35, so it sits in the fourth row of the second
    // group.
    EXPECT_EQ(form->pairButtons().at(11)->geometry(), QRect(154, 302, 15, 15));
    for (QWidget *button : form->pairButtons()) {
        // This compares the exact class name, so a subclass of COnOffButton would fail the check.
        EXPECT_STREQ(button->metaObject()->className(), "COnOffButton");
        EXPECT_TRUE(button->objectName().isEmpty());
        EXPECT_EQ(button->property("nSubImages").toInt(), 2);
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
}

// n is the 1-based cell number, and dial is the full named address its dial is expected to carry.
struct CellCase
{
    int n;
    const char *dial;
};

class SendCell : public SendGrid, public ::testing::WithParamInterface<CellCase>
{
};

TEST_P(SendCell, WidgetsAndAddressesFollowTheCellIndex)
{
    const int n = GetParam().n;
    const QString s = QString::number(n);
    // Every widget of a cell is found by its object name plus the cell number, so a renamed widget
    // shows up as a null pointer here.
    QWidget *cell = child(QStringLiteral("mixDialFrame_") + s);
    ASSERT_NE(cell, nullptr);
    auto *number = child<QFrame>(QStringLiteral("mixDialNumber_") + s);
    auto *on = child<COnOffButton>(QStringLiteral("onButton_") + s);
    auto *pre = child<COnOffButton>(QStringLiteral("preButton_") + s);
    auto *background = child<StateDisplayWidget>(QStringLiteral("mixDialBG_") + s);
    auto *dial = child<CDial>(QStringLiteral("mixDial_") + s);
    auto *display = child<CLabelDisplay>(QStringLiteral("mixDialDisplay_") + s);
    // This is an assertion so that a missing widget stops the test before the lines below
    // dereference it.
    ASSERT_TRUE(number && on && pre && background && dial && display);
    EXPECT_EQ(number->parentWidget(), cell);
    EXPECT_EQ(number->geometry(), QRect(15, 0, 13, 9));
    EXPECT_EQ(on->geometry(), QRect(1, 63, 41, 11));
    EXPECT_EQ(pre->geometry(), QRect(1, 74, 41, 11));
    EXPECT_EQ(background->geometry(), QRect(2, 11, 39, 51));
    // The dial and the display are children of the background, so their geometries are relative to
    // it and not to the cell.
    EXPECT_EQ(dial->parentWidget(), background);
    EXPECT_EQ(dial->geometry(), QRect(3, 14, 33, 31));
    EXPECT_EQ(display->parentWidget(), background);
    EXPECT_EQ(display->geometry(), QRect(1, 1, 37, 9));
    // Only the first entry of the on-button address takes the cell number; the later entries of
    // the semicolon-separated list are the same for every cell.
    EXPECT_EQ(on->namedAddress(), QStringLiteral("FEkInputToMix/kMix%1On;18FEkMixToMatrixOn/kToMatrixOn;08FE;"
                                                 "04FEkStereoToMatrixOn/kToMatrixOn").arg(n));
    EXPECT_EQ(pre->namedAddress(), QStringLiteral("FEkInputToMix/kMix%1Pos").arg(n));
    EXPECT_EQ(dial->namedAddress(), QLatin1String(GetParam().dial));
    EXPECT_EQ(dial->tableId(), 3);
    EXPECT_EQ(dial->nSubImages(), 62);
    EXPECT_EQ(dial->disabledImageIndex(), 61);
    EXPECT_TRUE(dial->disableAutoHide());
    EXPECT_TRUE(display->isEditable());
    EXPECT_TRUE(on->text().isEmpty());
    EXPECT_TRUE(pre->text().isEmpty());
    EXPECT_TRUE(on->isCheckable());
}

// Cells 1 and 8 carry matrix entries after their first segment, while cells 9 and 24 leave those
// segments empty after the prefix, so the cases cover both sides of the 8/9 split and both ends.
INSTANTIATE_TEST_SUITE_P(
    Cells, SendCell,
    ::testing::Values(
        CellCase{1, "FEkInputToMix/kMix1Level;18FEkMixToMatrixLevel/kToMatrix1Level;08FE;04FEkStereoToMatrixLevel/kToMatrix1Level"},
        CellCase{8, "FEkInputToMix/kMix8Level;18FEkMixToMatrixLevel/kToMatrix8Level;08FE;04FEkStereoToMatrixLevel/kToMatrix8Level"},
        CellCase{9, "FEkInputToMix/kMix9Level;18FE;08FE;04FE"},
        CellCase{24, "FEkInputToMix/kMix24Level;18FE;08FE;04FE"}));

// The resolved address of every bound control after binding the window to strip channel 0
// (input channel 1): the first entry of its named address, through the memory API's own names.
TEST_F(SendGrid, EveryBoundControlResolvesForInputChannel1)
{
    // The binding keeps no text of an address parsed at assignment: take the addresses first.
    QList<QPair<QObject *, QString>> bound;
    // Objects whose named address is empty are skipped, so only bound controls are collected and
    // checked.
    for (QObject *o : form->findChildren<QObject *>())
        if (auto *proxy = dynamic_cast<TMemProxy *>(o); proxy && !proxy->namedAddress().isEmpty())
            bound.append({o, proxy->namedAddress()});
    // This binds every control of the window to strip channel 0 at once.
    ASSERT_EQ(api().MAPI_assignServer(form.get(), 0), S_OK);
    for (const auto &[o, address] : std::as_const(bound)) {
        auto *proxy = dynamic_cast<TMemProxy *>(o);
        // For "FEkInputToMix/kMix1Level;18FE...", first is "FEkInputToMix/kMix1Level" and symbol
        // drops the two-character prefix, giving "kInputToMix/kMix1Level".
        const QString first = address.section(QLatin1Char(';'), 0, 0);
        const QByteArray symbol = first.mid(2).toLatin1();
        SCOPED_TRACE(o->objectName().toStdString() + " " + first.toStdString());
        ASSERT_TRUE(first.startsWith(QLatin1String("FE")) || first.startsWith(QLatin1String("00")));
        EXPECT_TRUE(proxy->isConnected());
        EXPECT_EQ(proxy->channel, 0);
        if (!symbol.contains('/')) { // an element alone: the control picks its parameter itself
            EXPECT_GE(proxy->element, 1);
            continue;
        }
        // The query list ends with a null-symbol entry. The element and parameter start at -1 and
        // are read back after translation.
        IMemAPI::TSymbolQuery query[] = {{symbol.constData(), -1, -1}, {nullptr, -1, -1}};
        ASSERT_EQ(api().MAPI_translateSymbolicNames(query), S_OK);
        ASSERT_GE(query[0].element, 1);
        EXPECT_EQ(proxy->element, query[0].element);
        EXPECT_EQ(proxy->param, query[0].param);
    }
    // The lower bound keeps the loop from passing with too few controls collected.
    EXPECT_GE(bound.size(), 150);
}

TEST_F(SendGrid, BindingResolvesTheNamedControlsOfInputChannel1)
{
    ASSERT_EQ(api().MAPI_assignServer(form.get(), 0), S_OK);
    // The cases span the EQ, fader, gate, link and send controls, each with the element and
    // parameter the library names for it.
    const struct
    {
        TMemProxy *proxy;
        short element;
        short param;
    } cases[] = {
        {form->eqQ_1, Lib::kInputEQ, Lib::P_kInputEQ::kEQ1Q},
        {form->eqG_4, Lib::kInputEQ, Lib::P_kInputEQ::kEQ4G},
        {form->stereoFader, Lib::kInputFader, Lib::P_kInputFader::kFader},
        {form->gateFIlterQ, Lib::kInputGate, Lib::P_kInputGate::kInputFilterQ},
        {form->elink_3, Lib::kInputEQLink, Lib::P_kInputEQLink::kLink},
        {form->findChild<CDial *>(QStringLiteral("mixDial_24")), Lib::kInputToMix, Lib::P_kInputToMix::kMix24Level},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.proxy->element, c.element);
        EXPECT_EQ(c.proxy->param, c.param);
        EXPECT_EQ(c.proxy->channel, 0);
    }
}

// A link button group acts as one selector of a link number that a second press sets back to 0.
TEST_F(SendGrid, PressingALinkButtonWritesItsNumberAndAgainZero)
{
    // The presses are real mouse events, so the window must be shown and exposed before the first
    // click.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_EQ(api().MAPI_assignServer(form.get(), 0), S_OK);
    QTest::mouseClick(form->elink_3, Qt::LeftButton, {}, QPoint(1, 1));
    // The value is read right after the click without waiting, so the write happens during the
    // press; only the checked state of the buttons is waited for.
    EXPECT_EQ(value(Lib::kInputEQLink, Lib::P_kInputEQLink::kLink, 0), 3);
    EXPECT_TRUE(waitFor([&] { return form->elink_3->isChecked() && !form->elink_5->isChecked(); }));
    // Pressing another button of the group replaces 3 with 5 and unchecks button 3.
    QTest::mouseClick(form->elink_5, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(value(Lib::kInputEQLink, Lib::P_kInputEQLink::kLink, 0), 5);
    EXPECT_TRUE(waitFor([&] { return form->elink_5->isChecked() && !form->elink_3->isChecked(); }));
    // The button takes the next press once its click delay has run out.
    EXPECT_TRUE(waitFor([&] {
        auto *delay = form->elink_5->findChild<QTimer *>(QStringLiteral("clickDelayTimer"));
        return !delay || !delay->isActive();
    }));
    // A second press on the already selected button 5 writes 0.
    QTest::mouseClick(form->elink_5, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(value(Lib::kInputEQLink, Lib::P_kInputEQLink::kLink, 0), 0);
}

// A number entered in an editable display reaches its dial, which writes it; the compressor,
// gate, pan and balance displays only show their dial's text.
TEST_F(SendGrid, EditableDisplaysFeedTheirDialsAndTheOthersOnlyShow)
{
    ASSERT_EQ(api().MAPI_assignServer(form.get(), 0), S_OK);
    const short att = Lib::kInputAttenuator;
    const short attParam = Lib::P_kInputAttenuator::kAtt;
    // The value is taken before the change so the test can show that the emit below changes it.
    const int before = value(att, attParam, 0);
    // Emitting the display's signal stands for a number typed into it, here -20.0.
    emit form->eqAttDisplay->valueChanged(-20.0);
    EXPECT_NE(value(att, attParam, 0), before);
    // The expected stored value comes from the API's own float conversion, so the test does not
    // fix the stored number itself.
    EXPECT_EQ(value(att, attParam, 0), api().MAPI_getIndFloatParam(-8, -20.0f, 0));

    for (CLabelDisplay *display : {form->compThresholdDisplay, form->gateRangeDisplay, form->faderStereoPanDisplay,
                                   form->faderBalanceDisplay})
        EXPECT_FALSE(display->isEditable()) << display->objectName().toStdString();
    for (CLabelDisplay *display : {form->eqF_1Display, form->HADisplay, form->faderFaderDisplay, form->delayDialDisplay})
        EXPECT_TRUE(display->isEditable()) << display->objectName().toStdString();

    // compRatio's text "4:1" must reach its display unchanged.
    emit form->compRatio->textualValueChange(QStringLiteral("4:1"));
    EXPECT_EQ(form->compRatioDisplay->text(), QStringLiteral("4:1"));
}

// eqUpper and eqLower share the key-select parameter: 1 lights the upper, 0 the lower.
TEST_F(SendGrid, UpperAndLowerShareTheKeySelectParameter)
{
    ASSERT_EQ(api().MAPI_assignServer(form.get(), 0), S_OK);
    IMemAPI::TSymbolQuery query[] = {{"kBackupKeySelect/kKeySelectEQUpper", -1, -1}, {nullptr, -1, -1}};
    ASSERT_EQ(api().MAPI_translateSymbolicNames(query), S_OK);
    // The parameter is written through the API and not through the buttons, so the test sees both
    // buttons follow the stored value.
    ASSERT_EQ(api().MAPI_setIndParam(query[0].element, query[0].param, 0, 1, api().MAPI_dirtyAllFlags(),
                                     IMemAPI::kPostSend), S_OK);
    EXPECT_TRUE(waitFor([&] { return form->eqUpper->isChecked() && !form->eqLower->isChecked(); }));
    ASSERT_EQ(api().MAPI_setIndParam(query[0].element, query[0].param, 0, 0, api().MAPI_dirtyAllFlags(),
                                     IMemAPI::kPostSend), S_OK);
    EXPECT_TRUE(waitFor([&] { return form->eqLower->isChecked() && !form->eqUpper->isChecked(); }));
}

// Screenshots for a reader at ratios 1 and 2, bound to input channel 1.
TEST_F(SendGrid, ScreenshotsAtRatioOneAndTwo)
{
    // The window is bound before it is shown, so the screenshots show the values of input channel
    // 1.
    ASSERT_EQ(api().MAPI_assignServer(form.get(), 0), S_OK);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Pending events run before the size check and the capture.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->size(), QSize(825, 570));
    addontest::saveScreenshots(form.get(), kalotest::qpath("KALO_SELCH_SCREENSHOT_DIR"),
                               QStringLiteral("selectedchannel"));
}

} // namespace
