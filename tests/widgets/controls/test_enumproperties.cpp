// Enum properties of the controls and meters written through setProperty with a value outside
// their enum: the value is ignored and the control keeps (and draws) the value it had.
#include "widgets/controls/ccompositeaux.h"
#include "widgets/controls/cgrid.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/csurround.h"
#include "widgets/graphs/cmeter.h"
#include "widgets/graphs/cpixmapmeter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// One parameterised case: a factory for a fresh widget, the name of an enum-valued Qt property on
// it, and a value that property must accept.
struct EnumPropertyCase
{
    const char *label;
    // Called once per test; the widget it returns has no parent, so the test takes ownership of
    // it.
    std::function<QWidget *()> make;
    const char *property;
    // A write that reset the property to the first value would then fail the equality checks
    // below.
    int valid; // a value of the enum other than the control's first one
    // Lets gtest print the case's label when a case fails, instead of the struct's raw bytes.
    friend void PrintTo(const EnumPropertyCase &c, std::ostream *os) { *os << c.label; }
};

class EnumProperty : public ::testing::TestWithParam<EnumPropertyCase>
{
};

} // namespace

TEST_P(EnumProperty, AValueOutsideTheEnumIsIgnored)
{
    const EnumPropertyCase &c = GetParam();
    // The unique_ptr deletes the parentless widget when the test ends, including after a failed
    // ASSERT.
    const std::unique_ptr<QWidget> widget(c.make());
    // Gives grab() a non-empty area to paint.
    widget->resize(64, 64);
    // ASSERT stops the case if the valid value is refused, since every later check compares
    // against it.
    ASSERT_TRUE(widget->setProperty(c.property, c.valid));
    ASSERT_EQ(widget->property(c.property).toInt(), c.valid);
    // A negative value, a small positive one and the int maximum are each written over the valid
    // value, and the property must still read back the valid value after each.
    for (int outside : {-1, 7, 0x7FFFFFFF}) {
        widget->setProperty(c.property, outside);
        EXPECT_EQ(widget->property(c.property).toInt(), c.valid) << "after writing " << outside;
        // Painting with the kept value must still produce an image.
        EXPECT_FALSE(widget->grab().isNull());
    }
}

// Each case takes its test name from its label.
INSTANTIATE_TEST_SUITE_P(
    Controls, EnumProperty,
    ::testing::Values(
        EnumPropertyCase{"MeterSelector", [] { return new CMeter; }, "meterSelector", CMeter::eMtr_Normal},
        EnumPropertyCase{"SubDirection", [] { return new CPixmapMeter; }, "subDirection", CPixmapMeter::RowImages},
        EnumPropertyCase{"TickSetting", [] { return new CFader; }, "tickmarks",
                         CSlider::Both},
        EnumPropertyCase{"AddressingMode", [] { return new CCompositeAux; }, "addrMode", CCompositeAux::eMatrix},
        EnumPropertyCase{"OnStateTrigger", [] { return new COnOffButton; }, "onStateTrigger",
                         COnOffButton::buttonPush},
        EnumPropertyCase{"OffStateTrigger", [] { return new COnOffButton; }, "offStateTrigger",
                         COnOffButton::buttonPush},
        EnumPropertyCase{"SurroundKind", [] { return new CSurround; }, "surroundKind", CSurround::FxSurr},
        EnumPropertyCase{"GridOrientation", [] { return new CGrid; }, "orientation", CGrid::ChannelsDown}),
    [](const auto &info) { return std::string(info.param.label); });
