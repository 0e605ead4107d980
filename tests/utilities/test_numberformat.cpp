// Number formats from designer text: exactly one conversion of a double, literal text around it.
#include "utilities/numberformat.h"

#include <gtest/gtest.h>

namespace {

// One format text, a value and the expected output. A null text means the format must be refused.
struct FormatCase
{
    const char *format;
    double value;
    const char *text; // null: not a valid format
};

// gtest prints a parameter through this function, so a failing case is named by its format text
// alone.
void PrintTo(const FormatCase &c, std::ostream *os) { *os << '"' << c.format << '"'; }

class DoubleFormats : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(DoubleFormats, WriteOneNumberOrNothing)
{
    const FormatCase &c = GetParam();
    const NS_Utilities::DoubleFormat format(QString::fromUtf8(c.format));
    EXPECT_EQ(format.isValid(), c.text != nullptr);
    // A refused format writes a null QString whatever the value.
    EXPECT_EQ(format.text(c.value), c.text ? QString::fromUtf8(c.text) : QString());
}

// Accepted formats hold exactly one f, e or g conversion with optional flags, width and precision,
// with "%%" as a literal percent. In "%+05.1f", 3.0 gives "+03.0" because the sign counts toward
// the width of 5. A width of 99 is still accepted. Refused are formats with no conversion, a lone
// trailing %, the d, s or n conversions, two conversions, a * width, a width or precision of 100,
// the L or l length, a positional argument, and a conversion letter that is missing.
INSTANTIATE_TEST_SUITE_P(
    Formats, DoubleFormats,
    ::testing::Values(FormatCase{"%0.1f", 12.34, "12.3"}, FormatCase{"%1.0f", 50.0, "50"},
                      FormatCase{"%.1f%%", 7.26, "7.3%"}, FormatCase{"%% %+05.1f dB", 3.0, "% +03.0 dB"},
                      FormatCase{"x=%-6.2e|", 1500.0, "x=1.50e+03|"}, FormatCase{"%g", 0.5, "0.5"},
                      FormatCase{"%.1f \xE2\x88\x9E", 1.0, "1.0 \xE2\x88\x9E"},
                      FormatCase{"%99.0f", 1.0, "                                                  "
                                                 "                                                1"},
                      // refused
                      FormatCase{"", 1.0, nullptr}, FormatCase{"ms", 1.0, nullptr},
                      FormatCase{"%1.0f%", 50.0, nullptr}, FormatCase{"%", 1.0, nullptr},
                      FormatCase{"%d", 1.0, nullptr}, FormatCase{"%s", 1.0, nullptr},
                      FormatCase{"%n", 1.0, nullptr}, FormatCase{"%.1f%.1f", 1.0, nullptr},
                      FormatCase{"%*.1f", 1.0, nullptr}, FormatCase{"%100.1f", 1.0, nullptr},
                      FormatCase{"%.100f", 1.0, nullptr}, FormatCase{"%Lf", 1.0, nullptr},
                      FormatCase{"%lf", 1.0, nullptr}, FormatCase{"%1$f", 1.0, nullptr},
                      FormatCase{"%.1", 1.0, nullptr}));

} // namespace
