// NSStereo::StereoIEditorExtensions and StereoAddOn: binding, patch confirmations and the add-on's editor record.
#include "strips/stereo/stereoaddon.h"

#include "selectedchannel/common/patchconfirmation.h"
#include "widgets/controls/cpopup.h"

namespace NSStereo {

using namespace NSStrips;

StereoIEditorExtensions::StereoIEditorExtensions(IGenericEditorPluginInterface *owner, int count,
                                                 const QString &caption, int first)
    : TStripWindow<CStin1_4>(owner, count, caption, first)
{
    m_surround = new CSurroundWatch(this, [this] {
        QList<CCompositeAux *> sends;
        for (CStin1_4 *strip : stripsOf<CStin1_4>(stripGroup()))
            sends.append(strip->sends());
        return sends;
    });
}

StereoIEditorExtensions::~StereoIEditorExtensions() { delete m_surround; }

void StereoIEditorExtensions::bindWindow(IMemAPI &api)
{
    EX_postInitializeHelper<CStin1_4>(this, &api, 0, 2);
    for (CStin1_4 *strip : stripsOf<CStin1_4>(stripGroup())) {
        for (CPopup *source : {strip->rightSource(), strip->leftSource()})
            source->setUserConfirmAction(new NSPatchCommon::InPatchIConfirmUserAction(&api, this, source));
        strip->postInitialize();
    }
    m_surround->bind(api);
}

namespace {

using F = TGP_Information;
const EditorKind kKinds[] = {
    {"ST IN", nullptr, "&Windows[/]ST IN", 204, F::singleWindow | F::hideOnClose, "STIN____"},
};

} // namespace

const QUuid StereoAddOn::guid = QUuid::fromString(QStringLiteral("{957F37B6-DC40-499B-8D9F-069D930BF602}"));

StereoAddOn::StereoAddOn() : CStripAddOn(guid, kKinds, 1) {}

QWidget *StereoAddOn::GP_create(int n, HRes *status)
{
    if (!validEditor(n)) {
        if (status)
            *status = HRes(0x80000008);
        return nullptr;
    }
    registerImages();
    auto *window = new StereoIEditorExtensions(this, 4, QStringLiteral("ST IN"), 1);
    if (status)
        *status = S_OK;
    return window;
}

IEditorExtensions *StereoAddOn::GP_extension(QWidget *widget, HRes *status)
{
    if (status)
        *status = S_OK;
    return dynamic_cast<StereoIEditorExtensions *>(widget);
}

} // namespace NSStereo

KALO_ADDON_FACTORY IGenericEditorPluginInterface *kalo_factory() { return new NSStereo::StereoAddOn; }
