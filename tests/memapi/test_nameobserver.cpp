// Tests of the name observer: packing, write-back under suspension, registered keys and coalesced updates.
#include "testhelpers.h"
#include "testmemapi.h"

#include "memapi/tnameobserver.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The text, which group of four characters to pack, and the expected 32-bit value.
struct PackCase
{
    QString text;
    int paramIndex;
    std::uint32_t value;
};

class NamePacking : public ::testing::TestWithParam<PackCase>
{
};

// Parameter i takes characters 4i to 4i+3, the first in the top byte, and pads missing ones with
// 0x20. "MIX" at 0 gives 0x4D495820, while groups 1 and 3 are pure padding. "ABCDEFGH" at 1 takes
// "EFGH". U+20AC packs as 0, while U+00E9 keeps its single byte, 0xE9.
TEST_P(NamePacking, FourCharactersPerParameterFirstInTheTopByte)
{
    EXPECT_EQ(TNameObserver::packName(GetParam().text, GetParam().paramIndex), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, NamePacking,
                         ::testing::Values(PackCase{QStringLiteral("MIX"), 0, 0x4D495820u},
                                           PackCase{QStringLiteral("MIX"), 1, 0x20202020u},
                                           PackCase{QStringLiteral("MIX"), 3, 0x20202020u},
                                           PackCase{QStringLiteral("ABCDEFGH"), 1, 0x45464748u},
                                           PackCase{QString(), 0, 0x20202020u},
                                           PackCase{QStringLiteral("A\u20ACC"), 0, 0x41004320u},
                                           PackCase{QStringLiteral("\u00E9t\u00E9"), 0, 0xE974E920u}));

struct UnpackCase
{
    std::vector<std::int32_t> values;
    QString text;
};

class NameUnpacking : public ::testing::TestWithParam<UnpackCase>
{
};

// Each value gives up to four characters from the top byte down and stops at its first zero byte,
// then the next value continues. {0x41004243, 0x44454647} gives "A" then "DEFG". A zero top byte
// gives nothing, and padding spaces are kept.
TEST_P(NameUnpacking, EachParameterEndsAtAZeroByte)
{
    const auto &v = GetParam().values;
    EXPECT_EQ(TNameObserver::unpackName(v.data(), int(v.size())), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, NameUnpacking,
                         ::testing::Values(UnpackCase{{0x4D495820}, QStringLiteral("MIX ")},
                                           UnpackCase{{0x41004243, 0x44454647}, QStringLiteral("ADEFG")},
                                           UnpackCase{{0x41004320, 0x20202020}, QStringLiteral("A    ")},
                                           UnpackCase{{0x00414243}, QString()},
                                           UnpackCase{{std::int32_t(0xE974E920u)}, QStringLiteral("\u00E9t\u00E9 ")}));

// An observer bound to element 2, param `first` on channel 1 of a fresh API without a worker.
class NameObserver : public ::testing::Test
{
protected:
    // The long or short size decides how many parameters the observer covers. MAPI_assignServer
    // then binds it to channel 1, after which its keys are registered.
    TNameObserver *makeObserver(bool isLong, int firstParam = 0)
    {
        auto *observer = new TNameObserver(&owner, QStringLiteral("2/%1").arg(firstParam), 0,
                                           isLong ? TNameObserver::kLongNameChars : TNameObserver::kShortNameChars);
        api.MAPI_assignServer(observer, 1);
        return observer;
    }
    // Reads count consecutive parameters from first, as stored in the API.
    std::vector<std::int32_t> values(int first, int count)
    {
        std::vector<std::int32_t> v;
        for (int i = 0; i < count; ++i)
            v.push_back(api.MAPI_getIndParam(2, short(first + i), 1, false));
        return v;
    }
    TestMemAPI api{4, 16, 4};
    QObject owner;
};

// "MIX" becomes four writes from param 3 with padding. Each write is made with the suspension
// count at 1, and the suspension is lifted afterwards. Both nameChange overloads emit once, the
// bool being false. Setting the same text again writes and emits nothing, and getName keeps the
// text unpadded.
TEST_F(NameObserver, LongNameWritesFourPaddedParametersUnderSuspensionAndEmitsOnce)
{
    TNameObserver *observer = makeObserver(true, 3);
    // Drains the notice posted on connecting, so the spies count only what setName causes.
    QCoreApplication::sendPostedEvents(); // the notice posted by connecting
    QSignalSpy both(observer, qOverload<bool, const QString &>(&TNameObserver::nameChange));
    QSignalSpy text(observer, qOverload<const QString &>(&TNameObserver::nameChange));
    const int before = api.setCalls();
    observer->setName(false, QStringLiteral("MIX"));
    EXPECT_EQ(api.setCalls() - before, 4);
    EXPECT_EQ(values(3, 4), (std::vector<std::int32_t>{0x4D495820, 0x20202020, 0x20202020, 0x20202020}));
    for (int s : api.suspendedAtWrite())
        EXPECT_EQ(s, 1);
    EXPECT_EQ(api.MAPI_suspended(), E_FAIL);
    ASSERT_EQ(both.count(), 1);
    EXPECT_FALSE(both.at(0).at(0).toBool());
    EXPECT_EQ(both.at(0).at(1).toString(), QStringLiteral("MIX"));
    EXPECT_EQ(text.count(), 1);

    observer->setLongName(QStringLiteral("MIX")); // unchanged: nothing
    EXPECT_EQ(api.setCalls() - before, 4);
    EXPECT_EQ(text.count(), 1);
    EXPECT_EQ(observer->getName(), QStringLiteral("MIX"));
}

// A long observer ignores setShortName, so nothing is written and its name stays empty. A short
// observer writes one parameter for a short name. A long name on it still writes four parameters
// from 8, with "CHANNEL ONE" padded to 16 characters.
TEST_F(NameObserver, ShortNamesOnlyForShortObserversButLongNamesForAll)
{
    TNameObserver *longObserver = makeObserver(true, 0);
    const int before = api.setCalls();
    longObserver->setShortName(QStringLiteral("AB"));
    EXPECT_EQ(api.setCalls(), before);
    EXPECT_EQ(longObserver->getName(), QString());

    TNameObserver *shortObserver = makeObserver(false, 8);
    shortObserver->setShortName(QStringLiteral("CH1"));
    EXPECT_EQ(api.setCalls() - before, 1);
    EXPECT_EQ(values(8, 1)[0], 0x43483120);
    shortObserver->setLongName(QStringLiteral("CHANNEL ONE"));
    EXPECT_EQ(api.setCalls() - before, 5);
    EXPECT_EQ(values(8, 4), (std::vector<std::int32_t>{0x4348414E, 0x4E454C20, 0x4F4E4520, 0x20202020}));
}

// An observer from param 5 covers four parameters, so only keys 5 to 8 of the 16 are registered.
TEST_F(NameObserver, RegistersTheKeysOfTheParametersItReads)
{
    makeObserver(true, 5);
    for (int p = 0; p < 16; ++p) {
        const bool expected = p >= 5 && p <= 8;
        EXPECT_EQ(api.MAPI_findObserver(IMemAPI::observerKey(2, p, 1)) != nullptr, expected) << "param " << p;
    }
}

// Five hundred refreshes and one kDefault from another thread give, after one drain, a single
// emission of each overload. The text read back is all 16 characters, padding included.
TEST_F(NameObserver, ManyRefreshesFromTheWorkerGiveOneNameChangePair)
{
    TNameObserver *observer = makeObserver(true, 0);
    QCoreApplication::sendPostedEvents();
    QSignalSpy both(observer, qOverload<bool, const QString &>(&TNameObserver::nameChange));
    QSignalSpy text(observer, qOverload<const QString &>(&TNameObserver::nameChange));
    for (int i = 0; i < 4; ++i)
        api.MAPI_setIndParam(2, short(i), 1, std::int32_t(TNameObserver::packName(QStringLiteral("MASTER L"), i)), 0,
                             IMemAPI::kPostNone);
    std::thread worker([&] {
        for (int i = 0; i < 500; ++i)
            observer->process(nullptr, TMemProxyBasic::kRefresh, 0);
        observer->process(nullptr, TMemProxyBasic::kDefault, 0); // other kinds are ignored
    });
    worker.join();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(text.count(), 1);
    EXPECT_EQ(both.count(), 1);
    EXPECT_EQ(text.at(0).at(0).toString(), QStringLiteral("MASTER L        "));
    EXPECT_EQ(observer->getName(), QStringLiteral("MASTER L        "));
}

// A write by another writer, with all flags and kPostSend, reaches the short observer through the
// running worker. waitWithEvents delivers the posted refresh while it waits. The four characters
// read back keep their trailing space.
TEST_F(NameObserver, RefreshesThroughTheWorkerAfterAnotherWriterChangesTheName)
{
    TNameObserver *observer = makeObserver(false, 4);
    QCoreApplication::sendPostedEvents();
    QSignalSpy text(observer, qOverload<const QString &>(&TNameObserver::nameChange));
    api.startTask();
    api.MAPI_setIndParam(2, 4, 1, 0x53543120, TestMemAPI::kAllFlags, IMemAPI::kPostSend);
    ASSERT_TRUE(waitWithEvents([&] { return text.count() >= 1; }));
    EXPECT_EQ(text.last().at(0).toString(), QStringLiteral("ST1 "));
    api.stopTask();
}

// The worker's refreshes of setName's own writes must not add a second emission. Waiting for the
// dirty flags to clear, then stopping the worker, ensures every such refresh is queued before the
// drain. A later change by another writer still emits, padded to 16 characters.
TEST_F(NameObserver, SetNameWithTheWorkerRunningEmitsOnceAndLaterChangesStillArrive)
{
    TNameObserver *observer = makeObserver(true, 0);
    QCoreApplication::sendPostedEvents();
    QSignalSpy both(observer, qOverload<bool, const QString &>(&TNameObserver::nameChange));
    QSignalSpy text(observer, qOverload<const QString &>(&TNameObserver::nameChange));
    api.startTask();
    observer->setName(false, QStringLiteral("MIX"));
    ASSERT_TRUE(waitWithoutEvents([&] {
        return !IMemAPI::MAPI_isTrue(api.MAPI_getElementDirty(2, TestMemAPI::kLcdFlag | TestMemAPI::kSendFlag));
    }));
    api.stopTask(); // every refresh of the written parameters is posted by now
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(both.count(), 1);
    ASSERT_EQ(text.count(), 1);
    EXPECT_EQ(text.at(0).at(0).toString(), QStringLiteral("MIX"));

    api.MAPI_setIndParam(2, 0, 1, std::int32_t(TNameObserver::packName(QStringLiteral("DRUM"), 0)), 0,
                         IMemAPI::kPostNone);
    std::thread([&] { observer->process(nullptr, TMemProxyBasic::kRefresh, 0); }).join();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(text.count(), 2);
    EXPECT_EQ(text.at(1).at(0).toString(), QStringLiteral("DRUM") + QString(12, u' '));
}

// reloadValues emits the stored name even when it equals the last one, so a field that was edited
// but not confirmed gets "KEYS" back.
TEST_F(NameObserver, AnAbortedEditGetsTheStoredNameBackEvenWhenNothingChanged)
{
    QLineEdit edit;
    TNameObserver *observer = TNameObserver::CreateAndConnect(&edit, QStringLiteral("1/0"), true);
    api.MAPI_setIndParam(1, 0, 2, 0x4B455953, 0, IMemAPI::kPostNone);
    api.MAPI_assignServer(observer, 2);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("KEYS"));
    edit.setText(QStringLiteral("typed, then abandoned"));
    observer->reloadValues();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("KEYS"));
}

// CreateAndConnect parents the observer to the edit, takes the first parameter from "1/0" and uses
// four parameters for a long name. Return writes the field, so "DRUMS" spans two parameters.
// Replacing only param 0 leaves "S   " in param 1, so the field shows "KEYSS" and 11 spaces.
TEST_F(NameObserver, LineEditIsWiredBothWays)
{
    QLineEdit edit;
    TNameObserver *observer = TNameObserver::CreateAndConnect(&edit, QStringLiteral("1/0"), true);
    ASSERT_NE(observer, nullptr);
    EXPECT_EQ(observer->parent(), &edit);
    EXPECT_EQ(observer->firstParam(), 0);
    EXPECT_EQ(observer->paramCount(), 4);
    // A null edit gives no observer.
    EXPECT_EQ(TNameObserver::CreateAndConnect(nullptr, QStringLiteral("1/0"), true), nullptr);
    api.MAPI_assignServer(observer, 2);
    QCoreApplication::sendPostedEvents();

    edit.setText(QStringLiteral("DRUMS"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(api.MAPI_getIndParam(1, 0, 2, false), 0x4452554D);
    EXPECT_EQ(api.MAPI_getIndParam(1, 1, 2, false), 0x53202020);

    // A change from elsewhere reaches the field.
    api.MAPI_setIndParam(1, 0, 2, 0x4B455953, 0, IMemAPI::kPostNone);
    observer->reloadValues();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("KEYSS") + QString(11, u' '));

    // A short observer covers a single parameter.
    TNameObserver *shortOne = TNameObserver::CreateAndConnect(&edit, QStringLiteral("1/9"), false);
    EXPECT_EQ(shortOne->paramCount(), 1);
}

} // namespace
