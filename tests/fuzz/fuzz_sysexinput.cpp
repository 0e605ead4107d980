// libFuzzer target: any bytes offered to the console memory API's MIDI input never crash it or read out of bounds.
#include "fuzzapi.h"

#include "console/memapi/namedcommands.h"
#include "console/memapi/syncutil.h"
#include "console/memapi/syncutil_meters.h"

#include <QtCore/QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

IMemAPI *g_api = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    g_api = fuzz::consoleApi();
    // Channel-select changes from the console are taken too, so that their path is reached.
    g_api->MAPI_setOnline(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    // A copy of exactly `size` bytes, so that AddressSanitizer sees any read past the message.
    const std::vector<std::uint8_t> message(data, data + size);
    const int length = int(size);
    g_api->MAPI_readMIDI(message.data(), length, true, false);
    g_api->MAPI_readMIDI(message.data(), length, false, false);
    auto *console = static_cast<MirelIMemAPI *>(g_api);
    // Input kept while another thread held the API lock is applied before the next input, so that no
    // input thread outlives the one that started it (the leak check counts what it holds).
    console->finishInput();
    console->processParamChngMsg(message.data(), length);
    console->windowCtrlMsg(message.data(), length);
    NS_SyncUtil::ParamChangeHeader header;
    NS_SyncUtil::parseParamChangeHeader(message.data(), length, 379, &header);
    // The parsers behind observers that only exist while windows watch meters or commands arrive.
    NS_SyncUtil::MeterData meter;
    NS_SyncUtil::parseMeterData(message.data(), length, &meter);
    NS_NamedCommands::ReceivedCommand command;
    NS_NamedCommands::parseCommand(message.data(), length, &command);
    std::vector<std::uint8_t> scratch(message);
    NS_SyncUtil::convert7to8(scratch.data(), length, nullptr);
    return 0;
}
