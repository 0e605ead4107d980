// The host-interface objects aggregated into the component: services, event filter, persist stream, notification sink, page specifier.
#pragma once

#include "shell/hostinterfaces.h"
#include "shell/taggregated_p.h"

#include <vector>

class TMIDIProxyInOut;

// Recall services for the host; not yet available (E_NOTIMPL) until the connection exists.
class CompIMPServices final : public TAggregated<IMPServices>
{
public:
    explicit CompIMPServices(CompIMPInitialise *outer) : TAggregated(outer, IID_IMPServices) {}
    HRes MPRecall(bool, IMPClientProgressHandler *, std::uint32_t) override { return E_NOTIMPL; }
    HRes MPTranslateErrorCode(std::int32_t, char16_t **) override { return E_NOTIMPL; }
    HRes MPTerminateRecall() override { return E_NOTIMPL; }
    HRes MPImageURL(char16_t **, char16_t **) override { return E_NOTIMPL; }
    HRes MPRecallFeatureSet(std::uint32_t *, char16_t **, std::uint32_t *, bool *,
                            std::uint32_t *) override
    {
        return E_NOTIMPL;
    }
};

// Takes incoming MIDI from the host's queue; takes nothing until the connection exists.
class CompIMPEventFilter final : public TAggregated<IMPEventFilter>
{
public:
    explicit CompIMPEventFilter(CompIMPInitialise *outer) : TAggregated(outer, IID_IMPEventFilter) {}
    HRes MPOnEvents(IMPEventQueue *, const tagMPQSTATUS &) override { return E_NOTIMPL; }
    HRes MPGetSupportedTimeFormats(_MPTIME_FORMAT *, _MPTIME_FORMAT *, std::uint32_t *) override
    {
        return E_NOTIMPL;
    }
    HRes MPSetTimeFormat(_MPTIME_FORMAT) override { return E_NOTIMPL; }

    std::vector<TMIDIProxyInOut *> ports; // the component's port objects, filled at connection
    IMemAPI *memAPI = nullptr;            // cached memory API
};

// The document in the host's stream; only the class identifier until documents are saved.
class CompIPersistStream final : public TAggregated<IPersistStream>
{
public:
    explicit CompIPersistStream(CompIMPInitialise *outer) : TAggregated(outer, IID_IPersistStream) {}
    HRes GetClassID(H_GUID *classId) override;
    HRes IsDirty() override { return E_NOTIMPL; }
    HRes Load(IStream *) override { return E_NOTIMPL; }
    HRes Save(IStream *, bool) override { return E_NOTIMPL; }
    HRes GetSizeMax(ULARGE_INTEGER *) override { return E_NOTIMPL; }
};

// The host's notifications (ports changed); ignored until the connection exists.
class CompIMPNotificationSink final : public TAggregated<IMPNotificationSink>
{
public:
    explicit CompIMPNotificationSink(CompIMPInitialise *outer)
        : TAggregated(outer, IID_IMPNotificationSink)
    {
    }
    HRes MPNotify(const tagMPMSG &) override { return E_NOTIMPL; }
};

// Names the editor's property page.
class CompISpecifyPropertyPages final : public TAggregated<ISpecifyPropertyPages>
{
public:
    explicit CompISpecifyPropertyPages(CompIMPInitialise *outer)
        : TAggregated(outer, IID_ISpecifyPropertyPages)
    {
    }
    // Count 1 and a malloc'd block with the page's class identifier, which the host frees;
    // 0x80000002 (out of memory) for a null record or when the block cannot be allocated.
    HRes GetPages(tagCAUUID *pages) override;
};
