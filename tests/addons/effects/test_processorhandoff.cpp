// The processor add-ons of the plug-in folder behind the effect editor add-on: a unit holding a
// processor opens that processor's window through the effect editor's record, bound to the unit,
// and the window closes when the unit takes another processor. The windows' meters follow their
// unit's meter data as the console sends them.
#include "common/testpaths.h"
#include "processorwindow.h"

#include "console/memapi/tmeterobserverproxy.h"
#include "widgets/graphs/cpixmapmeter.h"

using namespace effecttest;

namespace {

const QUuid kEffectEditor{0xBDCCE7BE, 0x08B7, 0x4E95, 0xA5, 0xB7, 0xA2, 0x96, 0x5B, 0xC8, 0xF3, 0xDD};

struct HandOffCase
{
    const char *processor; // the window name and the effect type's name
    QUuid addOn;
    const char *caption;
    const char *next; // another processor for the same unit
};

// Answers the class identifier of the processor add-on under test.
class Services : public FakeServices
{
public:
    HRes CS_iUnk(const QUuid &id, IUnknown **addOn) override
    {
        if (!processor || id != processorId)
            return E_FAIL;
        *addOn = processor;
        return S_OK;
    }
    QUuid processorId;
    IGenericEditorPluginInterface *processor = nullptr;
};

class HandOff : public EffectFixture, public ::testing::WithParamInterface<HandOffCase>
{
protected:
    void TearDown() override
    {
        delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        addOns.reset();
        EffectFixture::TearDown();
    }

    Services services;
    std::unique_ptr<TAddOnList> addOns = std::make_unique<TAddOnList>();
    QPointer<QWidget> w;
};

TEST_P(HandOff, AUnitHoldingTheProcessorOpensItsWindowThroughTheEffectEditor)
{
    const HandOffCase c = GetParam();
    constexpr int kUnit = 4;
    ASSERT_GT(addOns->discover(kalotest::qpath("KALO_PLUGIN_FOLDER")), 0);
    IGenericEditorPluginInterface *effect = addOnOf(*addOns, kEffectEditor);
    IGenericEditorPluginInterface *processor = addOnOf(*addOns, c.addOn);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(processor, nullptr);
    services.processorId = c.addOn;
    services.processor = processor;
    ASSERT_EQ(effect->GP_initialize(&api(), &services), S_OK);
    ASSERT_EQ(processor->GP_initialize(&api(), &services), S_OK);
    IMemAPI::TSymbolQuery symbols[] = {{"kEffect/kEffectUtility", -1, -1}, {nullptr, -1, -1}};
    ASSERT_EQ(api().MAPI_translateSymbolicNames(symbols), S_OK);
    ASSERT_EQ(set(symbols[0].element, symbols[0].param, kUnit, 1), S_OK);
    ASSERT_EQ(set(kEffect, kEffectType, kUnit, console().MAPI_fxTypeName2Index(c.processor, nullptr)), S_OK);

    HRes status = S_OK;
    TGP_Information *info = effect->GP_inforamtion(kUnit + 1, &status);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->delegate, processor);
    EXPECT_EQ(info->classId, c.addOn);
    EXPECT_EQ(*info->title, QLatin1String(c.processor));
    w = processor->GP_create(info->instance > 0 ? info->instance : kUnit + 1, &status);
    ASSERT_NE(w.data(), nullptr);
    ASSERT_EQ(processor->GP_extension(w, nullptr)->EX_postInitialize(&api()), S_OK);
    ASSERT_EQ(processor->GP_selectSubId(w, info->subId), S_OK);
    processor->GP_releaseInformation(info);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->objectName(), QLatin1String(c.processor));
    EXPECT_EQ(w->windowTitle(), QLatin1String(c.caption));
    QVariant saved;
    processor->GP_extension(w, nullptr)->ppd_save(&saved);
    EXPECT_EQ(saved.toInt(), kUnit);

    // Still open once its first check has run, then closed when the unit takes another processor.
    bool later = false;
    QTimer::singleShot(50, [&later] { later = true; });
    ASSERT_TRUE(waitFor([&] { return later; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w.isNull());
    ASSERT_EQ(set(kEffect, kEffectType, kUnit, console().MAPI_fxTypeName2Index(c.next, nullptr)), S_OK);
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull();
    }));
}

const QUuid kId{0x5C0A4180, 0x2F61, 0x4B7E, 0x9D, 0x21, 0x6A, 0x0C, 0x41, 0x80, 0x00, 0x00};
const QUuid kEQ733Id{0x29DCF356, 0x017E, 0x45F9, 0x84, 0x2A, 0xBE, 0x41, 0x15, 0x20, 0xBD, 0x68};
// The compressors' class identifiers differ in their last byte.
QUuid idOf(uchar last)
{
    QUuid id = kId;
    id.data4[7] = last;
    return id;
}

INSTANTIATE_TEST_SUITE_P(
    Processors, HandOff,
    ::testing::Values(HandOffCase{"COMP418", idOf(1), "Comp418 [Unit 5] [Locked]", "COMP530"},
                      HandOffCase{"COMP418S", idOf(2), "Comp418s [Unit 5] [Locked]", "COMP418"},
                      HandOffCase{"COMP530", idOf(3), "Comp530 [Unit 5] [Locked]", "COMP530S"},
                      HandOffCase{"COMP530S", idOf(4), "Comp530s [Unit 5] [Locked]", "EQUALIZER733"},
                      HandOffCase{"EQUALIZER733", kEQ733Id, "Equalizer733 [Unit 5] [Locked]", "COMP418S"}),
    [](const auto &info) {
        std::string name = info.param.processor;
        return name;
    });

// A meter of a processor window and the meter point of the unit it shows (element kMeterEffectRaw).
struct MeterCase
{
    const char *processor;
    QUuid addOn;
    const char *meter;
    int point; // kMeterGR1 = 4, kMeterVU1 = 12
};

class ProcessorMeters : public ProcessorWindow, public ::testing::WithParamInterface<MeterCase>
{
protected:
    // One point of the eight effect units' meters as the console sends it: `level` for the
    // window's unit, `others` for the rest.
    void receive(int point, int level, int others)
    {
        constexpr std::uint8_t kEffectMeters = 370 - 357;
        std::vector<std::uint8_t> m{0x43, 0x10, 0x3E, 0x0F, 0x21, kEffectMeters, std::uint8_t(point), 0};
        for (int unit = 0; unit < 8; ++unit) {
            const int v = unit == kUnit ? level : others;
            m.push_back(std::uint8_t((v >> 7) & 0x7F));
            m.push_back(std::uint8_t(v & 0x7F));
        }
        m.push_back(0xF7);
        api().MAPI_readMIDIFromPort(0, m.data(), int(m.size()), true, false);
    }
};

TEST_P(ProcessorMeters, FollowTheUnitsMeterData)
{
    const MeterCase c = GetParam();
    openWindow(c.addOn, c.processor);
    ASSERT_FALSE(HasFatalFailure());
    console().qobject()->incomingMidiData(); // online
    auto *meter = get<CPixmapMeter>(c.meter);
    ASSERT_NE(meter, nullptr);
    // Each delivery shows the window's unit's level, whatever the other units send.
    ASSERT_NE(meter->stepOf(0), meter->stepOf(4095));
    for (int level : {0, 4095, 0}) {
        receive(c.point, level, 4095 - level);
        EXPECT_TRUE(waitFor([&] { return meter->displayedStep() == meter->stepOf(std::uint16_t(level)); }))
            << "level " << level << ", shown " << meter->displayedStep();
    }
}

// Offline no level comes and the meter update cycle rests between levels; each level the unit
// receives still wakes it and is shown, gain reduction as well as level.
TEST_P(ProcessorMeters, FollowTheUnitsMeterDataWhileTheUpdateCycleRests)
{
    const MeterCase c = GetParam();
    openWindow(c.addOn, c.processor);
    ASSERT_FALSE(HasFatalFailure());
    console().qobject()->consoleNotResponding(); // offline
    auto *meter = get<CPixmapMeter>(c.meter);
    ASSERT_NE(meter, nullptr);
    TMeterObserverProxy *proxy = console().meterObserverProxy();
    ASSERT_NE(proxy, nullptr);
    for (int level : {4095, 0, 4095}) {
        ASSERT_TRUE(waitFor([&] {
            QCoreApplication::sendPostedEvents();
            return !proxy->updateTimer()->isActive();
        })) << "the cycle does not rest";
        receive(c.point, level, 4095 - level);
        EXPECT_TRUE(waitFor([&] { return meter->displayedStep() == meter->stepOf(std::uint16_t(level)); }))
            << "level " << level << ", shown " << meter->displayedStep();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Meters, ProcessorMeters,
    ::testing::Values(MeterCase{"COMP530", idOf(3), "zuzGRMeter_1", 4}, MeterCase{"COMP530", idOf(3), "zuzGRMeter_2", 5},
                      MeterCase{"COMP530", idOf(3), "zuzLvlMeter_1", 12}, MeterCase{"COMP530", idOf(3), "zuzLvlMeter_2", 13},
                      MeterCase{"COMP530S", idOf(4), "zuzGRMeter", 4}, MeterCase{"COMP530S", idOf(4), "zuzLvlMeter_L", 12},
                      MeterCase{"COMP530S", idOf(4), "zuzLvlMeter_R", 13}, MeterCase{"EQUALIZER733", kEQ733Id, "LevelMeterL", 12},
                      MeterCase{"EQUALIZER733", kEQ733Id, "LevelMeterR", 13}),
    [](const auto &info) { return std::string(info.param.processor) + "_" + info.param.meter; });

} // namespace
