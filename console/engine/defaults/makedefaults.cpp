// kalo_makedefaults: builds the console's built-in default library records from the memory map at build time.
//
//   kalo_makedefaults records <dir>          writes the ten records that are shipped packed (<name>.bin)
//   kalo_makedefaults embed <dir> <out.cpp>  writes the C++ source holding the packed tables (read
//                                            from <dir>/<name>.lh5) and the records shipped unpacked
//
// Every record holds a factory-fresh console's values: each parameter's table default from the
// memory map (or its channel-range default), the default channel names in the patch records, and
// the titles below. Preset entries carry their preset titles over the same factory values, except the
// effect presets: each holds the effect type it is the preset of and that type's preset values.
#include "console/engine/libraryitemlists.h"
#include "console/engine/librarymapnames_p.h"
#include "console/engine/memorymap.h"
#include "console/engine/paramdesc.h"
#include "console/procs/fxparamtypes.h"
#include "console/procs/fxtypes.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace NS_LibMap;
using Bytes = std::vector<unsigned char>;

// --- Preset titles --------------------------------------------------------------------------------

const char *const kInitialData = "Initial Data";

// Preset titles are in entry order: title i names entry i + 1 of its library, and entry 0 is
// Initial Data. A record's title field keeps only the first 16 characters.
const char *const kEQTitles[] = {
    "Bass Drum 1",  "Bass Drum 2",  "Snare Drum 1", "Snare Drum 2", "Tom-tom 1",    "Cymbal",       "High Hat",
    "Percussion",   "E.Bass 1",     "E.Bass 2",     "Syn.Bass 1",   "Syn.Bass 2",   "Piano 1",      "Piano 2",
    "E.G.Clean",    "E.G.Crunch 1", "E.G.Crunch 2", "E.G.Dist. 1",  "E.G.Dist. 2",  "A.G.Stroke 1", "A.G.Stroke 2",
    "A.G.Arpeg. 1", "A.G.Arpeg. 2", "Brass Sec.",   "Male Vocal 1", "Male Vocal 2", "Female Vo. 1", "Female Vo. 2",
    "Chorus&Harmo", "Total EQ 1",   "Total EQ 2",   "Total EQ 3",   "Bass Drum 3",  "Snare Drum 3", "Tom-tom 2",
    "Piano 3",      "Piano Low",    "Piano High",   "Fine-EQ Cass", "Narrator",
};
const char *const kOutEQTitles[] = {"Total EQ 1", "Total EQ 2", "Total EQ 3"};
const char *const kGateTitles[] = {"Gate", "Ducking", "A.Dr.BD", "A.Dr.SN"};
// Titles may repeat. The count here, 36, is also written as a literal in plainRecords, so both
// must change together.
const char *const kCompTitles[] = {
    "Comp",         "Expand",       "Compander(H)", "Compander(S)", "A.Dr.BD",      "A.Dr.BD",      "A.Dr.SN",
    "A.Dr.SN",      "A.Dr.SN",      "A.Dr.Tom",     "A.Dr.OverTop", "E.B.Finger",   "E.B.Slap",     "Syn.Bass",
    "Piano1",       "Piano2",       "E.Guitar",     "A.Guitar",     "Strings1",     "Strings2",     "Strings3",
    "BrassSection", "Syn.Pad",      "SamplingPerc", "Sampling BD",  "Sampling SN",  "Hip Comp",     "Solo Vocal1",
    "Solo Vocal2",  "Chorus",       "Click Erase",  "Announcer",    "Limiter1",     "Limiter2",     "Total Comp1",
    "Total Comp2",
};
// Effect preset i + 1 is matched to its effect type through fx_presetEntry in effectImage, not by
// its position in this list.
const char *const kEffectTitles[] = {
    "Reverb Hall",  "Reverb Room",  "Reverb Stage", "Reverb Plate", "Early Ref.",   "Gate Reverb",  "Reverse Gate",
    "Mono Delay",   "Stereo Delay", "Mod.Delay",    "Delay LCR",    "Echo",         "Chorus",       "Flange",
    "Symphonic",    "Phaser",       "Auto Pan",     "Tremolo",      "HQ.Pitch",     "Dual Pitch",   "Rotary",
    "Ring Mod.",    "Mod.Filter",   "Distortion",   "Amp Simulate", "Dyna.Filter",  "Dyna.Flange",  "Dyna.Phaser",
    "Rev+Chorus",   "Rev->Chorus",  "Rev+Flange",   "Rev->Flange",  "Rev+Sympho.",  "Rev->Sympho.", "Rev->Pan",
    "Delay+ER.",    "Delay->ER.",   "Delay+Rev",    "Delay->Rev",   "Dist->Delay",  "Multi Filter", "Freeze",
    "Stereo Reverb", "M.Band Dyna.", "M.Band Comp", "ORB-Z Hall",   "ORB-Z Room",   "ORB-Z Plate",  "Comp418",
    "Comp418S",     "Comp530",      "Comp530S",     "Equalizer733", "Reeltone",
};

// --- The memory map ---------------------------------------------------------------------------------

struct Element
{
    // The low 16 bits of the element descriptor's channel word.
    std::uint32_t channels = 0;
    // Parameter descriptors in parameter order; index p here is the parameter number that items
    // and factoryValue use.
    std::vector<const ParamDesc *> params;
};

// gElementDesc holds the element count, then for each element a word not read here, the channel
// count, the parameter count n and n indices into gParamDesc. Each element therefore takes 3 + n
// words: one with two parameters spans five words.
std::vector<Element> readMap()
{
    std::vector<Element> out(gElementDesc[0]);
    std::uint32_t at = 1;
    for (Element &e : out) {
        e.channels = gElementDesc[at + 1] & 0xFFFF;
        const std::uint32_t n = gElementDesc[at + 2] & 0xFFFF;
        for (std::uint32_t p = 0; p < n; ++p)
            e.params.push_back(&gParamDesc[gElementDesc[at + 3 + p] & 0xFFFF]);
        at += 3 + n;
    }
    return out;
}

const std::vector<Element> &map()
{
    // Built once on first use and shared by every record built afterwards.
    static const std::vector<Element> m = readMap();
    return m;
}

// "CH 1" ... "CH48", "ST1L" ... "ST4R", "FX1L" ... "FX4R"; "MX 1" ... "MX24", "MT 1" ... "MT 8", "STAL" ... "STBR".
std::string channelName(std::uint32_t element, std::uint32_t ch)
{
    // Two-digit numbers, with a space for the tens below 10: 5 gives "CH 5", 48 gives "CH48".
    auto numbered = [](const char *prefix, std::uint32_t n) {
        std::string s(prefix);
        s += n >= 10 ? char('0' + n / 10 % 10) : ' ';
        s += char('0' + n % 10);
        return s;
    };
    // Channels pair up as left and right: i = 0 gives "ST1L", i = 3 gives "ST2R".
    auto sided = [](const char *prefix, std::uint32_t i) {
        return std::string(prefix) + char('0' + (i / 2 + 1) % 10) + ((i & 1) ? 'R' : 'L');
    };
    if (element == kNameInputChannel)
        return ch < 48 ? numbered("CH", ch + 1) : ch < 56 ? sided("ST", ch - 48) : sided("FX", ch - 56);
    if (element == kNameMixModule)
        return numbered("MX", ch + 1);
    if (element == kNameMatrixModule)
        return numbered("MT", ch + 1);
    // Any other element takes the stereo names by the channel's low two bits, so channel 5 gives
    // "STAR".
    static const char *const kStereo[] = {"STAL", "STAR", "STBL", "STBR"};
    return kStereo[ch & 3];
}

std::int32_t factoryValue(std::uint32_t element, std::uint32_t param, std::uint32_t ch)
{
    // For these four elements every parameter gets the channel name's four characters packed high
    // byte first: "CH 1" gives 'C' << 24 | 'H' << 16 | ' ' << 8 | '1'.
    if (element == kNameInputChannel || element == kNameMixModule || element == kNameMatrixModule
        || element == kNameStereoOutModule) {
        const std::string n = channelName(element, ch);
        return std::int32_t(std::uint32_t(std::uint8_t(n[0])) << 24 | std::uint32_t(std::uint8_t(n[1])) << 16
                            | std::uint32_t(std::uint8_t(n[2])) << 8 | std::uint8_t(n[3]));
    }
    // Otherwise the first channel-range default covering this element, parameter and channel wins,
    // with inclusive ranges; the parameter's table default is the fallback.
    for (std::uint32_t i = 0; i < gChannelDefaultCount; ++i) {
        const ChannelDefault &d = gChannelDefaults[i];
        if (d.element == element && d.param == param && ch >= d.firstChannel && ch <= d.lastChannel)
            return d.value;
    }
    return map()[element].params[param]->defaultValue;
}

// --- Records ---------------------------------------------------------------------------------------

struct Item
{
    std::uint16_t element, channels, first, last;
};

// Writes the low `size` bytes of v high byte first: put(p, 2, 0x1234) stores 0x12, 0x34. A
// negative v keeps its two's-complement low bytes.
void put(unsigned char *p, std::uint32_t size, std::int32_t v)
{
    for (std::uint32_t i = 0; i < size; ++i)
        p[i] = static_cast<unsigned char>(std::uint32_t(v) >> (8 * (size - 1 - i)));
}

// The value a record holds for (element, param, channel).
using ValueOf = std::function<std::int32_t(std::uint32_t element, std::uint32_t param, std::uint32_t ch)>;

// One record: the 20-byte header, the items packed by the record rule, the checksum last.
Bytes record(const std::vector<Item> &items, const char *title, std::uint8_t variant,
             const ValueOf &factoryValue = ::factoryValue)
{
    // A 64 KiB scratch buffer, cut to the record's size at the end; bytes not written stay zero.
    Bytes r(65536, 0);
    // The title takes 16 bytes, space-padded, with longer titles cut. Bytes 16-18 stay zero and
    // byte 19 holds the variant.
    for (std::uint32_t i = 0; i < 16; ++i)
        r[i] = i < std::strlen(title) ? static_cast<unsigned char>(title[i]) : ' ';
    r[19] = variant;
    // pending counts the bits a bit block used in its last, partly filled byte. The next parameter
    // and the next item both start on the following byte.
    std::uint32_t off = 20, pending = 0;
    for (const Item &it : items) {
        const Element &e = map()[it.element];
        for (std::uint32_t p = it.first; p <= it.last; ++p) {
            const std::uint32_t kind = e.params[p]->kind;
            if (pending) {
                ++off;
                pending = 0;
            }
            const std::uint32_t sz = kind & 0x7F;
            // Only channel 0's factory value decides the whole-element case.
            if (kind == 0 && it.channels == e.channels && (factoryValue(it.element, p, 0) & 1)) {
                // A whole element's bit block is its memory as the console fills it: every byte 0xFF.
                for (std::uint32_t b = 0; b < (it.channels + 7) / 8u; ++b)
                    r[off + b] = 0xFF;
                // With 12 channels, two bytes are set to 0xFF, off advances by 1 with pending 4,
                // and the next step moves on one more byte, so the block takes two bytes.
                off += it.channels / 8;
                pending = it.channels % 8;
            } else if (kind == 0) {
                // Per-channel bits are stored lowest bit first: channel 9 is bit 1 of the block's
                // second byte.
                for (std::uint32_t c = 0; c < it.channels; ++c)
                    if (factoryValue(it.element, p, c) & 1)
                        r[off + c / 8] |= static_cast<unsigned char>(1u << (c % 8));
                off += it.channels / 8;
                pending = it.channels % 8;
            } else {
                // Multi-byte values align to their own size, so off 21 with 4-byte values moves to
                // 24. Each channel's value then takes sz bytes, high byte first.
                off = (off + sz - 1) / sz * sz;
                for (std::uint32_t c = 0; c < it.channels; ++c)
                    put(&r[off + c * sz], sz, factoryValue(it.element, p, c));
                off += it.channels * sz;
            }
        }
        if (pending) {
            ++off;
            pending = 0;
        }
    }
    // The size is rounded up to whole words, plus one word for the checksum: off 37 gives 44.
    const std::uint32_t size = (off + 3) / 4 * 4 + 4;
    r.resize(size);
    std::uint32_t sum = 0;
    // Sums every big-endian word except the last and stores the sum's complement. All of the
    // record's words, checksum included, therefore sum to 0xFFFFFFFF modulo 2^32.
    for (std::uint32_t i = 0; i + 4 < size; i += 4)
        sum += std::uint32_t(r[i]) << 24 | std::uint32_t(r[i + 1]) << 16 | std::uint32_t(r[i + 2]) << 8 | r[i + 3];
    put(&r[size - 4], 4, std::int32_t(~sum));
    return r;
}

// The content items of a library row (the header and checksum items left out).
std::vector<Item> libraryItems(std::uint32_t row)
{
    // Takes the list of the row's first version entry and drops its first four items and its last
    // one: the header items and the checksum item.
    const ItemList *l = gLibraryVersionRows[row][0].list;
    std::vector<Item> out;
    for (std::uint32_t i = 4; i + 1 < l->count; ++i)
        out.push_back({l->items[i].element, l->items[i].channels, l->items[i].firstParam, l->items[i].lastParam});
    return out;
}

// Entry 0 titled "Initial Data", then one record per preset title.
Bytes image(std::uint32_t row, std::uint8_t variant, const char *const *titles, std::size_t count)
{
    // Every entry uses the same items, so all entries have one size and lie back to back. With
    // count 0 the image is entry 0 alone.
    Bytes out = record(libraryItems(row), kInitialData, variant);
    for (std::size_t i = 0; i < count; ++i) {
        const Bytes r = record(libraryItems(row), titles[i], variant);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// The factory images of the program-change, control-change and MIDI remote collections (the
// MIDI remote one with every bank's channels).
Bytes programDefault() { return record({{kSetupPGMChangeTable, 128, 0, 15}}, kInitialData, 0); }
Bytes controlDefault() { return record({{kSetupCntrlChangeTable, 120, 0, 47}}, kInitialData, 0); }
Bytes midiRemoteDefault()
{
    return record({{kSetupRemoteTitle, 4, 0, 3},
                   {kSetupRemoteChannelName, 112, 0, 0},
                   {kSetupRemoteFormatOn, 112, 0, 15},
                   {kSetupRemoteFormatFader, 112, 0, 15},
                   {kSetupRemoteFormatEncoderOn, 112, 0, 15},
                   {kSetupRemoteFormatEncoder, 112, 0, 15}},
                  kInitialData, 0);
}

// The effect library: entry n holds the effect type whose preset it is (NS_Effect::fx_presetEntry)
// with that type's preset values.
Bytes effectImage()
{
    Bytes out = record(libraryItems(17), kInitialData, 0);
    for (std::size_t i = 0; i < std::size(kEffectTitles); ++i) {
        // Finds the type whose preset is entry i + 1; the search stops at kTypeCount when no type
        // claims that entry.
        int type = 0;
        while (type < NS_Effect::kTypeCount && NS_Effect::fx_presetEntry(type) != i + 1)
            ++type;
        // Overrides only the effect type and its 32 parameter words; every other value is the
        // factory one.
        const ValueOf preset = [type](std::uint32_t element, std::uint32_t param, std::uint32_t ch) {
            namespace Fx = P_kEffect;
            if (element == kEffect && param == Fx::kEffectType)
                return std::int32_t(type);
            if (element == kEffect && param >= Fx::kEffectParam1 && param <= Fx::kEffectParam32)
                return std::int32_t(NS_Effect::fx_presetWord(type, int(param - Fx::kEffectParam1)));
            return factoryValue(element, param, ch);
        };
        const Bytes r = record(libraryItems(17), kEffectTitles[i], 0, preset);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

struct Named
{
    const char *name;
    Bytes data;
};

// Shipped packed, in the order they are unpacked.
std::vector<Named> packedRecords()
{
    // This order is that of kPackedDefaults and so of unpacking. The first arguments are library
    // rows, and the channel EQ image is the only packed one besides the effect image that carries
    // presets.
    return {
        {"SceneDefault", image(0, 0, nullptr, 0)},
        {"InPatchDefault", image(1, 0, nullptr, 0)},
        {"ChChDefault", image(3, 0, nullptr, 0)},
        {"EQChDefault", image(7, 0, kEQTitles, std::size(kEQTitles))},
        {"GEQDefault", image(16, 0, nullptr, 0)},
        {"EffDefault", effectImage()},
        {"HADefault", image(18, 0, nullptr, 0)},
        {"ControlDefault", controlDefault()},
        {"MIDIRemoteDefault", midiRemoteDefault()},
        {"ProgramDefault", programDefault()},
    };
}

// Shipped unpacked.
std::vector<Named> plainRecords()
{
    // The second argument is each record's variant byte, and the literal counts equal the sizes of
    // their title lists.
    return {
        {"OutPatchDefault", image(2, 0, nullptr, 0)},
        {"ChMixDefault", image(4, 0, nullptr, 0)},
        {"ChMatrixDefault", image(5, 1, nullptr, 0)},
        {"ChStereoDefault", image(6, 2, nullptr, 0)},
        {"EQMixDefault", image(8, 0, kOutEQTitles, 3)},
        {"EQMatrixDefault", image(9, 1, kOutEQTitles, 3)},
        {"EQStereoDefault", image(10, 2, kOutEQTitles, 3)},
        {"GateDefault", image(11, 0, kGateTitles, 4)},
        {"CompChDefault", image(12, 0, kCompTitles, 36)},
        {"CompMixDefault", image(13, 1, kCompTitles, 36)},
        {"CompMatrixDefault", image(14, 2, kCompTitles, 36)},
        {"CompStereoDefault", image(15, 3, kCompTitles, 36)},
    };
}

// Writes to path.tmp and renames it over path only after the text was written, so a failed write
// leaves no partial file at path. The inner block closes the stream before the rename.
bool writeFile(const std::string &path, const std::string &text)
{
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f)
            return false;
        f << text;
        if (!f)
            return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

std::string bytes(const Bytes &b)
{
    std::string s;
    char buf[8];
    for (std::size_t i = 0; i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%u,", unsigned(b[i]));
        s += buf;
        if (i % 24 == 23)
            s += '\n';
    }
    return s;
}

int records(const std::string &dir)
{
    // Stops at the first file that cannot be written and answers 1; files already written stay in
    // place.
    for (const Named &n : packedRecords())
        if (!writeFile(dir + "/" + n.name + ".bin", std::string(n.data.begin(), n.data.end())))
            return 1;
    return 0;
}

// Reads one <name>.lh5 per packed record. When one is missing it answers 1 and writes no output.
int embed(const std::string &dir, const std::string &out)
{
    std::string s = "// Generated by kalo_makedefaults from the memory map: the built-in default library records.\n"
                     "#include \"console/engine/defaultrecords.h\"\n\n"
                     "namespace NS_DefaultRecords {\n\n";
    const std::vector<Named> packed = packedRecords();
    for (const Named &n : packed) {
        std::ifstream f(dir + "/" + n.name + ".lh5", std::ios::binary);
        if (!f)
            return 1;
        const Bytes p((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        s += "namespace {\nconst std::uint8_t " + std::string(n.name) + "Compressed[] = {\n" + bytes(p) + "};\n}\n";
        // The unpacked buffer is declared without an initialiser, so as a namespace-scope array it
        // starts zeroed. It is sized to the record built here, which must match what the .lh5 data
        // unpacks to.
        s += "std::uint8_t " + std::string(n.name) + "[" + std::to_string(n.data.size()) + "];\n\n";
    }
    for (const Named &n : plainRecords())
        s += "std::uint8_t " + std::string(n.name) + "[] = {\n" + bytes(n.data) + "};\n\n";
    // Each entry holds the compressed table, its size, the target buffer and that buffer's size,
    // in packedRecords order.
    s += "const PackedDefaultRecord kPackedDefaults[kPackedCount] = {\n";
    for (const Named &n : packed)
        s += "    {" + std::string(n.name) + "Compressed, sizeof " + n.name + "Compressed, " + n.name + ", sizeof "
             + n.name + "},\n";
    // gDefaultTable's order must follow the entry numbers in defaultrecords.h and the collection
    // descriptors' default indices 20-22. Entry 0 is a four-byte zeroed placeholder.
    s += "};\n\nstd::uint8_t DummyDefaultTable[4] = {};\n\n} // namespace NS_DefaultRecords\n\nusing namespace NS_DefaultRecords;\n\n"
         "std::uint8_t *const gDefaultTable[NS_DefaultRecords::kDefaultTableEntries] = {\n"
         "    DummyDefaultTable, SceneDefault, InPatchDefault, OutPatchDefault, ChChDefault, ChMixDefault,\n"
         "    ChMatrixDefault, ChStereoDefault, EQChDefault, EQMixDefault, EQMatrixDefault, EQStereoDefault,\n"
         "    GateDefault, CompChDefault, CompMixDefault, CompMatrixDefault, CompStereoDefault, GEQDefault,\n"
         "    EffDefault, HADefault, MIDIRemoteDefault, ProgramDefault, ControlDefault,\n};\n";
    return writeFile(out, s) ? 0 : 1;
}

} // namespace

// Exit status: 0 done, 1 a file could not be read or written, 2 wrong arguments.
int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "records") == 0)
        return records(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "embed") == 0)
        return embed(argv[2], argv[3]);
    std::fprintf(stderr, "usage: kalo_makedefaults records <dir> | embed <dir> <out.cpp>\n");
    return 2;
}
