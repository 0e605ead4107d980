// TMIDITransport: fills the host's port-list record with the MIDI ports of one direction.
#include "transport/tmiditransport.h"

#include "transport/imidiportaccessor.h"
#include "transport/tmidiportlist.h"

#include <cstdlib>
#include <cstring>

// Copies the name's UTF-16 code units into a malloc buffer with a closing zero, so the host can
// release it with free; "Synth" takes 5 units plus the terminator, 12 bytes. Returns null when
// malloc fails.
static char16_t *copyName(const QString &name)
{
    const std::size_t units = std::size_t(name.size());
    auto *text = static_cast<char16_t *>(std::malloc((units + 1) * sizeof(char16_t)));
    if (!text)
        return nullptr;
    std::memcpy(text, name.utf16(), units * sizeof(char16_t));
    text[units] = u'\0';
    return text;
}

// Frees the first `count` names, then the array; a null array is ignored. On a failed copy the
// caller passes the number of entries already filled, so only those names are freed.
static void freeEntries(tagMPPORTENTRY *entries, int count)
{
    if (!entries)
        return;
    for (int i = 0; i < count; ++i)
        std::free(entries[i].name);
    std::free(entries);
}

HRes TMIDITransport::MIDIPorts(IMIDIPortAccessor *ports, bool output, void *list)
{
    if (!list)
        return E_POINTER;
    auto *record = static_cast<tagMPPORTDATA *>(list);
    // These references point straight into the record, so every assignment below fills the chosen
    // direction and leaves the other one alone.
    int &count = output ? record->outputCount : record->inputCount;
    tagMPPORTENTRY *&entries = output ? record->outputs : record->inputs;
    // Cleared before anything can fail, so each early return and the catch leave count 0 and a
    // null array.
    count = 0;
    entries = nullptr;
    try {
        const QList<TMIDIPortEntry> found =
            ports ? ports->plugs(output)
                  : TMIDIPortList::list(TMIDIPortList::defaultApi(),
                                        output ? TMIDIDirection::Output : TMIDIDirection::Input);
        if (found.isEmpty())
            return S_OK;
        const int n = int(found.size());
        // calloc zeroes every entry, which sets the unused field to 0 and each name to null until
        // it is copied.
        auto *array = static_cast<tagMPPORTENTRY *>(std::calloc(std::size_t(n), sizeof(tagMPPORTENTRY)));
        if (!array)
            return E_FAIL;
        for (int i = 0; i < n; ++i) {
            const QByteArray id = found.at(i).identity.toRfc4122();
            std::memcpy(array[i].id, id.constData(), sizeof(array[i].id));
            array[i].name = copyName(found.at(i).name);
            if (!array[i].name) {
                freeEntries(array, i);
                return E_FAIL;
            }
        }
        // Count and array are published only after every name was copied, so the host never sees a
        // half-filled list.
        count = n;
        entries = array;
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

void TMIDITransport::freePorts(tagMPPORTDATA *list, bool output)
{
    if (!list)
        return;
    int &count = output ? list->outputCount : list->inputCount;
    tagMPPORTENTRY *&entries = output ? list->outputs : list->inputs;
    freeEntries(entries, count);
    count = 0;
    entries = nullptr;
}
