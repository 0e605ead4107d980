// The window layout: its Qt 3 stream form, a layout from a document read as outside input, and the windows saved and reopened.
#include "windowsfixture.h"

#include "shell/windowlayout.h"

#include <QtCore/QBuffer>
#include <QtCore/QPointer>
#include <QtCore/QDataStream>
#include <QtCore/QtEndian>

#include <climits>
#include <thread>

using namespace shelltest;
using NS_WindowLayout::TLayoutEntry;

namespace {

// Big-endian 32-bit word, the byte order QDataStream uses by default: be32(3) is 00 00 00 03.
QByteArray be32(std::uint32_t value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// Qt 3 stream pieces: a string value, an invalid value, a rectangle value, an unsigned value.
QByteArray utf16(const QString &text)
{
    QByteArray out;
    // Each character becomes two bytes, high byte first: "k" becomes 00 6B.
    for (QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}
// A string value is kind 3, then the byte length at two per character, then the text: "x" gives
// 00000003 00000002 0078.
QByteArray stringValue(const QString &text) { return be32(3) + be32(std::uint32_t(text.size() * 2)) + utf16(text); }
QByteArray invalidValue() { return be32(0) + be32(0xFFFFFFFFu); }
// Left, top, right and bottom, each written as its unsigned bit pattern so that negative
// coordinates pass through unchanged.
QByteArray rectValue(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    return be32(8) + be32(std::uint32_t(l)) + be32(std::uint32_t(t)) + be32(std::uint32_t(r)) + be32(std::uint32_t(b));
}
QByteArray uintValue(std::uint32_t v) { return be32(17) + be32(v); }
// Four invalid values fill the four fields of one entry (key, geometry, private data, state), and
// that entry ends a layout.
QByteArray terminator() { return invalidValue().repeated(4); }

const QString kKey = QStringLiteral("3;{e0000001-0000-4000-8000-000000000001}");
// One whole entry with state 0. The rectangle is QRect(10, 20, 200, 150): right = 10 + 200 - 1 =
// 209 and bottom = 20 + 150 - 1 = 169.
QByteArray entry(const QByteArray &privateData = invalidValue(), const QString &key = kKey)
{
    return stringValue(key) + rectValue(10, 20, 209, 169) + privateData + uintValue(0);
}

QByteArray written(const QList<TLayoutEntry> &entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    // A failed write is recorded as a test failure, but the bytes are still returned so that later
    // checks can show what was produced.
    EXPECT_EQ(NS_WindowLayout::writeLayout(stream, entries), S_OK);
    return bytes;
}

HRes read(const QByteArray &bytes, QList<TLayoutEntry> &entries, QString *error = nullptr)
{
    // Reads from a copy so the caller's bytes stay as they were.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    return NS_WindowLayout::readLayout(stream, entries, error);
}

// What Qt itself writes for a QVariant in Qt 3 form.
QByteArray qtWritten(const QVariant &value)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    // Qt 3.3 stream version selects the Qt 3 QVariant form that the layout stream is compared
    // against.
    stream.setVersion(QDataStream::Qt_3_3);
    stream << value;
    return bytes;
}

TEST(LayoutStream, NoWindowWritesOnlyTheTerminator)
{
    // An empty list still writes the terminator: four invalid values, 32 bytes.
    EXPECT_EQ(written({}), QByteArray::fromHex("00000000FFFFFFFF").repeated(4));
}

// Byte for byte the Qt 3 QVariant form that QDataStream::Qt_3_3 gives for these kinds.
TEST(LayoutStream, ValuesAreWrittenAsQtWritesThemInQt3Form)
{
    TLayoutEntry one;
    one.key = kKey;
    one.geometry = QRect(10, 20, 200, 150);
    one.privateData = QVariantMap{{QStringLiteral("n"), 5},
                                  {QStringLiteral("l"), QVariantList{true, QStringLiteral("x"), uint(7)}}};
    one.windowState = 2;
    // The expected bytes are Qt's own for each field in order, then Qt's invalid value four times
    // as the terminator.
    const QByteArray expected = qtWritten(one.key) + qtWritten(one.geometry) + qtWritten(one.privateData)
                                + qtWritten(uint(2)) + qtWritten(QVariant()).repeated(4);
    EXPECT_EQ(written({one}).toHex(), expected.toHex());
    // Pins the first eight bytes of Qt's string form to what stringValue builds, so the helpers
    // used by the read cases agree with Qt.
    EXPECT_EQ(qtWritten(one.key).left(8), QByteArray::fromHex("00000003") + be32(std::uint32_t(kKey.size() * 2)));
}

TEST(LayoutStream, EntriesAndPrivateDataOfEveryCarriedKindReadBack)
{
    QList<TLayoutEntry> entries;
    const QVariant data[] = {QVariant(), 42, uint(7), true, 2.5, qlonglong(-3), qulonglong(9), QStringLiteral("text"),
                             QStringList{"a", "b"}, QByteArray("raw"), QRect(1, 2, 3, 4), QSize(5, 6), QPoint(-7, 8),
                             QVariantList{1, QVariantMap{{"k", QStringLiteral("v")}}}};
    int n = 1;
    for (const QVariant &value : data) {
        TLayoutEntry e;
        // n is incremented inside the key, so the geometry and state use the next value: the first
        // entry has key 1, geometry QRect(2, 4, 102, 80) and state 2.
        e.key = QStringLiteral("%1;{e0000001-0000-4000-8000-000000000001}").arg(n++);
        e.geometry = QRect(n, 2 * n, 100 + n, 80);
        e.privateData = value;
        e.windowState = quint32(n % 3);
        entries.append(e);
    }
    QList<TLayoutEntry> back;
    ASSERT_EQ(read(written(entries), back), S_OK);
    ASSERT_EQ(back.size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(back[i].key, entries[i].key);
        EXPECT_EQ(back[i].geometry, entries[i].geometry);
        EXPECT_EQ(back[i].privateData, entries[i].privateData) << i;
        EXPECT_EQ(back[i].windowState, entries[i].windowState);
    }
}

TEST(LayoutStream, PrivateDataOfAnotherKindIsWrittenAsNothing)
{
    TLayoutEntry e;
    e.key = kKey;
    // A UUID is not among the kinds carried, so it is written as an invalid value and reads back
    // as one.
    e.privateData = QVariant::fromValue(QUuid::createUuid());
    QList<TLayoutEntry> back;
    ASSERT_EQ(read(written({e}), back), S_OK);
    ASSERT_EQ(back.size(), 1);
    EXPECT_FALSE(back[0].privateData.isValid());
}

// A layout from a document: refused whole, or read with the entries that name no window left out.
struct ReadCase
{
    const char *name;
    QByteArray bytes;
    HRes expected;
    int entries; // read when accepted
};

class LayoutFromADocument : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(LayoutFromADocument, IsRefusedWholeOrReadWithoutTheBadEntries)
{
    const ReadCase &c = GetParam();
    TLayoutEntry before;
    before.key = QStringLiteral("kept");
    // The list starts with one entry. A refused read must leave it as it is, while an accepted
    // read replaces it: the empty case ends with 0 entries, not 1.
    QList<TLayoutEntry> entries{before};
    QString error;
    EXPECT_EQ(read(c.bytes, entries, &error), c.expected);
    if (c.expected == S_OK) {
        EXPECT_EQ(entries.size(), c.entries);
    } else {
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].key, QStringLiteral("kept")) << "a refused layout changes nothing";
        EXPECT_FALSE(error.isEmpty());
    }
}

QByteArray nested(int depth)
{
    // Starts from an innermost value, and each round wraps it in a list of one element (kind 2, as
    // in hugeListCount); nested(2) is a list in a list around that value.
    QByteArray value = be32(16) + be32(1);
    for (int i = 0; i < depth; ++i)
        value = be32(2) + be32(1) + value;
    return value;
}

// Huge counts and lengths are refused rather than allocated, and an odd byte length cannot be
// UTF-16 text. Pixmap and user-type values are refused. Lists nested eight deep are read and nine
// deep refused; 256 entries are read and 257 refused. A null key text (length FFFFFFFF) followed
// by three invalid values ends the layout just as the terminator does. An entry is skipped, and
// reading goes on, if its key is no window key or no string, its geometry no rectangle, or its
// state no number.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutFromADocument,
    ::testing::Values(
        ReadCase{"empty", terminator(), S_OK, 0},
        ReadCase{"twoWindows", entry() + entry() + terminator(), S_OK, 2},
        ReadCase{"nothingAtAll", QByteArray(), E_FAIL, 0},
        ReadCase{"noTerminator", entry(), E_FAIL, 0},
        ReadCase{"endsInsideAnEntry", entry().left(30), E_FAIL, 0},
        ReadCase{"endsInsideTheTerminator", entry() + terminator().left(20), E_FAIL, 0},
        ReadCase{"hugeListCount", entry(be32(2) + be32(0xFFFFFFFFu)) + terminator(), E_FAIL, 0},
        ReadCase{"hugeMapCount", entry(be32(1) + be32(0x10000000u)) + terminator(), E_FAIL, 0},
        ReadCase{"hugeStringListCount", entry(be32(4) + be32(0x7FFFFFFFu)) + terminator(), E_FAIL, 0},
        ReadCase{"hugeTextLength", entry(be32(3) + be32(0xFFFFFFF0u)) + terminator(), E_FAIL, 0},
        ReadCase{"hugeBytesLength", entry(be32(29) + be32(0x7FFFFFF0u)) + terminator(), E_FAIL, 0},
        ReadCase{"oddTextLength", entry(be32(3) + be32(3) + "abc") + terminator(), E_FAIL, 0},
        ReadCase{"pixmapValue", entry(be32(6) + be32(0)) + terminator(), E_FAIL, 0},
        ReadCase{"userTypeValue", entry(be32(127) + be32(0)) + terminator(), E_FAIL, 0},
        ReadCase{"nestedEightDeep", entry(nested(8)) + terminator(), S_OK, 1},
        ReadCase{"nestedNineDeep", entry(nested(9)) + terminator(), E_FAIL, 0},
        ReadCase{"tooManyWindows", entry().repeated(257) + terminator(), E_FAIL, 0},
        ReadCase{"asManyAsAllowed", entry().repeated(256) + terminator(), S_OK, 256},
        ReadCase{"nullTextKeyEnds", entry() + be32(3) + be32(0xFFFFFFFFu) + invalidValue().repeated(3), S_OK, 1},
        ReadCase{"keyNotAWindowKey", entry(invalidValue(), QStringLiteral("kilo")) + entry() + terminator(), S_OK, 1},
        ReadCase{"keyNumberZero",
                 entry(invalidValue(), QStringLiteral("0;{e0000001-0000-4000-8000-000000000001}")) + terminator(), S_OK,
                 0},
        ReadCase{"keyWithoutKind", entry(invalidValue(), QStringLiteral("3;nothing")) + terminator(), S_OK, 0},
        ReadCase{"geometryNotARectangle",
                 stringValue(kKey) + uintValue(5) + invalidValue() + uintValue(0) + entry() + terminator(), S_OK, 1},
        ReadCase{"stateNotANumber",
                 stringValue(kKey) + rectValue(0, 0, 9, 9) + invalidValue() + stringValue("x") + terminator(), S_OK, 0},
        ReadCase{"keyOfAnotherKind", uintValue(3) + rectValue(0, 0, 9, 9) + invalidValue() + uintValue(0) + terminator(),
                 S_OK, 0}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

// Every cut of a good layout ends before its terminator: each is refused and changes nothing.
TEST(LayoutFromADocumentDamage, EveryTruncationIsRefused)
{
    // The first entry carries a map of one pair, key "k" to the unsigned value 9. Map keys are
    // bare strings with no kind word before them.
    const QByteArray good = entry(be32(1) + be32(1) + be32(2) + utf16("k") + uintValue(9)) + entry() + terminator();
    QList<TLayoutEntry> whole;
    ASSERT_EQ(read(good, whole), S_OK);
    ASSERT_EQ(whole.size(), 2);
    // Every prefix, from empty to one byte short, lacks the terminator, including prefixes that
    // end exactly on an entry boundary.
    for (qsizetype n = 0; n < good.size(); ++n) {
        QList<TLayoutEntry> entries{TLayoutEntry{QStringLiteral("kept"), {}, {}, 0}};
        ASSERT_EQ(read(good.left(n), entries), E_FAIL) << n;
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].key, QStringLiteral("kept"));
    }
}

// Damaged bytes anywhere: read or refused whole, never more entries than the layout had.
TEST(LayoutFromADocumentDamage, ChangedBytesAreReadOrRefusedWhole)
{
    // The first entry carries a two-element list, an unsigned value and a string, so the damage
    // can also land inside nested values.
    const QByteArray good = entry(be32(2) + be32(2) + uintValue(1) + stringValue("x")) + entry() + terminator();
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run damages the same bytes. The
    // shift drops the low bits, which repeat with short periods.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        QByteArray bad = good;
        // Changes one to four bytes in turn: round 0 changes one, round 3 four, round 4 one again.
        for (int k = 0; k < 1 + round % 4; ++k)
            bad[qsizetype(next() % std::uint32_t(bad.size()))] = char(next() & 0xFF);
        QList<TLayoutEntry> entries{TLayoutEntry{QStringLiteral("kept"), {}, {}, 0}};
        const HRes result = read(bad, entries);
        if (result == S_OK) {
            // An accepted read replaces the list, so at most the layout's two entries remain,
            // never the sentinel plus two.
            EXPECT_LE(entries.size(), 2) << round;
        } else {
            ASSERT_EQ(entries.size(), 1) << round;
            EXPECT_EQ(entries[0].key, QStringLiteral("kept"));
        }
    }
}

TEST(LayoutFromADocumentGeometry, ExtremeCoordinatesAreClampedBeforeAnyArithmetic)
{
    // Width and height derived from INT_MIN to INT_MAX would overflow int, so the read has to
    // clamp each coordinate to plus or minus kCoordinateLimit first.
    const QByteArray bytes = stringValue(kKey) + rectValue(INT_MIN, INT_MIN, INT_MAX, INT_MAX) + invalidValue()
                             + uintValue(0) + terminator();
    QList<TLayoutEntry> entries;
    ASSERT_EQ(read(bytes, entries), S_OK);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].geometry.left(), -NS_WindowLayout::kCoordinateLimit);
    EXPECT_EQ(entries[0].geometry.bottom(), NS_WindowLayout::kCoordinateLimit);
    const QRect placed = NS_WindowLayout::placeInArea(entries[0].geometry, QSize(800, 600));
    EXPECT_EQ(placed.size(), QSize(NS_WindowLayout::kMaxSide, NS_WindowLayout::kMaxSide));
    // A right edge at or beyond kVisibleMargin - 1 leaves at least kVisibleMargin columns inside
    // the area from x = 0.
    EXPECT_GE(placed.right(), NS_WindowLayout::kVisibleMargin - 1);
    EXPECT_EQ(placed.top(), 0);
}

struct PlaceCase
{
    const char *name;
    QRect saved;
    QRect placed;
};

class PlaceInArea : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(PlaceInArea, KeepsAWindowReachable)
{
    EXPECT_EQ(NS_WindowLayout::placeInArea(GetParam().saved, QSize(800, 600)), GetParam().placed);
}

// Placement in an 800 by 600 area. farRight moves to 760 = 800 - 40, leaving 40 columns visible.
// farLeft moves to -160, putting the right edge at -160 + 200 - 1 = 39, again 40 columns. farBelow
// moves to 560 = 600 - 40, and a top above 0 becomes 0. Height 1 grows to 100. An inverted
// rectangle becomes 1 by 1 at its top-left corner, and sides are cut to 8192.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceInArea,
    ::testing::Values(PlaceCase{"inside", QRect(30, 40, 200, 150), QRect(30, 40, 200, 150)},
                      PlaceCase{"partlyOutsideButReachable", QRect(700, 500, 300, 300), QRect(700, 500, 300, 300)},
                      PlaceCase{"heightOneBecomes100", QRect(30, 40, 200, 1), QRect(30, 40, 200, 100)},
                      PlaceCase{"farRight", QRect(5000, 40, 200, 150), QRect(760, 40, 200, 150)},
                      PlaceCase{"farBelow", QRect(30, 9000, 200, 150), QRect(30, 560, 200, 150)},
                      PlaceCase{"aboveTheArea", QRect(30, -50, 200, 150), QRect(30, 0, 200, 150)},
                      PlaceCase{"farLeft", QRect(-5000, 40, 200, 150), QRect(-160, 40, 200, 150)},
                      PlaceCase{"inverted", QRect(QPoint(100, 100), QPoint(10, 10)), QRect(100, 100, 1, 1)},
                      PlaceCase{"huge", QRect(0, 0, 60000, 60000), QRect(0, 0, 8192, 8192)}),
    [](const ::testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.name); });

struct KeyCase
{
    const char *key;
    bool valid;
    int number;
};

class WindowKey : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(WindowKey, SplitsOnlyANumberAndAKind)
{
    // Preset to -1 so the test can see that a refused key leaves the number untouched.
    int number = -1;
    QUuid editor;
    EXPECT_EQ(NS_WindowLayout::splitKey(QString::fromLatin1(GetParam().key), &number, &editor), GetParam().valid);
    EXPECT_EQ(number, GetParam().valid ? GetParam().number : -1);
    EXPECT_EQ(editor.isNull(), !GetParam().valid);
}

// A valid key is a decimal number from 1 to INT_MAX, a semicolon and a non-null braced UUID, with
// nothing before or after. 2147483648 overflows int and is refused, as are 0, -1, a leading space,
// the null UUID, a trailing ";x", a lone number and the empty string.
INSTANTIATE_TEST_SUITE_P(Cases, WindowKey,
                         ::testing::Values(KeyCase{"3;{e0000001-0000-4000-8000-000000000001}", true, 3},
                                           KeyCase{"2147483647;{e0000001-0000-4000-8000-000000000001}", true, INT_MAX},
                                           KeyCase{"2147483648;{e0000001-0000-4000-8000-000000000001}", false, 0},
                                           KeyCase{"0;{e0000001-0000-4000-8000-000000000001}", false, 0},
                                           KeyCase{"-1;{e0000001-0000-4000-8000-000000000001}", false, 0},
                                           KeyCase{" 3;{e0000001-0000-4000-8000-000000000001}", false, 0},
                                           KeyCase{"3;{00000000-0000-0000-0000-000000000000}", false, 0},
                                           KeyCase{"3;{e0000001-0000-4000-8000-000000000001};x", false, 0},
                                           KeyCase{"3", false, 0}, KeyCase{"", false, 0}));

// ---- through the user-interface server ----

QByteArray layoutOf(CUserInterfaceServer *server)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    EXPECT_EQ(server->CS_saveViaStream(stream), S_OK);
    return bytes;
}

HRes loadLayout(CUserInterfaceServer *server, QByteArray bytes)
{
    // bytes is taken by value so the buffer can wrap a copy that it owns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    return server->CS_loadViaStream(stream);
}

QStringList openNames(QMdiArea *area)
{
    QStringList names;
    // Frames are listed in creation order, leaving out those whose widget is hidden, which is how
    // a closed editor remains here.
    for (QMdiSubWindow *frame : area->subWindowList(QMdiArea::CreationOrder))
        if (frame->widget() && !frame->widget()->isHidden())
            names << frame->widget()->objectName();
    return names;
}

using LayoutWindows = Windows;

TEST_F(LayoutWindows, HiddenWindowsAndActionsAreNotSavedAndTheTopmostComesLast)
{
    QWidget *patch = open(kPatch, 2);
    QWidget *scene = open(kSceneB, 1);
    QWidget *meter = open(kMeter, 3);
    ASSERT_TRUE(patch && scene && meter);
    server->CS_closeEditor(patch); // hidden
    QWidget *action = nullptr;
    EXPECT_EQ(server->CS_openEditor(kAction, 4, &action, nullptr, true), E_FAIL); // ran and went
    // Activating the scene makes it topmost, so it is saved last: the meter comes first even
    // though the scene was opened earlier.
    area->setActiveSubWindow(frameOf(scene));

    QList<TLayoutEntry> entries;
    ASSERT_EQ(read(layoutOf(server), entries), S_OK);
    QStringList keys;
    for (const TLayoutEntry &e : entries)
        keys << e.key;
    EXPECT_EQ(keys, (QStringList{CUserInterfaceServer::editorWindowKey(kMeter, 3),
                                 CUserInterfaceServer::editorWindowKey(kSceneB, 1)}));
}

// An editor hosted in another window's page leaves the window area: no empty frame stays behind,
// the window layout does not save it (so it is not reopened on its own) and its key is free.
TEST_F(LayoutWindows, AHostedEditorLeavesNoFrameAndIsNotSaved)
{
    QWidget *scene = open(kSceneB, 1);
    QPointer<QWidget> meter = open(kMeter, 3);
    ASSERT_TRUE(scene && meter);
    QWidget holder;
    EXPECT_EQ(server->CS_reparent(meter, &holder, QPoint(0, 0), true), S_OK);
    EXPECT_EQ(meter->parentWidget(), &holder);
    // Hosted inside the holder, not a window of its own that the holder's paint never reaches.
    EXPECT_FALSE(meter->isWindow());

    QStringList frames;
    for (QMdiSubWindow *frame : area->subWindowList())
        frames << (frame->widget() && frame->widget()->parentWidget() == frame ? frame->widget()->objectName()
                                                                              : QStringLiteral("(empty)"));
    EXPECT_EQ(frames, QStringList{scene->objectName()});
    // subWindowList no longer lists the old frame, but it can remain a child of the area until it
    // is destroyed; the event loop is pumped until only one frame is left.
    ASSERT_TRUE(pumpUntil([&] { return area->findChildren<QMdiSubWindow *>().size() == 1; }));

    QList<TLayoutEntry> entries;
    ASSERT_EQ(read(layoutOf(server), entries), S_OK);
    QStringList keys;
    for (const TLayoutEntry &e : entries)
        keys << e.key;
    EXPECT_EQ(keys, QStringList{CUserInterfaceServer::editorWindowKey(kSceneB, 1)});

    // found starts non-null, so a null result shows the server cleared it. The key is free while
    // the widget itself lives on, as the QPointer check shows.
    QWidget *found = scene;
    ASSERT_EQ(server->CS_isEditorOpened(kMeter, 3, &found), S_OK);
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(meter);
}

TEST_F(LayoutWindows, ReopenedWindowsComeBackWithTheirPlacesAndPrivateData)
{
    QWidget *scene = open(kSceneB, 1);
    QWidget *meter = open(kMeter, 3);
    ASSERT_TRUE(scene && meter);
    frameOf(scene)->move(40, 30);
    frameOf(meter)->move(300, 200);
    // The privateData property is the value saved with each window and given back when it is
    // reopened.
    meter->setProperty("privateData", QVariantMap{{"zoom", 3}});
    const QSize meterSize = meter->size();
    const QByteArray layout = layoutOf(server);

    // A null editor closes all of them; their frames go away only after the event loop has run.
    server->CS_closeEditor(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return area->subWindowList().isEmpty(); }));
    ASSERT_EQ(loadLayout(server, layout), S_OK);
    // The loaded layout is held until a reopen consumes it, and it is empty afterwards.
    EXPECT_EQ(server->savedLayout().size(), 2);
    // Clears earlier probe events so that only the events caused by reopening are checked.
    addonprobe::clear();
    EXPECT_TRUE(server->UI_reopenSavedEditorWindows());

    QWidget *again = nullptr;
    ASSERT_EQ(server->CS_isEditorOpened(kMeter, 3, &again), S_OK);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(frameOf(again)->pos(), QPoint(300, 200));
    EXPECT_EQ(again->size(), meterSize);
    EXPECT_EQ(again->property("privateData"), QVariant(QVariantMap{{"zoom", 3}}));
    ASSERT_EQ(server->CS_isEditorOpened(kSceneB, 1, &again), S_OK);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(frameOf(again)->pos(), QPoint(40, 30));
    EXPECT_TRUE(addonprobe::eventsOf(QStringLiteral("kilo")).contains(QStringLiteral("raw")));
    EXPECT_TRUE(server->savedLayout().isEmpty());
    EXPECT_TRUE(lockFreeElsewhere(component->memAPI()));
}

TEST_F(LayoutWindows, UnknownKindsOpenNothingAndOffScreenPlacesArePulledIn)
{
    TLayoutEntry unknown;
    // A kind the server does not know: its entry opens nothing, while the entry after it still
    // opens.
    unknown.key = QStringLiteral("1;{e0000009-0000-4000-8000-000000000001}");
    unknown.geometry = QRect(10, 10, 100, 100);
    unknown.privateData = 5;
    TLayoutEntry far;
    far.key = CUserInterfaceServer::editorWindowKey(kMeter, 3);
    far.geometry = QRect(50000, -300, 220, 1); // far right, above, height 1
    ASSERT_EQ(loadLayout(server, written({unknown, far})), S_OK);
    server->UI_reopenSavedEditorWindows();

    EXPECT_EQ(openNames(area), (QStringList{"kilo:3"}));
    QWidget *meter = nullptr;
    server->CS_isEditorOpened(kMeter, 3, &meter);
    ASSERT_NE(meter, nullptr);
    const QRect inArea(QPoint(0, 0), area->viewport()->size());
    // The far placement is pulled in: y -300 becomes 0, height 1 becomes 100 and width 220 is
    // kept, while x moves far enough left to intersect the area.
    EXPECT_TRUE(inArea.intersects(frameOf(meter)->geometry()));
    EXPECT_EQ(frameOf(meter)->pos().y(), 0);
    EXPECT_EQ(meter->size(), QSize(220, 100));
}

TEST_F(LayoutWindows, ARefusedLayoutKeepsTheSavedLayoutAndTheOpenWindows)
{
    QWidget *meter = open(kMeter, 3);
    ASSERT_NE(meter, nullptr);
    TLayoutEntry kept;
    kept.key = CUserInterfaceServer::editorWindowKey(kSceneB, 1);
    // A good load comes first, so the refused load below has a saved layout to keep.
    ASSERT_EQ(loadLayout(server, written({kept})), S_OK);

    // A list count of FFFFFFFF in one entry refuses the whole layout, not just that entry.
    EXPECT_EQ(loadLayout(server, entry(be32(2) + be32(0xFFFFFFFFu)) + terminator()), E_FAIL);
    ASSERT_EQ(server->savedLayout().size(), 1);
    EXPECT_EQ(server->savedLayout()[0].key, kept.key);
    EXPECT_EQ(openNames(area), (QStringList{"kilo:3"}));
}

// The layout comes last in a document, after the console's memory: a layout the shell would
// refuse refuses the document before any of it is loaded.
TEST_F(LayoutWindows, ADocumentWhoseLayoutIsRefusedLoadsNothing)
{
    IMemAPI *api = component->memAPI();
    ASSERT_NE(api, nullptr);
    // Sets one console memory parameter. It is 1 when saving and 0 before loading, so the value
    // read afterwards shows whether the document's memory was applied.
    const auto setFlag = [&](int value) { return api->MAPI_setIndParam(140, 0, 9, value, 0x1FFF, IMemAPI::kPostNone); };
    ASSERT_EQ(setFlag(1), S_OK);
    QByteArray document;
    {
        QBuffer buffer(&document);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        ASSERT_EQ(api->MAPI_saveViaStream(stream), S_OK);
    }
    ASSERT_TRUE(document.endsWith(terminator())) << "a document with no window ends with the layout's terminator";
    // Swaps the terminator for an entry with an impossible list count plus a new terminator, so
    // only the layout part of the document is bad.
    QByteArray refused = document.chopped(terminator().size()) + entry(be32(2) + be32(0xFFFFFFFFu)) + terminator();
    ASSERT_EQ(setFlag(0), S_OK);

    QBuffer buffer(&refused);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    EXPECT_EQ(api->MAPI_loadViaStream(stream), E_FAIL);
    EXPECT_EQ(api->MAPI_getIndParam(140, 0, 9, false, nullptr), 0) << "the document's memory was loaded";

    QBuffer good(&document);
    good.open(QIODevice::ReadOnly);
    QDataStream goodStream(&good);
    // The unchanged document still loads and restores the saved value 1.
    EXPECT_EQ(api->MAPI_loadViaStream(goodStream), S_OK);
    EXPECT_EQ(api->MAPI_getIndParam(140, 0, 9, false, nullptr), 1);
}

TEST_F(LayoutWindows, DefaultEditorsOpenTheFirstTimeOnlyUnlessForced)
{
    EXPECT_FALSE(server->UI_triggerSavedUILoading(false)); // nothing saved: the defaults
    EXPECT_EQ(openNames(area), (QStringList{"kilo:1", "lima:1"}));
    // The first-time flag is cleared once the defaults open, so a later trigger with an empty
    // layout opens nothing.
    EXPECT_FALSE(component->firstTime());

    server->CS_closeEditor(nullptr);
    ASSERT_TRUE(pumpUntil([&] { return area->subWindowList().isEmpty(); }));
    server->UI_triggerSavedUILoading(false);
    EXPECT_TRUE(openNames(area).isEmpty()) << "a later empty layout reopens nothing";

    EXPECT_EQ(server->CS_reopenDefaultEditors(false), S_OK); // forced
    EXPECT_EQ(openNames(area), (QStringList{"kilo:1", "lima:1"}));
}

TEST_F(LayoutWindows, AReopeningRequestedElsewhereRunsOnTheGuiThread)
{
    TLayoutEntry meter;
    meter.key = CUserInterfaceServer::editorWindowKey(kMeter, 3);
    meter.geometry = QRect(5, 5, 200, 150);
    ASSERT_EQ(loadLayout(server, written({meter})), S_OK);
    bool pending = false;
    // Triggering from a thread other than the GUI thread returns true, meaning the reopen was
    // posted. join makes sure pending is written before the test reads it.
    std::thread([&] { pending = server->UI_triggerSavedUILoading(false); }).join();
    EXPECT_TRUE(pending);
    EXPECT_TRUE(area->subWindowList().isEmpty()) << "posted, not run on the calling thread";
    // Pumping the event loop runs the posted reopen on the GUI thread.
    EXPECT_TRUE(pumpUntil([&] { return openNames(area) == QStringList{"kilo:3"}; }));
}

} // namespace
