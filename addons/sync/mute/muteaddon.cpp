// The mute assign page and its add-on object: one editor without a menu entry, opened as a page of
// the DCA/mute group window.
#include "addonbase.h"
#include "assignpage.h"

#include "widgets/controls/conoffbutton.h"
#include "utilities/widgethelpers.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFrame>

namespace NSMuteAddOn {

namespace {

// Object names of the input section's buttons, in fixed order: 48 numbered names, then for the
// prefixes "" and "F" the pairs 1L,1R up to 4L,4R. That makes 48 + 2×4×2 = 64 names, so
// "mutg_in_safe_F2R" is the 60th.
QStringList inputSafeNames()
{
    QStringList names;
    for (int i = 1; i <= 48; ++i)
        names << QString::fromLatin1("mutg_in_safe_%1").arg(i);
    for (const char *prefix : {"", "F"})
        for (int i = 1; i <= 4; ++i)
            for (const char *side : {"L", "R"})
                names << QString::fromLatin1("mutg_in_safe_%1%2%3").arg(QLatin1String(prefix)).arg(i).arg(QLatin1String(side));
    return names;
}

// 24 numbered names, then M1 to M8, then STA and STB: 34 names in all. The constructor derives
// each address from a name's position, so this order must not change.
QStringList outputSafeNames()
{
    QStringList names;
    for (int i = 1; i <= 24; ++i)
        names << QString::fromLatin1("mutg_out_safe_%1").arg(i);
    for (int i = 1; i <= 8; ++i)
        names << QString::fromLatin1("mutg_out_safe_M%1").arg(i);
    names << QString::fromLatin1("mutg_out_safe_STA") << QString::fromLatin1("mutg_out_safe_STB");
    return names;
}

// The address list ends in nullptr, and kInputChannels holds one count for its one address.
const char *const kInputNotified[] = {"FEkInputMute/kMuteAssign", nullptr};
const int kInputChannels[] = {64};
// Three output addresses, with counts at the same positions in kOutputChannels: 24, 8 and 4.
const char *const kOutputNotified[] = {"FEkMixGroup/kMuteAssign", "FEkMatrixGroup/kMuteAssign",
                                       "FEkStereoGroup/kMuteAssign", nullptr};
const int kOutputChannels[] = {24, 8, 4};

// Like the DCA shape, the sections are filled by position. They receive the functions
// inputSafeNames and outputSafeNames themselves, not the lists those functions build.
const NSSyncAssign::PageShape kPage{
    "MUTE_Group_Assign", QT_TRANSLATE_NOOP("NSSyncAssign::AssignPage", "Mute Group"), "MUTE_Group_AssignLayout",
    "pageLayout", "mutg_split", QSize(530, 550), QSize(1117, 550), QSize(682, 550),
    {"layout18", "mutg_in_group", "kalo_dcamga_mutg_in_left_bak.png", "mutg_in_grid", "mutg_in_label",
     "kalo_dcamga_mutg_in_hor_bak.png", "00kSetupPairMode/kPairMode", 928, "mutg_in_cGrid", 8, 64, 1,
     "FEkInputMute/kMuteAssign", "kalo_dcamga_dcag_bal_red.png", nullptr, nullptr, "textLabel3_2",
     "kalo_dcamga_mutg_in_right_line.png", "mutg_in_buttonGroup", "kalo_dcamga_mutg_in_btm_bak.png",
     inputSafeNames, "frame24", "mutg_in_clearGroup", "kalo_dcamga_mutg_in_right_bak.png", "mutg_in_clear",
     nullptr, "mutg_in_display", "kalo_dcamga_mutg_in_logo.png", QSize(158, 9), kInputNotified, kInputChannels},
    {"layout31", "mutg_out_group", "kalo_dcamga_mutg_out_left_bak.png", "mutg_out_grid", "mutg_out_label",
     "kalo_dcamga_mutg_out_hor_bak.png", nullptr, 493, "mutg_out_cGrid", 8, 34, 1,
     "FEkMixGroup/kMuteAssign;08FEkMatrixGroup/kMuteAssign;04FEkStereoGroup/kMuteAssign",
     "kalo_dcamga_dcag_bal_red.png", nullptr, nullptr, "textLabel4_2", "kalo_dcamga_mutg_out_right_line.png",
     "mutg_out_buttonGroup", "kalo_dcamga_mutg_out_btm_bak.png", outputSafeNames, "frame25",
     "mutg_out_clearGroup", "kalo_dcamga_mutg_out_right_bak.png", "mutg_out_clear", "frame62", "mutg_out_display",
     "kalo_dcamga_mutg_out_logo.png", QSize(171, 9), kOutputNotified, kOutputChannels},
    QT_TRANSLATE_NOOP("NSSyncAssign::AssignPage", "Clear MUTE MASTER %1 Assigns?"), 1};

} // namespace

// The form of the mute assign page: the shared sections built to this page's shape.
class MUTE_Group_Assign : public NSSyncAssign::AssignPage
{
    Q_OBJECT
public:
    // Always passes this file's fixed kPage; the other arguments go to AssignPage unchanged.
    MUTE_Group_Assign(IGenericEditorPluginInterface *addOn, QWidget *parent, const char *name, Qt::WindowFlags flags)
        : AssignPage(kPage, addOn, parent, name, flags)
    {
    }
};

// The mute assign page: masters on the left (both sections' buttons of a group switch the same
// master), mute-safe switches under the grids.
class MuteIEditorExtensions final : public MUTE_Group_Assign
{
public:
    MuteIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent, const char *name,
                          Qt::WindowFlags flags)
        : MUTE_Group_Assign(addOn, parent, name, flags)
    {
        // Qt deletes the page when it closes, so no pointer to it may outlive the close.
        setAttribute(Qt::WA_DeleteOnClose);
        // Input master names carry a _2 suffix and output names do not: group 3 gives
        // "mutg_in_mute3_2" and "mutg_out_mute3".
        addMasters(0, "mutg_in_muteBGroup", "mutg_in_mute%1_2", "kalo_dcamga_mutg_in_left_bak.png");
        addMasters(1, "mutg_out_muteBGroup", "mutg_out_mute%1", "kalo_dcamga_mutg_out_left_bak.png");
        // Input buttons are bound through their button group's ids; output buttons are found below
        // by object name.
        initInputMuteSafeButtons();
        // Position c in outputSafeNames chooses the element and channel, so the list and this loop
        // must agree.
        const QStringList outputs = outputSafeNames();
        const QStringList addresses{QString::fromLatin1("kMuteSafeMix"), QString::fromLatin1("kMuteSafeMatrix"),
                                    QString::fromLatin1("kMuteSafeStereo")};
        for (int c = 0; c < outputs.size(); ++c) {
            // Indexes 0 to 23 are mix channels 0 to 23, indexes 24 to 31 are matrix channels 0 to
            // 7, and indexes 32 and 33 are stereo on channels 0 and 2. For example, c = 33 (STB)
            // gives "02kMuteSafeStereo/kMuteSafeOn". c = 20 gives "14kMuteSafeMix/kMuteSafeOn",
            // because the channel is written in hexadecimal.
            const int element = c < 24 ? 0 : c < 32 ? 1 : 2;
            const int channel = c < 24 ? c : c < 32 ? c - 24 : (c - 32) * 2;
            // A name with no matching COnOffButton is skipped without notice.
            if (auto *button = findChild<COnOffButton *>(outputs.at(c)))
                button->setNamedAddress(QString::fromLatin1("%1%2/kMuteSafeOn")
                                            .arg(channel, 2, 16, QLatin1Char('0'))
                                            .arg(addresses.at(element)));
        }
    }

    // Each input mute-safe button binds to kMuteSafeInput/kMuteSafeOn of the input channel of its
    // id; the channel code is two hexadecimal digits padded with a zero (the address grammar takes
    // no blank).
    void initInputMuteSafeButtons()
    {
        // Buttons are fetched by id from 0 to count-1, so they must carry ids 0 to n-1; id 10
        // gives "0akMuteSafeInput/kMuteSafeOn". A missing group binds nothing, and a button that
        // is not a COnOffButton stays unbound.
        auto *ids = findChild<QButtonGroup *>(QString::fromLatin1("mutg_in_buttonGroup"));
        for (int i = 0; ids && i < int(ids->buttons().size()); ++i)
            if (auto *button = qobject_cast<COnOffButton *>(ids->button(i)))
                button->setNamedAddress(QString::asprintf("%02xkMuteSafeInput/kMuteSafeOn", i));
    }

private:
    void addMasters(int section, const char *groupName, const char *buttonName, const char *background)
    {
        // The new frame takes the left frame's size at this moment and, having no layout, does not
        // follow later resizes.
        QWidget *left = groupFrame(section);
        auto *group = new QFrame(left);
        group->setObjectName(QString::fromLatin1(groupName));
        group->setGeometry(0, 0, left->width(), left->height());
        QPalette palette = group->palette();
        palette.setBrush(QPalette::Window, NS_Utilities::loadPixmap(QString::fromLatin1(background)));
        group->setPalette(palette);
        group->setAutoFillBackground(true);
        // Eight master buttons are placed at x 40, each two pixels below its row's top, at 35×11.
        for (int g = 1; g <= 8; ++g) {
            auto *button = new COnOffButton(group);
            button->setObjectName(QString::fromLatin1(buttonName).arg(g));
            button->setFocusPolicy(Qt::NoFocus);
            button->setCombinedImage(NS_Utilities::loadPixmap(QString::fromLatin1("kalo_dcamga_mutg_nsw_mute.png")));
            // The combined image is given to the button as three sub-images.
            button->setnSubImages(3);
            button->setGeometry(40, rowTop(section, g - 1) + 2, 35, 11);
            // Group g binds to master index g-1 after a leading 0, so g = 8 gives
            // "07kSceneMuteMaster/kMuteMaster" in either section.
            button->setNamedAddress(QString::fromLatin1("0%1kSceneMuteMaster/kMuteMaster").arg(g - 1));
        }
    }
};

// PageAddOn makes the MuteIEditorExtensions pages; the two strings are passed to it unchanged.
class MuteAddOn final : public NSSyncAssign::PageAddOn<MuteIEditorExtensions>
{
public:
    static const H_GUID guid;
    MuteAddOn() : PageAddOn(guid, "Mute Assign", "MuteGroupAssign") {}
};

// This value must stay equal to the class id that the DCA/mute window opens for its second tab.
const H_GUID MuteAddOn::guid{0xECBC421C, 0xA96B, 0x47A8, 0x86, 0x0F, 0xC6, 0xDB, 0x13, 0x31, 0x31, 0x40};

} // namespace NSMuteAddOn

#include "muteaddon.moc"

// Each call returns a new MuteAddOn.
KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSMuteAddOn::MuteAddOn;
}
