#pragma once
// A deterministic spread of values for the benchmarks' scenes.

namespace benchbits {

struct Spread {
    unsigned state = 12345;
    int Next(int range)
    {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % unsigned(range));
    }
};

} // namespace benchbits
