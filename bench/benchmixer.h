// The mixer memory engine on the console's own map with its memory blocks, shared by the engine benchmarks.
#pragma once

#include "console/engine/cmixermemory.h"

#include <QtCore/qglobal.h>

#include <cstdint>
#include <vector>

// Owns the scene, library, work and overflow blocks and a mixer initialized over them (unit 1).
struct BenchMixer
{
    std::vector<std::uint8_t> scene = std::vector<std::uint8_t>(NS_Engine::kSceneBlockSize);
    std::vector<std::uint8_t> library = std::vector<std::uint8_t>(NS_Engine::kLibraryBlockSize);
    std::vector<std::uint8_t> work = std::vector<std::uint8_t>(NS_Engine::kWorkBlockSize);
    std::vector<std::uint8_t> overflow = std::vector<std::uint8_t>(4 * NS_Engine::kOverflowCounterCount);
    CMixerMemory mixer;

    BenchMixer()
    {
        mixer.Initialize(TableGlobal{}, MemoryGlobal{scene.data(), library.data(), work.data(), overflow.data()}, 1,
                         nullptr);
    }
    Q_DISABLE_COPY(BenchMixer)
};
