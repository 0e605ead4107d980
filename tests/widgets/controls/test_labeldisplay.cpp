// The label display (texts, alternative display and its revert, face), the hot-spot label and the editor opener.
#include "controlfixture.h"

#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/conoffbutton.h"

#include "utilities/cnumedit.h"
#include "utilities/widgethelpers.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QLineEdit>

#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace controltest;

namespace {

QColor faceColour(const CLabelDisplay &label, QPoint at) { return label.face().toImage().pixelColor(at); }

// A label of known size with a given font colour on a known background.
std::unique_ptr<CLabelDisplay> makeLabel()
{
    auto label = std::make_unique<CLabelDisplay>();
    label->resize(60, 20);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 0));
    pal.setColor(QPalette::WindowText, QColor(255, 255, 255));
    label->setPalette(pal);
    return label;
}

// Lets the GUI thread run until `done` or the deadline.
template <typename Pred>
bool waitFor(Pred done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool anyPixel(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

TEST(LabelDisplay, AlternativeTextRevertsToTheMainTextAfterTheTimer)
{
    auto label = makeLabel();
    label->setText("Ch 1");
    label->altDisplayBegin();
    label->setText("-12.0");
    EXPECT_EQ(label->text(), "-12.0");
    QElapsedTimer sinceEnd;
    sinceEnd.start();
    label->altDisplayEnd();
    label->setText("-11.5"); // still the alternative text until the revert
    EXPECT_EQ(label->text(), "-11.5");
    EXPECT_EQ(label->altDisplayDepth(), 1);

    // The revert runs from a single-shot timer of 700 ms: wait on the condition, no sleeps. A
    // precise timer never fires early, so the revert comes no sooner than 700 ms after the end.
    EXPECT_TRUE(waitFor([&] { return label->altDisplayDepth() == 0; }, 5000));
    EXPECT_GE(sinceEnd.elapsed(), CLabelDisplay::kAltDisplayRevertMs);
    EXPECT_EQ(CLabelDisplay::kAltDisplayRevertMs, 700);
    EXPECT_EQ(label->text(), "Ch 1");

    // The same main text again is no change; a new one is shown.
    label->setText("Ch 1");
    EXPECT_EQ(label->text(), "Ch 1");
    label->setText("Ch 2");
    EXPECT_EQ(label->text(), "Ch 2");
}

TEST(LabelDisplay, RevertShowsTheMainTextEvenWhenUnchanged)
{
    auto label = makeLabel();
    label->setText("A");
    label->altDisplayBegin();
    label->setText("B");
    label->handle_altDisplayEnd();
    EXPECT_EQ(label->text(), "A");
    EXPECT_EQ(label->altDisplayDepth(), 0);
    label->handle_altDisplayEnd(); // no depth left: nothing
    EXPECT_EQ(label->text(), "A");
    label->altDisplayEnd(); // no depth: nothing is scheduled
    label->setText("C");
    QCoreApplication::processEvents();
    EXPECT_EQ(label->text(), "C");
}

TEST(LabelDisplay, TextWithoutUnit)
{
    auto label = makeLabel();
    label->setTextNoUnit("-3.0dB");
    EXPECT_EQ(label->text(), "-3.0");
    label->setTextNoUnit("7");
    EXPECT_EQ(label->text(), "7");
}

// The console's texts hold U+20AC for infinity: the label keeps that text and draws "∞".
TEST(LabelDisplay, DrawsTheModelsInfinityCodeAsTheInfinitySign)
{
    auto model = makeLabel();
    auto shown = makeLabel();
    model->setText(QString::fromUtf16(u"-\u20ACdB"));
    shown->setText(QString::fromUtf16(u"-\u221EdB"));
    EXPECT_EQ(model->text(), QString::fromUtf16(u"-\u20ACdB"));
    EXPECT_EQ(model->grab().toImage(), shown->grab().toImage());
}

TEST(LabelDisplay, DisabledFaces)
{
    auto label = makeLabel();
    label->setText("WWWW");
    label->setEnabled(false);
    // No image: the flat disabled colour and, without grey on disable, no text.
    EXPECT_EQ(faceColour(*label, {1, 1}), QColor(52, 54, 63));
    EXPECT_FALSE(anyPixel(label->face().toImage(), QColor(255, 255, 255)));
    EXPECT_FALSE(anyPixel(label->face().toImage(), QColor(128, 128, 128)));
    label->setGreyOnDisable(true);
    label->updateErasePixmap(nullptr);
    EXPECT_TRUE(anyPixel(label->face().toImage(), QColor(128, 128, 128)));

    // A two-row image: row 1 is the disabled background; a one-row image falls back to flat.
    label->setText("");
    label->setcombinedImage(gridImage(1, 2, QSize(60, 20)));
    label->setnSubImages(2);
    label->updateErasePixmap(nullptr);
    EXPECT_EQ(faceColour(*label, {1, 1}), cellColour(0, 1));
    label->setEnabled(true);
    EXPECT_EQ(faceColour(*label, {1, 1}), cellColour(0, 0));
    label->setnSubImages(1);
    label->setcombinedImage(gridImage(1, 1, QSize(60, 20)));
    label->setEnabled(false);
    EXPECT_EQ(faceColour(*label, {1, 1}), QColor(52, 54, 63));
}

TEST(LabelDisplay, FrameCountBelowOneCountsAsOne)
{
    auto label = makeLabel();
    label->setnSubImages(0);
    EXPECT_EQ(label->nSubImages(), 1);
    label->setnSubImages(-3);
    EXPECT_EQ(label->nSubImages(), 1);
    label->setcombinedImage(gridImage(1, 1, QSize(60, 20)));
    label->updateErasePixmap(nullptr); // draws row 0 of one row, no division by zero
    EXPECT_EQ(faceColour(*label, {1, 1}), cellColour(0, 0));
}

TEST(LabelDisplay, DoubleClickEditsOnlyWhenEditable)
{
    auto label = makeLabel();
    label->setText("2.5");
    label->show();
    QSignalSpy values(label.get(), &CLabelDisplay::valueChanged);
    QTest::mouseDClick(label.get(), Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(label->findChildren<QLineEdit *>().size(), 0);

    label->setEditable(true);
    QTest::mouseDClick(label.get(), Qt::LeftButton, {}, QPoint(30, 10));
    auto *field = label->findChild<QLineEdit *>(QString::fromLatin1(NS_Utilities::CNumEdit::kFieldName));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "2.5");
    field->selectAll();
    QTest::keyClicks(field, "4.0");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(values.count(), 1);
    EXPECT_DOUBLE_EQ(values.at(0).at(0).toDouble(), 4.0);
}

TEST(HotspotLabel, PressAndDoubleClickInsideTheSpotOnly)
{
    CHotspotLabel label;
    label.resize(40, 30);
    label.setHotSpot(QRect(QPoint(10, 10), QPoint(20, 20)));
    label.show();
    QSignalSpy clicked(&label, &CHotspotLabel::hotspotClicked);
    QSignalSpy doubled(&label, qOverload<int>(&CHotspotLabel::hotspotDoubleClicked));

    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(10, 15)); // on the border
    EXPECT_EQ(clicked.count(), 0);
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(clicked.count(), 1);
    QTest::mousePress(&label, Qt::RightButton, {}, QPoint(15, 15));
    EXPECT_EQ(clicked.count(), 1);
    label.setHotButtons(Qt::LeftButton | Qt::RightButton);
    QTest::mousePress(&label, Qt::RightButton, {}, QPoint(15, 15));
    EXPECT_EQ(clicked.count(), 2);

    QTest::mouseDClick(&label, Qt::LeftButton, Qt::ControlModifier, QPoint(15, 15));
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled.at(0).at(0).toInt(), NS_Utilities::kControlButton);
    QTest::mouseDClick(&label, Qt::LeftButton, {}, QPoint(25, 25));
    EXPECT_EQ(doubled.count(), 1);
}

// Client services that open a given editor window.
class OpeningServices : public FakeServices
{
public:
    HRes CS_openEditor(const QUuid &editor, int number, QWidget **window, const QRect *, bool show) override
    {
        ++openCalls;
        lastEditor = editor;
        lastNumber = number;
        lastShow = show;
        *window = &editorWindow;
        return S_OK;
    }
    QWidget editorWindow;
    QUuid lastEditor;
    int lastNumber = -1;
    bool lastShow = true;
};

class EditorOpenerTest : public ControlFixture
{
protected:
    void SetUp() override
    {
        apitest::ApiFixture::SetUp();
        ASSERT_EQ(api().MAPI_associate(&m_port, &m_prefs, 0, &services), S_OK);
        editorId = QUuid::createUuidV5(QUuid(), QStringLiteral("strip editor"));
    }
    // A bound control and a hot-spot label in `window`, bound to strip 5. The window is the
    // test's own so that the controls go before the memory API.
    void build(QWidget &window)
    {
        button = new COnOffButton(&window, "control");
        button->setNamedAddress(QStringLiteral("FEkBackupSlotCascade/kSlotCascade"));
        label = new CHotspotLabel(&window);
        label->setGeometry(0, 20, 40, 30);
        label->setHotSpot(QRect(0, 0, 40, 30));
        ASSERT_EQ(api().MAPI_assignServer(&window, 5), S_OK);
        window.show();
    }
    OpeningServices services;
    COnOffButton *button = nullptr;
    CHotspotLabel *label = nullptr;
    QUuid editorId;
};

TEST_F(EditorOpenerTest, ControlDoubleClickOpensTheEditorWithTheChannel)
{
    QWidget window;
    build(window);
    new EditorOpener(label, button, editorId, 2, NS_Utilities::kControlButton, 3);
    QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(services.openCalls, 0);

    QTest::mouseDClick(label, Qt::LeftButton, Qt::ControlModifier, QPoint(15, 15));
    ASSERT_EQ(services.openCalls, 1);
    EXPECT_EQ(services.lastEditor, editorId);
    EXPECT_EQ(services.lastNumber, 2);
    EXPECT_FALSE(services.lastShow);
    EXPECT_EQ(services.editorWindow.property("channel").toInt(), 5 + 3);
    EXPECT_TRUE(services.editorWindow.isVisible());
    services.editorWindow.hide();
}

TEST_F(EditorOpenerTest, AnyStateOpenerReactsToEveryModifier)
{
    QWidget window;
    build(window);
    new EditorOpener(label, button, editorId, 1, -1, 0);
    QTest::mouseDClick(label, Qt::LeftButton, Qt::ShiftModifier, QPoint(15, 15));
    QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(services.openCalls, 2);
    EXPECT_EQ(services.editorWindow.property("channel").toInt(), 5);
    services.editorWindow.hide();
}

TEST_F(EditorOpenerTest, WithoutProxyNothingIsConnected)
{
    QWidget window;
    build(window);
    new EditorOpener(label, nullptr, editorId, 1, -1, 0);
    QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_EQ(services.openCalls, 0);
}

} // namespace

// Value texts wider than their display at the display font are drawn smaller, never cut: the
// display's outer columns stay background.
struct FitCase
{
    const char *text;
    int width;
};

class LabelDisplayFit : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(LabelDisplayFit, DrawsAWideTextWholeInsideTheDisplay)
{
    auto label = makeLabel();
    QFont f = label->font();
    f.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    f.setPixelSize(12);
    label->setFont(f);
    label->resize(GetParam().width, 12);
    label->setText(QString::fromUtf8(GetParam().text));
    label->updateErasePixmap(nullptr);
    const QImage face = label->face().toImage();
    bool inked = false;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            inked = inked || face.pixelColor(x, y) != QColor(0, 0, 0);
    EXPECT_TRUE(inked) << "the text is drawn";
    for (int y = 0; y < face.height(); ++y)
        for (int x : {0, face.width() - 1})
            EXPECT_EQ(face.pixelColor(x, y), QColor(0, 0, 0)) << GetParam().text << " column " << x << " row " << y;
}

INSTANTIATE_TEST_SUITE_P(ValueTexts, LabelDisplayFit,
                         ::testing::Values(FitCase{"30.0Hz", 33}, FitCase{"Center", 33}, FitCase{"3.42 s", 31},
                                           FitCase{"10.00kHz", 33}, FitCase{"-\xE2\x82\xAC" "dB", 33}));
