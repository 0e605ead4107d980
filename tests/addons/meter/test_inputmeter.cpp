// The input meter page: its record, form and strips, and its meters, labels and pair indicators following the console memory.
#include "meterfixture.h"

#include "meter/common/nsmetercommon.h"
#include "utilities/widgethelpers.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/statedisplaywidget.h"

#include <QtTest/QTest>

using namespace metertest;

namespace {

class InputMeterPage : public MeterPages
{
protected:
    // base() is null before a page is opened, so meterStrips() and pairStrips() may only be used
    // after open() or after setting m_window.
    QWidget *base() const { return m_window ? m_window->findChild<QWidget *>(QStringLiteral("input_base")) : nullptr; }
    // Strips come in creation order, so s.at(i) is strip i + 1 as numbered on the page's picture.
    QList<QFrame *> meterStrips() const { return metertest::meterStrips(base()); }
    // stripMeters lists a strip's meters with the level meter at 0 and the sigma/clip meter at 1.
    // value() yields null when a strip has fewer.
    static CMeter *levelMeter(QFrame *strip) { return NSMeterCommon::stripMeters(strip).value(0); }
    static CMeter *sigmaMeter(QFrame *strip) { return NSMeterCommon::stripMeters(strip).value(1); }
    // Pair strips are told apart from the other state widgets by their width of 612 pixels alone;
    // a width change in the form would empty this list.
    QList<StateDisplayWidget *> pairStrips() const
    {
        QList<StateDisplayWidget *> out;
        for (auto *s : base()->findChildren<StateDisplayWidget *>())
            if (s->width() == 612)
                out << s;
        return out;
    }
};

} // namespace

TEST_F(InputMeterPage, RecordIsTheSameForEveryEditorNumber)
{
    IGenericEditorPluginInterface *object = addOn(kInputMeter);
    ASSERT_NE(object, nullptr);
    // Editor numbers 1, 2 and 7 must all give an identical record: the page exists once, whatever
    // number is asked for.
    for (int n : {1, 2, 7}) {
        // status starts at a value other than S_OK, so the check below sees the call overwrite it.
        HRes status = 1;
        TGP_Information *info = object->GP_inforamtion(n, &status);
        ASSERT_NE(info, nullptr) << n;
        EXPECT_EQ(status, S_OK);
        EXPECT_EQ(info->classId, kInputMeter);
        EXPECT_EQ(*info->title, QStringLiteral("input Meter"));
        EXPECT_EQ(info->menuPath, nullptr);
        EXPECT_EQ(info->accelerator, nullptr);
        EXPECT_EQ(info->sortKey1, 2100);
        EXPECT_EQ(info->sortKey2, 2100);
        // flagBits holds the upper half of the flag word; shifting it left by 16 rebuilds the
        // value that is compared with singleWindow.
        EXPECT_EQ(std::uint32_t(info->flagBits) << 16, TGP_Information::singleWindow);
        EXPECT_EQ(info->instance, 0);
        EXPECT_EQ(object->GP_releaseInformation(info), S_OK);
    }
    // Releasing a null record is refused with E_FAIL.
    EXPECT_EQ(object->GP_releaseInformation(nullptr), E_FAIL);
    HRes status = 1;
    EXPECT_EQ(object->GP_editorCount(&status), 1);
    // Number 3 still makes a page named "InputMeter" that deletes itself when closed.
    std::unique_ptr<QWidget> made(object->GP_create(3, &status));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->objectName(), QStringLiteral("InputMeter"));
    EXPECT_TRUE(made->testAttribute(Qt::WA_DeleteOnClose));
    // The extension is given only for a page this add-on made. A foreign widget gets null while
    // status still reads S_OK.
    auto *extensions = object->GP_extension(made.get(), &status);
    ASSERT_NE(extensions, nullptr);
    QWidget other;
    EXPECT_EQ(object->GP_extension(&other, &status), nullptr);
    EXPECT_EQ(status, S_OK);
    QVariant v;
    EXPECT_EQ(extensions->ppd_save(&v), E_NOTIMPL);
    EXPECT_EQ(extensions->ppd_load(&v), E_NOTIMPL);
    EXPECT_EQ(extensions->EX_execute(), E_NOTIMPL);
    IGenericEditorPluginInterface *module = nullptr;
    // EX_module hands back the add-on that made the page. A null out-pointer is refused with
    // E_FAIL.
    EXPECT_EQ(extensions->EX_module(&module), S_OK);
    EXPECT_EQ(module, object);
    EXPECT_EQ(extensions->EX_module(nullptr), E_FAIL);
}

// The form before binding: the table's rows, the 64 strips where the layout puts them, the pair strips.
// The page's picture names every strip: its channel number right above it and its section above
// the row, so that no one has to count strips.
TEST_F(InputMeterPage, EveryStripIsNumberedOnThePicture)
{
    ASSERT_NE(open(kInputMeter), nullptr);
    // The background picture must keep its 702 by 570 size, or the number cells found below no
    // longer lie where the strips are.
    const QPixmap picture = NS_Utilities::loadPixmap(QStringLiteral("kalo_metr_bak_input.png"));
    ASSERT_EQ(picture.deviceIndependentSize().toSize(), QSize(702, 570));
    const QList<QFrame *> s = meterStrips();
    ASSERT_EQ(s.size(), 64);
    const QImage shot = base()->grab().toImage();
    // The number cell over a strip: as wide as the strip, 13 pixels above its top.
    auto over = [&](int index) {
        const QRect strip(s.at(index - 1)->mapTo(base(), QPoint(0, 0)), s.at(index - 1)->size());
        return QRect(strip.left(), strip.top() - 13, strip.width(), 12);
    };
    // Neighbouring strips are compared in pairs, including the pairs on either side of a row break
    // (24/25 and 48/49).
    for (const auto &[a, b] : {std::pair{1, 2}, {24, 25}, {48, 49}, {56, 57}})
        addontest::expectHeadingCells(shot, over(a), over(b), "strips " + std::to_string(a) + " and " + std::to_string(b));
    // The section's name over the first row.
    EXPECT_FALSE(addontest::isSingleColour(shot.copy(QRect(over(1).topLeft() - QPoint(0, 13), over(24).topRight() - QPoint(0, 2)))));
}

TEST_F(InputMeterPage, FormIsItsTable)
{
    // The page is made unbound, so the pop-up and the peak-hold button still show their named
    // addresses as written in the form.
    std::unique_ptr<QWidget> page(addOn(kInputMeter)->GP_create(1, nullptr));
    m_window = page.get();
    expectRows(page.get(), {
        {"input_meter", "QWidget", "InputMeter", {}, nullptr},
        {"input_base", "QFrame", "input_meter", QRect(0, 0, 703, 576), nullptr},
        {"onoff_peakhold", "COnOffButton", "input_base", QRect(286, 30, 51, 11),
         "00kSetupMeterSetup/kMeterSetupPeakHold"},
        {"popup_inpoint", "CPopup", "input_base", QRect(199, 31, 71, 9), "00kSetupMeterSetup/kMeterSetupInpPoint"},
    });
    EXPECT_EQ(page->windowTitle(), QStringLiteral("METER"));
    // The page is 705 by 578, two pixels larger each way than its 703 by 576 base.
    EXPECT_EQ(page->size(), QSize(705, 578));
    // The shared label string ends with a separator, hence the ';' added to the pop-up's joined
    // labels.
    EXPECT_EQ(page->findChild<CPopup *>()->labels() + u';', NSMeterCommon::s_inputPointLabels);
    const QList<QFrame *> s = meterStrips();
    ASSERT_EQ(s.size(), 64);
    // In the first two rows a strip's x is 25 × i + 8 × (i / 8), with i its zero-based place in
    // the row. Strip 24 has i = 23, giving 575 + 16 = 591. Rows start at y 0 and 165. The third
    // row, at y 330, is spaced differently.
    const std::pair<int, QPoint> places[] = {{1, {0, 0}},    {8, {175, 0}},   {9, {208, 0}},   {24, {591, 0}},
                                             {25, {0, 165}}, {26, {25, 165}}, {49, {0, 330}},  {51, {70, 330}},
                                             {57, {351, 330}}, {64, {591, 330}}};
    for (const auto &[index, at] : places) {
        QFrame *strip = s.at(index - 1);
        // Every listed strip is 20 by 137. The 3-pixel sigma meter sits at the top, the 121-pixel
        // level meter from y 6 and the label from y 130.
        EXPECT_EQ(strip->geometry(), QRect(at, QSize(20, 137))) << index;
        EXPECT_EQ(levelMeter(strip)->geometry(), QRect(5, 6, 11, 121)) << index;
        EXPECT_EQ(sigmaMeter(strip)->geometry(), QRect(5, 0, 11, 3)) << index;
        EXPECT_EQ(sigmaMeter(strip)->meterSelector(), CMeter::eMtr_Sigma);
        EXPECT_EQ(strip->findChild<CLabelDisplay *>()->geometry(), QRect(0, 130, 20, 7)) << index;
    }
    EXPECT_EQ(s.first()->parentWidget()->pos(), QPoint(59, 71));
    const QList<StateDisplayWidget *> pairs = pairStrips();
    ASSERT_EQ(pairs.size(), 2);
    EXPECT_EQ(pairs.at(0)->mapTo(base(), QPoint()), QPoint(59, 211));
    EXPECT_EQ(pairs.at(1)->mapTo(base(), QPoint()), QPoint(59, 375));
    const auto hearts = pairs.at(1)->findChildren<StateDisplayWidget *>();
    ASSERT_EQ(hearts.size(), 12);
    // The sixth indicator (index 5) sits at 50 × 5 + 8 + 19 = 277.
    EXPECT_EQ(hearts.at(5)->geometry(), QRect(50 * 5 + 8 + 19, 0, 8, 7));
    // Its address prefix 0x22 is channel 34, the channel the indicator test writes.
    EXPECT_EQ(hearts.at(5)->namedAddress(), QStringLiteral("22kInputPair/kPair"));
    EXPECT_EQ(pairs.at(0)->namedAddress(), QStringLiteral("00kSetupPairMode/kPairMode"));
    m_window = nullptr;
}

// Binding reads the meter point: every meter follows it, from the console memory or the pop-up.
TEST_F(InputMeterPage, MetersFollowTheMeterPoint)
{
    // The point is written before opening, so binding itself must read it. Point 2 binds the level
    // meters pre-fader. Index 25 becomes channel 0x19.
    setValue("kSetupMeterSetup/kMeterSetupInpPoint", 0, 2);
    ASSERT_NE(open(kInputMeter), nullptr);
    const QList<QFrame *> s = meterStrips();
    ASSERT_EQ(s.size(), 64);
    EXPECT_EQ(bound(levelMeter(s.at(25))), resolved(QStringLiteral("19kMeterInputRaw/kMeterInPreFader")));
    // Sigma meters are banked: the channel is the index minus its bank's start. Index 25 is place
    // 1 of the bank starting at 24, and index 56 is place 8 of the bank starting at 48.
    EXPECT_EQ(bound(sigmaMeter(s.at(25))), resolved(QStringLiteral("01kMeterSigmaClip/kMeterInput25_48")));
    EXPECT_EQ(bound(sigmaMeter(s.at(56))), resolved(QStringLiteral("08kMeterSigmaClip/kMeterStIn_FxRtn")));

    setValue("kSetupMeterSetup/kMeterSetupInpPoint", 0, 3);
    const QString postFader = resolved(QStringLiteral("3fkMeterInputRaw/kMeterInPostFader"));
    // The wait is on the last strip; once it has moved, the first strip is checked directly.
    EXPECT_TRUE(waitFor([&] { return bound(levelMeter(s.at(63))) == postFader; }));
    EXPECT_EQ(bound(levelMeter(s.at(0))), resolved(QStringLiteral("00kMeterInputRaw/kMeterInPostFader")));

    // The pop-up writes the point; the meters follow the parameter.
    auto *popup = m_window->findChild<CPopup *>(QStringLiteral("popup_inpoint"));
    // Selecting entry 0 writes point 0 into the memory, which the read-back below confirms, and
    // the meters follow that write.
    popup->setSelection(0);
    const QString preAtt = resolved(QStringLiteral("00kMeterInputRaw/kMeterInPreAtt"));
    EXPECT_TRUE(waitFor([&] { return bound(levelMeter(s.at(0))) == preAtt; }));
    const IMemAPI::TSymbolQuery q = symbol("kSetupMeterSetup/kMeterSetupInpPoint");
    EXPECT_EQ(api().MAPI_getIndParam(q.element, q.param, 0, false), 0);

    // A point outside the pop-up's labels leaves the meters where they are.
    setValue("kSetupMeterSetup/kMeterSetupInpPoint", 0, 9);
    // The wait confirms the meters still follow a valid point written right after one outside the
    // labels.
    setValue("kSetupMeterSetup/kMeterSetupInpPoint", 0, 1);
    const QString preGate = resolved(QStringLiteral("00kMeterInputRaw/kMeterInPreGate"));
    EXPECT_TRUE(waitFor([&] { return bound(levelMeter(s.at(0))) == preGate; }));
}

// Fader-level labels show the fader of their channel; pair indicators the pair flags.
TEST_F(InputMeterPage, LabelsFollowFadersAndIndicatorsFollowPairs)
{
    setValue("kInputFader/kFader", 25, 0);
    ASSERT_NE(open(kInputMeter), nullptr);
    const QList<QFrame *> s = meterStrips();
    ASSERT_EQ(s.size(), 64);
    auto *label = s.at(25)->findChild<CLabelDisplay *>();
    EXPECT_TRUE(waitFor([&] { return label->text() == QStringLiteral("-\u20AC"); })) << label->text().toStdString();
    // The loop scans raw values until the display text is "0.00dB". Because ++value runs after the
    // hit, value ends one past it, so value - 1 is written. If no value matches, 1023 is written.
    QString zero;
    int value = 0;
    for (; value < 1024 && zero != QStringLiteral("0.00dB"); ++value)
        api().MAPI_getDisplayStringForValue(0, 3, &zero, nullptr, value, 0, 0, 0);
    setValue("kInputFader/kFader", 25, value - 1);
    EXPECT_TRUE(waitFor([&] { return label->text() == QStringLiteral("0.0"); })) << label->text().toStdString();
    EXPECT_EQ(label->font().family(), QStringLiteral("Orvanta Dot Font 1"));

    // The sixth indicator of the lower pair strip shows pair channel 34.
    auto *heart = pairStrips().at(1)->findChildren<StateDisplayWidget *>().at(5);
    setValue("kInputPair/kPair", 34, 1);
    EXPECT_TRUE(waitFor([&] { return heart->value() == 1; }));
    setValue("kInputPair/kPair", 34, 0);
    EXPECT_TRUE(waitFor([&] { return heart->value() == 0; }));

    // A second initialisation with the same memory API makes no second set of notifiers.
    const auto notifiers = m_window->findChildren<CSimpleNotifier *>().size();
    // After opening there are 65 notifiers. A second EX_postInitialize with the same API must keep
    // that count and return S_OK.
    EXPECT_EQ(notifiers, 65);
    EXPECT_EQ(addOn(kInputMeter)->GP_extension(m_window, nullptr)->EX_postInitialize(m_api), S_OK);
    EXPECT_EQ(m_window->findChildren<CSimpleNotifier *>().size(), notifiers);
    screenshot(m_window, QStringLiteral("inputmeter"));
}
