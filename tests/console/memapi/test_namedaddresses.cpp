// Named addresses: parsing, strip-channel assignment of proxies and widget trees, symbol-table translation.
#include "apifixture.h"

#include "console/engine/librarymapnames_p.h"
#include "memapi/tmemproxy.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

using namespace apitest;
namespace Lib = NS_LibMap;

namespace {

// The count of a first entry that takes the parameter's range instead of the element's channels.
constexpr int kCountFromMax = -9999;

// One parsed address reduced to its five fields, so expected and actual entries compare as a
// whole.
struct Entry
{
    int element;
    int channel;
    int param;
    int offset;
    int count;
};

bool operator==(const Entry &a, const Entry &b)
{
    return a.element == b.element && a.channel == b.channel && a.param == b.param && a.offset == b.offset
           && a.count == b.count;
}

// Lets googletest print an Entry when a comparison fails.
void PrintTo(const Entry &e, std::ostream *os)
{
    *os << "{element " << e.element << ", channel " << e.channel << ", param " << e.param << ", offset " << e.offset
        << ", count " << e.count << "}";
}

// Copies the parsed entries out so the caller can free parsed.entries at once.
std::vector<Entry> entriesOf(const IMemAPI::TCompleteAddress &parsed)
{
    std::vector<Entry> out;
    for (int i = 0; i < parsed.count; ++i) {
        const IMemAPI::TSingleAddress &a = parsed.entries[i];
        out.push_back({a.element, a.channel, a.param, a.offset, a.count});
    }
    return out;
}

// A first entry followed by three further entries of the form: two hex digits of count, a
// two-hex-digit channel code, then a name. Counts 0x18, 0x08 and 0x04 are 24, 8 and 4. The offsets
// add up the earlier counts: 0, then 64, then 64 + 24 = 88, then 88 + 8 = 96.
const char *const kPairs = "FEkInputPair/kPair;18FEkMixPair/kPair;08FEkMatrixPair/kPair;04FEkStereoPair/kPair";
// Further entries without names parse to element 0 and parameter 0, yet still carry their counts
// and offsets.
const char *const kMixSend = "FEkInputToMix/kMix9Level;18FE;08FE;04FE";

// A control bound by named address: counts its connections and refreshes, and notes what it saw
// while being refreshed.
class StripControl : public QWidget, public TMemProxy
{
public:
    // A text given at construction is set as the named address straight away.
    explicit StripControl(QWidget *parent = nullptr, const char *text = nullptr) : QWidget(parent)
    {
        if (text)
            setNamedAddress(QString::fromUtf8(text));
    }
    // Removes the observer keys that connectMemAPI registered, so none is left for a destroyed
    // widget.
    ~StripControl() override { unregisterObserverKeys(); }

    // Counts connections and notes whether the widget's signals were blocked during the
    // assignment. It registers an observer key only when the API is ready.
    void connectMemAPI() override
    {
        ++connects;
        signalsBlockedWhileAssigned = signalsBlocked();
        if (memAPIReady())
            registerObserverKey(IMemAPI::observerKey(element, param, channel));
    }
    // Records the kind, flags, silent count, signal state and channel seen during a refresh. It
    // then re-reads the value at the proxy's current address, giving -1 when no ready API is
    // bound.
    void process(const quint8 *, int kind, quint32 flags) override
    {
        ++refreshes;
        lastKind = kind;
        lastFlags = flags;
        silentWhileRefreshed = silentCount();
        signalsBlockedWhileRefreshed = signalsBlocked();
        channelWhenRefreshed = channel;
        value = memAPIReady() && m_memAPI ? m_memAPI->MAPI_getIndParam(element, param, channel, false) : -1;
        if (onRefresh)
            onRefresh(this);
    }

    int connects = 0;
    int refreshes = 0;
    int lastKind = -1;
    quint32 lastFlags = 0;
    // The starting values cannot come from a real refresh: -1, true and -100. A test can therefore
    // tell that a refresh ran.
    int silentWhileRefreshed = -1;
    bool signalsBlockedWhileAssigned = false;
    bool signalsBlockedWhileRefreshed = true;
    int channelWhenRefreshed = -100;
    int value = -1;
    std::function<void(StripControl *)> onRefresh;
};

class NamedAddresses : public ApiFixture
{
protected:
    // Parses through the API and checks that an empty result carries a null array. It then copies
    // the entries and frees the array with delete[]; the caller owns the array MAPI_parse
    // allocates.
    std::vector<Entry> parse(const QString &text)
    {
        IMemAPI::TCompleteAddress parsed;
        EXPECT_EQ(api().MAPI_parse(parsed, &text), S_OK);
        if (parsed.count == 0) {
            EXPECT_EQ(parsed.entries, nullptr);
        }
        std::vector<Entry> out = entriesOf(parsed);
        delete[] parsed.entries;
        return out;
    }
    // The range of a key-select parameter on channel 0. A first key-select entry takes this range
    // as its count.
    int keySelectMax(int param) { return api().MAPI_getIndParamMax(Lib::kBackupKeySelect, short(param), 0); }
};

// --- parsing ---------------------------------------------------------------------------------------

struct ParseCase
{
    const char *name;
    QString text;
    std::vector<Entry> entries;
};

void PrintTo(const ParseCase &c, std::ostream *os) { *os << c.name; }

class ParseTable : public NamedAddresses, public ::testing::WithParamInterface<ParseCase>
{
};

// Replaces each kCountFromMax placeholder with the model's live range before comparing, because
// that count depends on the model rather than on the text.
TEST_P(ParseTable, GivesTheEntries)
{
    std::vector<Entry> expected = GetParam().entries;
    for (Entry &e : expected)
        if (e.count == kCountFromMax)
            e.count = keySelectMax(e.param);
    EXPECT_EQ(parse(GetParam().text), expected) << GetParam().text.toStdString();
}

// The channel codes show the rule: F0 to FF read as negatives (byte minus 256), so FE is -2, FF is
// -1 and F0 is -16, while EF and below are literal channels such as 239. An unknown or empty name
// gives element 0 with count 48. @ turns kToMatrix1Level into -1 and kToMatrix2Level into -2, and
// # gives -1002 for kToMatrix2Level. Code F6 becomes -10 except on a key-select channel parameter.
const ParseCase kParseCases[] = {
    {"Empty", u""_qs, {}},
    {"OneCharacter", u"F"_qs, {}},
    {"CodeOnly", u"FE"_qs, {{0, -2, 0, 0, 48}}},
    {"FourModules",
     QString::fromLatin1(kPairs),
     {{Lib::kInputPair, -2, 0, 0, 64},
      {Lib::kMixPair, -2, 0, 64, 24},
      {Lib::kMatrixPair, -2, 0, 88, 8},
      {Lib::kStereoPair, -2, 0, 96, 4}}},
    {"LowerCaseDigits",
     u"fekInputPair/kPair;18fekMixPair/kPair;08fEkMatrixPair/kPair;04FekStereoPair/kPair"_qs,
     {{Lib::kInputPair, -2, 0, 0, 64},
      {Lib::kMixPair, -2, 0, 64, 24},
      {Lib::kMatrixPair, -2, 0, 88, 8},
      {Lib::kStereoPair, -2, 0, 96, 4}}},
    {"EmptyFurtherNames",
     QString::fromLatin1(kMixSend),
     {{Lib::kInputToMix, -2, Lib::P_kInputToMix::kMix9Level, 0, 64},
      {0, -2, 0, 64, 24},
      {0, -2, 0, 88, 8},
      {0, -2, 0, 96, 4}}},
    {"ComplementMarker", u"05kMixToMatrixLevel/@kToMatrix1Level"_qs, {{Lib::kMixToMatrixLevel, 5, -1, 0, 24}}},
    {"ComplementMarkerSecondParam",
     u"05kMixToMatrixLevel/@kToMatrix2Level"_qs,
     {{Lib::kMixToMatrixLevel, 5, -2, 0, 24}}},
    {"EveryStripMarker",
     u"05kStereoToMatrixLevel/#kToMatrix2Level"_qs,
     {{Lib::kStereoToMatrixLevel, 5, -1002, 0, 4}}},
    {"LiteralChannel", u"00kSceneSurroundMode/kSurroundMode"_qs, {{Lib::kSceneSurroundMode, 0, 0, 0, 1}}},
    {"HighestLiteralChannel", u"EFkInputPair/kPair"_qs, {{Lib::kInputPair, 239, 0, 0, 64}}},
    {"NotReady", u"FFkInputPair/kPair"_qs, {{Lib::kInputPair, -1, 0, 0, 64}}},
    {"OtherNegativeCodes", u"F0kInputPair/kPair;01F5;01F7"_qs,
     {{Lib::kInputPair, -16, 0, 0, 64}, {0, -11, 0, 64, 1}, {0, -9, 0, 65, 1}}},
    {"NoParameterNameTakesTheFirst", u"FEkInputEQ"_qs, {{Lib::kInputEQ, -2, Lib::P_kInputEQ::kEQFlat, 0, 64}}},
    {"EmptyParameterNameTakesTheFirst", u"FEkInputEQ/"_qs, {{Lib::kInputEQ, -2, Lib::P_kInputEQ::kEQFlat, 0, 64}}},
    {"MarkerWithoutParameterName", u"FEkInputEQ/@"_qs, {{Lib::kInputEQ, -2, -1, 0, 64}}},
    {"NamedParameter", u"FEkInputEQ/kEQ4G"_qs, {{Lib::kInputEQ, -2, Lib::P_kInputEQ::kEQ4G, 0, 64}}},
    {"TrailingSemicolonAddsNoEntry", u"FEkStereoEQ;"_qs, {{Lib::kStereoEQ, -2, 0, 0, 4}}},
    {"UnknownElement", u"FEkNoSuchElement/kPair"_qs, {{0, -2, 0, 0, 48}}},
    {"UnknownParameter", u"FEkInputPair/kNoSuchParam"_qs, {{0, -2, 0, 0, 48}}},
    {"NamesAreCaseSensitive", u"FEkinputpair/kPair"_qs, {{0, -2, 0, 0, 48}}},
    {"EmptyElementName", u"FE/kPair"_qs, {{0, -2, 0, 0, 48}}},
    {"Void", u"VOID"_qs, {{0, 8, 0, 0, 48}}},
    {"MarkerInFurtherEntryIsIgnored",
     u"FEkInputPair/kPair;18FEkMixToMatrixLevel/@kToMatrix2Level;04FDkStereoToMatrixLevel/#kToMatrix3Level"_qs,
     {{Lib::kInputPair, -2, 0, 0, 64},
      {Lib::kMixToMatrixLevel, -2, Lib::P_kMixToMatrixLevel::kToMatrix2Level, 64, 24},
      {Lib::kStereoToMatrixLevel, -3, Lib::P_kStereoToMatrixLevel::kToMatrix3Level, 88, 4}}},
    {"FurtherEntryReachingTheEnd", u"FEkInputPair/kPair;18FE"_qs,
     {{Lib::kInputPair, -2, 0, 0, 64}, {0, -2, 0, 64, 24}}},
    {"KeySelectChannelParamTakesItsRange",
     u"F6kBackupKeySelect/kKeySelectIn"_qs,
     {{Lib::kBackupKeySelect, -2, Lib::P_kBackupKeySelect::kKeySelectIn, 0, kCountFromMax}}},
    {"KeySelectFirstChannelParam",
     u"F6kBackupKeySelect/kKeySelectSelCh"_qs,
     {{Lib::kBackupKeySelect, -2, Lib::P_kBackupKeySelect::kKeySelectSelCh, 0, kCountFromMax}}},
    {"KeySelectLastChannelParam",
     u"FEkBackupKeySelect/kKeySelectStereoB"_qs,
     {{Lib::kBackupKeySelect, -2, Lib::P_kBackupKeySelect::kKeySelectStereoB, 0, kCountFromMax}}},
    {"KeySelectOtherParamKeepsF6",
     u"F6kBackupKeySelect/kKeySelectEncMode"_qs,
     {{Lib::kBackupKeySelect, -10, Lib::P_kBackupKeySelect::kKeySelectEncMode, 0, 1}}},
    {"F6ElsewhereStays", u"F6kInputPair/kPair"_qs, {{Lib::kInputPair, -10, 0, 0, 64}}},
    // Text cut inside a further entry's count or channel code: refused whole, nothing read past the end.
    {"CutInCount", u"FEkInputPair/kPair;1"_qs, {}},
    {"CutBeforeChannelCode", u"FEkInputPair/kPair;18"_qs, {}},
    {"CutInChannelCode", u"FEkInputPair/kPair;18F"_qs, {}},
    // Characters that are not hexadecimal digits count by the digit rule and never stop the parser.
    {"NonHexDigits", u"ZZkInputPair/kPair"_qs, {{Lib::kInputPair, 0x53, 0, 0, 64}}},
    {"NonLatinDigits", u"\u4e00\u4e01kInputPair/kPair"_qs, {{Lib::kInputPair, 0x5A, 0, 0, 64}}},
    // A character no name holds never lets a name match by what stands before it.
    {"NulInsideName", QString::fromUtf8("FEkInputPair\0/kPair", 19), {{0, -2, 0, 0, 48}}},
    {"NonAsciiInsideName", u"FEkInputPair\u00e9/kPair"_qs, {{0, -2, 0, 0, 48}}},
};

INSTANTIATE_TEST_SUITE_P(Texts, ParseTable, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

// Texts at and beyond the limits: more than 16 entries or a name over 127 characters is refused
// whole, whichever entry holds it.
struct LimitCase
{
    const char *name;
    std::function<QString()> text;
    int entries;
};

void PrintTo(const LimitCase &c, std::ostream *os) { *os << c.name; }

class LimitTable : public NamedAddresses, public ::testing::WithParamInterface<LimitCase>
{
};

// The first entry plus count - 1 further entries, each of count 1 and carrying kMixPair.
QString withEntries(int count)
{
    QString text = u"FEkInputPair/kPair"_qs;
    for (int i = 1; i < count; ++i)
        text += u";01FEkMixPair/kPair"_qs;
    return text;
}

// A name of elementLength 'e' characters and paramLength 'p' characters, placed either first or
// after a valid first entry. This shows that the limit holds in every entry.
QString named(int elementLength, int paramLength, bool inFurtherEntry)
{
    const QString name = u"FE"_qs + QString(elementLength, u'e') + u'/' + QString(paramLength, u'p');
    return inFurtherEntry ? u"FEkInputPair/kPair;01"_qs + name : name;
}

TEST_P(LimitTable, RefusesBeyondTheLimits)
{
    const QString text = GetParam().text();
    IMemAPI::TCompleteAddress parsed;
    parsed.count = 77; // whatever the caller held: the result is set in every case
    EXPECT_EQ(api().MAPI_parse(parsed, &text), S_OK);
    EXPECT_EQ(parsed.count, GetParam().entries);
    // An empty result always comes with a null array, and a non-empty one with an array the caller
    // frees.
    EXPECT_EQ(parsed.entries == nullptr, GetParam().entries == 0);
    delete[] parsed.entries;
}

const LimitCase kLimitCases[] = {
    {"SixteenEntries", [] { return withEntries(16); }, 16},
    {"SeventeenEntries", [] { return withEntries(17); }, 0},
    {"ManyEntries", [] { return withEntries(500); }, 0},
    {"SixteenEntriesAndATrailingSemicolon", [] { return withEntries(16) + u';'; }, 16},
    {"ElementName127", [] { return named(127, 1, false); }, 1},
    {"ElementName128", [] { return named(128, 1, false); }, 0},
    {"ParamName127", [] { return named(1, 127, false); }, 1},
    {"ParamName128", [] { return named(1, 128, false); }, 0},
    {"LongNamesInFurtherEntry", [] { return named(127, 127, true); }, 2},
    {"ElementName128InFurtherEntry", [] { return named(128, 1, true); }, 0},
    {"ParamName128InFurtherEntry", [] { return named(1, 128, true); }, 0},
    {"HugeName", [] { return named(100000, 100000, false); }, 0},
};

INSTANTIATE_TEST_SUITE_P(Texts, LimitTable, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase> &info) { return std::string(info.param.name); });

TEST_F(NamedAddresses, ANullTextGivesNoEntries)
{
    // A null text is accepted with S_OK and yields no entries and a null array.
    IMemAPI::TCompleteAddress parsed;
    EXPECT_EQ(api().MAPI_parse(parsed, nullptr), S_OK);
    EXPECT_EQ(parsed.count, 0);
    EXPECT_EQ(parsed.entries, nullptr);
}

TEST_F(NamedAddresses, HexPairsAndNamesAreReadWithoutPassingTheEnd)
{
    // Only one character remains from position 1, so the pair is refused and neither pos nor code
    // changes.
    qsizetype pos = 1;
    int code = 1234;
    EXPECT_FALSE(MirelIMemAPI::parseHexPair(u"FE", pos, code));
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(code, 1234);
    pos = 0;
    // Lower-case digits work, and f0 reads as -16 with pos advanced past both digits.
    ASSERT_TRUE(MirelIMemAPI::parseHexPair(u"f0", pos, code));
    EXPECT_EQ(code, -16);
    EXPECT_EQ(pos, 2);

    MirelIMemAPI::TSymbolBuffer element;
    MirelIMemAPI::TSymbolBuffer param;
    pos = 0;
    // Returns the marker before the parameter name, here '#'. pos stops just past the ';' that
    // ends the entry, 7 in this text.
    EXPECT_EQ(MirelIMemAPI::splitSymbolicName(u"kA/#kB;rest", pos, element, param), '#');
    EXPECT_STREQ(element, "kA");
    EXPECT_STREQ(param, "kB");
    EXPECT_EQ(pos, 7);
    pos = 0;
    // With no '/' the parameter stays empty, the result is 0, and pos moves past the ';' to 3.
    EXPECT_EQ(MirelIMemAPI::splitSymbolicName(u"kA;kB", pos, element, param), 0);
    EXPECT_STREQ(element, "kA");
    EXPECT_STREQ(param, "");
    EXPECT_EQ(pos, 3);
    pos = 0;
    EXPECT_EQ(MirelIMemAPI::splitSymbolicName(u"kA/", pos, element, param), 0);
    EXPECT_EQ(pos, 3);
    // When pos starts beyond the text, the result is -1.
    pos = 4;
    EXPECT_EQ(MirelIMemAPI::splitSymbolicName(u"kA/", pos, element, param), -1);
}

// --- channel assignment of one proxy ---------------------------------------------------------------

struct AssignCase
{
    const char *name;
    const char *text;
    int strip;
    bool connected;
    Entry address; // element, channel, param, offset, count after the assignment
};

void PrintTo(const AssignCase &c, std::ostream *os) { *os << c.name; }

class AssignTable : public NamedAddresses, public ::testing::WithParamInterface<AssignCase>
{
};

// The assignment binds the proxy to the API in every case. An entry covering the strip connects
// the proxy once and shows it; when no entry covers it, the proxy is left unconnected and hidden.
TEST_P(AssignTable, FillsTheAddressOfTheChosenEntry)
{
    const AssignCase &c = GetParam();
    QWidget window;
    StripControl control(&window, c.text);
    EXPECT_EQ(api().MAPI_assignServerChannel(&control, c.strip), S_OK);
    EXPECT_EQ(control.memAPI(), &api());
    EXPECT_EQ(control.isConnected(), c.connected);
    EXPECT_EQ(control.isHidden(), !c.connected);
    EXPECT_EQ(control.connects, c.connected ? 1 : 0);
    Entry expected = c.address;
    if (expected.count == kCountFromMax)
        expected.count = keySelectMax(expected.param);
    const Entry got{control.element, control.channel, control.param, control.offset, control.count};
    EXPECT_EQ(got, expected);
}

// The address a proxy holds before any assignment; it stays so when no entry covers the strip.
constexpr Entry kUnset{-1, -1, -1, 0, 0};

// Code FE gives the strip minus the entry's offset, for example 70 - 64 = 6 on the mix pair. FD
// adds 1, FC adds 48, FB adds 49, FA adds 56 and F9 adds 57. Literal channels and FF stay as
// written, and F6 takes the strip on a key-select channel parameter. @ puts the strip into the
// parameter, plus one for kToMatrix2Level (3 becomes 4); it fails past the element's 24 channels.
// # does the same for any strip.
const AssignCase kAssignCases[] = {
    {"InputStrip", kPairs, 0, true, {Lib::kInputPair, 0, 0, 0, 64}},
    {"LastInputStrip", kPairs, 63, true, {Lib::kInputPair, 63, 0, 0, 64}},
    {"FirstMixStrip", kPairs, 64, true, {Lib::kMixPair, 0, 0, 64, 24}},
    {"MixStrip", kPairs, 70, true, {Lib::kMixPair, 6, 0, 64, 24}},
    {"MatrixStrip", kPairs, 90, true, {Lib::kMatrixPair, 2, 0, 88, 8}},
    {"StereoStrip", kPairs, 99, true, {Lib::kStereoPair, 3, 0, 96, 4}},
    {"BeyondEveryEntry", kPairs, 100, false, kUnset},
    {"OneAbove", "FDkInputSurround", 4, true, {Lib::kInputSurround, 5, 0, 0, 64}},
    {"PlusFortyEight", "FCkPatchInInput/kPatchIn", 2, true, {Lib::kPatchInInput, 50, 0, 0, 64}},
    {"PlusFortyNine", "FBkPatchInInput/kPatchIn", 2, true, {Lib::kPatchInInput, 51, 0, 0, 64}},
    {"PlusFiftySix", "FAkPatchInInput/kPatchIn", 2, true, {Lib::kPatchInInput, 58, 0, 0, 64}},
    {"PlusFiftySeven", "F9kInputPhase/kPhase", 0, true, {Lib::kInputPhase, 57, 0, 0, 64}},
    {"SendOfInputStrip",
     kMixSend,
     10,
     true,
     {Lib::kInputToMix, 10, Lib::P_kInputToMix::kMix9Level, 0, 64}},
    {"SendOnMixStrip", kMixSend, 70, true, {0, 6, 0, 64, 24}},
    {"ParamByStrip", "05kMixToMatrixLevel/@kToMatrix1Level", 3, true, {Lib::kMixToMatrixLevel, 5, 3, 0, 24}},
    {"ParamByStripFromSecond",
     "05kMixToMatrixLevel/@kToMatrix2Level",
     3,
     true,
     {Lib::kMixToMatrixLevel, 5, 4, 0, 24}},
    {"ParamByStripOutsideTheElement", "05kMixToMatrixLevel/@kToMatrix1Level", 30, false, kUnset},
    {"ParamByEveryStrip",
     "05kStereoToMatrixLevel/#kToMatrix1Level",
     30,
     true,
     {Lib::kStereoToMatrixLevel, 5, 30, 0, 4}},
    {"ParamByEveryStripWithRelativeChannel",
     "FEkStereoToMatrixLevel/#kToMatrix2Level",
     50,
     true,
     {Lib::kStereoToMatrixLevel, 50, 51, 0, 4}},
    {"LiteralForEveryStrip",
     "00kSceneSurroundMode/kSurroundMode",
     50,
     true,
     {Lib::kSceneSurroundMode, 0, 0, 0, 1}},
    {"NotReadyStaysNotReady", "FFkInputPair/kPair", 5, true, {Lib::kInputPair, -1, 0, 0, 64}},
    {"KeySelectChannel",
     "F6kBackupKeySelect/kKeySelectIn",
     3,
     true,
     {Lib::kBackupKeySelect, 3, Lib::P_kBackupKeySelect::kKeySelectIn, 0, kCountFromMax}},
    {"MarkerInFurtherEntryHasNoEffect",
     "FEkInputPair/kPair;18FEkMixToMatrixLevel/@kToMatrix2Level",
     70,
     true,
     {Lib::kMixToMatrixLevel, 6, Lib::P_kMixToMatrixLevel::kToMatrix2Level, 64, 24}},
    {"UnknownNameCoversFortyEight", "FEkNoSuchElement", 47, true, {0, 47, 0, 0, 48}},
    {"UnknownNameBeyondFortyEight", "FEkNoSuchElement", 48, false, kUnset},
    {"RefusedText", "FEkInputPair/kPair;18", 0, false, kUnset},
};

INSTANTIATE_TEST_SUITE_P(Strips, AssignTable, ::testing::ValuesIn(kAssignCases),
                         [](const ::testing::TestParamInfo<AssignCase> &info) { return std::string(info.param.name); });

TEST_F(NamedAddresses, ANegativeStripChannelLeavesTheProxyUntouched)
{
    QWidget window;
    StripControl control(&window, kPairs);
    // A negative strip is refused with E_FAIL, and nothing is done: the proxy is not bound, not
    // parsed, not hidden and gets no event filter. A null proxy gives E_POINTER.
    EXPECT_EQ(api().MAPI_assignServerChannel(&control, -1), E_FAIL);
    EXPECT_EQ(control.memAPI(), nullptr);
    EXPECT_EQ(control.parsedAddress().count, 0);
    EXPECT_EQ(control.namedAddress(), QString::fromLatin1(kPairs));
    EXPECT_FALSE(control.isHidden());
    EXPECT_FALSE(control.eventFilterInstalled());
    EXPECT_EQ(control.element, -1);
    EXPECT_EQ(api().MAPI_assignServerChannel(nullptr, 0), E_POINTER);
}

TEST_F(NamedAddresses, TheFirstAssignmentParsesOnceAndLaterOnesReuseTheEntries)
{
    QWidget window;
    StripControl control(&window, kPairs);
    // The first assignment parses the text, stores the entries, installs the event filter and
    // replaces the text with VOID. Later assignments therefore reuse the same array rather than
    // parsing again.
    ASSERT_EQ(api().MAPI_assignServerChannel(&control, 70), S_OK);
    EXPECT_TRUE(control.eventFilterInstalled());
    EXPECT_EQ(control.namedAddress(), u"VOID"_qs);
    EXPECT_EQ(control.parsedAddress().count, 4);
    const IMemAPI::TSingleAddress *entries = control.parsedAddress().entries;

    // Strip 97 falls in the stereo entry at offset 96, giving channel 1, and the proxy connects a
    // second time.
    ASSERT_EQ(api().MAPI_assignServerChannel(&control, 97), S_OK);
    EXPECT_EQ(control.parsedAddress().entries, entries);
    EXPECT_EQ(control.element, Lib::kStereoPair);
    EXPECT_EQ(control.channel, 1);
    EXPECT_TRUE(control.isConnected());
    EXPECT_EQ(control.connects, 2);

    // Moving off every entry disconnects and hides; the address stays as it was.
    ASSERT_EQ(api().MAPI_assignServerChannel(&control, 100), S_OK);
    EXPECT_FALSE(control.isConnected());
    EXPECT_TRUE(control.isHidden());
    EXPECT_EQ(control.element, Lib::kStereoPair);
    EXPECT_EQ(control.channel, 1);
}

TEST_F(NamedAddresses, ABoundProxyIsParsedWhenItsTextIsSet)
{
    QWidget window;
    StripControl control(&window);
    // A proxy already bound when its text is set is parsed right then, so the assignment neither
    // parses it nor replaces the text with VOID.
    control.setMemAPI(&api());
    control.setNamedAddress(QString::fromLatin1(kPairs));
    EXPECT_EQ(control.parsedAddress().count, 4);
    ASSERT_EQ(api().MAPI_assignServerChannel(&control, 90), S_OK);
    EXPECT_EQ(control.namedAddress(), QString::fromLatin1(kPairs)); // not parsed by the assignment
    EXPECT_EQ(control.element, Lib::kMatrixPair);
    EXPECT_EQ(control.channel, 2);
}

TEST_F(NamedAddresses, ARefusedTextKeepsItsWidgetHiddenOnEveryAssignment)
{
    // Seventeen entries exceed the limit, so the text is refused. Every assignment then leaves the
    // proxy hidden, unconnected and unparsed, and the text is kept.
    const QString text = withEntries(17);
    QWidget window;
    StripControl control(&window);
    control.setNamedAddress(text);
    for (int strip : {0, 5, 0}) {
        ASSERT_EQ(api().MAPI_assignServerChannel(&control, strip), S_OK);
        EXPECT_FALSE(control.isConnected());
        EXPECT_TRUE(control.isHidden());
        EXPECT_EQ(control.parsedAddress().count, 0);
        EXPECT_EQ(control.namedAddress(), text);
        EXPECT_EQ(control.element, -1);
    }
}

TEST_F(NamedAddresses, AnEmptyTextLeavesTheWidgetAsItWas)
{
    // With no text at all, the assignment neither connects nor hides the widget.
    QWidget window;
    StripControl control(&window);
    ASSERT_EQ(api().MAPI_assignServerChannel(&control, 3), S_OK);
    EXPECT_FALSE(control.isConnected());
    EXPECT_FALSE(control.isHidden());
    EXPECT_EQ(control.connects, 0);
}

// --- widget trees ------------------------------------------------------------------------------------

class StripTree : public NamedAddresses
{
protected:
    // root ─┬─ pair (proxy) ──── nested send (proxy)
    //       ├─ panel (plain) ─── deep (proxy)
    //       └─ label (plain)
    void SetUp() override
    {
        NamedAddresses::SetUp();
        // Qt's parent ownership deletes every widget of this tree with root in TearDown. The
        // onRefresh hooks record the order in which the refresh pass reaches the proxies.
        root = new QWidget;
        pair = new StripControl(root, kPairs);
        send = new StripControl(pair, "FEkInputToMix/kMix9Level;18FEkMixFader/kFader");
        panel = new QWidget(root);
        deep = new StripControl(panel, "05kMixToMatrixLevel/@kToMatrix1Level");
        label = new QWidget(root);
        for (StripControl *c : {pair, send, deep})
            c->onRefresh = [this](StripControl *self) { order.push_back(self); };
    }
    void TearDown() override
    {
        delete root;
        NamedAddresses::TearDown();
    }

    QWidget *root = nullptr;
    StripControl *pair = nullptr;
    StripControl *send = nullptr;
    QWidget *panel = nullptr;
    StripControl *deep = nullptr;
    QWidget *label = nullptr;
    std::vector<StripControl *> order;
};

TEST_F(StripTree, AssignsEveryProxyOfTheTreeThenRefreshesIt)
{
    // One above the minimum, so the value read back after the assignment can be told from a
    // default.
    const int level = api().MAPI_getIndParamMin(Lib::kMixFader, Lib::P_kMixFader::kFader, 3) + 1;
    ASSERT_EQ(api().MAPI_setIndParam(Lib::kMixFader, Lib::P_kMixFader::kFader, 3, level, api().MAPI_dirtyAllFlags(),
                                     IMemAPI::kPostNone),
              S_OK);
    // Strip 67 falls in the mix entries at offset 64, giving channel 3 for both the pair and the
    // nested send. deep uses @ and its element has only 24 channels, so strip 67 is out of reach
    // for it.
    ASSERT_EQ(api().MAPI_assignServer(root, 67), S_OK);

    EXPECT_EQ(pair->element, Lib::kMixPair);
    EXPECT_EQ(pair->channel, 3);
    EXPECT_EQ(send->element, Lib::kMixFader);
    EXPECT_EQ(send->channel, 3);
    EXPECT_FALSE(deep->isConnected()); // 67 is beyond the element's 24 channels
    EXPECT_TRUE(deep->isHidden());

    // Pass 1 ran after the assignment, silently, with the signals unblocked, children first.
    ASSERT_EQ(order, (std::vector<StripControl *>{send, pair, deep}));
    for (StripControl *c : {pair, send, deep}) {
        EXPECT_EQ(c->refreshes, 1);
        EXPECT_EQ(c->lastKind, TMemProxyBasic::kRefresh);
        // During the refresh, flags are 1 and the silent count is 1. Afterwards the count is back
        // to 0 and no signal stays blocked.
        EXPECT_EQ(c->lastFlags, 1u);
        EXPECT_EQ(c->silentWhileRefreshed, 1);
        EXPECT_FALSE(c->signalsBlockedWhileRefreshed);
        EXPECT_FALSE(c->signalsBlocked());
        EXPECT_EQ(c->silentCount(), 0);
    }
    EXPECT_EQ(send->channelWhenRefreshed, 3);
    EXPECT_EQ(send->value, level); // the value was re-read at the new address
    // During the assignment the widget's own signals are blocked, and they are free again by the
    // refresh.
    EXPECT_TRUE(pair->signalsBlockedWhileAssigned);
    EXPECT_FALSE(console().qobject()->signalsBlocked());
}

TEST_F(StripTree, TheMemoryApiSignalsAreBlockedOnlyWhileAddressesChange)
{
    bool sideBlockedWhileAssigned = false;
    bool sideBlockedWhileRefreshed = true;
    // Extends connectMemAPI so it can look at the console's signal state at the moment of
    // assignment.
    struct Probe : StripControl
    {
        using StripControl::StripControl;
        std::function<void()> onConnect;
        void connectMemAPI() override
        {
            StripControl::connectMemAPI();
            onConnect();
        }
    };
    auto *probe = new Probe(panel, "FEkInputPair/kPair");
    probe->onConnect = [&] { sideBlockedWhileAssigned = console().qobject()->signalsBlocked(); };
    probe->onRefresh = [&](StripControl *) { sideBlockedWhileRefreshed = console().qobject()->signalsBlocked(); };
    ASSERT_EQ(api().MAPI_assignServer(root, 2), S_OK);
    EXPECT_TRUE(sideBlockedWhileAssigned);
    EXPECT_FALSE(sideBlockedWhileRefreshed);
    EXPECT_FALSE(console().qobject()->signalsBlocked());
}

TEST_F(StripTree, TheRefreshPassReReadsWithoutReassigning)
{
    ASSERT_EQ(api().MAPI_assignServer(root, 2), S_OK);
    ASSERT_EQ(send->channel, 2);
    const short mix9 = Lib::P_kInputToMix::kMix9Level;
    const int level = api().MAPI_getIndParamMin(Lib::kInputToMix, mix9, 2) + 1;
    ASSERT_EQ(api().MAPI_setIndParam(Lib::kInputToMix, mix9, 2, level, api().MAPI_dirtyAllFlags(), IMemAPI::kPostNone),
              S_OK);
    order.clear();
    const int connectsBefore = send->connects;

    // kRefresh with strip -1 runs only the refresh pass. Values are re-read and the order is the
    // same, but no proxy is reassigned or connected again.
    console().assignServerChannel(MirelIMemAPI::kRefresh, root, -1);

    EXPECT_EQ(order, (std::vector<StripControl *>{send, pair, deep}));
    EXPECT_EQ(send->value, level);
    EXPECT_EQ(send->channel, 2);
    EXPECT_EQ(send->connects, connectsBefore);
    EXPECT_EQ(send->silentWhileRefreshed, 1);
    EXPECT_EQ(send->silentCount(), 0);
}

TEST_F(StripTree, ARefreshThatDeletesAWidgetOfTheTreeIsSafe)
{
    auto *victim = new StripControl(panel, "FEkInputPair/kPair");
    auto *later = new StripControl(panel, "FEkInputPair/kPair");
    // deep is refreshed before the other panel children, so victim is deleted before the pass
    // reaches it. The pass still refreshes later, and panel keeps deep and later.
    deep->onRefresh = [&](StripControl *) { delete victim; };
    console().assignServerChannel(MirelIMemAPI::kRefresh, root, -1);
    EXPECT_EQ(later->refreshes, 1);
    EXPECT_EQ(panel->children().size(), 2);
}

TEST_F(StripTree, NothingHappensWhileClosingDownOrWithoutARoot)
{
    // A null root returns S_OK and does nothing. After MAPI_closingDown(true), neither the
    // assignment nor the refresh pass binds, refreshes or hides any proxy.
    EXPECT_EQ(api().MAPI_assignServer(nullptr, 2), S_OK);
    api().MAPI_closingDown(true);
    EXPECT_EQ(api().MAPI_assignServer(root, 2), S_OK);
    console().assignServerChannel(MirelIMemAPI::kRefresh, root, -1);
    for (StripControl *c : {pair, send, deep}) {
        EXPECT_EQ(c->memAPI(), nullptr);
        EXPECT_EQ(c->refreshes, 0);
        EXPECT_FALSE(c->isHidden());
    }
}

// --- symbol tables -----------------------------------------------------------------------------------

TEST_F(NamedAddresses, TranslatesASymbolTableUntilItsEnd)
{
    // Over 300 characters, beyond the 127-character name limit.
    const std::string longName = std::string(300, 'k') + "/kPair";
    IMemAPI::TSymbolQuery rows[] = {
        {"kInputEQ/kEQ4G"},
        {"kInputPair/kPair"},
        {"kNoSuchElement/kPair"},
        {"kInputEQ/kNoSuchParam"},
        {"kInputEQ"},
        {"kInputEQ/@kEQ4G"},
        {"kBackupKeySelect/kKeySelectIn;"},
        {longName.c_str()},
        {""},
        {nullptr},
    };
    // Rows are translated up to the row whose name is null, and that row keeps its -1 pair.
    // Unknown, empty or over-long names give 0 and 0. A missing parameter takes the element's
    // first one, while an '@' marker and a trailing ';' are disregarded here.
    ASSERT_EQ(api().MAPI_translateSymbolicNames(rows), S_OK);
    const std::vector<std::pair<int, int>> expected = {
        {Lib::kInputEQ, Lib::P_kInputEQ::kEQ4G},
        {Lib::kInputPair, 0},
        {0, 0},
        {0, 0},
        {Lib::kInputEQ, Lib::P_kInputEQ::kEQFlat},
        {Lib::kInputEQ, Lib::P_kInputEQ::kEQ4G},
        {Lib::kBackupKeySelect, Lib::P_kBackupKeySelect::kKeySelectIn},
        {0, 0},
        {0, 0},
        {-1, -1},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rows[i].element, expected[i].first) << "row " << i;
        EXPECT_EQ(rows[i].param, expected[i].second) << "row " << i;
    }
}

TEST_F(NamedAddresses, ATranslatedTableIsLeftAlone)
{
    // The first row already holds 5 and 6, so translation stops at once and even the second row
    // keeps -1.
    IMemAPI::TSymbolQuery done[] = {{"kInputEQ/kEQ4G", 5, 6}, {"kInputPair/kPair"}, {nullptr}};
    ASSERT_EQ(api().MAPI_translateSymbolicNames(done), S_OK);
    EXPECT_EQ(done[0].element, 5);
    EXPECT_EQ(done[0].param, 6);
    EXPECT_EQ(done[1].element, -1);

    // Translation stops at the first row that is already translated.
    IMemAPI::TSymbolQuery partly[] = {{"kInputPair/kPair"}, {"kInputEQ/kEQ4G", 5, 6}, {"kInputEQ"}, {nullptr}};
    ASSERT_EQ(api().MAPI_translateSymbolicNames(partly), S_OK);
    EXPECT_EQ(partly[0].element, Lib::kInputPair);
    EXPECT_EQ(partly[1].element, 5);
    EXPECT_EQ(partly[2].element, -1);

    // A table made only of its end row is accepted, while a null table returns the error code
    // checked below.
    IMemAPI::TSymbolQuery empty[] = {{nullptr}};
    EXPECT_EQ(api().MAPI_translateSymbolicNames(empty), S_OK);
    EXPECT_EQ(api().MAPI_translateSymbolicNames(nullptr), HRes(0x80000008u));
}

} // namespace
