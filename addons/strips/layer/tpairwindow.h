// NSStrips::TPairWindow: the window of strips that each serve an input pair (stereo inputs, effect returns).
#pragma once

#include "selectedchannel/common/patchconfirmation.h"
#include "strips/layer/stripform.h"
#include "widgets/controls/cpopup.h"

namespace NSStrips {

// Strips of class T bound to channels 0, 2, 4, …; T offers leftSource(), rightSource(), sends()
// and postInitialize(). Binding gives each source pop-up a patch confirmation of its own (so a
// question names that side's channel), then prunes the strips' source lists; the surround watchers
// fix the surround-bus sends. Users need kalo_selectedchannel_common. GUI thread, except ppd_load.
template <class T>
class TPairWindow : public TStripWindow<T>
{
public:
    TPairWindow(IGenericEditorPluginInterface *owner, int count, const QString &caption, int first)
        : TStripWindow<T>(owner, count, caption, first)
    {
        m_surround = new CSurroundWatch(this, [this] {
            QList<CCompositeAux *> sends;
            for (T *strip : stripsOf<T>(this->stripGroup()))
                sends.append(strip->sends());
            return sends;
        });
    }
    ~TPairWindow() override { delete m_surround; }

    CSurroundWatch *surroundWatch() const { return m_surround; }

protected:
    void bindWindow(IMemAPI &api) override
    {
        EX_postInitializeHelper<T>(this, &api, 0, 2);
        for (T *strip : stripsOf<T>(this->stripGroup())) {
            for (CPopup *source : {strip->leftSource(), strip->rightSource()})
                source->setUserConfirmAction(new NSPatchCommon::InPatchIConfirmUserAction(&api, this, source));
            strip->postInitialize();
        }
        m_surround->bind(api);
    }

private:
    CSurroundWatch *m_surround = nullptr;
};

} // namespace NSStrips
