// Tests of the resource location, the directory listing and the help document opener.
#include "common/testpaths.h"
#include "fakeuserdialogs.h"

#include "utilities/modulelocation.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace NS = NS_Utilities;

namespace {

// Each help test that expects a document to open relies on manual.html lying in this folder.
const QString kResources = kalotest::qpath("KALO_TEST_DATA_DIR") + QStringLiteral("/resources");

// The resource variable is process-wide, so TearDown unsets it after every test and no test sees a
// value left by an earlier one.
class ResourceDir : public ::testing::Test
{
protected:
    void TearDown() override { qunsetenv(NS::kResourceDirVariable); }
    // QFile::encodeName turns the path into the local 8-bit form that file names use, so
    // moduleLocation reads back the same file name.
    static void point(const QString &dir) { qputenv(NS::kResourceDirVariable, QFile::encodeName(dir)); }
};

TEST_F(ResourceDir, TheVariableNamesAnExistingDirectory)
{
    // The expected value is the plain absolute path of kResources, so the "/.." step has to be
    // resolved in the result rather than returned as written.
    point(kResources + QStringLiteral("/../resources"));
    EXPECT_EQ(NS::moduleLocation(), QFileInfo(kResources).absoluteFilePath());
    // A variable naming a directory that does not exist gives an empty string, not a fallback to
    // the library's folder.
    point(kResources + QStringLiteral("/missing"));
    EXPECT_EQ(NS::moduleLocation(), QString());
}

TEST_F(ResourceDir, OtherwiseResourcesBesideTheLibrary)
{
    // Clearing the variable here as well guards against a value set in the environment before the
    // test run.
    qunsetenv(NS::kResourceDirVariable);
    Dl_info info{};
    // dladdr returns 0 when the address lies in no loaded object, and the assertion stops the test
    // before dli_fname would be read.
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&NS::moduleLocation), &info), 0);
    const QString expected =
        QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/Resources");
    // The build tree may or may not hold a Resources folder beside the library, so the test
    // accepts either the folder or an empty string, whichever matches the disk.
    const bool exists = QFileInfo(expected).isDir();
    EXPECT_EQ(NS::moduleLocation(), exists ? expected : QString());

    // A library that is not loaded falls back to this one; a loaded one is found by name.
    const QString unknown = QStringLiteral("kalo_no_such_library");
    EXPECT_EQ(NS::moduleLocation(&unknown), NS::moduleLocation());
    // This name must give the same answer as the call without a name, because the library it names
    // is the one that holds moduleLocation.
    const QString own = QStringLiteral("kalo_utilities");
    EXPECT_EQ(NS::moduleLocation(&own), NS::moduleLocation());
}

// folder/ a.txt  B/ (b1.txt, C/ c.txt)  d.txt  .hidden  linkdir -> B  linkfile -> a.txt
class EnumDirectory : public ::testing::Test
{
protected:
    // Creates the tree drawn above. Each file is created empty by opening it for writing, and the
    // QFile closes it when it leaves the loop. The two symbolic links would make b1.txt, c.txt and
    // a.txt appear twice if the listing followed them.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir root(tmp.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("B/C")));
        for (const char *file : {"a.txt", "B/b1.txt", "B/C/c.txt", "d.txt", ".hidden"}) {
            QFile f(root.filePath(QLatin1String(file)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("B")), root.filePath(QStringLiteral("linkdir"))));
        ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("a.txt")), root.filePath(QStringLiteral("linkfile"))));
    }
    // Turns the absolute results into paths relative to the temporary root, so the expected lists
    // do not depend on where the temporary folder lies.
    QStringList relative(const QStringList &paths) const
    {
        QStringList out;
        for (const QString &p : paths)
            out.append(QDir(tmp.path()).relativeFilePath(p));
        return out;
    }
    // QTemporaryDir removes the whole tree when the fixture is destroyed.
    QTemporaryDir tmp;
};

TEST_F(EnumDirectory, ListsOnlyTheFolderItselfWithoutRecursion)
{
    QDir dir(tmp.path());
    // The list starts with one entry, which shows that enumDirectory appends to the list and does
    // not clear it.
    QStringList out{QStringLiteral("kept")};
    NS::enumDirectory(dir, out, false);
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(out.takeFirst(), QStringLiteral("kept"));
    // Without recursion only the two plain files remain: the folder B, the dot file and both links
    // are left out, and a.txt comes before d.txt.
    EXPECT_EQ(relative(out), (QStringList{"a.txt", "d.txt"}));
}

TEST_F(EnumDirectory, ListsSubfoldersDepthFirstAtTheirPlaceAndFollowsNoLinks)
{
    QDir dir(tmp.path());
    QStringList out;
    NS::enumDirectory(dir, out, true);
    // B's files come between a.txt and d.txt, where B sorts among the entries, and c.txt follows
    // b1.txt because C is entered after B's own files. a.txt precedes B, so the order is not by
    // byte value, in which 'B' comes before 'a'.
    EXPECT_EQ(relative(out), (QStringList{"a.txt", "B/b1.txt", "B/C/c.txt", "d.txt"}));
    for (const QString &p : out)
        EXPECT_TRUE(QFileInfo(p).isAbsolute());
}

class HelpDocumentation : public ::testing::Test
{
protected:
    // Every help test starts with the resource folder set to kResources. A test may point the
    // variable elsewhere after SetUp.
    void SetUp() override { qputenv(NS::kResourceDirVariable, QFile::encodeName(kResources)); }
    void TearDown() override { qunsetenv(NS::kResourceDirVariable); }

    // Builds the exact warning text expected for a document that cannot be shown, with the given
    // name placed inside the quotes.
    static QString failureText(const QString &what)
    {
        return QStringLiteral("Failed to load \"%1\" help document.\n\nPlease try re-installing the package.\n").arg(what);
    }

    // The tests read back the URLs in opened, the message boxes in boxes, and whether the desktop
    // accepts an open from openSucceeds.
    FakeUserDialogs dialogs;
};

TEST_F(HelpDocumentation, OpensAPlainNameOfTheResourceDirectory)
{
    NS::ShowHelpDocumentation(QStringLiteral("Help"), nullptr, QStringLiteral("manual.html"));
    ASSERT_EQ(dialogs.opened.size(), 1u);
    // The document is opened as a file URL of the name joined to the resource folder.
    EXPECT_EQ(dialogs.opened[0], QUrl::fromLocalFile(QDir(kResources).filePath(QStringLiteral("manual.html"))));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(HelpDocumentation, OpensNamesAndFoldersWithSpaces)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString folder = tmp.filePath(QStringLiteral("Help Files"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Both the folder and the file name contain spaces. QUrl::fromLocalFile encodes them, so the
    // expected URL is built the same way.
    const QString document = QDir(folder).filePath(QStringLiteral("user guide.html"));
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv(NS::kResourceDirVariable, QFile::encodeName(folder));

    NS::ShowHelpDocumentation(QStringLiteral("Help"), nullptr, QStringLiteral("user guide.html"));
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0], QUrl::fromLocalFile(document));
    EXPECT_TRUE(dialogs.boxes.empty());
}

class RefusedHelp : public HelpDocumentation, public ::testing::WithParamInterface<const char *>
{
};

// Every parameter is refused with one warning and nothing opened: a name with a forward or
// backward separator, an absolute path, "..", ".", the empty name, and a plain name of a file that
// is absent.
TEST_P(RefusedHelp, NamesWithAPathOrOfNoFileAreNotOpened)
{
    NS::ShowHelpDocumentation(QStringLiteral("Help"), nullptr, QString::fromUtf8(GetParam()));
    EXPECT_TRUE(dialogs.opened.empty());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Help"));
    // Only the start and end of the text are compared, because the quoted part differs from one
    // parameter to the next.
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("Failed to load \"")));
    EXPECT_TRUE(dialogs.boxes[0].text.endsWith(
        QStringLiteral("\" help document.\n\nPlease try re-installing the package.\n")));
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedHelp,
                         ::testing::Values("../resources/manual.html", "sub/manual.html",
                                           "/etc/hostname", "..\\manual.html", "..", ".", "",
                                           "missing.html"));

// Names that begin with a dot are refused even when such a file exists.
class DotHelp : public HelpDocumentation, public ::testing::WithParamInterface<const char *>
{
};

// The file is created in a fresh folder that is then made the resource folder, so the refusal
// cannot come from a missing file.
TEST_P(DotHelp, ANameBeginningWithADotIsNotOpened)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString name = QString::fromUtf8(GetParam());
    QFile file(tmp.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv(NS::kResourceDirVariable, QFile::encodeName(tmp.path()));

    NS::ShowHelpDocumentation(QStringLiteral("Help"), nullptr, name);
    EXPECT_TRUE(dialogs.opened.empty());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("warning"));
    // The warning quotes the name exactly as it was given.
    EXPECT_EQ(dialogs.boxes[0].text, failureText(name));
}

INSTANTIATE_TEST_SUITE_P(Names, DotHelp,
                         ::testing::Values(".manual.html", "..manual.html", ".htaccess"));

TEST_F(HelpDocumentation, ADesktopThatRefusesTheDocumentIsReported)
{
    dialogs.openSucceeds = false;
    NS::ShowHelpDocumentation(QStringLiteral("Help"), nullptr, QStringLiteral("manual.html"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text,
              failureText(QUrl::fromLocalFile(QDir(kResources).filePath(QStringLiteral("manual.html"))).toString()));
}

TEST_F(HelpDocumentation, LaunchingNeedsAnExistingLocalFile)
{
    const QString manual = QDir(kResources).filePath(QStringLiteral("manual.html"));
    // Only a file URL of an existing file is opened. The https URL, the URL of a missing file and
    // the empty string all return false without opening anything, so exactly one open is recorded.
    EXPECT_TRUE(NS::LaunchHelpSystem(QUrl::fromLocalFile(manual).toString()));
    EXPECT_FALSE(NS::LaunchHelpSystem(QStringLiteral("https://localhost/manual.html")));
    EXPECT_FALSE(NS::LaunchHelpSystem(QUrl::fromLocalFile(manual + QStringLiteral(".gone")).toString()));
    EXPECT_FALSE(NS::LaunchHelpSystem(QString()));
    EXPECT_EQ(dialogs.opened.size(), 1u);

    // A count of zero or a null array is a parameter error, and nothing is opened.
    EXPECT_EQ(NS::FinderLaunch(0, &manual), NS::kParamErr);
    EXPECT_EQ(NS::FinderLaunch(1, nullptr), NS::kParamErr);
    const QString paths[] = {manual, manual + QStringLiteral(".gone"), manual};
    // The paths are opened in order, and the first missing one stops the run: the first path is
    // opened, the second gives kFileNotFound, and the third is never tried.
    EXPECT_EQ(NS::FinderLaunch(3, paths), NS::kFileNotFound);
    EXPECT_EQ(dialogs.opened.size(), 2u); // the first was opened, the rest not tried
    dialogs.openSucceeds = false;
    // The path exists, but the desktop refuses to open it, which gives kLaunchFailed rather than
    // kFileNotFound.
    EXPECT_EQ(NS::FinderLaunch(1, paths), NS::kLaunchFailed);
}

} // namespace
