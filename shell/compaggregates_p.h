// The host-interface objects aggregated into the component: services, event filter, persist stream, notification sink, page specifier.
#pragma once

#include "shell/hostinterfaces.h"
#include "shell/taggregated_p.h"

#include <vector>

class TInputOutput;
class IMemAPI;

// Recall services for the host (run on the host's calling thread).
class CompIMPServices final : public TAggregated<IMPServices>
{
public:
    explicit CompIMPServices(CompIMPInitialise *outer) : TAggregated(outer, IID_IMPServices) {}
    // The memory API's total recall and its result; E_UNEXPECTED without component or memory API.
    HRes MPRecall(bool send, IMPClientProgressHandler *handler, std::uint32_t flags) override;
    // The code in decimal as a new 16-bit string; E_UNEXPECTED for a null text pointer.
    HRes MPTranslateErrorCode(std::int32_t code, char16_t **text) override;
    // Cancels a running recall; always E_ABORT (cancelled).
    HRes MPTerminateRecall() override;
    // The status icons beside the shell library, as file URL texts.
    HRes MPImageURL(char16_t **offline, char16_t **online) override;
    // The memory API's answer when it has one, else 1, "All;Current", 0, not online, 0.
    HRes MPRecallFeatureSet(std::uint32_t *features, char16_t **names, std::uint32_t *count,
                            bool *offline, std::uint32_t *reserved) override;
};

// Takes incoming MIDI from the host's queue and hands well-formed SysEx from a port object's
// selected input port to that port object. Runs on the host's thread, under the memory-API lock
// for the whole walk.
class CompIMPEventFilter final : public TAggregated<IMPEventFilter>
{
public:
    explicit CompIMPEventFilter(CompIMPInitialise *outer) : TAggregated(outer, IID_IMPEventFilter) {}
    HRes MPOnEvents(IMPEventQueue *queue, const tagMPQSTATUS &status) override;
    HRes MPGetSupportedTimeFormats(_MPTIME_FORMAT *first, _MPTIME_FORMAT *second,
                                   std::uint32_t *count) override;
    HRes MPSetTimeFormat(_MPTIME_FORMAT format) override;

    // Whether `event` is a complete SysEx message (bytes after F0 through F7, every byte before
    // the F7 below 0x80) that arrived on `inputPort` (0: no port selected, nothing accepted).
    KALO_GENERICEDITOR_EXPORT static bool acceptsEvent(const tagMPEVENT &event, std::uint32_t inputPort);

    // The component's port objects; changed by the component under the memory-API lock.
    std::vector<TInputOutput *> ports;
    IMemAPI *memAPI = nullptr; // cached memory API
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

// The host's notifications. Ports changed: the port objects re-read their lists and select the
// same ports again, on the GUI thread (posted there from another thread, answering 1). Other
// messages go to the memory API.
class CompIMPNotificationSink final : public TAggregated<IMPNotificationSink>
{
public:
    explicit CompIMPNotificationSink(CompIMPInitialise *outer)
        : TAggregated(outer, IID_IMPNotificationSink)
    {
    }
    HRes MPNotify(const tagMPMSG &message) override;
    // GUI thread: 0 when at least one port object was refreshed, else 1.
    HRes doPortsChanged();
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
