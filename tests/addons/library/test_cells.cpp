// List cells: every text a scene or library row shows, the MIDI message, the images and their cache.
#include "libraryfixture.h"

#include <QtCore/QDateTime>
#include <QtCore/QtEndian>
#include <QtGui/QFontMetrics>

using namespace libtest;

namespace {

// Builds a message as stored: 40 bytes, i.e. 20 big-endian 16-bit entries, with unused entries
// zero. {0xF0, 0x43} gives 00 F0 00 43 followed by 36 zero bytes.
QByteArray midiBytes(std::initializer_list<int> entries)
{
    QByteArray bytes(40, '\0');
    int i = 0;
    for (int entry : entries)
        qToBigEndian<quint16>(quint16(entry), bytes.data() + 2 * i++);
    return bytes;
}

// Reads whole 16-bit entries only; a trailing odd byte is skipped, so a 40-byte array yields
// exactly 20 values.
QList<int> midiEntries(const QByteArray &bytes)
{
    QList<int> entries;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        entries.append(qFromBigEndian<quint16>(bytes.constData() + i));
    return entries;
}

// A scene slot with data and its row in a shown scene list.
class SceneCells : public LibraryFixture
{
protected:
    // Fills the first slot after the read-only presets with the last preset's data, then builds a
    // 1900-pixel-wide scene list. It keeps that slot's row and console object, and asserts both
    // exist.
    void SetUp() override
    {
        LibraryFixture::SetUp();
        n = firstFree(kLibScene);
        fill(kLibScene, n);
        makeList(kLibScene, QSize(1900, 300));
        row = rowOf(n);
        ASSERT_NE(row, nullptr);
        scene = info(kLibScene, n);
        ASSERT_NE(scene, nullptr);
    }
    // The text of `column` in the filled slot's row, always read with 0 as the second argument.
    QString text(int column) { return row->getText(column, 0); }
    // The cached pixmap for `image`, either its normal or its selected form.
    QPixmap frame(const char *image, bool selected = false)
    {
        return CItemElemPix::m_sPixCache.getPix(QString::fromLatin1(image), selected);
    }
    // Compares pixels through QImage, since the test needs equal content, not the same pixmap
    // object.
    static bool same(const QPixmap &a, const QPixmap &b) { return a.toImage() == b.toImage(); }

    int n = 0;
    CLibTemplateListItem *row = nullptr;
    QObject *scene = nullptr;
};

// --- MIDI message texts -------------------------------------------------------------------------

QByteArray twentyOf(int entry)
{
    // Twenty copies of one entry, 40 bytes; left(2) takes just the first entry that midiBytes
    // writes.
    QByteArray bytes;
    for (int i = 0; i < 20; ++i)
        bytes += midiBytes({entry}).left(2);
    return bytes;
}

struct MidiTextCase
{
    const char *name;
    QByteArray bytes;
    const char *text;
};

class MidiText : public ::testing::TestWithParam<MidiTextCase>
{
};

TEST_P(MidiText, ShowsTheTokensUpToTheEndMark)
{
    EXPECT_EQ(CItemElemMidi::messageText(GetParam().bytes), QString::fromLatin1(GetParam().text));
}

// Values below 0x100 show as two upper-case hex digits, 0x100 as SW, 0x101 as ENC/FAD and 0x102 as
// NOP. Every token is followed by a space, and 0x103 ends the text. Values above 0x103 show in
// their own hex digits. At most 20 entries are read, and "00f000" yields only 0xF0 because its
// last byte is half an entry.
INSTANTIATE_TEST_SUITE_P(
    Messages, MidiText,
    ::testing::Values(MidiTextCase{"TwoBytesThenEncoder", midiBytes({0xF0, 0x43, 0x101, 0x103, 0x55}), "F0 43 ENC/FAD "},
                      MidiTextCase{"Placeholders", midiBytes({0x100, 0x102, 0x05, 0x103}), "SW NOP 05 "},
                      MidiTextCase{"EndFirst", midiBytes({0x103, 0x10}), ""},
                      MidiTextCase{"SmallBytes", midiBytes({0x0, 0x7, 0x103}), "00 07 "},
                      MidiTextCase{"AboveEndInItsOwnDigits", midiBytes({0x1FF, 0xABCD, 0x103}), "1FF ABCD "},
                      MidiTextCase{"NoEndShowsAllTwenty", twentyOf(0xB0),
                                   "B0 B0 B0 B0 B0 B0 B0 B0 B0 B0 B0 B0 B0 B0 B0 B0 B0 B0 B0 B0 "},
                      MidiTextCase{"OnlyTwentyOfALongerArray", twentyOf(0x0A) + midiBytes({0x0B}),
                                   "0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A 0A "},
                      MidiTextCase{"HalfAnEntryIsNotRead", QByteArray::fromHex("00f000"), "F0 "},
                      MidiTextCase{"Empty", QByteArray(), ""}),
    [](const ::testing::TestParamInfo<MidiTextCase> &info) { return std::string(info.param.name); });

// The cell shows the message the console holds for the slot.
TEST_F(SceneCells, MidiCellShowsTheSlotsMessage)
{
    // Column 9 is the MIDI cell; it renders the property through the same text rules as above.
    ASSERT_TRUE(scene->setProperty("lib_midi_msg", midiBytes({0xF0, 0x43, 0x102, 0x103, 0x55})));
    EXPECT_EQ(text(9), QStringLiteral("F0 43 NOP "));
}

// --- which MIDI entry a point hits ----------------------------------------------------------------

struct HitCase
{
    const char *name;
    const char *text;
    // Tokens are counted from 1; token 0 and token 1 both start the x walk at the cell start.
    int token;  // x = start of this token (1-based; 0: the start of the cell) ...
    int offset; // ... plus this many pixels
    // value is the expected entry and position its expected 1-based index among the tokens.
    int value;
    int position;
};

class MidiHit : public ::testing::TestWithParam<HitCase>
{
};

// Spans are half-open: a point on the boundary between two tokens hits the second.
TEST_P(MidiHit, FindsTheEntryUnderThePoint)
{
    const HitCase &c = GetParam();
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QString text = QString::fromLatin1(c.text);
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // x is the cell start plus, for each token before `token`, its width and one space width. For
    // token 2 that is 100 + width("F0") + width(" ").
    const int start = 100;
    int x = start;
    for (int i = 1; i < c.token; ++i)
        x += metrics.horizontalAdvance(tokens.at(i - 1)) + metrics.horizontalAdvance(QLatin1Char(' '));
    // entryAt gets the same metrics the test used to place x, so token edges line up exactly.
    const QPair<int, int> hit = CItemElemMidi::entryAt(text, start, x + c.offset, metrics);
    EXPECT_EQ(hit.first, c.value);
    EXPECT_EQ(hit.second, c.position);
}

// A point right of the last token or left of the cell gives 0x103 at one past the last token (4
// for three tokens). An empty text gives 0x103 at position 1.
INSTANTIATE_TEST_SUITE_P(
    Points, MidiHit,
    ::testing::Values(HitCase{"StartOfTheFirstToken", "F0 43 SW ", 1, 0, 0xF0, 1},
                      HitCase{"InsideTheFirstToken", "F0 43 SW ", 1, 3, 0xF0, 1},
                      HitCase{"BoundaryHitsTheSecond", "F0 43 SW ", 2, 0, 0x43, 2},
                      HitCase{"LastPixelOfTheFirst", "F0 43 SW ", 2, -1, 0xF0, 1},
                      HitCase{"Placeholder", "F0 43 SW ", 3, 2, 0x100, 3},
                      HitCase{"EncoderPlaceholder", "ENC/FAD NOP ", 2, 1, 0x102, 2},
                      HitCase{"RightOfTheLast", "F0 43 SW ", 4, 5, 0x103, 4},
                      HitCase{"LeftOfTheCell", "F0 43 SW ", 1, -5, 0x103, 4},
                      HitCase{"EmptyMessage", "", 1, 0, 0x103, 1}),
    [](const ::testing::TestParamInfo<HitCase> &info) { return std::string(info.param.name); });

// --- MIDI entry writes ----------------------------------------------------------------------------

struct MidiWriteCase
{
    const char *name;
    QByteArray before;
    int value;
    int position;
    QByteArray after;
};

class MidiWrite : public SceneCells, public ::testing::WithParamInterface<MidiWriteCase>
{
};

// Appending over the END mark moves the mark: bytes stored after it never show again.
TEST_P(MidiWrite, WritesOneEntryAndKeepsTheMessageEnded)
{
    const MidiWriteCase &c = GetParam();
    ASSERT_TRUE(scene->setProperty("lib_midi_msg", c.before));
    // setVal on column 9 writes `value` at 1-based entry `position` of the slot's message.
    row->setVal(9, c.value, c.position);
    EXPECT_EQ(midiEntries(scene->property("lib_midi_msg").toByteArray()), midiEntries(c.after));
}

// Writing 0x10 over the end mark at position 3 puts a new 0x103 at 4, replacing 0x77 while 0x88
// stays. Writing 0x103 at 2 leaves 0x44 after it. Position 20 takes the value with no end after
// it. Positions 0 and 21 change nothing.
INSTANTIATE_TEST_SUITE_P(
    Writes, MidiWrite,
    ::testing::Values(
        MidiWriteCase{"AppendWritesANewEnd", midiBytes({0xF0, 0x43, 0x103, 0x77, 0x88, 0x103}), 0x10, 3,
                      midiBytes({0xF0, 0x43, 0x10, 0x103, 0x88, 0x103})},
        MidiWriteCase{"ReplaceInside", midiBytes({0xF0, 0x43, 0x103}), 0x102, 2, midiBytes({0xF0, 0x102, 0x103})},
        MidiWriteCase{"EndShortens", midiBytes({0xF0, 0x43, 0x44, 0x103}), 0x103, 2,
                      midiBytes({0xF0, 0x103, 0x44, 0x103})},
        MidiWriteCase{"LastEntryHasNoRoomForAnEnd", twentyOf(0x103), 0x42, 20,
                      twentyOf(0x103).left(38) + midiBytes({0x42}).left(2)},
        MidiWriteCase{"PositionZeroWritesNothing", midiBytes({0xF0, 0x103}), 0x42, 0, midiBytes({0xF0, 0x103})},
        MidiWriteCase{"PositionBeyondTwentyWritesNothing", midiBytes({0xF0, 0x103}), 0x42, 21,
                      midiBytes({0xF0, 0x103})}),
    [](const ::testing::TestParamInfo<MidiWriteCase> &info) { return std::string(info.param.name); });

TEST_F(SceneCells, AnEmptyMessageShowsNothingAndTakesNoEntry)
{
    // Only slot n was filled, so slot n + 1 is read as having no message; the assertion below
    // confirms it.
    const int empty = n + 1;
    CLibTemplateListItem *emptyRow = rowOf(empty);
    ASSERT_NE(emptyRow, nullptr);
    QObject *object = info(kLibScene, empty);
    ASSERT_TRUE(object->property("lib_midi_msg").toByteArray().isEmpty());
    EXPECT_EQ(emptyRow->getText(9, 0), QString());
    // A write to an empty message adds no entry: the property stays empty rather than growing to
    // hold position 1.
    emptyRow->setVal(9, 0x42, 1);
    EXPECT_TRUE(object->property("lib_midi_msg").toByteArray().isEmpty());
}

// --- the other texts ------------------------------------------------------------------------------

TEST_F(SceneCells, TitleCommentDateAndChoices)
{
    // The title is padded to 16 characters ("ABC" plus 13 spaces), the comment to 32, and the date
    // reads as month/day/year with a 24-hour time.
    ASSERT_TRUE(scene->setProperty("lib_title", QStringLiteral("ABC")));
    EXPECT_EQ(text(1), QStringLiteral("ABC             "));
    ASSERT_TRUE(scene->setProperty("lib_comment", QStringLiteral("a comment")));
    EXPECT_EQ(text(7), QStringLiteral("a comment").leftJustified(32));
    ASSERT_TRUE(scene->setProperty("lib_data_time", QDateTime(QDate(2001, 2, 3), QTime(14, 5, 6))));
    EXPECT_EQ(text(8), QStringLiteral("02/03/2001 14:05:06"));

    QString remote;
    QString transport;
    // The expected choice texts come from the console's own display strings, so the test does not
    // fix their wording.
    api().MAPI_getDisplayStringForValue(0, 258, &remote, nullptr, 1, 0, 0, 0);
    api().MAPI_getDisplayStringForValue(0, 259, &transport, nullptr, 3, 0, 0, 0);
    // Before lib_remote is set, column 23 shows the slot's lib_remote_string.
    EXPECT_EQ(text(23), scene->property("lib_remote_string").toString());
    scene->setProperty("lib_remote", 1);
    scene->setProperty("lib_transport", 3);
    EXPECT_EQ(text(23), remote);
    EXPECT_EQ(text(24), transport);
    EXPECT_FALSE(transport.isEmpty());

    // Texts and pictures: the number, title, comment, date, patches, MIDI and choices are texts.
    for (int column : {0, 1, 4, 5, 6, 7, 8, 9, 23, 24})
        EXPECT_TRUE(row->isText(column, 0)) << column;
    for (int column : {2, 3, 10, 11, 22})
        EXPECT_FALSE(row->isText(column, 0)) << column;
    // Column 25 is neither text nor picture here, and its text is empty.
    EXPECT_FALSE(row->isText(25, 0));
    EXPECT_EQ(row->getText(25, 0), QString());
}

TEST_F(SceneCells, SlotWithoutDataShowsNoDataTitleAndNothingElse)
{
    CLibTemplateListItem *emptyRow = rowOf(n + 1);
    ASSERT_NE(emptyRow, nullptr);
    // The slot number is zero-padded to three digits, e.g. 5 → "005".
    EXPECT_EQ(emptyRow->getText(0, 0), QString::asprintf("%03d", n + 1));
    EXPECT_EQ(emptyRow->getText(1, 0), info(kLibScene, n + 1)->property("lib_title").toString());
    EXPECT_EQ(emptyRow->getText(7, 0), QString());
    EXPECT_EQ(emptyRow->getText(8, 0), QString());
    // Patch columns 4–6 of an empty slot show " - " when narrow and " - [NO DATA!]" when wide.
    for (int column : {4, 5, 6}) {
        emptyRow->bWide = false;
        EXPECT_EQ(emptyRow->getText(column, 0), QStringLiteral(" - ")) << column;
        emptyRow->bWide = true;
        EXPECT_EQ(emptyRow->getText(column, 0), QStringLiteral(" - [NO DATA!]")) << column;
    }
}

TEST_F(SceneCells, PatchReferenceShowsNumberOrNumberAndTitle)
{
    // Input patch slot 4 gets data and a title, so the scene's link to 4 has something to show.
    fill(kLibInputPatch, 4);
    ASSERT_TRUE(info(kLibInputPatch, 4)->setProperty("lib_title", QStringLiteral("PATCH FOUR")));
    ASSERT_TRUE(scene->setProperty("lib_in_patch_num", 4));
    row->bWide = false;
    EXPECT_EQ(text(4), QStringLiteral("4"));
    row->bWide = true;
    // Wide form: number, " - ", then the title padded to 16. "PATCH FOUR" is 10 characters plus 6
    // spaces.
    EXPECT_EQ(text(4), QStringLiteral("4 - PATCH FOUR      "));

    // No link: no title to show.
    ASSERT_TRUE(scene->setProperty("lib_in_patch_num", -1));
    // With the link at -1 the wide form shows no title, and the narrow form below shows the raw
    // number "-1".
    EXPECT_EQ(text(4), QStringLiteral(" - [NO DATA!]"));
    row->bWide = false;
    EXPECT_EQ(text(4), QStringLiteral("-1"));
}

// A row whose slot has no object (here: beyond the library) shows the replacement title only.
TEST_F(SceneCells, WithoutObjectTheTitleReadsNoDataAndTheRestNothing)
{
    // The lookup for the slot one past GetLibNumMax returns null; the row's texts are read after
    // it.
    ASSERT_EQ(row->getLibInfo(lib(kLibScene)->GetLibNumMax() + 1), nullptr);
    EXPECT_EQ(text(1), QStringLiteral("[NO DATA!]"));
    for (int column : {7, 8, 9, 23, 24})
        EXPECT_EQ(text(column), QString()) << column;
    EXPECT_EQ(text(4), QStringLiteral(" - "));
    // Store and Recall return the text "Not available." for this row.
    EXPECT_EQ(row->Store(), QStringLiteral("Not available."));
    EXPECT_EQ(row->Recall(), QStringLiteral("Not available."));
}

// --- images ---------------------------------------------------------------------------------------

struct ImageCase
{
    // column is the cell under test, properties are set on the slot first, and image is the
    // expected picture.
    const char *name;
    int column;
    std::vector<std::pair<const char *, int>> properties;
    const char *image;
};

class CellImage : public SceneCells, public ::testing::WithParamInterface<ImageCase>
{
};

TEST_P(CellImage, ShowsTheImageOfItsState)
{
    // An empty properties list checks the filled slot's own values.
    for (const auto &[property, value] : GetParam().properties)
        ASSERT_TRUE(scene->setProperty(property, value)) << property;
    // The normal and selected forms are compared separately, since the cache holds a distinct
    // pixmap for each.
    for (bool selected : {false, true}) {
        const QPixmap shown = row->getPixmap(GetParam().column, selected);
        ASSERT_FALSE(shown.isNull());
        EXPECT_TRUE(same(shown, frame(GetParam().image, selected))) << selected;
    }
}

// GPI columns start at 11 for lib_gpi_0, so lib_gpi_2 is column 13 and lib_gpi_11 column 22. A
// value of 1 shows scne_bak_gpi_002 and 2 shows scne_bak_gpi_003.
INSTANTIATE_TEST_SUITE_P(
    States, CellImage,
    ::testing::Values(ImageCase{"Unprotected", 2, {}, "scne_bak_blank_big.png"},
                      ImageCase{"Protected", 2, {{"lib_protect", 1}}, "scne_bak_key.png"},
                      ImageCase{"TransmitOff", 10, {}, "scne_bak_blank_big.png"},
                      ImageCase{"TransmitOn", 10, {{"lib_tx_on", 1}}, "scene_bak_tx.png"},
                      ImageCase{"RecallSafeOff", 3, {}, "scne_bak_blank_big.png"},

                      ImageCase{"GpiOff", 11, {}, "scne_bak_empty.png"},
                      ImageCase{"GpiTwo", 13, {{"lib_gpi_2", 2}}, "scne_bak_gpi_003.png"},
                      ImageCase{"GpiOneOnTheLast", 22, {{"lib_gpi_11", 1}}, "scne_bak_gpi_002.png"}),
    [](const ::testing::TestParamInfo<ImageCase> &info) { return std::string(info.param.name); });

TEST_F(SceneCells, AReadOnlyPresetShowsTheReadImageAlsoWhenProtected)
{
    // The last read-only preset is marked protected, yet it draws the read image, and isProtect
    // stays false while isReadOnly is true.
    const int preset = lib(kLibScene)->GetReadOnlyMax();
    CLibTemplateListItem *presetRow = rowOf(preset);
    ASSERT_NE(presetRow, nullptr);
    info(kLibScene, preset)->setProperty("lib_protect", 1);
    EXPECT_TRUE(same(presetRow->getPixmap(2, false), frame("scne_bak_read.png")));
    EXPECT_TRUE(presetRow->isReadOnly());
    EXPECT_FALSE(presetRow->isProtect());
}

TEST_F(SceneCells, RecallSafeOnShowsSafeOrRecallByItsGroup)
{
    ASSERT_TRUE(scene->setProperty("lib_recallsafeonoff", 1));
    // The expected image follows the slot's own lib_recallorsafe value, so the test holds
    // whichever group the preset data chose.
    const char *image = scene->property("lib_recallorsafe").toBool() ? "scne_bak_recall.png" : "scne_bak_safe.png";
    EXPECT_TRUE(same(row->getPixmap(3, false), frame(image)));
    EXPECT_TRUE(same(row->getPixmap(3, true), frame(image, true)));
}

// A cell with fewer images than the states its property holds: a state beyond the images draws the
// blank image and steps back to the first.
TEST_F(SceneCells, StateBeyondTheImagesDrawsTheBlankImageAndStepsToTheFirst)
{
    // A cell with only two images is put in column 11, so state 2 has no image of its own.
    auto *cell = new CItemElemPixNo(11, QStringLiteral("lib_gpi_0"), *row);
    cell->setPixFiles({QStringLiteral("scne_bak_empty.png"), QStringLiteral("scne_bak_gpi_002.png")});
    row->addColumn(11, cell);
    ASSERT_TRUE(scene->setProperty("lib_gpi_0", 2));
    ASSERT_EQ(scene->property("lib_gpi_0").toInt(), 2);
    EXPECT_TRUE(same(row->getPixmap(11, false), frame("scne_bak_empty.png")));
    EXPECT_TRUE(same(row->getPixmap(11, true), frame("scne_bak_empty.png", true)));
    QRect rect;
    // Double-clicking from the out-of-range state 2 steps to 0, not to 3.
    EXPECT_TRUE(cell->doubleClicked(*row, *list, rect, &api(), QPoint()));
    EXPECT_EQ(scene->property("lib_gpi_0").toInt(), 0);
}

// The console takes fewer control-output states than the cell has images: the step after the
// last state it takes goes back to 0 instead of staying.
TEST_F(SceneCells, GpiStepsBackToZeroAfterTheLastStateTheSlotTakes)
{
    // Column 14 holds lib_gpi_3, index 3 counted from column 11.
    auto *gpi = dynamic_cast<CItemElemPixNo *>(row->cellAt(14));
    ASSERT_NE(gpi, nullptr);
    QList<int> states;
    QRect rect;
    for (int i = 0; i < 6; ++i) {
        gpi->doubleClicked(*row, *list, rect, &api(), QPoint());
        states.append(scene->property("lib_gpi_3").toInt());
    }
    // top is the last state before the first 0, found from the six recorded steps. With top 2 the
    // expected sequence is 1, 2, 0, 1, 2, 0, i.e. (i + 1) % (top + 1).
    const int top = states.at(states.indexOf(0) - 1);
    EXPECT_GE(top, 1);
    for (int i = 0; i < states.size(); ++i)
        EXPECT_EQ(states.at(i), (i + 1) % (top + 1)) << i;
}

TEST(PixCache, EachImageIsCutOnceIntoItsHalves)
{
    // Registers the image files, then checks that normal and selected are two distinct 35×13
    // pictures.
    registerImages();
    const QPixmap normal = CItemElemPix::m_sPixCache.getPix(QStringLiteral("scne_bak_key.png"), false);
    const QPixmap selected = CItemElemPix::m_sPixCache.getPix(QStringLiteral("scne_bak_key.png"), true);
    EXPECT_EQ(normal.deviceIndependentSize().toSize(), QSize(35, 13));
    EXPECT_EQ(selected.deviceIndependentSize().toSize(), QSize(35, 13));
    EXPECT_NE(normal.toImage(), selected.toImage());
    // A second fetch returns the same cacheKey, so the image is cut once and then served from the
    // cache.
    EXPECT_EQ(CItemElemPix::m_sPixCache.getPix(QStringLiteral("scne_bak_key.png"), false).cacheKey(), normal.cacheKey());
    EXPECT_EQ(CItemElemPix::m_sPixCache.getPix(QStringLiteral("scne_bak_gpi_002.png"), true)
                  .deviceIndependentSize()
                  .toSize(),
              QSize(13, 13));
    // An unknown name yields a null pixmap.
    EXPECT_TRUE(CItemElemPix::m_sPixCache.getPix(QStringLiteral("no_such_image.png"), false).isNull());
}

} // namespace
