// The meter pictures: every picture the meter pages name is in the meter tab window's collection (and the pages' own) with its size and frames.
#include "common/testpaths.h"
#include "meterfixture.h"

#include "utilities/widgethelpers.h"
#include "widgets/images/imagemanifest.h"

using namespace metertest;

namespace {

struct Picture
{
    const char *name;
    QSize size;
    int frames;
};

// The meter tab window's collection, as every meter page finds it by name.
const Picture kPictures[] = {
    {"kalo_metr_lmt_levelmeter.png", {11, 121}, 1},   {"kalo_metr_bak_meter.png", {11, 121}, 1},
    {"kalo_metr_lmt_sigmameter.png", {11, 3}, 1},     {"kalo_metr_bak_sigma.png", {11, 3}, 1},
    {"kalo_metr_lmt_gr.png", {11, 111}, 1},           {"kalo_metr_lmt_comp_gr.png", {11, 111}, 1},
    {"kalo_metr_bak_pairheart.png", {8, 14}, 2},      {"kalo_metr_bak_ch_pair1.png", {612, 14}, 2},
    {"kalo_metr_bak_ch_pair2.png", {612, 14}, 2},     {"kalo_metr_bak_ch_no_pair_1.png", {612, 7}, 1},
    {"kalo_metr_bak_ch_no_pair_2.png", {612, 7}, 1},  {"kalo_metr_nsw_peakhold.png", {51, 33}, 3},
    {"kalo_metr_nsw_comp.png", {51, 33}, 3},          {"kalo_metr_nsw_gate.png", {51, 33}, 3},
    {"kalo_metr_txt_comp_gate_gr.png", {94, 20}, 2},  {"kalo_metr_bak_input.png", {702, 570}, 1},
    {"kalo_metr_bak_output.png", {702, 570}, 1},      {"kalo_metr_bak_ingr.png", {702, 570}, 1},
    {"kalo_metr_bak_outgr.png", {702, 570}, 1},       {"kalo_metr_bak_inpop.png", {71, 9}, 1},
};

// The entries of the manifest whose path the build recorded as `name`.
std::map<QString, NS_Images::ImageEntry> manifest(const char *name)
{
    QList<NS_Images::ImageEntry> entries;
    QStringList errors;
    EXPECT_TRUE(NS_Images::parseManifestFile(kalotest::qpath(name), entries, errors))
        << errors.join(QLatin1Char('\n')).toStdString();
    std::map<QString, NS_Images::ImageEntry> out;
    for (const NS_Images::ImageEntry &e : entries)
        out[e.name] = e;
    return out;
}

} // namespace

// The manifests hold exactly the pictures the collections must, with their sizes and frame grids;
// once the add-ons are initialised the pictures are found by name at their size.
TEST_F(MeterPages, PicturesAreInTheirCollections)
{
    const auto tab = manifest("KALO_METER_MANIFEST");
    EXPECT_EQ(tab.size(), std::size(kPictures));
    for (const Picture &p : kPictures) {
        const QString name = QLatin1String(p.name);
        ASSERT_EQ(tab.count(name), 1u) << p.name;
        EXPECT_EQ(tab.at(name).size, p.size) << p.name;
        EXPECT_EQ(tab.at(name).grid, QSize(1, p.frames)) << p.name;
        const QPixmap pixmap = NS_Utilities::loadPixmap(name);
        ASSERT_FALSE(pixmap.isNull()) << p.name;
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), p.size) << p.name;
    }
    // The pages' own collections repeat their background, switches and pop-up background only.
    const std::pair<const char *, QStringList> own[] = {
        {"KALO_INPUTMETER_MANIFEST",
         {"kalo_metr_bak_input.png", "kalo_metr_nsw_peakhold.png", "kalo_metr_bak_inpop.png"}},
        {"KALO_INPUTGRMETER_MANIFEST",
         {"kalo_metr_bak_ingr.png", "kalo_metr_nsw_comp.png", "kalo_metr_nsw_gate.png",
          "kalo_metr_txt_comp_gate_gr.png"}},
    };
    for (const auto &[file, names] : own) {
        const auto page = manifest(file);
        EXPECT_EQ(page.size(), std::size_t(names.size())) << file;
        for (const QString &name : names) {
            ASSERT_EQ(page.count(name), 1u) << name.toStdString();
            EXPECT_EQ(page.at(name).size, tab.at(name).size) << name.toStdString();
            EXPECT_EQ(page.at(name).grid, tab.at(name).grid) << name.toStdString();
        }
    }
}
