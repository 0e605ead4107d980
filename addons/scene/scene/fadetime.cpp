// NSScene::Scene: the fade-time page as tables of rows, its set and clear actions and the pair-mode labels.
#include "scene/scene/scene.h"

#include "memapi/imemapi.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/ctextslider.h"
#include "widgets/formhelpers.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>

namespace NSScene {

namespace {

// One strip group: strip n (from 1) is bound to channel firstChannel + channelStep (n - 1).
struct GroupRow
{
    const char *name;
    const char *prefix;
    // Strips are laid out eight to a row; each has one fade button and two sliders.
    int strips;
    const char *element;
    int firstChannel;
    // Stin and fxrtn use step 2: stin strip 3 is bound to channel 0x30 + 2 × 2 = 0x34.
    int channelStep;
    QRect geometry;
    const char *background;
    // Passed to each slider's setMaxValue when the page is built.
    int initialMaximum;
    int top;       // y of the first row of strips
    bool lettered; // the fade buttons read A, B ... instead of 1, 2 ...
};

// In the form's order (the index is Scene's Group).
constexpr GroupRow kGroupRows[] = {
    {"input_BGroup", "input", 48, "kInputFadeTime", 0x00, 1, {15, 83, 303, 336}, "fade_input_bak.png", 6000, 1, false},
    {"stin_BGroup", "stin", 4, "kInputFadeTime", 0x30, 2, {15, 446, 151, 50}, "fade_stin_bak.png", 6000, 0, false},
    {"fxrtn_BGroup", "fxrtn", 4, "kInputFadeTime", 0x38, 2, {167, 446, 151, 50}, "fade_fxrtn_bak.png", 600, 0, false},
    {"mix_BGroup", "mix", 24, "kMixFadeTime", 0x00, 1, {356, 84, 303, 164}, "fade_mix_bak.png", 6000, 0, false},
    {"matrix_BGroup", "matrix", 8, "kMatrixFadeTime", 0x00, 1, {356, 277, 303, 50}, "fade_matrix_bak.png", 600, 0, false},
    {"stereo_BGroup", "stereo", 2, "kStereoFadeTime", 0x00, 2, {356, 355, 75, 50}, "fade_stereo_bak.png", 600, 0, true},
    {"dca_BGroup", "dca", 8, "kDCAFadeTime", 0x00, 1, {356, 446, 303, 50}, "fade_dca_bak.png", 600, 0, false},
};

// How each fixed button is set up: Bound keeps the button's defaults, the two Pan kinds share one
// address with different clip values, and Momentary buttons are commands with no address.
enum class Action { Bound, PanAll, PanSame, Momentary };

struct ButtonRow
{
    const char *name;
    QRect geometry;
    const char *image;
    // Null for the Momentary rows, so fadeTimeLanguageChange binds them to nothing.
    const char *address;
    Action action;
};

constexpr ButtonRow kButtonRows[] = {
    {"fading_Button", {51, 20, 37, 11}, "fade_nsw_enable.png", "00kSceneFadeTimeEnable/kFadeLevelOn", Action::Bound},
    {"panning_Button", {229, 20, 37, 11}, "fade_nsw_enable.png", "00kSceneFadeTimeEnable/kFadePanOn", Action::Bound},
    {"allinput_Button", {269, 14, 81, 11}, "fade_tsw_allinputchannel.png", "00kSceneFadeTimeEnable/kFadePanMode",
     Action::PanAll},
    {"allinput_Button_2", {269, 26, 81, 11}, "fade_tsw_sameasfading.png", "00kSceneFadeTimeEnable/kFadePanMode",
     Action::PanSame},
    {"setAll_Input", {224, 53, 51, 11}, "fade_psw_setall.png", nullptr, Action::Momentary},
    {"clearAll_Input", {277, 53, 51, 11}, "fade_psw_clearall.png", nullptr, Action::Momentary},
    {"setAll_Output", {566, 53, 51, 11}, "fade_psw_setall.png", nullptr, Action::Momentary},
    {"clearAll_Output", {619, 53, 51, 11}, "fade_psw_clearall.png", nullptr, Action::Momentary},
};

constexpr int kSubImages = 3;
const QColor kSliderText(165, 207, 211);
const QColor kSliderBack(49, 50, 119);

using NSFormHelpers::setBackgroundPixmap;

QPixmap image(const QString &name) { return NS_Utilities::loadPixmap(name); }

QString fadeButtonImage(const GroupRow &g, int strip)
{
    // Strip 1 gives "fade_nsw_a.png" and strip 2 "fade_nsw_b.png"; only stereo, with two strips,
    // is lettered.
    if (g.lettered)
        return QStringLiteral("fade_nsw_%1.png").arg(QChar(u'a' + strip - 1));
    return QStringLiteral("fade_nsw_%1.png").arg(strip);
}

QString controlName(const GroupRow &g, const char *kind, int strip)
{
    // Prefix "mix", kind "_Fade" and strip 3 give "mix_Fade3"; fadeTimeLanguageChange finds the
    // controls again by these names, so both must build them the same way.
    return QLatin1String(g.prefix) + QLatin1String(kind) + QString::number(strip);
}

QString address(const GroupRow &g, int strip, const char *parameter)
{
    // Two upper-case, zero-padded hex digits lead the address: input strip 12 is channel 11,
    // "0BkInputFadeTime/kFadeLevelOn"; stin strip 3 gives "34kInputFadeTime/kFadeTime".
    const int channel = g.firstChannel + g.channelStep * (strip - 1);
    return QStringLiteral("%1").arg(channel, 2, 16, QLatin1Char('0')).toUpper() + QLatin1String(g.element) +
           QLatin1Char('/') + QLatin1String(parameter);
}

COnOffButton *button(QWidget *parent, const QString &name, const QRect &geometry, const QString &picture)
{
    // The widget constructors take a const char * name, hence the Latin-1 copy.
    auto *b = new COnOffButton(parent, name.toLatin1().constData());
    b->setGeometry(geometry);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCombinedImage(image(picture));
    b->setnSubImages(kSubImages);
    b->setText(QString());
    return b;
}

CTextSlider *slider(QWidget *parent, const QString &name, const QRect &geometry, int maximum)
{
    auto *s = new CTextSlider(parent, name.toLatin1().constData());
    s->setGeometry(geometry);
    s->setFocusPolicy(Qt::ClickFocus);
    NSFormHelpers::setColours(s, kSliderText, kSliderBack);
    s->setMaxValue(maximum);
    s->setRangeDiv(10);
    s->setTableId(-1);
    s->setEditable(true);
    s->setMatchValue(0);
    return s;
}

} // namespace

void Scene::buildFadeTimePage()
{
    // Ties the tables to Scene's counts, so m_groups, the Group indexes and singleButtons() line
    // up with the rows.
    static_assert(std::size(kGroupRows) == kGroups && std::size(kButtonRows) == kSingleButtons);
    page_FadeTimeLayout = new QGridLayout(page_FadeTime);
    page_FadeTimeLayout->setObjectName(QStringLiteral("page_FadeTimeLayout"));
    page_FadeTimeLayout->setContentsMargins(0, 0, 0, 0);
    page_FadeTimeLayout->setSpacing(0);

    frame48 = new QFrame(page_FadeTime);
    frame48->setObjectName(QStringLiteral("frame48"));
    frame48->setMaximumSize(675, 505);
    frame48->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    frame48->setLineWidth(0);
    setBackgroundPixmap(frame48, image(QStringLiteral("fade_bak.png")));
    page_FadeTimeLayout->addWidget(frame48, 0, 0);

    for (int g = 0; g < kGroups; ++g) {
        const GroupRow &row = kGroupRows[g];
        // Qt's button group is no widget: a frame holds the group's rectangle and picture.
        auto *frame = new QFrame(frame48);
        frame->setObjectName(QLatin1String(row.name));
        frame->setGeometry(row.geometry);
        frame->setFrameStyle(QFrame::NoFrame);
        frame->setLineWidth(0);
        setBackgroundPixmap(frame, image(QLatin1String(row.background)));
        auto *group = new QButtonGroup(frame);
        group->setObjectName(QLatin1String(row.name));
        // Not exclusive: each strip's fade button turns on and off on its own.
        group->setExclusive(false);
        // setAllFade and handle_VerticalChange reach the buttons only through this pair.
        m_groups[g] = {frame, group};
        for (int n = 1; n <= row.strips; ++n) {
            // Strips sit 38 px apart, eight to a row, with rows 57 px apart: input strip 10 is at
            // x 38 and y 1 + 57 = 58, its time slider at y 71 and its offset slider at y 95.
            const int x = 38 * ((n - 1) % 8);
            const int y = row.top + 57 * ((n - 1) / 8);
            // Button ids run from 0, so strip n is button(n - 1) later.
            group->addButton(button(frame, controlName(row, "_Fade", n), QRect(x, y, 37, 11), fadeButtonImage(row, n)),
                             n - 1);
            // The sliders are not stored; fadeTimeLanguageChange finds them by name.
            slider(frame, controlName(row, "_Edit", n), QRect(x + 1, y + 13, 35, 13), row.initialMaximum);
            slider(frame, controlName(row, "_Offset", n), QRect(x + 1, y + 37, 35, 13), row.initialMaximum);
        }
    }

    // Pointers to the members, in the table's order, so each new button lands in its own member.
    const auto singles = singleButtons();
    for (std::size_t i = 0; i < std::size(kButtonRows); ++i) {
        const ButtonRow &row = kButtonRows[i];
        COnOffButton *b = button(frame48, QLatin1String(row.name), row.geometry, QLatin1String(row.image));
        switch (row.action) {
        case Action::Bound: break;
        case Action::PanAll:
            // Both pan buttons bind kFadePanMode: this one is on at value 2, the "same as fading"
            // button at value 1.
            b->setBoolClipValue(2);
            b->setOnStateTrigger(COnOffButton::buttonRelease);
            break;
        case Action::PanSame:
            b->setInvertedLogic(false);
            b->setBoolClipValue(1);
            b->setOnStateTrigger(COnOffButton::buttonRelease);
            break;
        case Action::Momentary:
            // A command, not a state: it never stays lit.
            b->setOnStateTrigger(COnOffButton::buttonRelease);
            b->setCheckable(false);
            b->setUndoEnable(false);
            break;
        }
        *singles[i] = b;
    }
}

// The order must match kButtonRows, since both are walked by the same index.
std::array<COnOffButton **, Scene::kSingleButtons> Scene::singleButtons()
{
    return {&fading_Button, &panning_Button, &allinput_Button, &allinput_Button_2,
            &setAll_Input,  &clearAll_Input, &setAll_Output,   &clearAll_Output};
}

void Scene::fadeTimeLanguageChange()
{
    for (int g = 0; g < kGroups; ++g) {
        const GroupRow &row = kGroupRows[g];
        m_groups[g].frame->setWindowTitle(QString());
        for (int n = 1; n <= row.strips; ++n) {
            if (auto *b = m_groups[g].frame->findChild<COnOffButton *>(controlName(row, "_Fade", n))) {
                b->setText(QString());
                b->setNamedAddress(address(row, n, "kFadeLevelOn"));
            }
            // Each strip's two sliders are bound to separate parameters of the same channel.
            for (auto [kind, parameter] : {std::pair{"_Edit", "kFadeTime"}, std::pair{"_Offset", "kFadeStartOffset"}})
                if (auto *s = m_groups[g].frame->findChild<CTextSlider *>(controlName(row, kind, n))) {
                    s->setNamedAddress(address(row, n, parameter));
                    s->setValueLabel(QString());
                    s->setMatchLabel(QStringLiteral("----"));
                }
        }
    }
    const auto singles = singleButtons();
    for (std::size_t i = 0; i < std::size(kButtonRows); ++i) {
        (*singles[i])->setText(QString());
        // The Momentary rows have no address and stay unbound.
        if (kButtonRows[i].address)
            (*singles[i])->setNamedAddress(QLatin1String(kButtonRows[i].address));
    }
}

// Buttons are gathered group by group; an id with no COnOffButton behind it is skipped.
void Scene::setAllFade(std::initializer_list<Group> groups, bool on)
{
    std::vector<COnOffButton *> buttons;
    for (Group g : groups)
        for (int id = 0; id < kGroupRows[g].strips; ++id)
            if (auto *b = qobject_cast<COnOffButton *>(m_groups[g].buttons->button(id)))
                buttons.push_back(b);
    // The recorded values of every button of the side, changed or not, form one undo step.
    IMemAPI *api = memapi();
    // Without a memory API no undo step is recorded, but the buttons still change.
    if (api) {
        auto *buffer = new QBuffer;
        buffer->open(QIODevice::WriteOnly);
        QDataStream stream(buffer);
        for (COnOffButton *b : buttons)
            b->copyParameters(stream, 0);
        buffer->close();
        // The buffer is handed to MAPI_pushUndoObject and is not deleted here.
        api->MAPI_pushUndoObject(buffer);
    }
    for (COnOffButton *b : buttons)
        b->setChecked(on);
}

// The input side includes the DCA group; the output side is mix, matrix and stereo.
void Scene::setAllInput() { setAllFade({kInput, kStin, kFxrtn, kDca}, true); }
void Scene::clearAllInput() { setAllFade({kInput, kStin, kFxrtn, kDca}, false); }
void Scene::setAllOutput() { setAllFade({kMix, kMatrix, kStereo}, true); }
void Scene::clearAllOutput() { setAllFade({kMix, kMatrix, kStereo}, false); }

void Scene::handle_VerticalChange(int v)
{
    for (int i = 0; i < kGroupRows[kInput].strips; ++i) {
        auto *b = qobject_cast<COnOffButton *>(m_groups[kInput].buttons->button(i));
        if (!b)
            continue;
        // Unpaired, strip i shows number i + 1. Paired, even strips count 1 to 24 and odd strips
        // 25 to 48: i 0, 1, 2, 3 show 1, 25, 2, 26.
        const int number = v == 0 ? i + 1 : i % 2 == 0 ? i / 2 + 1 : i / 2 + 25;
        b->setCombinedImage(image(QStringLiteral("fade_nsw_%1.png").arg(number)));
        // After the image changes, the button reloads it and repaints at once.
        b->reloadImage();
        b->updateErasePixmapSlot();
        b->update();
    }
}

} // namespace NSScene
