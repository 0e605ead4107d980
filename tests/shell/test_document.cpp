// The document in the host's stream: length and session written and read back, bounds, short reads and writes, the dirty flag, a load before connection.
#include "fakehost.h"
#include "shellfixture.h"

#include "console/engine/librarymapnames_p.h"
#include "memapi/iclientservices.h"
#include "memapi/imemapi.h"
#include "shell/compaggregates_p.h"
#include "shell/documentstream.h"
#include "utilities/tdocusaveload.h"

#include <QtCore/QDataStream>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

using namespace shelltest;
namespace Lib = NS_LibMap;
using NS_DocumentStream::kDocumentPending;
using NS_DocumentStream::kMaxDocumentBytes;

namespace {

// Builds the document form's four-byte length prefix, most significant byte first: be32(3) gives
// 00 00 00 03.
QByteArray be32(std::uint32_t value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// The host's stream in memory: reads from `data` at `pos`, appends what is written to `written`.
// Faults on request: reads of at most `perRead` bytes, a failing read, the n-th write failing or
// taking one byte less than handed.
class TMemoryStream : public IStream
{
public:
    explicit TMemoryStream(QByteArray bytes = {}) : data(std::move(bytes)) {}
    // Only IID_IUnknown is answered; any other id nulls *out and returns E_NOINTERFACE.
    HRes QueryInterface(const H_GUID &iid, void **out) override
    {
        *out = iid == IID_IUnknown ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // AddRef and Release only count; the stream lives on the test's stack and nothing is freed at
    // zero.
    std::uint32_t AddRef() override { return std::uint32_t(++uses); }
    std::uint32_t Release() override { return std::uint32_t(--uses); }
    // The requested count is recorded before any fault, so a test can check the largest piece the
    // reader ever asked for, even on a failing read.
    HRes Read(void *buffer, std::uint32_t count, std::uint32_t *read) override
    {
        largestRead = std::max(largestRead, count);
        *read = 0;
        // An injected failure returns with *read already zero and pos unmoved.
        if (readFailure != S_OK)
            return readFailure;
        // n is the smallest of the request, the per-read cap and what remains. With 9 bytes, pos
        // 4, perRead 2 and a request of 5, n is 2.
        const auto n = std::uint32_t(std::min<qsizetype>({qsizetype(count), qsizetype(perRead), data.size() - pos}));
        std::memcpy(buffer, data.constData() + pos, n);
        pos += n;
        *read = n;
        // A short read answers 1 rather than a failure code, so a reader must go by *read. The
        // tests that read in pieces still succeed this way.
        return n < count ? 1 : S_OK;
    }
    HRes Write(const void *buffer, std::uint32_t count, std::uint32_t *written) override
    {
        // Every call is counted, failing ones included, so failingWrite 1 hits the length prefix
        // and 2 hits the session that follows it.
        ++writes;
        *written = 0;
        if (writes == failingWrite)
            return E_ABORT;
        // A short write keeps one byte fewer yet still answers S_OK; only *written shows it. The
        // count > 0 test stops 0 - 1 from wrapping to the largest count.
        const std::uint32_t n = writes == shortWrite && count > 0 ? count - 1 : count;
        this->written.append(static_cast<const char *>(buffer), qsizetype(n));
        *written = n;
        return S_OK;
    }

    QByteArray data;
    qsizetype pos = 0;
    QByteArray written;
    // The default cap is unlimited, so each read takes all it asks for up to the end of the data.
    std::uint32_t perRead = std::numeric_limits<std::uint32_t>::max();
    HRes readFailure = S_OK;
    int writes = 0;
    int failingWrite = 0; // 1: the length, 2: the session
    int shortWrite = 0;
    std::uint32_t largestRead = 0;
    int uses = 0;
};

// --- the stream form alone ------------------------------------------------------------------

struct ReadCase
{
    const char *name;
    QByteArray bytes;
    std::uint32_t perRead;
    HRes expected;
    QByteArray session; // on success
    qsizetype consumed; // bytes taken from the stream
};

class ReadDocument : public ::testing::TestWithParam<ReadCase>
{
};

// The session starts as "kept" and must still be "kept" after any failure, so readDocument
// replaces it only once every stated byte has arrived. consumed checks that nothing past the
// stated length is read.
TEST_P(ReadDocument, TakesTheStatedLengthOrRefusesAndKeepsTheOldSession)
{
    const ReadCase &c = GetParam();
    TMemoryStream stream(c.bytes);
    stream.perRead = c.perRead;
    QByteArray session("kept");
    EXPECT_EQ(NS_DocumentStream::readDocument(&stream, session), c.expected);
    EXPECT_EQ(session, c.expected == S_OK ? c.session : QByteArray("kept"));
    EXPECT_EQ(stream.pos, c.consumed);
}

// A per-read cap that never binds: each read delivers everything asked that is left.
constexpr std::uint32_t kAll = std::numeric_limits<std::uint32_t>::max();

// inPieces reads 4 + 5 bytes two at a time and leaves the trailing "xx", ending at pos 9. A length
// of exactly kMaxDocumentBytes is accepted, so its 3 bytes are consumed (pos 7). One more stops
// right after the prefix (pos 4), and so does 0xFFFFFFFF. A two-byte prefix consumes both bytes
// and fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDocument,
    ::testing::Values(
        ReadCase{"whole", be32(3) + "abc", kAll, S_OK, "abc", 7},
        ReadCase{"emptySession", be32(0), kAll, S_OK, "", 4},
        ReadCase{"inPiecesAndNothingPastIt", be32(5) + "hello" + "xx", 2, S_OK, "hello", 9},
        ReadCase{"noLength", QByteArray(), kAll, E_FAIL, "", 0},
        ReadCase{"shortLength", QByteArray(2, '\0'), kAll, E_FAIL, "", 2},
        ReadCase{"shortSession", be32(10) + "abcde", kAll, E_FAIL, "", 9},
        ReadCase{"theLimitStatedButNotThere", be32(kMaxDocumentBytes) + "abc", kAll, E_FAIL, "", 7},
        ReadCase{"aboveTheLimitReadNoFurther", be32(kMaxDocumentBytes + 1) + "abc", kAll, E_FAIL, "", 4},
        ReadCase{"largestLengthReadNoFurther", be32(0xFFFFFFFFu) + "abc", kAll, E_FAIL, "", 4}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

// With the largest allowed length stated but only 3 bytes there, no single request may exceed 1
// MiB. The reader takes the data in bounded pieces instead of sizing its buffer by the stated
// length.
TEST(ReadDocumentMemory, AStatedLengthIsNotTakenOnTrust)
{
    TMemoryStream stream(be32(kMaxDocumentBytes) + "abc");
    QByteArray session;
    EXPECT_EQ(NS_DocumentStream::readDocument(&stream, session), E_FAIL);
    EXPECT_LE(stream.largestRead, 1024u * 1024u) << "memory follows what the stream delivers";
}

// The warning a refused document leaves on stderr names where the stream really ended.
struct EndedCase
{
    const char *name;
    QByteArray bytes;
    std::uint32_t perRead;
    const char *expected;
};

void PrintTo(const EndedCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReadDocumentWarning : public ::testing::TestWithParam<EndedCase>
{
};

// Global because a Qt message handler is a plain function with no context pointer to carry a list.
QStringList g_warnings;

void collectWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Only warnings are kept, so debug or info output from the reader cannot change the count
    // checked below.
    if (type == QtWarningMsg)
        g_warnings.append(text);
}

TEST_P(ReadDocumentWarning, NamesWhereTheDataEnded)
{
    const EndedCase &c = GetParam();
    TMemoryStream stream(c.bytes);
    stream.perRead = c.perRead;
    QByteArray session;
    g_warnings.clear();
    // The handler is installed around the one call and the previous one restored at once, so only
    // this read's warnings are collected.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarning);
    const HRes result = NS_DocumentStream::readDocument(&stream, session);
    qInstallMessageHandler(previous);
    EXPECT_EQ(result, E_FAIL);
    // Exactly one warning per refused document; a second message would stop the test before the
    // text is compared.
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_EQ(g_warnings.front(), QString::fromLatin1(c.expected));
}

// The count in each message is the total the stream delivered across all reads: 5 when read two
// bytes at a time, 65537 when the data runs past 65536 bytes, and 0 when only the prefix is
// present.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDocumentWarning,
    ::testing::Values(
        EndedCase{"hundredOfTheLimit", be32(kMaxDocumentBytes) + QByteArray(100, 'x'), kAll,
                  "Document refused: the stream ended after 100 of 16777216 bytes"},
        EndedCase{"inPieces", be32(10) + "abcde", 2, "Document refused: the stream ended after 5 of 10 bytes"},
        EndedCase{"pastTheFirstChunk", be32(70000) + QByteArray(65537, 'x'), kAll,
                  "Document refused: the stream ended after 65537 of 70000 bytes"},
        EndedCase{"nothingAfterTheLength", be32(3), kAll, "Document refused: the stream ended after 0 of 3 bytes"}),
    [](const ::testing::TestParamInfo<EndedCase> &info) { return std::string(info.param.name); });

TEST(ReadDocumentErrors, AReadFailureIsReturnedAsItCame)
{
    TMemoryStream stream(be32(3) + "abc");
    stream.readFailure = E_ABORT;
    QByteArray session;
    EXPECT_EQ(NS_DocumentStream::readDocument(&stream, session), E_ABORT);
    EXPECT_EQ(NS_DocumentStream::readDocument(nullptr, session), E_FAIL);
}

struct WriteCase
{
    const char *name;
    int failingWrite;
    int shortWrite;
    HRes expected;
};

class WriteDocument : public ::testing::TestWithParam<WriteCase>
{
};

// A failing write's own code (E_ABORT) is returned. A short write, though it answered S_OK,
// becomes E_FAIL. Only a whole success is checked byte for byte: the prefix 00000003, then "abc".
TEST_P(WriteDocument, SucceedsOnlyWhenBothWritesAreTakenWhole)
{
    const WriteCase &c = GetParam();
    TMemoryStream stream;
    stream.failingWrite = c.failingWrite;
    stream.shortWrite = c.shortWrite;
    EXPECT_EQ(NS_DocumentStream::writeDocument(&stream, "abc"), c.expected);
    if (c.expected == S_OK) {
        EXPECT_EQ(stream.written, QByteArray::fromHex("00000003") + "abc");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteDocument,
                         ::testing::Values(WriteCase{"whole", 0, 0, S_OK},
                                           WriteCase{"lengthFails", 1, 0, E_ABORT},
                                           WriteCase{"sessionFails", 2, 0, E_ABORT},
                                           WriteCase{"lengthShort", 0, 1, E_FAIL},
                                           WriteCase{"sessionShort", 0, 2, E_FAIL}),
                         [](const ::testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

// A session one byte past the limit is refused before any write, so the stream receives not even
// the length prefix.
TEST(WriteDocumentLimit, ASessionAboveTheLimitIsNotWritten)
{
    TMemoryStream stream;
    EXPECT_EQ(NS_DocumentStream::writeDocument(&stream, QByteArray(qsizetype(kMaxDocumentBytes) + 1, 'x')), E_FAIL);
    EXPECT_EQ(stream.writes, 0);
}

// --- through the component and the console memory API ----------------------------------------

// A window layout with no window: the terminator of four invalid values.
class EmptyLayoutServices : public IClientServices
{
public:
    HRes CS_mainWidget(QWidget **) override { return E_NOTIMPL; }
    HRes CS_modulePath(IUnknown *, QString &) override { return E_NOTIMPL; }
    HRes CS_iUnk(const QUuid &, IUnknown **) override { return E_NOTIMPL; }
    HRes CS_isEditorOpened(const QUuid &, int, QWidget **) override { return E_NOTIMPL; }
    HRes CS_reparent(QWidget *, QWidget *, const QPoint &, bool) override { return E_NOTIMPL; }
    HRes CS_openEditor(const QUuid &, int, QWidget **, const QRect *, bool) override { return E_NOTIMPL; }
    HRes CS_closeEditor(QWidget *) override { return E_NOTIMPL; }
    HRes CS_reopenDefaultEditors(bool) override { return E_NOTIMPL; }
    HRes CS_menuObject(const QString &, QMenu **) override { return E_NOTIMPL; }
    HRes CS_menuObjectFromID(int, QMenu **) override { return E_NOTIMPL; }
    HRes CS_activeWindow(QWidget **) override { return E_NOTIMPL; }
    HRes CS_updatePortInformation() override { return E_NOTIMPL; }
    HRes CS_closeParent() override { return E_NOTIMPL; }
    HRes CS_showHelp(const QString &) override { return E_NOTIMPL; }
    // Saves an empty layout as four null QVariants, the form CS_loadViaStream below expects.
    HRes CS_saveViaStream(QDataStream &stream) override
    {
        stream << QVariant() << QVariant() << QVariant() << QVariant();
        return S_OK;
    }
    HRes CS_loadViaStream(QDataStream &stream) override
    {
        // Each call is counted, so tests can tell whether a load got as far as the window layout
        // section.
        ++loads;
        QVariant v[4];
        stream >> v[0] >> v[1] >> v[2] >> v[3];
        // Succeeds only when all four values were read without a stream error and the first is
        // invalid, as this class's own save writes them.
        return stream.status() == QDataStream::Ok && !v[0].isValid() ? S_OK : E_FAIL;
    }
    CompIMPInitialise *CS_compInitialize() override { return nullptr; }
    void *CS_queryInterface(const QUuid &) override { return nullptr; }
    int loads = 0;
};

// Each test gets a fresh component and its IPersistStream before any connection, so tests can call
// Save, Load and IsDirty in the unconnected state first.
class HostDocument : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        component = newComponent();
        ASSERT_NE(component, nullptr);
        void *out = nullptr;
        ASSERT_EQ(component->QueryInterface(IID_IPersistStream, &out), S_OK);
        persist = static_cast<IPersistStream *>(out);
    }
    void TearDown() override
    {
        // TearDown releases the interface first, then disconnects, then releases the component
        // through releaseAndSettle. MPDisconnect runs even for tests that never connected.
        persist->Release();
        component->MPDisconnect();
        releaseAndSettle(component);
        ShellFixture::TearDown();
    }
    HRes connect()
    {
        std::uint32_t flags = 0x40;
        return component->MPConnect(&host, &output, MPINIT_NORMAL, 0, &flags);
    }
    IMemAPI &api() const { return *component->memAPI(); }
    // The window layout section through a stand-in whose layout is empty.
    void useEmptyLayout()
    {
        ASSERT_EQ(api().MAPI_associate(api().MAPI_ioProxy(0), api().MAPI_prefs(), 0, &layout), S_OK);
    }
    int fader() const { return api().MAPI_getIndParam(Lib::kInputFader, 0, 5, false); }
    void setFader(int value)
    {
        // The value is read back after setting it, so later comparisons start from a known fader
        // value.
        ASSERT_EQ(api().MAPI_setIndParam(Lib::kInputFader, 0, 5, value, 0x1FFF, IMemAPI::kPostNone), S_OK);
        ASSERT_EQ(fader(), value);
    }
    // A document of the session with the fader at `value`.
    QByteArray documentWithFader(int value)
    {
        setFader(value);
        TMemoryStream stream;
        // EXPECT rather than ASSERT: a failed save is recorded but still returns whatever was
        // written. The bytes include the length prefix, ready for Load.
        EXPECT_EQ(persist->Save(&stream, true), S_OK);
        return stream.written;
    }

    FakeHost host;
    FakeOutput output;
    EmptyLayoutServices layout;
    CompIMPInitialise *component = nullptr;
    IPersistStream *persist = nullptr;
};

TEST_F(HostDocument, GetSizeMaxAnswers16MiB)
{
    // The answer, 16777216, is the limit named in the reader's refusal warnings; a null pointer
    // gives E_FAIL.
    ULARGE_INTEGER size;
    EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, 16777216u);
    EXPECT_EQ(persist->GetSizeMax(nullptr), E_FAIL);
}

TEST_F(HostDocument, IsDirtyFollowsTheSessionDocumentsFlag)
{
    // IsDirty answers S_OK for dirty and E_FAIL both for clean and when there is no memory API to
    // ask.
    EXPECT_EQ(persist->IsDirty(), E_FAIL) << "no memory API yet";
    ASSERT_EQ(connect(), S_OK);
    auto *document = dynamic_cast<NS_Utilities::TDocuSaveLoad *>(api().MAPI_qself());
    ASSERT_NE(document, nullptr);
    // The session document's flag and component->setDocumentDirty are one state: each side's
    // change shows through the other and through IsDirty.
    document->DSL_setDocumentDirty(true);
    EXPECT_TRUE(document->DSL_documentDirty());
    EXPECT_EQ(persist->IsDirty(), S_OK);
    component->setDocumentDirty(false);
    EXPECT_FALSE(document->DSL_documentDirty());
    EXPECT_EQ(persist->IsDirty(), E_FAIL);
    component->setDocumentDirty(true);
    EXPECT_EQ(persist->IsDirty(), S_OK);
}

TEST_F(HostDocument, SaveWritesTheBigEndianLengthAndTheSessionAndMarksItClean)
{
    ASSERT_EQ(connect(), S_OK);
    useEmptyLayout();
    component->setDocumentDirty(true);
    TMemoryStream stream;
    ASSERT_EQ(persist->Save(&stream, true), S_OK);
    // More than 12 bytes guarantees a prefix plus the eight bytes compared next. The prefix must
    // equal the total minus its own four bytes.
    ASSERT_GT(stream.written.size(), 12);
    EXPECT_EQ(qFromBigEndian<std::uint32_t>(stream.written.constData()), std::uint32_t(stream.written.size() - 4));
    EXPECT_EQ(stream.written.mid(4, 8), QByteArray::fromHex("000000030000003A")) << "the editor file's version record";
    EXPECT_EQ(persist->IsDirty(), E_FAIL);

    component->setDocumentDirty(true);
    TMemoryStream again;
    // With false the bytes are identical to the first save, but the dirty flag set just before
    // stays set.
    ASSERT_EQ(persist->Save(&again, false), S_OK);
    EXPECT_EQ(again.written, stream.written);
    EXPECT_EQ(persist->IsDirty(), S_OK) << "not asked to clear the flag";
}

TEST_F(HostDocument, SaveAndLoadAnswerFailureWithoutWhatTheyNeed)
{
    TMemoryStream stream(be32(0));
    // Before connection a valid stream is not enough: Save fails for lack of a memory API. After
    // connecting, a null stream fails for both calls.
    EXPECT_EQ(persist->Save(&stream, true), E_FAIL) << "no memory API yet";
    ASSERT_EQ(connect(), S_OK);
    EXPECT_EQ(persist->Save(nullptr, true), E_FAIL);
    EXPECT_EQ(persist->Load(nullptr), E_FAIL);
}

class HostDocumentFailingWrite : public HostDocument, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(HostDocumentFailingWrite, LeavesTheDocumentDirty)
{
    const WriteCase &c = GetParam();
    ASSERT_EQ(connect(), S_OK);
    useEmptyLayout();
    component->setDocumentDirty(true);
    TMemoryStream stream;
    stream.failingWrite = c.failingWrite;
    stream.shortWrite = c.shortWrite;
    EXPECT_EQ(persist->Save(&stream, true), c.expected);
    // The dirty flag is cleared only after both writes are taken whole. Any failing or short write
    // leaves it set, with the same codes as the stream-level cases.
    EXPECT_EQ(persist->IsDirty(), S_OK) << "the host does not hold the whole document";
}

INSTANTIATE_TEST_SUITE_P(Cases, HostDocumentFailingWrite,
                         ::testing::Values(WriteCase{"lengthFails", 1, 0, E_ABORT},
                                           WriteCase{"sessionFails", 2, 0, E_ABORT},
                                           WriteCase{"lengthShort", 0, 1, E_FAIL},
                                           WriteCase{"sessionShort", 0, 2, E_FAIL}),
                         [](const ::testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

TEST_F(HostDocument, LoadRestoresTheSavedSession)
{
    ASSERT_EQ(connect(), S_OK);
    useEmptyLayout();
    // The document is saved at 700 and the fader then moved to 100, so reading 700 afterwards can
    // only come from Load.
    const QByteArray document = documentWithFader(700);
    setFader(100);
    TMemoryStream stream(document);
    EXPECT_EQ(persist->Load(&stream), S_OK);
    EXPECT_EQ(fader(), 700);
    EXPECT_EQ(layout.loads, 1) << "the window layout section reached the client services";
    // Load consumes exactly the framed document and no further.
    EXPECT_EQ(stream.pos, document.size());
}

struct RefusedCase
{
    const char *name;
    QByteArray bytes;
};

class HostDocumentRefused : public HostDocument, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(HostDocumentRefused, ChangesNothing)
{
    ASSERT_EQ(connect(), S_OK);
    useEmptyLayout();
    // Every refused input must leave the fader at 100 and the layout services untouched, so
    // nothing of a session is applied unless the whole document is accepted.
    setFader(100);
    TMemoryStream stream(GetParam().bytes);
    EXPECT_EQ(persist->Load(&stream), E_FAIL);
    EXPECT_EQ(fader(), 100);
    EXPECT_EQ(layout.loads, 0);
}

// notASession is well framed (8 bytes stated and present) but its content is refused by the
// session loader. shortSession states 100 bytes and holds 8, aboveTheLimit states one byte past
// the limit, and shortLength has only two of the prefix's four bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostDocumentRefused,
    ::testing::Values(RefusedCase{"notASession", be32(8) + QByteArray::fromHex("0000000300000002")},
                      RefusedCase{"shortSession", be32(100) + QByteArray::fromHex("000000030000003A")},
                      RefusedCase{"aboveTheLimit", be32(kMaxDocumentBytes + 1) + QByteArray(16, '\0')},
                      RefusedCase{"shortLength", QByteArray::fromHex("0000")}),
    [](const ::testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.name); });

// The document comes from a second component in the same process. Its fader is first checked not
// to be 700, so the later 700 can only come from the document.
TEST_F(HostDocument, ALoadBeforeTheConnectionIsKeptAndLoadedByMPConnect)
{
    // The document of another session (same process, same settings folder).
    QByteArray document;
    {
        CompIMPInitialise *other = newComponent();
        std::uint32_t flags = 0x40;
        FakeHost otherHost;
        FakeOutput otherOutput;
        ASSERT_EQ(other->MPConnect(&otherHost, &otherOutput, MPINIT_NORMAL, 0, &flags), S_OK);
        IMemAPI *otherApi = other->memAPI();
        ASSERT_EQ(otherApi->MAPI_associate(otherApi->MAPI_ioProxy(0), otherApi->MAPI_prefs(), 0, &layout), S_OK);
        ASSERT_NE(otherApi->MAPI_getIndParam(Lib::kInputFader, 0, 5, false), 700) << "a new session's fader";
        ASSERT_EQ(otherApi->MAPI_setIndParam(Lib::kInputFader, 0, 5, 700, 0x1FFF, IMemAPI::kPostNone), S_OK);
        void *out = nullptr;
        ASSERT_EQ(other->QueryInterface(IID_IPersistStream, &out), S_OK);
        TMemoryStream saved;
        EXPECT_EQ(static_cast<IPersistStream *>(out)->Save(&saved, true), S_OK);
        static_cast<IPersistStream *>(out)->Release();
        other->MPDisconnect();
        releaseAndSettle(other);
        document = saved.written;
    }
    ASSERT_FALSE(document.isEmpty());

    TMemoryStream stream(document);
    // Before connection Load answers kDocumentPending, yet it reads the host's stream to the end
    // during the call. MPConnect then applies the kept document and clears it.
    EXPECT_EQ(persist->Load(&stream), kDocumentPending) << "read, not yet loaded";
    EXPECT_EQ(stream.pos, document.size()) << "the host's stream is read during the call";
    auto *aggregate = static_cast<CompIPersistStream *>(persist);
    EXPECT_TRUE(aggregate->hasPendingDocument());

    ASSERT_EQ(connect(), S_OK);
    EXPECT_FALSE(aggregate->hasPendingDocument());
    EXPECT_EQ(fader(), 700) << "MPConnect loaded the kept document";
    // With the same client services, a load of the same document now answers the same.
    setFader(100);
    TMemoryStream direct(document);
    // pendingLoadResult keeps what MPConnect's load answered; a direct load of the same bytes must
    // answer the same.
    EXPECT_EQ(persist->Load(&direct), aggregate->pendingLoadResult());
    EXPECT_EQ(fader(), 700);
    EXPECT_NE(aggregate->pendingLoadResult(), kDocumentPending);
}

TEST_F(HostDocument, ARefusedDocumentBeforeTheConnectionLoadsNothingAndSaysSo)
{
    // This frame is complete, so before connection it is kept as pending. Its content's refusal
    // shows only after MPConnect, in pendingLoadResult as E_FAIL.
    TMemoryStream stream(be32(8) + QByteArray::fromHex("0000000300000002"));
    EXPECT_EQ(persist->Load(&stream), kDocumentPending);
    ASSERT_EQ(connect(), S_OK);
    auto *aggregate = static_cast<CompIPersistStream *>(persist);
    EXPECT_EQ(aggregate->pendingLoadResult(), E_FAIL);
    EXPECT_FALSE(aggregate->hasPendingDocument());
}

TEST_F(HostDocument, ABadFrameBeforeTheConnectionIsRefusedAtOnceAndNothingIsKept)
{
    // A frame that states 100 bytes but holds 5 is refused at once with E_FAIL, even before
    // connection, and nothing is kept.
    TMemoryStream stream(be32(100) + "short");
    EXPECT_EQ(persist->Load(&stream), E_FAIL);
    EXPECT_FALSE(static_cast<CompIPersistStream *>(persist)->hasPendingDocument());
}

TEST_F(HostDocument, ALoadOnAHostThreadBeforeTheConnectionIsKeptTheSame)
{
    TMemoryStream stream(be32(8) + QByteArray::fromHex("0000000300000002"));
    HRes answer = S_OK;
    // The load runs on another thread and is joined before any check. Its result must be the same
    // pending answer, and after connecting the refused content shows as E_FAIL.
    std::thread host([&] { answer = persist->Load(&stream); });
    host.join();
    EXPECT_EQ(answer, kDocumentPending) << "read on the calling thread, nothing posted";
    auto *aggregate = static_cast<CompIPersistStream *>(persist);
    EXPECT_TRUE(aggregate->hasPendingDocument());
    ASSERT_EQ(connect(), S_OK);
    EXPECT_EQ(aggregate->pendingLoadResult(), E_FAIL);
}

} // namespace
