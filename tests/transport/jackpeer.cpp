// A JACK client of its own, the other end of the transport's JACK tests: it sends raw events, receives, or adds and removes ports.
//
// kalo_test_jackpeer send <destination port> <hex event> [<hex event> ...]
//   Connects its port "raw" to the destination, lets the server run the connection, hands every
//   event over in one cycle, in order (malformed ones too), and ends once that cycle is over.
// kalo_test_jackpeer receive <client name>
//   Registers the input port "in" and prints "ready <full port name>"; then prints every event
//   that reaches it as one line of hex, in order, until its standard input ends; then lets the
//   server run three more cycles, prints what came in them and "end".
// kalo_test_jackpeer churn <client name>
//   Adds and removes a port of its own over and over, so that every client of the server is told
//   of ports coming and going, and prints "client <name>" for every client the server registers,
//   until its standard input ends; then prints "end". It prints "ready" once it is active.
// Exits 0, or 1 with the reason on standard error.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::vector<unsigned char>> g_events;
jack_port_t *g_port = nullptr;
std::atomic<int> g_state{0}; // send: 0 wait, 1 send in the next cycle, 2 sent
jack_ringbuffer_t *g_received = nullptr; // receive: each event as its size and its bytes
std::atomic<bool> g_overflow{false};
std::mutex g_printLock;

int sendProcess(jack_nframes_t frames, void *)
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

int receiveProcess(jack_nframes_t frames, void *)
{
    void *buffer = jack_port_get_buffer(g_port, frames);
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0)
            continue;
        const auto size = std::uint32_t(event.size);
        if (jack_ringbuffer_write_space(g_received) < sizeof size + size) {
            g_overflow.store(true);
            continue;
        }
        jack_ringbuffer_write(g_received, reinterpret_cast<const char *>(&size), sizeof size);
        jack_ringbuffer_write(g_received, reinterpret_cast<const char *>(event.buffer), size);
    }
    return 0;
}

void clientRegistered(const char *name, int registered, void *)
{
    if (!registered)
        return;
    std::lock_guard<std::mutex> guard(g_printLock);
    std::printf("client %s\n", name);
    std::fflush(stdout);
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

// True once standard input has ended (it is read and thrown away).
bool inputEnded()
{
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    if (::poll(&fd, 1, 0) <= 0)
        return false;
    char scratch[256];
    return ::read(STDIN_FILENO, scratch, sizeof scratch) <= 0;
}

void printReceived()
{
    std::vector<char> bytes;
    std::uint32_t size = 0;
    while (jack_ringbuffer_read_space(g_received) >= sizeof size) {
        jack_ringbuffer_peek(g_received, reinterpret_cast<char *>(&size), sizeof size);
        if (jack_ringbuffer_read_space(g_received) < sizeof size + size)
            break;
        jack_ringbuffer_read_advance(g_received, sizeof size);
        bytes.resize(size);
        jack_ringbuffer_read(g_received, bytes.data(), size);
        std::string line;
        char hex[3];
        for (char byte : bytes) {
            std::snprintf(hex, sizeof hex, "%02x", unsigned(static_cast<unsigned char>(byte)));
            line += hex;
        }
        std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
}

int send(int argc, char **argv)
{
    for (int i = 3; i < argc; ++i) {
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
    if (!g_port || jack_set_process_callback(client, &sendProcess, nullptr) != 0 || jack_activate(client) != 0
        || jack_connect(client, jack_port_name(g_port), argv[2]) != 0 || !waitForCycles(client, 3)) {
        std::fprintf(stderr, "cannot connect to %s\n", argv[2]);
        return 1;
    }
    g_state.store(1);
    const bool sent = waitForCycles(client, 3) && g_state.load() == 2;
    jack_client_close(client);
    if (!sent)
        std::fprintf(stderr, "the server ran no cycle\n");
    return sent ? 0 : 1;
}

int receive(const char *name)
{
    g_received = jack_ringbuffer_create(16 * 1024 * 1024);
    jack_client_t *client = jack_client_open(name, JackNoStartServer, nullptr);
    if (!client || !g_received) {
        std::fprintf(stderr, "no JACK server answers\n");
        return 1;
    }
    g_port = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!g_port || jack_set_process_callback(client, &receiveProcess, nullptr) != 0 || jack_activate(client) != 0) {
        std::fprintf(stderr, "the server refused the port\n");
        return 1;
    }
    std::printf("ready %s\n", jack_port_name(g_port));
    std::fflush(stdout);
    while (!inputEnded()) {
        printReceived();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool cycled = waitForCycles(client, 3);
    printReceived();
    jack_client_close(client);
    if (g_overflow.load())
        std::fprintf(stderr, "more came than the receiver holds\n");
    std::printf("end\n");
    std::fflush(stdout);
    return cycled && !g_overflow.load() ? 0 : 1;
}

int churn(const char *name)
{
    jack_client_t *client = jack_client_open(name, JackNoStartServer, nullptr);
    if (!client || jack_set_client_registration_callback(client, &clientRegistered, nullptr) != 0
        || jack_activate(client) != 0) {
        std::fprintf(stderr, "no JACK server answers\n");
        return 1;
    }
    {
        std::lock_guard<std::mutex> guard(g_printLock);
        std::printf("ready\n");
        std::fflush(stdout);
    }
    while (!inputEnded()) {
        if (jack_port_t *port = jack_port_register(client, "churn", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0))
            jack_port_unregister(client, port);
    }
    jack_client_close(client);
    std::lock_guard<std::mutex> guard(g_printLock);
    std::printf("end\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "send" && argc >= 4)
        return send(argc, argv);
    if (mode == "receive" && argc == 3)
        return receive(argv[2]);
    if (mode == "churn" && argc == 3)
        return churn(argv[2]);
    std::fprintf(stderr,
                 "usage: %s send <destination port> <hex event> ...\n"
                 "       %s receive <client name>\n"
                 "       %s churn <client name>\n",
                 argv[0], argv[0], argv[0]);
    return 1;
}
