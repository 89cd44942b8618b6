// Fuzz target: the player's song loading (loadSongBytes: the XM size check, then libopenmpt)
// on arbitrary file bytes. The player reports "the song plays" right after a load succeeds, so
// the loader must accept only what libopenmpt can play as a song, and refuse only what it has
// to refuse:
// - an accepted module has at least one order, pattern and channel, a length above zero, and
//   plays on: its first block of the player's size, at the player's rate, comes whole, with
//   no error stored in the module and no sample that is not a finite number;
// - a module refused as "not a module" is one that libopenmpt, asked on its own, does not
//   open or cannot play as above;
// - a module refused as cut short is an XM file whose headers do declare more than it holds:
//   the count in the message is exactly what xmMissingBytes says and a true minimum (with one
//   byte fewer appended, zeros or 0xff bytes, the file is still cut).
// Together with libFuzzer's -timeout=1 and -rss_limit_mb=2048 (see run.sh) that is the rule:
// no crash, no load over a second, no acceptance of anything that is not a song.
#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "song.h"

namespace {
// What the player asks of the sound device (player/audio.cpp).
constexpr int rate = 48000;
constexpr size_t blockFrames = 1024;

// Whether libopenmpt plays the module as a song: the first block comes whole and sound.
bool playsAsSong(openmpt_module *m) {
    if (openmpt_module_get_num_orders(m) < 1 || openmpt_module_get_num_patterns(m) < 1 ||
        openmpt_module_get_num_channels(m) < 1 || !(openmpt_module_get_duration_seconds(m) > 0))
        return false;
    openmpt_module_set_repeat_count(m, -1);
    static std::vector<float> block(2 * blockFrames);
    if (openmpt_module_read_interleaved_float_stereo(m, rate, blockFrames, block.data()) != blockFrames) return false;
    if (openmpt_module_error_get_last(m) != OPENMPT_ERROR_OK) return false;
    for (float s : block)
        if (!std::isfinite(s)) return false;
    return true;
}

void quietLog(const char *, void *) {}

// What libopenmpt makes of the bytes when asked directly, with no check of ours in front. Its
// header probe is asked first: when no format of the library claims the bytes, it does not open
// them, and the second full load (the most costly part of a run) is saved.
bool libraryPlays(const uint8_t *data, size_t size) {
    if (openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, data, size, size, quietLog, nullptr,
                                  openmpt_error_func_store, nullptr, nullptr,
                                  nullptr) == OPENMPT_PROBE_FILE_HEADER_RESULT_FAILURE)
        return false;
    openmpt_module *m = openmpt_module_create_from_memory2(data, size, quietLog, nullptr, openmpt_error_func_store,
                                                           nullptr, nullptr, nullptr, nullptr);
    if (!m) return false;
    bool plays = playsAsSong(m);
    openmpt_module_destroy(m);
    return plays;
}

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }
}  // namespace

// Every load allocates about 1.4 MiB in libopenmpt, which AddressSanitizer maps fresh each time
// and by default keeps in a 256 MiB quarantine, with the stack of every allocation recorded.
// Without the stacks and with a 16 MiB quarantine (still many loads deep) the same 20,000 runs
// took 22 s of processor time instead of 52 s. For the allocation's stack in a finding's report,
// run it again with ASAN_OPTIONS=malloc_context_size=30:quarantine_size_mb=256.
extern "C" const char *__asan_default_options() { return "malloc_context_size=0:quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string error;
    openmpt_module *song = loadSongBytes(data, size, "input", &error);
    if (song) {
        // Endless (the song loops), and a song.
        if (!error.empty() || openmpt_module_get_repeat_count(song) != -1 || !playsAsSong(song)) abort();
        freeSong(song);
        return 0;
    }
    if (contains(error, "is not a module")) {
        if (libraryPlays(data, size)) abort();
        return 0;
    }
    const std::string cutPrefix = "the song input is cut short by ";
    if (error.compare(0, cutPrefix.size(), cutPrefix) != 0) abort();  // no other reason for bytes in memory
    long missing = xmMissingBytes(data, size);
    if (missing < 1 || error != cutPrefix + std::to_string(missing) + " bytes") abort();
    // A true minimum: one byte fewer than the count, appended, leaves the file cut. Tried for
    // counts up to 64 KiB only, so that a huge count costs no memory.
    if (missing <= 65536) {
        for (unsigned char fill : {0x00, 0xff}) {
            std::vector<unsigned char> longer(data, data + size);
            longer.resize(size + size_t(missing) - 1, fill);
            if (xmMissingBytes(longer.data(), longer.size()) < 1) abort();
        }
    }
    return 0;
}
