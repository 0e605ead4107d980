// The DCA assign page and its add-on object: one editor without a menu entry, opened as a page of
// the DCA/mute group window.
#include "addonbase.h"
#include "assignpage.h"

#include "memapi/tnameobserver.h"
#include "widgets/controls/cnameeditor.h"

namespace NSDCAAddOn {

namespace {

// The address list ends in nullptr, and kInputChannels holds one count for its one address.
const char *const kInputNotified[] = {"FEkInputDCA/kDCAAssign", nullptr};
const int kInputChannels[] = {64};
// Three output addresses, with counts at the same positions in kOutputChannels: 24, 8 and 4, which
// is 36 channels in all.
const char *const kOutputNotified[] = {"FEkMixDCA/kDCAAssign", "FEkMatrixDCA/kDCAAssign", "FEkStereoDCA/kDCAAssign",
                                       nullptr};
const int kOutputChannels[] = {24, 8, 4};

// One shape shared by every DCA page. The two sections are aggregates filled by position, so each
// value must stay in the order of the PageShape fields. The output section's joined string repeats
// the three addresses of kOutputNotified, separated by ';'.
const NSSyncAssign::PageShape kPage{
    "DCA_Group_Assign", QT_TRANSLATE_NOOP("NSSyncAssign::AssignPage", "DCA Group"), "DCA_Group_AssignLayout",
    "pageLayout", "dcag_split", QSize(530, 550), QSize(1117, 550), QSize(682, 550),
    {"layout6", "dcag_in_group", "kalo_dcamga_dcag_in_ver_left_bak.png", "dcag_in_grid", "dcag_in_label",
     "kalo_dcamga_dcag_in_hor_bak.png", "00kSetupPairMode/kPairMode", 928, "dcag_in_cGrid", 8, 64, 1,
     "FEkInputDCA/kDCAAssign", "kalo_dcamga_mutg_bal_yellow.png", "textLabel3", "kalo_dcamga_dca_in_btm_bak.png",
     "textLabel4", "kalo_dcamga_dca_in_right_line.png", nullptr, nullptr, nullptr, "frame11",
     "dcag_in_buttonGroup", "kalo_dcamga_dca_in_right_bak.png", "dcag_in_clear", nullptr, "dcag_in_display",
     "kalo_dcamga_dcag_in_logo.png", QSize(149, 9), kInputNotified, kInputChannels},
    {"layout12", "dcag_out_group", "kalo_dcamga_dcag_out_ver_left.png", "dcag_out_grid", "dcag_out_label",
     "kalo_dcamga_dcag_out_hor_bak.png", nullptr, 493, "dcag_out_cGrid", 2, 34, 7,
     "FEkMixDCA/kDCAAssign;08FEkMatrixDCA/kDCAAssign;04FEkStereoDCA/kDCAAssign", "kalo_dcamga_mutg_bal_yellow.png",
     "textLabel1", "kalo_dcamga_dca_out_btm_bak.png", "textLabel1_2", "kalo_dcamga_dca_out_right_line.png", nullptr,
     nullptr, nullptr, "frame12", "dcag_out_buttonGroup", "kalo_dcamga_dca_out_right_bak.png", "dcag_out_clear",
     "frame39", "dcag_out_display", "kalo_dcamga_dcag_out_logo.png", QSize(162, 9), kOutputNotified,
     kOutputChannels},
    QT_TRANSLATE_NOOP("NSSyncAssign::AssignPage", "Clear DCA %1 Assigns?"), 7};

} // namespace

// The form of the DCA assign page: the shared sections built to this page's shape.
class DCA_Group_Assign : public NSSyncAssign::AssignPage
{
    Q_OBJECT
public:
    // Always passes this file's fixed kPage, so every DCA page has the same shape; the other
    // arguments go to AssignPage unchanged.
    DCA_Group_Assign(IGenericEditorPluginInterface *addOn, QWidget *parent, const char *name, Qt::WindowFlags flags)
        : AssignPage(kPage, addOn, parent, name, flags)
    {
    }
};

// The DCA assign page: the groups' short names on the left (groups 7 and 8 in both sections).
class DCAIEditorExtensions final : public DCA_Group_Assign
{
public:
    DCAIEditorExtensions(IGenericEditorPluginInterface *addOn, QWidget *parent, const char *name,
                         Qt::WindowFlags flags)
        : DCA_Group_Assign(addOn, parent, name, flags)
    {
        // Qt deletes the page when it closes, so no other object may keep its pointer past the
        // close.
        setAttribute(Qt::WA_DeleteOnClose);
        // In the input section, row k-1 shows group k: dcag_in_name1 to dcag_in_name8 cover groups
        // 1 to 8.
        for (int k = 1; k <= 8; ++k)
            addName(0, QString::fromLatin1("dcag_in_name%1").arg(k), k, k);
        // The output section has only two fields, on rows 0 and 1, so row and group differ here:
        // dcag_out_name1 sits on row 0 and shows group 7.
        addName(1, QString::fromLatin1("dcag_out_name1"), 1, 7);
        addName(1, QString::fromLatin1("dcag_out_name2"), 2, 8);
    }

protected:
    void bindExtras(IMemAPI &) override
    {
        // Each field added by the constructor is cut to four characters and bound to its group's
        // short name. The group becomes a zero-based index after a leading 0, so group 7 gives
        // "06kDCAName/kNameShort" and groups 1 to 8 give "00" to "07".
        for (const auto &[field, group] : m_names) {
            field->setMaxLength(4);
            TNameObserver::CreateAndConnect(field, QString::fromLatin1("0%1kDCAName/kNameShort").arg(group - 1), false);
        }
    }

private:
    // Places the field in the section's group frame at x 39, two pixels below the top of row k-1,
    // at 37×9. k only picks the row; group is only stored for bindExtras.
    void addName(int section, const QString &name, int k, int group)
    {
        auto *field = new CNameEditor(groupFrame(section));
        field->setObjectName(name);
        field->setGeometry(39, rowTop(section, k - 1) + 2, 37, 9);
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, QColor(254, 254, 0));
        palette.setColor(QPalette::Base, QColor(48, 48, 112));
        field->setPalette(palette);
        QFont font = field->font();
        font.setFamily(QString::fromLatin1("Orvanta Dot Font 1"));
        field->setFont(font);
        // With click focus only, Tab never reaches the field; with drops off, dragged text is
        // ignored.
        field->setFocusPolicy(Qt::ClickFocus);
        field->setAcceptDrops(false);
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        m_names.push_back({field, group});
    }

    // Each field with its 1-based group, in the order added: the eight input fields first, then
    // the two output fields.
    std::vector<std::pair<CNameEditor *, int>> m_names;
};

// PageAddOn makes the DCAIEditorExtensions pages; the two strings are passed to it unchanged.
class DCAAddOn final : public NSSyncAssign::PageAddOn<DCAIEditorExtensions>
{
public:
    static const H_GUID guid;
    DCAAddOn() : PageAddOn(guid, "DCA Assign", "DCAMuteGroupAssign") {}
};

// This value must stay equal to the class id that the DCA/mute window opens for its first tab, or
// that tab stays empty.
const H_GUID DCAAddOn::guid{0xA0C5F605, 0x06AE, 0x42A5, 0xBC, 0x95, 0x36, 0xF4, 0xEF, 0xB7, 0xD5, 0x63};

} // namespace NSDCAAddOn

#include "dcaaddon.moc"

// Each call returns a new DCAAddOn.
KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory()
{
    return new NSDCAAddOn::DCAAddOn;
}
