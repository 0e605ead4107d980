// The JACK process thread while MIDI passes both ways: it allocates no memory.
//
// This program replaces malloc and its kin (forwarding to the C library) to count the allocations
// made on the thread that runs the process callback, which it recognises by its call of
// jack_port_get_buffer (wrapped here as well). So it holds these tests alone, and is not built
// with a sanitizer, which replaces malloc itself.
#include "jackfixture.h"

#include "transport/tmidiinputport.h"
#include "transport/tmidioutputport.h"

#include <jack/jack.h>

#include <dlfcn.h>

#include <atomic>
#include <cstddef>

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *memory, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *memory);
}

namespace {

thread_local bool t_processThread = false;
std::atomic<bool> g_processThreadSeen{false};
std::atomic<int> g_processAllocations{0};

void countAllocation()
{
    if (t_processThread)
        g_processAllocations.fetch_add(1);
}

using GetBuffer = void *(*)(jack_port_t *, jack_nframes_t);
// Looked up before main: a lookup may allocate.
const GetBuffer g_getBuffer = reinterpret_cast<GetBuffer>(dlsym(RTLD_NEXT, "jack_port_get_buffer"));

} // namespace

extern "C" {

void *malloc(std::size_t size)
{
    countAllocation();
    return __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size)
{
    countAllocation();
    return __libc_calloc(count, size);
}

void *realloc(void *memory, std::size_t size)
{
    countAllocation();
    return __libc_realloc(memory, size);
}

void *aligned_alloc(std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **memory, std::size_t alignment, std::size_t size)
{
    countAllocation();
    *memory = __libc_memalign(alignment, size);
    return *memory ? 0 : ENOMEM;
}

void free(void *memory)
{
    __libc_free(memory);
}

// Exported (the program is built with hidden symbols) so that the transport library calls it.
__attribute__((visibility("default"))) void *jack_port_get_buffer(jack_port_t *port, jack_nframes_t frames)
{
    t_processThread = true;
    g_processThreadSeen.store(true);
    return g_getBuffer(port, frames);
}

} // extern "C"

namespace {

// A burst of large SysEx from our output port to our input port, while other ports open and close:
// the process callback takes it from the output's queue and hands it to the input's receiver,
// cycle after cycle.
TEST_F(JackTest, TheProcessThreadAllocatesNothingWhileMIDIPassesBothWays)
{
    Collector received;
    TMIDIInputPort input(TMIDIApi::Jack);
    input.setHandler(received.handler());
    ASSERT_EQ(input.openVirtual(clientName("rt-in")), S_OK) << qPrintable(input.lastError());
    const TMIDIPortEntry sink = waitForPort(TMIDIDirection::Output, input.portName());
    ASSERT_FALSE(sink.identity.isNull());
    TMIDIOutputPort output(TMIDIApi::Jack);
    ASSERT_EQ(output.open(sink.identity), S_OK) << qPrintable(output.lastError());
    ASSERT_TRUE(g_processThreadSeen.load()); // the wrapper is the one the transport calls
    g_processAllocations.store(0);

    constexpr int count = 60;
    QList<QByteArray> sent;
    for (int i = 0; i < count; ++i) {
        sent.append(numberedSysEx(i, i % 2 ? 3000 : 20));
        ASSERT_EQ(output.send(sent.last()), S_OK);
    }
    // Ports that come and go meanwhile change the list the callback reads.
    for (int i = 0; i < 3; ++i) {
        TMIDIInputPort otherInput(TMIDIApi::Jack);
        ASSERT_EQ(otherInput.openVirtual(clientName("rt-other")), S_OK);
        TMIDIOutputPort otherOutput(TMIDIApi::Jack);
        ASSERT_EQ(otherOutput.openVirtual(clientName("rt-other")), S_OK);
    }
    EXPECT_EQ(output.flush(30000), S_OK);
    ASSERT_TRUE(received.waitFor(count)) << received.messages().size() << " of " << count;
    EXPECT_EQ(received.messages(), sent);
    EXPECT_EQ(g_processAllocations.load(), 0);
}

} // namespace
