// The graphic-equaliser curve: band shapes, saturation, bars, and default, copy and paste of the 31 gains.
#include "graphfixture.h"

#include "memapi/tparaminfo.h"
#include "widgets/graphs/cgeqcurve.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>

using namespace graphtest;

namespace {

TEST(GeqCurve, ThirtyOneBandsOfEighteenDecibelsSaturateAtTwentyDecibels)
{
    std::array<std::int16_t, CGEQCurve::kPoints + 1> response{};
    int gains[31];
    std::fill(std::begin(gains), std::end(gains), 180);
    CGEQCurve::addGains(response, gains, 10240, -10240);
    for (int i = 0; i < CGEQCurve::kPoints; ++i)
        EXPECT_LE(response[std::size_t(i)], 10240) << i;
    EXPECT_EQ(response[135], 10240);
    EXPECT_EQ(response[8], 10240);
}

TEST(GeqCurve, ShapesPeakAtTheirGainAndClassesFollowTheGain)
{
    EXPECT_EQ(CGEQCurve::qClass(5), 7);
    EXPECT_EQ(CGEQCurve::qClass(15), 6);
    EXPECT_EQ(CGEQCurve::qClass(-181), 0);
    const std::int16_t *row = CGEQCurve::shapeRow(7 * 24 + 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[2 + CGEQCurve::kPoints - row[1] - 1], 512);
    std::array<std::int16_t, CGEQCurve::kPoints + 1> response{};
    int gains[31] = {};
    gains[0] = 60;
    CGEQCurve::addGains(response, gains, 10240, -10240);
    EXPECT_EQ(response[0], 6 * 512) << "band 0 is centred on the first point";
    EXPECT_GT(response[1], 0);
}

class GeqBound : public GraphFixture
{
protected:
    void SetUp() override
    {
        GraphFixture::SetUp();
        curve.setMemAPI(m_api);
        curve.setMemAPIaddress(short(Lib::kGEQ), short(Lib::P_kGEQ::kGEQGain1), 2);
    }
    int gain(int k) { return value(Lib::kGEQ, short(Lib::P_kGEQ::kGEQGain1 + k), 2); }
    CGEQCurve curve;
};

TEST_F(GeqBound, CopyThenPasteTransfersAllGainsAndAShortStreamChangesNothing)
{
    for (int k = 0; k < 31; ++k)
        ASSERT_EQ(set(Lib::kGEQ, short(Lib::P_kGEQ::kGEQGain1 + k), 2, 10 * (k - 15)), S_OK);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        curve.process(reinterpret_cast<const quint8 *>(&out), TMemProxyBasic::kCopy, 0);
    }
    ASSERT_EQ(bytes.size(), 31 * TParamInfo::kStreamSize);
    CGEQCurve other;
    other.setMemAPI(m_api);
    other.setMemAPIaddress(short(Lib::kGEQ), short(Lib::P_kGEQ::kGEQGain1), 5);
    QByteArray shortBytes = bytes.left(10 * TParamInfo::kStreamSize);
    {
        QDataStream in(shortBytes);
        other.process(reinterpret_cast<const quint8 *>(&in), TMemProxyBasic::kPaste, 0);
    }
    for (int k = 0; k < 31; ++k)
        EXPECT_EQ(value(Lib::kGEQ, short(Lib::P_kGEQ::kGEQGain1 + k), 5), 0) << k;
    {
        QDataStream in(bytes);
        other.process(reinterpret_cast<const quint8 *>(&in), TMemProxyBasic::kPaste, 0);
    }
    for (int k = 0; k < 31; ++k)
        EXPECT_EQ(value(Lib::kGEQ, short(Lib::P_kGEQ::kGEQGain1 + k), 5), 10 * (k - 15)) << k;
    EXPECT_EQ(value(Lib::kGEQ, Lib::P_kGEQ::kGEQLimitType, 5), value(Lib::kGEQ, Lib::P_kGEQ::kGEQLimitType, 2));
}

TEST_F(GeqBound, DefaultTouchesOnlyTheGains)
{
    ASSERT_EQ(set(Lib::kGEQ, Lib::P_kGEQ::kGEQGain1, 2, 120), S_OK);
    ASSERT_EQ(set(Lib::kGEQ, Lib::P_kGEQ::kGEQLimitType, 2, 1), S_OK);
    const int limit = value(Lib::kGEQ, Lib::P_kGEQ::kGEQLimitType, 2);
    curve.process(nullptr, TMemProxyBasic::kDefault, 0);
    EXPECT_EQ(gain(0), api().MAPI_getIndParamDefault(Lib::kGEQ, Lib::P_kGEQ::kGEQGain1, 2, false));
    EXPECT_NE(gain(0), 120);
    EXPECT_EQ(value(Lib::kGEQ, Lib::P_kGEQ::kGEQLimitType, 2), limit);
}

} // namespace
