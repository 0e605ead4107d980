// Texts of result codes: the failure named and the code repeated as a signed decimal.
#include "apifixture.h"

#include "utilities/hresult.h"

#include <QtCore/QString>

using namespace apitest;

namespace {

// One table row: a result code and the exact text the translation must leave in the QString.
struct TextCase
{
    HRes code;
    const char *message;
};

// Prints each case by its code alone, so a failing instance is named by that number.
void PrintTo(const TextCase &c, std::ostream *os) { *os << c.code; }

class ResultTexts : public ApiFixture, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(ResultTexts, NameTheFailureAndRepeatTheCode)
{
    // Starts non-empty, so equality below shows the old text is replaced, not appended to.
    QString text = QStringLiteral("left over");
    ASSERT_EQ(api().MAPI_translateErrorCode(GetParam().code, &text), S_OK);
    EXPECT_EQ(text, QString::fromUtf8(GetParam().message));
}

// Different codes may share a text, as -2 and 23 do; 0, 100 and -13 get the unknown text with
// their own number.
INSTANTIATE_TEST_SUITE_P(
    Table, ResultTexts,
    ::testing::Values(TextCase{-2, "Checksum error. (-2)"}, TextCase{23, "Checksum error. (23)"},
                      TextCase{E_FAIL, "Failure error. (-2147483640)"},
                      TextCase{E_POINTER, "NULL pointer error. (-2147483643)"},
                      TextCase{0, "unknown error (0)"}, TextCase{100, "unknown error (100)"},
                      TextCase{-13, "unknown error (-13)"}, TextCase{-17, "Farmat error. (-17)"},
                      TextCase{-666, "Initializaton (power up) sequence. (-666)"},
                      TextCase{ERROR_TIMEOUT, "Timeout error. (1460)"}));

using ResultTextsNoMessage = ApiFixture;

TEST_F(ResultTextsNoMessage, NullMessageFailsAndLaterCallsStillTranslate)
{
    // A null output fails with E_FAIL; the call after it shows the failure leaves later
    // translations working.
    EXPECT_EQ(api().MAPI_translateErrorCode(-2, nullptr), E_FAIL);
    QString text;
    ASSERT_EQ(api().MAPI_translateErrorCode(-1, &text), S_OK);
    EXPECT_EQ(text, QStringLiteral("Parameter out of range error. (-1)"));
}

} // namespace
