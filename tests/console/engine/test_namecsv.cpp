// Name, patch and title CSV files: exact bytes, sizes, round trips, reader rules and files that must change nothing.
#include "common/testpaths.h"
#include "test_engine_testmap.h"

#include "console/engine/clibrarybase.h"
#include "console/engine/namecsv.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <functional>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace testmap;

namespace {

// Element numbers as these tests use them. kNames holds input names on channels 0-47, stereo names
// on 48-55 and effect names from 56; kDCAName holds the eight DCA names. Parameter 0 of each holds
// the packed four-character name.
constexpr std::uint32_t kNames = 127, kDCAName = 112;

// Reads a fixture file whole from the csv folder of the test data directory. A file that cannot be
// opened gives an empty string, which then fails the comparison.
std::string fixture(const char *name)
{
    QFile f(kalotest::qpath("KALO_TEST_DATA_DIR") + QStringLiteral("/csv/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    // Built from the byte count so any NUL bytes inside the file are kept.
    return std::string(b.constData(), std::size_t(b.size()));
}

// Same location as a path, for the load functions that open the file themselves.
QString fixturePath(const char *name)
{
    return kalotest::qpath("KALO_TEST_DATA_DIR") + QStringLiteral("/csv/") + QString::fromLatin1(name);
}

// Packs four characters big-endian, the first in the top byte: "Kick" puts 'K' in bits 24-31 and
// 'k' in bits 0-7. Each byte goes through uint8_t so bytes above 0x7F do not sign-extend into the
// higher bytes.
std::uint32_t pack(const char *four)
{
    return (std::uint32_t(std::uint8_t(four[0])) << 24) | (std::uint32_t(std::uint8_t(four[1])) << 16)
           | (std::uint32_t(std::uint8_t(four[2])) << 8) | std::uint32_t(std::uint8_t(four[3]));
}

// The inverse of pack: each char() keeps the low byte of its shift, so unpack(pack(s)) gives s
// back.
std::string unpack(std::int32_t v)
{
    const std::uint32_t u = std::uint32_t(v);
    return {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
}

// The name given to input channel i by the fixture good/inname.csv.
std::string fixtureName(std::uint32_t i)
{
    // Letter, two-digit number, lower-case letter: channel 0 gives "A00a", 27 gives "B27b" and 63
    // gives "L63l". The five bytes hold four characters plus the terminating NUL, enough for every
    // channel below 100.
    char s[5];
    std::snprintf(s, sizeof(s), "%c%02u%c", char('A' + i % 26), i, char('a' + i % 26));
    return s;
}

// The patch value the fixtures good/inpatch.csv and good/outpatch.csv give point j of a row.
std::int32_t fixturePatch(const NS_NameCSV::PatchRow &row, std::uint32_t ch, std::uint32_t j, std::int32_t max)
{
    // top is the lower of the parameter's maximum and the row's last port index, so the result
    // always lies in 0..top. In a one-parameter row, channel 1 gets 8, channel 2 gets 16 and
    // channel 3 gets 24, which the tests expect as AD 8, AD16 and AD24.
    const std::int32_t top = std::min<std::int32_t>(max, std::int32_t(NS_NameCSV::portCount(row.sources)) - 1);
    return std::int32_t(j * 7 + ch) % (top + 1);
}

// Each test gets a fresh engine. SetUp may be called again inside a test to put the memory back to
// its initial state.
class NameCSVTest : public ::testing::Test
{
protected:
    // Initialisation must succeed before any element is used; tests call this again wherever they
    // need a fresh memory.
    void SetUp() override { ASSERT_EQ(m_engine.mixer->Initialize(TableGlobal{}, m_engine.blocks(), 1, nullptr), 0); }

    CElement **elements() { return m_engine.mixer->GetElements(); }
    CElement *e(std::uint32_t n) { return m_engine.el(n); }
    // Stores a packed name in parameter 0. A failing ASSERT here ends only this helper, not the
    // calling test.
    void setName(std::uint32_t element, std::uint32_t ch, const char *four)
    {
        ASSERT_EQ(e(element)->SetIndParamAndDirty(ch, 0, std::int32_t(pack(four)), 0x1FFF, kPreviewAutomatic), 0);
    }
    std::string name(std::uint32_t element, std::uint32_t ch)
    {
        return unpack(e(element)->GetIndParamCore(ch, 0, kPreviewAutomatic));
    }
    // 20000 bytes exceeds any kind 0-5 file, the largest being 2503. size goes in as the capacity
    // and comes back as the bytes written, and only those bytes are returned.
    std::string write(std::uint32_t kind)
    {
        std::vector<char> buf(20000);
        std::uint32_t size = std::uint32_t(buf.size());
        EXPECT_EQ(mem_WriteNameCSV(elements(), kind, buf.data(), &size), 0);
        return std::string(buf.data(), size);
    }
    // Returns the reader's code unchanged so tests can compare it.
    std::int32_t read(std::uint32_t kind, const std::string &text)
    {
        return mem_ReadNameCSV(elements(), kind, text.data(), std::uint32_t(text.size()));
    }
    // Every patch point as the fixtures set it.
    void setFixturePatches()
    {
        // Sets every point of every patch row through the element's own setter to fixturePatch's
        // value, which is what good/inpatch.csv and good/outpatch.csv hold.
        for (std::uint32_t r = 0; r < NS_NameCSV::kPatchRowCount; ++r) {
            const NS_NameCSV::PatchRow &row = *NS_NameCSV::patchRow(r);
            // j restarts with each row and counts points in channel-major order, matching
            // fixturePatch.
            std::uint32_t j = 0;
            for (std::uint32_t ch = 0; ch < row.channels; ++ch)
                for (std::uint32_t p = 0; p < row.params; ++p, ++j) {
                    CElement *x = e(row.element);
                    // The maximum is asked for per parameter and channel, so the value stays
                    // inside what the element accepts.
                    const std::int32_t v = fixturePatch(row, ch, j, x->GetIndParamMax(p, ch));
                    const std::int32_t res = x->SetIndParamAndDirty(ch, p, v, 0x1FFF, kPreviewAutomatic);
                    // -4 is accepted alongside 0, as EngineParams::setValue does.
                    ASSERT_TRUE(res == 0 || res == -4) << r << "/" << j;
                }
        }
    }
    // Every value the CSV kinds 0-5 cover.
    std::string snapshot() { return write(0) + write(1) + write(2) + write(3) + write(4) + write(5); }

    // Owns the mixer and the memory blocks it was initialised with.
    Engine m_engine;
};

// --- Writers ---------------------------------------------------------------------------------------

struct SizeCase
{
    // One writer layout: kind, total size, header text, and the fixed length of each following
    // line including its CR LF.
    std::uint32_t kind;
    std::uint32_t size;
    const char *header;
    std::uint32_t lineLength;
};

void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << "kind " << c.kind;
}

class NameCSVSizes : public NameCSVTest, public ::testing::WithParamInterface<SizeCase>
{
};

// Checks the reported size, then that a buffer one byte short is refused with -16 and its size
// left alone, then that the file is a header plus fixed-length lines. For kind 0, the 9-byte
// "IN,NAME" header plus 48 lines of 10 bytes gives 489; for kind 4, 17 header bytes plus 226 lines
// of 11 give 2503.
TEST_P(NameCSVSizes, WriterLaysOutHeaderAndFixedLines)
{
    const SizeCase c = GetParam();
    std::uint32_t size = 0;
    ASSERT_EQ(mem_GetCSVFileSize(elements(), c.kind, &size), 0);
    EXPECT_EQ(size, c.size);

    std::vector<char> buf(c.size);
    std::uint32_t small = c.size - 1;
    EXPECT_EQ(mem_WriteNameCSV(elements(), c.kind, buf.data(), &small), -16);
    EXPECT_EQ(small, c.size - 1);

    const std::string file = write(c.kind);
    ASSERT_EQ(file.size(), c.size);
    const std::string header = std::string(c.header) + "\r\n";
    EXPECT_EQ(file.substr(0, header.size()), header);
    // Every line must end in CR LF at its fixed length, so one line of the wrong length misaligns
    // all later checks.
    for (std::size_t at = header.size(); at < file.size(); at += c.lineLength)
        ASSERT_EQ(file.substr(at + c.lineLength - 2, 2), "\r\n") << at;
    // No partial line may be left after the last full one.
    EXPECT_EQ((file.size() - header.size()) % c.lineLength, 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NameCSVSizes,
                         ::testing::Values(SizeCase{0, 489, "IN,NAME", 10}, SizeCase{1, 89, "ST,NAME", 10},
                                           SizeCase{2, 89, "FX,NAME", 10}, SizeCase{3, 90, "DCA,NAME", 10},
                                           SizeCase{4, 2503, "IN PATCH,SOURCE", 11},
                                           SizeCase{5, 1525, "OUT PATCH,SOURCE", 11}));

// Stereo names on channels 48-55 are written as _01 to _08 in kind 1, channel 56 as effect _01 in
// kind 2, and DCA channel 7 as _08 in kind 3. Names never set come out as four spaces.
TEST_F(NameCSVTest, NameFilesCarryTheStoredCharacters)
{
    const char *st[8] = {"Kick", "Snr ", "HH  ", "Tom1", "Tom2", "OH L", "OH R", "Bass"};
    for (std::uint32_t i = 0; i < 8; ++i)
        setName(kNames, 48 + i, st[i]);
    EXPECT_EQ(write(1), "ST,NAME\r\n_01,Kick\r\n_02,Snr \r\n_03,HH  \r\n_04,Tom1\r\n_05,Tom2\r\n_06,OH L\r\n"
                        "_07,OH R\r\n_08,Bass\r\n");
    setName(kNames, 56, "Rev1");
    EXPECT_EQ(write(2), "FX,NAME\r\n_01,Rev1\r\n_02,    \r\n_03,    \r\n_04,    \r\n_05,    \r\n_06,    \r\n"
                        "_07,    \r\n_08,    \r\n");
    setName(kDCAName, 7, "Drms");
    EXPECT_EQ(write(3), "DCA,NAME\r\n_01,    \r\n_02,    \r\n_03,    \r\n_04,    \r\n_05,    \r\n_06,    \r\n"
                        "_07,    \r\n_08,Drms\r\n");
    // Input channels 0-47 set to fixtureName must write good/inname.csv byte for byte.
    for (std::uint32_t i = 0; i < 48; ++i)
        setName(kNames, i, fixtureName(i).c_str());
    EXPECT_EQ(write(0), fixture("good/inname.csv"));
}

// With fixture patches set, CH 1 holds 0, CH 2 holds 8 and CH 3 holds 16, written by their source
// names NONE, AD 8 and AD16.
TEST_F(NameCSVTest, PatchFilesFollowTheTableWithTheSourceNames)
{
    setFixturePatches();
    const std::string in = write(4);
    EXPECT_EQ(in.substr(0, 50), "IN PATCH,SOURCE\r\nCH 1,NONE\r\nCH 2,AD 8\r\nCH 3,AD16\r\n");
    EXPECT_EQ(in, fixture("good/inpatch.csv"));
    EXPECT_EQ(write(5), fixture("good/outpatch.csv"));
}

// portName gives four characters with no terminator, hence the explicit length of 4, and gives
// nullptr past the end of a list. findPort searches up to the given maximum and answers -1 when
// the name is not found there.
TEST_F(NameCSVTest, PortListsHaveTheirLengthsAndEnds)
{
    using namespace NS_NameCSV;
    const std::array<std::uint32_t, kPortListCount> counts = {64, 64, 64, 16, 12, 6, 36, 3, 159, 193, 120, 96};
    for (std::uint32_t l = 0; l < kPortListCount; ++l)
        EXPECT_EQ(portCount(PortList(l)), counts[l]) << l;
    EXPECT_EQ(std::string(portName(kOutputSources, 191), 4), "OSC ");
    EXPECT_EQ(std::string(portName(kOutputSources, 192), 4), "TB  ");
    EXPECT_EQ(std::string(portName(kInputSources, 158), 4), "2A2R");
    EXPECT_EQ(std::string(portName(kOutputSources, 173), 4), "IMT1");
    EXPECT_EQ(std::string(portName(kGEQInputs, 11), 4), "GEQC");
    EXPECT_EQ(portName(kGEQSources, 96), nullptr);
    EXPECT_EQ(findPort(kGEQSources, "ISMC", 159), 95); // a maximum beyond the list stops at its end
    EXPECT_EQ(findPort(kInputSources, "AD10", 5), -1);
}

// Kinds 18 and 19 are refused by the writer with -1. A buffer one byte short of the 2503 that kind
// 4 needs is refused with -16 before anything is written, so its first byte keeps its 'x'. A
// refused size query also sets the size to 0.
TEST_F(NameCSVTest, RefusedKindsAndBuffersWriteNothing)
{
    std::vector<char> buf(3000, 'x');
    std::uint32_t size = std::uint32_t(buf.size());
    EXPECT_EQ(mem_WriteNameCSV(elements(), 19, buf.data(), &size), -1);
    EXPECT_EQ(mem_WriteNameCSV(elements(), 18, buf.data(), &size), -1);
    size = 2502;
    EXPECT_EQ(mem_WriteNameCSV(elements(), 4, buf.data(), &size), -16);
    EXPECT_EQ(buf[0], 'x');
    std::uint32_t s = 7;
    EXPECT_EQ(mem_GetCSVFileSize(elements(), 19, &s), -1);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(mem_ReadNameCSV(elements(), 18, "IN,NAME", 7), -1);
}

// --- Readers ---------------------------------------------------------------------------------------

TEST_F(NameCSVTest, EveryWriterRoundTrips)
{
    // Sets names on channels 0-63, the DCA names and every patch point, then writes kinds 0-5.
    // After restoring a fresh memory, each file is read back: every read must succeed and
    // rewriting must give the same bytes.
    for (std::uint32_t i = 0; i < 64; ++i)
        setName(kNames, i, fixtureName(i).c_str());
    for (std::uint32_t i = 0; i < 8; ++i)
        setName(kDCAName, i, fixtureName(i + 9).c_str());
    setFixturePatches();
    std::string files[6];
    for (std::uint32_t k = 0; k < 6; ++k)
        files[k] = write(k);
    // Resets the memory so the reads have to restore every value.
    SetUp(); // a fresh memory
    const std::string fresh = snapshot();
    for (std::uint32_t k = 0; k < 6; ++k)
        EXPECT_EQ(read(k, files[k]), 0) << k;
    for (std::uint32_t k = 0; k < 6; ++k)
        EXPECT_EQ(write(k), files[k]) << k;
    // Ensures the files really carried changes, so the round trip cannot pass on defaults alone.
    EXPECT_NE(snapshot(), fresh);
    // Reading a file into a memory that already holds it still accepts its lines.
    EXPECT_EQ(read(1, files[1]), 0);
}

// One stereo name file and what reading it must leave on one channel.
struct NameCase
{
    const char *what;
    const char *text;
    std::int32_t result;
    std::uint32_t channel; // of the ST kind: 48 + n - 1
    const char *name;      // expected afterwards ("    " when untouched)
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.what;
}

class NameReader : public NameCSVTest, public ::testing::WithParamInterface<NameCase>
{
};

// Per the cases, a file whose only name line is refused, or whose header is not exactly this
// kind's, answers -17 and changes nothing, while one good line among bad ones answers 0. Spaces
// before the item and the comma and tabs anywhere are dropped, short names are padded, long ones
// cut to four, non-ASCII bytes become spaces, and CR, LF or CR LF each end a line.
TEST_P(NameReader, AppliesRecognisedLines)
{
    const NameCase c = GetParam();
    EXPECT_EQ(read(1, c.text), c.result) << c.what;
    EXPECT_EQ(name(kNames, c.channel), c.name) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, NameReader,
    ::testing::Values(
        NameCase{"plain", "ST,NAME\r\n_02,Kick\r\n", 0, 49, "Kick"},
        NameCase{"short name padded", "ST,NAME\r\n_02,AB\r\n", 0, 49, "AB  "},
        NameCase{"long name keeps its first four", "ST,NAME\r\n_02,Snaredrum\r\n", 0, 49, "Snar"},
        NameCase{"no line end at the end", "ST,NAME\r\n_03,Tom", 0, 50, "Tom "},
        NameCase{"number above the count", "ST,NAME\r\n_09,XXXX\r\n", -17, 48, "    "},
        NameCase{"number zero", "ST,NAME\r\n_00,XXXX\r\n", -17, 48, "    "},
        NameCase{"one digit", "ST,NAME\r\n_1,XXXX\r\n", -17, 48, "    "},
        NameCase{"three digits", "ST,NAME\r\n_001,XXXX\r\n", -17, 48, "    "},
        NameCase{"nothing after the comma", "ST,NAME\r\n_01,\r\n", -17, 48, "    "},
        NameCase{"spaces before item and comma", "ST,NAME\r\n   _04  ,Bass\r\n", 0, 51, "Bass"},
        NameCase{"tab ignored", "ST,NAME\r\n_0\t5,B\tD\r\n", 0, 52, "BD  "},
        NameCase{"non-ASCII becomes a space", "ST,NAME\r\n_06,A\xE9" "B\r\n", 0, 53, "A B "},
        NameCase{"LF line ends", "ST,NAME\n_01,XXXX\n_07,Lf 7\n", 0, 54, "Lf 7"},
        NameCase{"CR line ends", "ST,NAME\r_08,Cr 8\r", 0, 55, "Cr 8"},
        NameCase{"header differs in case", "ST,Name\r\n_01,XXXX\r\n", -17, 48, "    "},
        NameCase{"header of another kind", "FX,NAME\r\n_01,XXXX\r\n", -17, 48, "    "},
        NameCase{"header runs on", "ST,NAMES\r\n_01,XXXX\r\n", -17, 48, "    "},
        NameCase{"bad lines around a good one", "ST,NAME\r\nxx\r\n_9,a\r\n_02,Ok\r\n_0", 0, 49, "Ok  "}));

// Reading kind 4 through mem_ReadNameCSV: a wrong or duplicated label, a last line missing its
// line end, or a cut-off file is refused with -17 and changes nothing. A line whose source name is
// unknown or lower case is merely skipped.
TEST_F(NameCSVTest, PatchReaderChecksEveryLineBeforeApplying)
{
    setFixturePatches();
    const std::string in = write(4);
    SetUp();
    const std::string fresh = snapshot();

    std::string wrong = in;
    // CH 2 becomes a second CH 3, so the labels no longer follow the table.
    wrong.replace(wrong.find("CH 2,"), 4, "CH 3");
    EXPECT_EQ(read(4, wrong), -17);
    EXPECT_EQ(snapshot(), fresh);
    EXPECT_EQ(read(4, in.substr(0, in.size() - 2)), -17) << "the last line lacks its line end";
    EXPECT_EQ(read(4, in.substr(0, 1000)), -17);
    EXPECT_EQ(snapshot(), fresh);

    // An unknown or lower-case source name leaves its point alone; the others are set.
    std::string unknown = in;
    // Channels 1 and 2 then keep the fresh 0, while channel 3 takes 24 from its untouched line.
    unknown.replace(unknown.find("CH 2,AD 8"), 9, "CH 2,ad 8");
    unknown.replace(unknown.find("CH 3,AD16"), 9, "CH 3,ZZZZ");
    EXPECT_EQ(read(4, unknown), 0);
    EXPECT_EQ(e(121)->GetIndParamCore(1, 0, kPreviewAutomatic), 0);
    EXPECT_EQ(e(121)->GetIndParamCore(2, 0, kPreviewAutomatic), 0);
    EXPECT_EQ(e(121)->GetIndParamCore(3, 0, kPreviewAutomatic), 24);

    // A source text shorter than four characters is padded: "TB" names "TB  ".
    SetUp();
    // In a fresh memory every point is written as NONE. Replacing the first S1 line's source with
    // TB must store 192, the index at which the output source list holds "TB  ".
    std::string tb = write(4);
    const std::size_t at = tb.find("S1 1,NONE");
    ASSERT_NE(at, std::string::npos);
    tb.replace(at, 9, "S1 1,TB");
    EXPECT_EQ(read(4, tb), 0);
    EXPECT_EQ(e(123)->GetIndParamCore(0, 0, kPreviewAutomatic), 192);
}

// Source fields of up to 31 bytes are read, and only their first four characters count. At 32
// bytes the reader stops with -17, keeping the lines already applied and applying none after.
TEST_F(NameCSVTest, PatchSourceOfThirtyTwoBytesStopsThere)
{
    setFixturePatches();
    const std::string in = write(4);
    SetUp();
    std::string longer = in;
    // at + 9 is just past "CH 4,AD24", so the x's lengthen channel 3's source from 4 to 31 bytes.
    const std::size_t at = longer.find("CH 4,");
    longer.insert(at + 9, std::string(27, 'x')); // 31 bytes: still read, its first four count
    EXPECT_EQ(read(4, longer), 0);
    EXPECT_EQ(e(121)->GetIndParamCore(3, 0, kPreviewAutomatic), 24);
    SetUp();
    // One more byte makes 32.
    longer.insert(at + 9, "y"); // 32 bytes
    EXPECT_EQ(read(4, longer), -17);
    EXPECT_EQ(e(121)->GetIndParamCore(2, 0, kPreviewAutomatic), 16) << "lines before it stay applied";
    EXPECT_EQ(e(121)->GetIndParamCore(3, 0, kPreviewAutomatic), 0);
    EXPECT_EQ(e(121)->GetIndParamCore(4, 0, kPreviewAutomatic), 0);
}

// --- Fixture files ---------------------------------------------------------------------------------

struct FileCase
{
    // Fixture file relative to the csv folder, the kind to load it as, the expected result, and
    // whether any value must change.
    const char *file;
    std::uint32_t kind;
    std::int32_t result;
    bool changes;
};

void PrintTo(const FileCase &c, std::ostream *os)
{
    *os << c.file << " as kind " << c.kind;
}

class NameCSVFiles : public NameCSVTest, public ::testing::WithParamInterface<FileCase>
{
};

// Compares snapshots of kinds 0-5 before and after, so a load that answers an error but still
// applied lines shows up as a change.
TEST_P(NameCSVFiles, LoadAnswersAndChangesAsExpected)
{
    const FileCase c = GetParam();
    const std::string before = snapshot();
    EXPECT_EQ(mem_LoadNameCSVFile(elements(), c.kind, fixturePath(c.file)), c.result) << c.file;
    EXPECT_EQ(snapshot() != before, c.changes) << c.file;
}

// Refused files change nothing except the long-source one, whose lines before the long source stay
// applied. A missing path and a directory both answer -3, and a name file loaded as a patch kind
// is refused like any bad file.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, NameCSVFiles,
    ::testing::Values(FileCase{"good/inname.csv", 0, 0, true}, FileCase{"good/inname_lf.csv", 0, 0, true},
                      FileCase{"good/inpatch.csv", 4, 0, true}, FileCase{"good/inpatch_lf.csv", 4, 0, true},
                      FileCase{"good/outpatch.csv", 5, 0, true}, FileCase{"good/stname_partial.csv", 1, 0, true},
                      FileCase{"bad/inpatch_wrong_label.csv", 4, -17, false},
                      FileCase{"bad/inpatch_truncated.csv", 4, -17, false},
                      FileCase{"bad/inpatch_long_source.csv", 4, -17, true},
                      FileCase{"bad/inname_header_case.csv", 0, -17, false},
                      FileCase{"bad/inname_no_valid_line.csv", 0, -17, false},
                      FileCase{"bad/inname_long_line.csv", 0, -17, false},
                      FileCase{"bad/binary.csv", 0, -17, false}, FileCase{"bad/binary.csv", 4, -17, false},
                      FileCase{"good/inname.csv", 4, -17, false}, FileCase{"missing.csv", 0, -3, false},
                      FileCase{"good", 0, -3, false}));

// A file with LF line ends sets all 48 input names, and a partial stereo file sets only the lines
// it has. In the long-source file, the ninth line is applied and the tenth ends reading.
TEST_F(NameCSVTest, FixtureFilesSetWhatTheySay)
{
    ASSERT_EQ(mem_LoadNameCSVFile(elements(), 0, fixturePath("good/inname_lf.csv")), 0);
    for (std::uint32_t i = 0; i < 48; ++i)
        EXPECT_EQ(name(kNames, i), fixtureName(i)) << i;
    ASSERT_EQ(mem_LoadNameCSVFile(elements(), 1, fixturePath("good/stname_partial.csv")), 0);
    EXPECT_EQ(name(kNames, 48), "Kick");
    EXPECT_EQ(name(kNames, 50), "Hi  ");
    EXPECT_EQ(name(kNames, 51), "    ");
    EXPECT_EQ(name(kNames, 52), "Bass");
    ASSERT_EQ(mem_LoadNameCSVFile(elements(), 4, fixturePath("bad/inpatch_long_source.csv")), -17);
    EXPECT_EQ(e(121)->GetIndParamCore(8, 0, kPreviewAutomatic), 64) << "the ninth line is applied";
    EXPECT_EQ(e(121)->GetIndParamCore(9, 0, kPreviewAutomatic), 0) << "the tenth stops the file";
}

// A save writes exactly the bytes write(1) gives. A path in a missing directory answers -3 and a
// refused kind -1, and afterwards the directory holds only the one saved file, hidden files
// included.
TEST_F(NameCSVTest, SaveWritesTheWholeFileOrNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setName(kNames, 48, "Kick");
    const QString path = dir.filePath(QStringLiteral("STNAME.CSV"));
    ASSERT_EQ(mem_SaveNameCSVFile(elements(), 1, path), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), write(1));
    f.close();
    EXPECT_EQ(mem_SaveNameCSVFile(elements(), 1, dir.filePath(QStringLiteral("no/such/dir/X.CSV"))), -3);
    EXPECT_EQ(mem_SaveNameCSVFile(elements(), 18, path), -1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("STNAME.CSV")});
}

// The text grows until it is larger than kMaxFileSize. The load is refused with -17 and even the
// valid first line is not applied, so the size is checked before any line is used.
TEST_F(NameCSVTest, OversizedFileIsNotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    std::string text = "ST,NAME\r\n_01,Kick\r\n";
    while (text.size() <= NS_NameCSV::kMaxFileSize)
        text += "_02,Snar\r\n";
    f.write(text.data(), qint64(text.size()));
    f.close();
    EXPECT_EQ(mem_LoadNameCSVFile(elements(), 1, path), -17);
    EXPECT_EQ(name(kNames, 48), "    ");
}

// --- Titles ----------------------------------------------------------------------------------------

// A library of titles as the title files see it.
class Titles : public NS_NameCSV::TitleStore
{
public:
    // Entries are indexed by title number from 0 and sized to hi + 1, so slots below lo are never
    // filled. lowest() returns lo, and highest() follows from the size.
    Titles(std::uint16_t lo, std::uint16_t hi) : m_lo(lo), m_entries(hi + 1u) {}
    std::uint16_t lowest() const override { return m_lo; }
    std::uint16_t highest() const override { return std::uint16_t(m_entries.size() - 1); }
    // False both for numbers past the end and for entries emptied or never filled.
    bool hasData(std::uint16_t n) const override { return n < m_entries.size() && m_entries[n].has_value(); }
    // Copies exactly 16 bytes with no terminator; hasData must hold for n.
    void title(std::uint16_t n, char *out) const override { std::memcpy(out, m_entries[n]->data(), 16); }
    // Answers -3 for an entry without data and leaves it that way.
    std::int32_t setTitle(std::uint16_t n, const char *t) override
    {
        if (!hasData(n))
            return -3;
        std::memcpy(m_entries[n]->data(), t, 16);
        return 0;
    }
    // Pads with spaces to 16 characters and cuts longer text at 16.
    void fill(std::uint16_t n, const std::string &t)
    {
        std::array<char, 16> a;
        a.fill(' ');
        std::memcpy(a.data(), t.data(), std::min<std::size_t>(16, t.size()));
        m_entries[n] = a;
    }
    void empty(std::uint16_t n) { m_entries[n].reset(); }
    // "-" marks an entry without data, which no 16-character title can equal.
    std::string get(std::uint16_t n) const { return hasData(n) ? std::string(m_entries[n]->data(), 16) : "-"; }

private:
    std::uint16_t m_lo;
    std::vector<std::optional<std::array<char, 16>>> m_entries;
};

struct TitleCase
{
    // Kind, first and last title number, full file size and header text.
    std::uint32_t kind;
    std::uint16_t lo, hi;
    std::uint32_t size;
    const char *header;
};

void PrintTo(const TitleCase &c, std::ostream *os)
{
    *os << c.header;
}

class TitleFiles : public ::testing::TestWithParam<TitleCase>
{
};

// Fills every entry with "Entry n" and checks the full-size file. Each line is "_" + three digits
// + "," + 16 title bytes + CR LF, 23 bytes in all. The scene kind has entries 0-500, so 13 header
// bytes + 501 × 23 = 11536.
TEST_P(TitleFiles, FullLibrarySizeEmptyEntriesAndRoundTrip)
{
    const TitleCase c = GetParam();
    Titles lib(c.lo, c.hi);
    for (std::uint32_t n = c.lo; n <= c.hi; ++n)
        lib.fill(std::uint16_t(n), "Entry " + std::to_string(n));
    EXPECT_EQ(NS_NameCSV::kind(c.kind)->tableSize, c.size);
    EXPECT_EQ(NS_NameCSV::titleFileSize(c.kind, lib), c.size);
    std::vector<char> buf(c.size);
    std::uint32_t size = c.size - 1;
    EXPECT_EQ(NS_NameCSV::writeTitleFile(c.kind, lib, buf.data(), &size), -16);
    size = c.size;
    ASSERT_EQ(NS_NameCSV::writeTitleFile(c.kind, lib, buf.data(), &size), 0);
    ASSERT_EQ(size, c.size);
    const std::string file(buf.data(), size);
    // The title field is padded to 16: "Entry 0" or "Entry 1" takes 7 characters plus 9 spaces,
    // since lo is always below 10 here.
    const std::string first = std::string(c.header) + "\r\n_" + (c.lo ? "001" : "000") + ",Entry " +
                              std::to_string(c.lo) + std::string(c.lo < 10 ? 9 : 8, ' ') + "\r\n";
    EXPECT_EQ(file.substr(0, first.size()), first);

    // An entry without data is still written, but with an empty title 16 bytes shorter:
    // "_007,\r\n".
    lib.empty(7);
    EXPECT_EQ(NS_NameCSV::titleFileSize(c.kind, lib), c.size - 16);
    size = c.size;
    ASSERT_EQ(NS_NameCSV::writeTitleFile(c.kind, lib, buf.data(), &size), 0);
    EXPECT_EQ(size, c.size - 16);
    const std::string shorter(buf.data(), size);
    EXPECT_NE(shorter.find("\r\n_007,\r\n_008,Entry 8 "), std::string::npos);

    // Round trip into a library whose titles differ: every stored entry gets its title back.
    Titles other(c.lo, c.hi);
    for (std::uint32_t n = c.lo; n <= c.hi; ++n)
        other.fill(std::uint16_t(n), "x");
    // Entry 7's empty line leaves its padded "x" in place, while the file as a whole still answers
    // 0.
    EXPECT_EQ(NS_NameCSV::readTitleFile(c.kind, other, shorter.data(), std::uint32_t(shorter.size())), 0);
    for (std::uint32_t n = c.lo; n <= c.hi; ++n)
        ASSERT_EQ(other.get(std::uint16_t(n)), n == 7 ? std::string("x") + std::string(15, ' ') : lib.get(std::uint16_t(n)))
            << n;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TitleFiles,
    ::testing::Values(TitleCase{6, 0, 500, 11536, "SCENE,TITLE"}, TitleCase{7, 0, 99, 2320, "IN PATCH LIB,TITLE"},
                      TitleCase{8, 0, 99, 2321, "OUT PATCH LIB,TITLE"}, TitleCase{9, 0, 199, 4617, "IN CH LIB,TITLE"},
                      TitleCase{10, 0, 199, 4618, "OUT CH LIB,TITLE"}, TitleCase{11, 1, 199, 4594, "IN EQ LIB,TITLE"},
                      TitleCase{12, 1, 199, 4595, "OUT EQ LIB,TITLE"}, TitleCase{13, 1, 199, 4593, "GATE LIB,TITLE"},
                      TitleCase{14, 1, 199, 4593, "COMP LIB,TITLE"}, TitleCase{15, 0, 199, 4615, "GEQ LIB,TITLE"},
                      TitleCase{16, 1, 199, 4591, "FX LIB,TITLE"}, TitleCase{17, 0, 199, 4614, "HA LIB,TITLE"}));

// Kind 11 has titles 1-199. Lines with an empty title, a number outside 1-199, two digits, or an
// entry without data are refused, and a file of only such lines answers -17. A longer title is cut
// at 16, a byte above 0x7E is stored as 0x7F, and the last line needs no line end. A header
// differing in case refuses the file, and a name kind answers -1.
TEST(TitleReader, LineRules)
{
    Titles lib(1, 199);
    for (std::uint16_t n = 1; n <= 199; ++n)
        lib.fill(n, "old");
    lib.empty(9);
    const std::string old = std::string("old") + std::string(13, ' ');
    auto read = [&lib](const std::string &t) {
        return NS_NameCSV::readTitleFile(11, lib, t.data(), std::uint32_t(t.size()));
    };
    EXPECT_EQ(read("IN EQ LIB,TITLE\r\n_007,\r\n"), -17);
    EXPECT_EQ(lib.get(7), old) << "nothing after the comma leaves the title";
    EXPECT_EQ(read("IN EQ LIB,TITLE\r\n_000,Zero\r\n_200,Big\r\n_07,Two digits\r\n"), -17);
    EXPECT_EQ(read("IN EQ LIB,TITLE\r\n_009,Empty entry\r\n"), -17) << "an entry without data takes no title";
    EXPECT_EQ(read("IN EQ LIB,TITLE\r\n_005,A very long title indeed\r\n_006,Caf\xE9\r\n_199,Last"), 0);
    EXPECT_EQ(lib.get(5), "A very long titl");
    EXPECT_EQ(lib.get(6), std::string("Caf\x7F") + std::string(12, ' '));
    EXPECT_EQ(lib.get(199), "Last" + std::string(12, ' '));
    EXPECT_EQ(read("IN EQ LIB,Title\r\n_005,Other\r\n"), -17);
    EXPECT_EQ(lib.get(5), "A very long titl");
    EXPECT_EQ(NS_NameCSV::readTitleFile(3, lib, "IN,NAME", 7), -1);
}

// --- Titles of the library store ---------------------------------------------------------------------

class StoreTitleFiles : public NameCSVTest, public ::testing::WithParamInterface<std::uint32_t>
{
protected:
    // Picks the library at the kind table's first index. Without a library array it gives nullptr,
    // which the test turns into a skip.
    CLibraryBase *library(std::uint32_t kind)
    {
        CLibraryBase **libs = m_engine.mixer->GetLibraries();
        return libs ? libs[NS_NameCSV::kind(kind)->first] : nullptr;
    }
    // Stores every user entry; presets hold data already.
    void fillAll(CLibraryBase *lib)
    {
        // Entries up to GetReadOnlyMax are presets. Storing from the one after it through
        // GetLibNumMax leaves no entry empty.
        for (std::uint32_t n = lib->GetReadOnlyMax() + 1u; n <= lib->GetLibNumMax(); ++n)
            ASSERT_EQ(lib->Store(0, 0, std::uint16_t(n), 0x1FFF), 0) << n;
    }
};

// A fresh store has empty entries, so its size stays below the table; once filled it must equal
// the table size exactly. Reading the written file back must restore a changed title. Clearing the
// last entry shrinks the file by 16 and leaves the 7-byte "_NNN,\r\n" at its end.
TEST_P(StoreTitleFiles, EveryEntryFilledGivesTheTableSizeAndRoundTrips)
{
    const std::uint32_t k = GetParam();
    CLibraryBase *lib = library(k);
    if (!lib || !lib->IsInitialized())
        GTEST_SKIP() << "the library store is not built";
    const std::uint32_t table = NS_NameCSV::kind(k)->tableSize;
    std::uint32_t size = 0;
    ASSERT_EQ(mem_GetCSVFileSize(elements(), k, &size), 0);
    EXPECT_LT(size, table) << "a fresh store has empty entries";
    fillAll(lib);
    ASSERT_EQ(mem_GetCSVFileSize(elements(), k, &size), 0);
    EXPECT_EQ(size, table);
    const std::uint16_t last = lib->GetLibNumMax();
    // Sixteen characters plus the terminator.
    char title[17] = "Last entry title";
    ASSERT_EQ(lib->SetTitle(last, title, 0x1FFF), 0);
    const std::string file = write(k);
    ASSERT_EQ(file.size(), table);
    char number[8];
    // Three digits, as the file writes title numbers.
    std::snprintf(number, sizeof(number), "%03u", unsigned(last));
    EXPECT_EQ(file.substr(file.size() - 23), "_" + std::string(number) + ",Last entry title\r\n");

    ASSERT_EQ(lib->SetTitle(last, "Changed         ", 0x1FFF), 0);
    ASSERT_EQ(read(k, file), 0);
    char back[17] = {};
    ASSERT_EQ(lib->GetTitle(last, back), 0);
    EXPECT_STREQ(back, "Last entry title");
    EXPECT_EQ(write(k), file);

    ASSERT_EQ(lib->ClearSingle(last), 0);
    ASSERT_EQ(mem_GetCSVFileSize(elements(), k, &size), 0);
    EXPECT_EQ(size, table - 16);
    EXPECT_EQ(write(k).substr(table - 16 - 7), "_" + std::string(number) + ",\r\n");
}

// Kinds 6 to 17, since the range excludes its end.
INSTANTIATE_TEST_SUITE_P(Kinds, StoreTitleFiles, ::testing::Range(6u, 18u));

// Kind 18 reports the size for library 0. With entries 1-500 stored, it must reach 11536, the full
// size of kind 6's SCENE,TITLE table.
TEST_F(NameCSVTest, LargestFileIsAFullSceneStore)
{
    CLibraryBase *scenes = m_engine.mixer->GetLibraries() ? m_engine.mixer->GetLibraries()[0] : nullptr;
    if (!scenes || !scenes->IsInitialized())
        GTEST_SKIP() << "the library store is not built";
    std::uint32_t size = 0;
    ASSERT_EQ(mem_GetCSVFileSize(elements(), 18, &size), 0);
    EXPECT_LT(size, 11536u);
    for (std::uint16_t n = 1; n <= 500; ++n)
        ASSERT_EQ(scenes->Store(0, 0, n, 0x1FFF), 0) << n;
    ASSERT_EQ(mem_GetCSVFileSize(elements(), 18, &size), 0);
    EXPECT_EQ(size, 11536u);
}


// --- Name and patch files over a parameter store --------------------------------------------------

// Every byte of the engine's memory blocks: values, dirty flags and records.
std::vector<std::uint8_t> memoryImage(const Engine &engine)
{
    // The four blocks in a fixed order, so two images compare byte for byte.
    std::vector<std::uint8_t> all;
    for (const std::vector<std::uint8_t> *block : {&engine.scene, &engine.library, &engine.work, &engine.overflow})
        all.insert(all.end(), block->begin(), block->end());
    return all;
}

// The test engine's elements through the store interface the file functions take; `odd` reads one
// point as a value that no source name stands for.
class EngineParams : public NS_NameCSV::ParamAccess
{
public:
    explicit EngineParams(Engine &engine) : m_engine(engine) {}
    // 0 for an element the engine does not have.
    std::uint32_t channels(std::uint16_t element) const override
    {
        CElement *x = m_engine.el(element);
        return x ? x->GetNumChannels() : 0;
    }
    std::int32_t value(std::uint16_t element, std::uint16_t param, std::uint16_t channel) const override
    {
        // Only channel 0 of element 121, the element the CH lines set, and only while odd is set;
        // 999 has no name in its source list.
        if (odd && element == 121 && channel == 0)
            return 999;
        return m_engine.el(element)->GetIndParamCore(channel, param, kPreviewAutomatic);
    }
    std::int32_t highest(std::uint16_t element, std::uint16_t param, std::uint16_t channel) const override
    {
        return m_engine.el(element)->GetIndParamMax(param, channel);
    }
    bool setValue(std::uint16_t element, std::uint16_t param, std::uint16_t channel, std::int32_t value) override
    {
        // Treats -4 as success like 0, as setFixturePatches does.
        const std::int32_t res = m_engine.el(element)->SetIndParamAndDirty(channel, param, value, 0x1FFF, kPreviewAutomatic);
        return res == 0 || res == -4;
    }
    bool odd = false;

private:
    Engine &m_engine;
};

struct WholeCase
{
    const char *name;
    std::function<std::string(std::string)> damage; // of a written input patch file
};

void PrintTo(const WholeCase &c, std::ostream *os)
{
    *os << c.name;
}

class WholePatchFiles : public NameCSVTest, public ::testing::WithParamInterface<WholeCase>
{
};

// Read as the patch list reads them, a damaged patch file changes no byte of the memory, and every
// line of it counts as refused.
TEST_P(WholePatchFiles, AreRefusedWithNothingChanged)
{
    // The damaged text comes from a fully patched memory but is read into a fresh one with one
    // name set, so the memory is not all defaults.
    setFixturePatches();
    const std::string text = GetParam().damage(write(4));
    SetUp();
    setName(kNames, 3, "Keep");
    const std::vector<std::uint8_t> before = memoryImage(m_engine);
    EngineParams params(m_engine);
    // Counts start at 7, so an applied count of 0 has to come from the reader.
    NS_NameCSV::ReadCounts counts{7, 7};
    EXPECT_EQ(NS_NameCSV::readFile(4, params, text.data(), std::uint32_t(text.size()),
                                   NS_NameCSV::PatchReading::WholeFileOrNothing, &counts),
              -17);
    // No byte may differ, not even from lines before the damage.
    EXPECT_EQ(memoryImage(m_engine), before);
    EXPECT_EQ(counts.applied, 0u);
}

// what must occur in s; only its first occurrence is replaced.
std::string replaced(std::string s, const char *what, const std::string &with)
{
    s.replace(s.find(what), std::strlen(what), with);
    return s;
}

// Each case damages a fully written input patch file in one way; the last argument names each case
// after its name field.
INSTANTIATE_TEST_SUITE_P(
    Hostile, WholePatchFiles,
    ::testing::Values(
        WholeCase{"MisspeltLabel", [](std::string s) { return replaced(s, "CH 2,", "CH 3,"); }},
        WholeCase{"LabelInLowerCase", [](std::string s) { return replaced(s, "GEQ1,", "geq1,"); }},
        WholeCase{"LastLineWithoutLineEnd", [](std::string s) { return s.substr(0, s.size() - 2); }},
        WholeCase{"Truncated", [](std::string s) { return s.substr(0, 1000); }},
        WholeCase{"HeaderOnly", [](std::string) { return std::string("IN PATCH,SOURCE\r\n"); }},
        WholeCase{"ShortOfTheHeader", [](std::string) { return std::string("IN PATCH"); }},
        WholeCase{"Empty", [](std::string) { return std::string(); }},
        WholeCase{"SourceOfThirtyTwoBytes",
                  [](std::string s) { return replaced(s, "CH 4,AD24", "CH 4,AD24" + std::string(28, 'x')); }},
        WholeCase{"NulInsideTheLabels", [](std::string s) { return replaced(s, "CH10,", std::string("CH\0" "0,", 5)); }},
        WholeCase{"Binary", [](std::string s) {
                      // From byte 17, just past the 17-byte header, every third byte becomes 0x80
                      // plus i modulo 100, so values from 0x80 to 0xE3.
                      for (std::size_t i = 17; i < s.size(); i += 3)
                          s[i] = char(0x80 + i % 100);
                      return s;
                  }}),
    [](const ::testing::TestParamInfo<WholeCase> &info) { return std::string(info.param.name); });

TEST_F(NameCSVTest, AValueWithoutANameIsWrittenAsUnknownAndReadBackAsNothing)
{
    setFixturePatches();
    EngineParams params(m_engine);
    params.odd = true;
    std::vector<char> buffer(2503);
    std::uint32_t size = 2503;
    ASSERT_EQ(NS_NameCSV::writeFile(4, params, buffer.data(), &size), 0);
    ASSERT_EQ(size, 2503u);
    const std::string text(buffer.data(), size);
    EXPECT_EQ(text.substr(0, 28), "IN PATCH,SOURCE\r\nCH 1,????\r\n");
    params.odd = false;
    // Stores 5 so the refused line can be seen leaving the point alone.
    ASSERT_EQ(e(121)->SetIndParamAndDirty(0, 0, 5, 0x1FFF, kPreviewAutomatic), 0);
    const std::vector<std::uint8_t> before = memoryImage(m_engine);
    NS_NameCSV::ReadCounts counts;
    EXPECT_EQ(NS_NameCSV::readFile(4, params, text.data(), size, NS_NameCSV::PatchReading::WholeFileOrNothing, &counts), 0);
    EXPECT_EQ(memoryImage(m_engine), before) << "the file holds what the memory holds, and the odd point stays";
    EXPECT_EQ(counts.applied, 225u);
    EXPECT_EQ(counts.refused, 1u);
}

// Name files are read line by line even under whole-file patch reading: valid lines apply, refused
// ones are counted, and the result is 0.
TEST_F(NameCSVTest, NameFilesApplyTheirValidLinesAndCountTheOthers)
{
    EngineParams params(m_engine);
    // _01 and _08 apply, and _02 applies though it ends with a lone LF. _09 is past eight, xx is
    // no row, and _3 has one digit.
    const std::string text = "ST,NAME\r\n_01,Kick\r\n_09,Nine\r\nxx\r\n\r\n  \r\n_02,Sn\n_3,Tom\r\n_08,Bass";
    NS_NameCSV::ReadCounts counts;
    EXPECT_EQ(NS_NameCSV::readFile(1, params, text.data(), std::uint32_t(text.size()),
                                   NS_NameCSV::PatchReading::WholeFileOrNothing, &counts),
              0);
    EXPECT_EQ(name(kNames, 48), "Kick");
    EXPECT_EQ(name(kNames, 49), "Sn  ");
    EXPECT_EQ(name(kNames, 55), "Bass");
    EXPECT_EQ(counts.applied, 3u);
    EXPECT_EQ(counts.refused, 3u) << "_09, xx and _3; blank lines are not rows";
}

// What a stored name is written as: only bytes the file carries, read back as the same name.
struct StoredNameCase
{
    const char *what;
    // Exactly four bytes with no terminator, as pack reads them.
    const char stored[4];
    const char *written; // the field after "_01,"
};

void PrintTo(const StoredNameCase &c, std::ostream *os) { *os << c.what; }

class StoredNames : public NameCSVTest, public ::testing::WithParamInterface<StoredNameCase>
{
};

// Written, then read back into the same memory: no byte of the memory changes and no line is refused.
TEST_P(StoredNames, AreWrittenAsTheReaderTakesThemBack)
{
    // The name goes on channel 48, which is _01 of the stereo kind.
    const StoredNameCase &c = GetParam();
    EngineParams params(m_engine);
    const std::int32_t res = e(kNames)->SetIndParamAndDirty(48, 0, std::int32_t(pack(c.stored)), 0x1FFF, kPreviewAutomatic);
    ASSERT_TRUE(res == 0 || res == -4) << res;
    const std::string text = write(1);
    // 15 is "ST,NAME\r\n_01," (13 bytes) plus the closing CR LF.
    EXPECT_EQ(text.substr(0, 15 + std::strlen(c.written)), "ST,NAME\r\n_01," + std::string(c.written) + "\r\n");
    // Every byte of the file must be printable ASCII or part of a line end.
    for (const char ch : text)
        ASSERT_TRUE((ch >= 0x20 && ch <= 0x7E) || ch == '\r' || ch == '\n') << int(ch);
    const std::vector<std::uint8_t> before = memoryImage(m_engine);
    NS_NameCSV::ReadCounts counts;
    NS_NameCSV::readFile(1, params, text.data(), std::uint32_t(text.size()), NS_NameCSV::PatchReading::WholeFileOrNothing,
                         &counts);
    EXPECT_EQ(memoryImage(m_engine), before);
    EXPECT_EQ(counts.refused, 0u);
    // The seven unset stereo names are written as four spaces and applied. An empty field adds
    // nothing, so the count is 7 + 1 rather than 8.
    EXPECT_EQ(counts.applied + (c.written[0] ? 0u : 1u), 8u) << "an empty field is neither applied nor refused";
}

// A NUL ends the name, bytes above 0x7E and control characters are written as spaces, and four
// NULs give an empty field.
INSTANTIATE_TEST_SUITE_P(
    Names, StoredNames,
    ::testing::Values(StoredNameCase{"Plain", {'K', 'i', 'c', 'k'}, "Kick"},
                      StoredNameCase{"Blank", {' ', ' ', ' ', ' '}, "    "},
                      StoredNameCase{"Empty", {0, 0, 0, 0}, ""},
                      StoredNameCase{"EndsAtTheFirstNul", {'A', 'B', 0, 'x'}, "AB"},
                      StoredNameCase{"Latin1Letter", {'M', char(0xFC), 'l', 'l'}, "M ll"},
                      StoredNameCase{"ControlAndDelete", {'a', '\t', char(0x7F), 'b'}, "a  b"}),
    [](const auto &info) { return std::string(info.param.what); });

// A path that is there but is no regular file is not replaced by an export.
TEST_F(NameCSVTest, SaveLeavesWhatIsNoRegularFile)
{
    // A directory stands where the file would go, so saveFile answers -3 and the directory stays.
    // A title kind given a parameter store answers -1.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("INNAME.CSV"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EngineParams params(m_engine);
    EXPECT_EQ(NS_NameCSV::saveFile(0, params, folder), -3);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(NS_NameCSV::saveFile(6, params, dir.filePath(QStringLiteral("X.CSV"))), -1) << "titles are no parameters";
}

} // namespace
