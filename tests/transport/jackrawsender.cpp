// A JACK client of its own that sends MIDI events exactly as given, malformed ones too, to one port: the other end of the input tests.
//
// kalo_test_jackrawsender <destination port> <hex event> [<hex event> ...]
// Connects its port "raw" to the destination, lets the server run the connection, hands every
// event over in one cycle, in order, and ends once that cycle is over. Exits 0, or 1 with the
// reason on standard error.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::vector<unsigned char>> g_events;
jack_port_t *g_port = nullptr;
std::atomic<int> g_state{0}; // 0: wait, 1: send in the next cycle, 2: sent

int process(jack_nframes_t frames, void *)
{
    void *buffer = jack_port_get_buffer(g_port, frames);
    jack_midi_clear_buffer(buffer);
    if (g_state.load() != 1)
        return 0;
    for (const std::vector<unsigned char> &event : g_events)
        jack_midi_event_write(buffer, 0, event.data(), event.size());
    g_state.store(2);
    return 0;
}

bool fromHex(const std::string &text, std::vector<unsigned char> *bytes)
{
    if (text.empty() || text.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < text.size(); i += 2)
        bytes->push_back(static_cast<unsigned char>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return true;
}

// Waits until the server has begun `cycles` more cycles; false after five seconds.
bool waitForCycles(jack_client_t *client, unsigned cycles)
{
    const jack_nframes_t start = jack_frame_time(client);
    const jack_nframes_t length = jack_get_buffer_size(client);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (jack_frame_time(client) - start < cycles * length) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <destination port> <hex event> ...\n", argv[0]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        g_events.emplace_back();
        if (!fromHex(argv[i], &g_events.back())) {
            std::fprintf(stderr, "not an event in hex: %s\n", argv[i]);
            return 1;
        }
    }
    jack_client_t *client = jack_client_open("kalo-raw", JackNoStartServer, nullptr);
    if (!client) {
        std::fprintf(stderr, "no JACK server answers\n");
        return 1;
    }
    g_port = jack_port_register(client, "raw", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!g_port || jack_set_process_callback(client, &process, nullptr) != 0 || jack_activate(client) != 0
        || jack_connect(client, jack_port_name(g_port), argv[1]) != 0 || !waitForCycles(client, 3)) {
        std::fprintf(stderr, "cannot connect to %s\n", argv[1]);
        return 1;
    }
    g_state.store(1);
    const bool sent = waitForCycles(client, 3) && g_state.load() == 2;
    jack_client_close(client);
    if (!sent)
        std::fprintf(stderr, "the server ran no cycle\n");
    return sent ? 0 : 1;
}
