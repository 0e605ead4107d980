// The manifest format: what a line means and which lines are refused, with their reasons.
#include "imagemanifest.h"

#include <gtest/gtest.h>

namespace {

using NS_Images::ImageEntry;
using NS_Images::ImageKind;

TEST(ImageManifest, ReadsALineWithQuotedOptions)
{
    QList<ImageEntry> entries;
    QStringList errors;
    const QString text = QStringLiteral(
        "# comment line\n"
        "\n"
        "kalo_x_panel.png  200x120 1x2 background heading=\"MIX # 1\" label=\"1,2,30,10:A \\\"B\\\"\" "
        "label=\"5,6,7,8:C\"   # trailing comment\n"
        "kalo_x_knob.png 42x2480 1x62 dial disabled=last order=down color=#E5533D\n"
        "kalo_x_lamp.png 10x20 1x2 lamp colors=#3A3D48|#5CD65C # a comment after a space\n");
    // The parser appends to the lists passed in and returns true here because no line of this text
    // was refused.
    ASSERT_TRUE(NS_Images::parseManifest(text, QStringLiteral("m.images"), entries, errors))
        << errors.join(u'\n').toStdString();
    ASSERT_EQ(entries.size(), 3);
    const ImageEntry &panel = entries[0];
    EXPECT_EQ(panel.name, QStringLiteral("kalo_x_panel.png"));
    EXPECT_EQ(panel.size, QSize(200, 120));
    EXPECT_EQ(panel.grid, QSize(1, 2));
    EXPECT_EQ(panel.frameSize(), QSize(200, 60));
    EXPECT_EQ(panel.kind, ImageKind::Background);
    EXPECT_EQ(panel.option(QStringLiteral("heading")), QStringLiteral("MIX # 1"));
    EXPECT_EQ(panel.values(QStringLiteral("label")),
              QStringList({QStringLiteral("1,2,30,10:A \"B\""), QStringLiteral("5,6,7,8:C")}));
    // The origin is the source name given to the parser, a colon, and the line number counted from
    // 1.
    EXPECT_EQ(panel.origin, QStringLiteral("m.images:3"));
    EXPECT_EQ(entries[1].frameSize(), QSize(42, 40));
    EXPECT_EQ(entries[1].kind, ImageKind::Dial);
    // An unquoted "#" inside a value belongs to it; only one where a token starts opens a comment.
    EXPECT_EQ(entries[1].option(QStringLiteral("color")), QStringLiteral("#E5533D"));
    EXPECT_EQ(entries[2].words(QStringLiteral("colors")),
              QStringList({QStringLiteral("#3A3D48"), QStringLiteral("#5CD65C")}));
}

// One refused line and a piece of text its error message must contain.
struct BadLine
{
    const char *line;
    const char *reason; // a part of the message
};

class RefusedLine : public ::testing::TestWithParam<BadLine>
{
};

// Window images name their controls as written, with a plus sign (a phantom-power switch "+48v").
TEST(ImageManifest, AcceptsAPlusSignInAName)
{
    QList<NS_Images::ImageEntry> entries;
    QStringList errors;
    // A plus sign inside the file name passes the plain-file-name check and is kept unchanged in
    // the name.
    EXPECT_TRUE(NS_Images::parseManifest(QStringLiteral("kalo_slch_nsw_+48v.png 41x44 1x4 button text=48V\n"),
                                         QStringLiteral("m.images"), entries, errors))
        << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().name, QStringLiteral("kalo_slch_nsw_+48v.png"));
}

// A window may name a picture with an upper-case extension ("….PNG"); the name stays as written.
TEST(ImageManifest, AcceptsAnUpperCaseExtensionAsWritten)
{
    QList<NS_Images::ImageEntry> entries;
    QStringList errors;
    // An upper-case .PNG extension is accepted while .gif is refused, and the name is stored with
    // its case as written.
    EXPECT_TRUE(NS_Images::parseManifest(QStringLiteral("layr_bak_fxrtn_hpf.PNG 77x26 1x1 background frame=on\n"),
                                         QStringLiteral("m.images"), entries, errors))
        << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().name, QStringLiteral("layr_bak_fxrtn_hpf.PNG"));
}

TEST_P(RefusedLine, IsRefusedWithItsPlaceAndReason)
{
    QList<ImageEntry> entries;
    QStringList errors;
    const QString text = QStringLiteral("kalo_ok.png 10x10 1x1 text text=A\n") + QString::fromUtf8(GetParam().line);
    // One bad line makes the whole call return false with exactly one error, while the good line's
    // entry is still added.
    EXPECT_FALSE(NS_Images::parseManifest(text, QStringLiteral("f.images"), entries, errors));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("f.images:2: "))) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains(QString::fromUtf8(GetParam().reason))) << errors.first().toStdString();
    EXPECT_EQ(entries.size(), 1); // the good line stays, the bad one adds nothing
}

// For example, 51x33 over 1x2 is refused because 33 does not split into two equal rows. A dial
// needs at least two value rows, and a 1x2 dial with disabled=last leaves only one. A note line
// with no note option is refused like note=15.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedLine,
    ::testing::Values(
        BadLine{"kalo_a.png 10x10 1x1", "expected: name WxH CxR kind"},
        BadLine{"kalo_a.gif 10x10 1x1 text", "ending in .png"},
        BadLine{"../kalo_a.png 10x10 1x1 text", "plain file name"},
        BadLine{"kalo_a@2x.png 10x10 1x1 text", "without @2x"},
        BadLine{"kalo_ok.png 10x10 1x1 text", "named twice"},
        BadLine{"kalo_a.png 10by10 1x1 text", "size \"10by10\""},
        BadLine{"kalo_a.png 0x10 1x1 text", "1 to 4096"},
        BadLine{"kalo_a.png 5000x10 1x1 text", "1 to 4096"},
        BadLine{"kalo_a.png 10x10 0x1 text", "at least 1x1"},
        BadLine{"kalo_a.png 51x33 1x2 text", "not a whole number of 1x2 frames"},
        BadLine{"kalo_a.png 10x10 1x1 sprite", "unknown kind \"sprite\""},
        BadLine{"kalo_a.png 10x10 1x1 text colour=#fff", "no option \"colour\""},
        BadLine{"kalo_a.png 10x10 1x1 text bold", "must read key=value"},
        BadLine{"kalo_a.png 10x10 1x1 text text=\"open", "unterminated quote"},
        BadLine{"kalo_a.png 10x10 1x1 dial", "at least two value rows"},
        BadLine{"kalo_a.png 10x20 1x2 dial disabled=last", "at least two value rows"},
        BadLine{"kalo_a.png 10x20 1x2 dial disabled=middle", "none, first or last"},
        BadLine{"kalo_a.png 10x20 1x2 dial order=sideways", "up or down"},
        BadLine{"kalo_a.png 10x50 1x5 button", "2 to 4 rows"},
        BadLine{"kalo_a.png 10x10 1x1 button", "2 to 4 rows"},
        BadLine{"kalo_a.png 10x10 1x1 meter state=glowing", "lit or unlit"},
        BadLine{"kalo_a.png 10x10 1x1 meter style=vu", "level or gr"},
        BadLine{"kalo_a.png 10x20 1x2 meter fill=columns", "fill must be rows"},
        BadLine{"kalo_a.png 44x13 1x1 note note=15", "0 (none) to 14"},
        BadLine{"kalo_a.png 44x13 1x1 note", "0 (none) to 14"},
        BadLine{"kalo_a.png 40x40 1x1 background label=\"1,2:A\"", "x,y,w,h:text"},
        BadLine{"kalo_a.png 40x40 1x1 background color=", "color=\"\" is not a colour"},
        BadLine{"kalo_a.png 40x40 1x1 fader color=#E5533", "color=\"#E5533\" is not a colour"},
        BadLine{"kalo_a.png 40x40 1x1 text background=#GG0000", "is not a colour"},
        BadLine{"kalo_a.png 10x20 1x2 lamp colors=#3A3D48|", "colors=\"#3A3D48|\" is not a colour"},
        BadLine{"kalo_a.png 40x40 1x1 background cols=\"0,0:1..8\"", "cols must read"},
        BadLine{"kalo_a.png 40x40 1x1 background rows=\"0,0,13,0,2:1..8\"", "rows must read"},
        BadLine{"kalo_a.png 40x40 1x1 background sends=4 bar=26", "bar must read WxH"},
        BadLine{"kalo_a.png 40x40 1x1 background sends=-4", "whole number of 0 or more"},
        BadLine{"kalo_a.png 40x40 1x1 background sends=4 pitch=0", "at least 1"}));

TEST(ImageManifest, ANameGivenInTwoFilesIsRefusedInTheSecond)
{
    QList<ImageEntry> entries;
    QStringList errors;
    EXPECT_TRUE(NS_Images::parseManifest(QStringLiteral("kalo_a.png 4x4 1x1 text\n"), QStringLiteral("one"),
                                         entries, errors));
    EXPECT_FALSE(NS_Images::parseManifest(QStringLiteral("kalo_a.png 4x4 1x1 text\n"), QStringLiteral("two"),
                                          entries, errors));
    EXPECT_EQ(entries.size(), 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("two:1: ")));
}

// A file that cannot be read gives a single error, adds no entries and makes the call return
// false.
TEST(ImageManifest, AnUnreadableFileIsOneError)
{
    QList<ImageEntry> entries;
    QStringList errors;
    EXPECT_FALSE(NS_Images::parseManifestFile(QStringLiteral("/nonexistent/x.images"), entries, errors));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(entries.isEmpty());
}

} // namespace
