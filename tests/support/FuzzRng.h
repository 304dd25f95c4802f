// The fuzz targets' random numbers: a 64-bit linear congruential generator,
// the same sequence for the same seed on every machine.
#pragma once
#include <cstdint>

struct FuzzRng {
    uint64_t s;
    uint32_t next()
    {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(s >> 33);
    }
    uint32_t below(uint32_t n) { return n ? next() % n : 0; }
    bool oneIn(uint32_t n) { return below(n) == 0; }
};
