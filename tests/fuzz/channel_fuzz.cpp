// The Maya channel from the app's side: bytes from a peer split into chunks at fuzzed places
// and fed to a ChannelReceiver with a small bound, the lossy UTF-8 decoder, and the script
// record read from JSON. Checks what the code promises: the decoder's output is valid UTF-8
// and valid input comes back unchanged, the buffer stays within its bound, and a record that
// reads back is framed so that it reads back the same.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "channel/channelreceiver.h"
#include "channel/framing.h"
#include "channel/scriptdata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin;
    FuzzedDataProvider in(data, size);
    const std::size_t bound = in.ConsumeIntegralInRange<std::size_t>(16, 4096);
    ChannelReceiver receiver([](std::string_view) {}, bound);
    std::string all;
    while (in.remaining_bytes() > 0) {
        const std::string chunk = in.ConsumeRandomLengthString(512);
        if (chunk.empty() && in.remaining_bytes() == 0) break;
        all += chunk;
        for (auto& r : receiver.feed(chunk)) {
            if (!r.ok()) continue;
            const ScriptData& d = *r;
            // What came through the receiver is valid UTF-8 and frames back to itself.
            for (const std::string* f :
                 {&d.name, &d.icon, &d.language, &d.command, &d.software, &d.description}) {
                if (!isValidUtf8(*f)) std::abort();
            }
            ChannelReceiver echo;
            auto back = echo.feed(d.frame());
            if (back.size() != 1 || !back[0].ok() || !(*back[0] == d)) std::abort();
        }
        // The bound plus at most one end marker's length of partial match and a split character.
        if (receiver.bufferedBytes() > bound + kEndOfScript.size() + 4) std::abort();
    }
    receiver.reset();
    if (receiver.bufferedBytes() != 0) std::abort();

    const std::string decoded = decodeUtf8Lossy(all);
    if (!isValidUtf8(decoded)) std::abort();
    if (isValidUtf8(all) != (decoded == all)) std::abort();

    auto record = ScriptData::CreateFromJSON(all);
    if (record.ok()) {
        auto again = ScriptData::CreateFromJSON(record->toJSON());
        if (!again.ok()) std::abort();
    }
    (void)frameMessage(all, all);
    return 0;
}
