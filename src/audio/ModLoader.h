// ModLoader: parses the bytes of a module of the 31-sample, four-channel MOD
// layout into the module record; ModWriter's counterpart. The bytes come from
// anywhere (the player reads them from a file, the fuzz target and the tests
// hand over a buffer); nothing here touches a file. Runs on the caller's
// thread (the player's main thread); holds no state.
#ifndef QB_AUDIO_MODLOADER_H
#define QB_AUDIO_MODLOADER_H

#include <cstddef>
#include <cstdint>

#include "audio/ModInfo.h"
#include "sys/core/Abortable.h"

// What parsing found wrong. Every problem but None leaves the record empty.
enum class ModProblem {
    None,          // a module, loaded; bytes missing at its end load as zeros
    ShortHeader,   // fewer bytes than the fixed part of the layout
    BrokenRepeat,  // a sample's repeat ends past the sample
    SongLength,    // a song length of NUM_PATTERNS or more
    NoMemory,      // no memory for the pattern block
};

struct ModLoad {
    ModProblem problem;
    // The bytes the layout names past the end of the buffer: of the fixed
    // part for ShortHeader; of the patterns and samples for a loaded module.
    std::size_t missingBytes;

    bool loaded() const { return problem == ModProblem::None; }
    // The text of the condition the module breaks (BrokenRepeat, SongLength,
    // NoMemory), as the warnings quote it; null for the others.
    const char* condition() const;
};

class ModLoader {
public:
    // Parses size bytes into the record, which must hold no buffers of its
    // own (cleared or released). The loaded record owns new buffers for the
    // patterns and for each sample with bytes (a sample left without memory
    // stays without data, and silent); release() frees them. The trace lines
    // of loading are the tracer's: its debug level and its traced entry.
    static ModLoad parse(const std::uint8_t* bytes, std::size_t size, ModInfo& module, const Abortable& tracer);
    // Frees what parse gave the record and clears it.
    static void release(ModInfo& module);
};

#endif
