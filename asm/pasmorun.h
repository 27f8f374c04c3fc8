#pragma once

#include "pasmosource.h"

#include <QByteArray>

#include <vector>

namespace ionasm {

struct Assembled
{
    QByteArray bytes;                  // from the lowest address assembled to the highest
    std::vector<int> codeAddresses;    // address of each marked instruction, in source order
    int origin = 0;                    // of the first .org
};

// Assembles `source` with Debian's pasmo (found on PATH), in a temporary
// folder of its own. A fault that pasmo reports is thrown as a textio::Error that
// names the line of our source it came from.
Assembled runPasmo(const PasmoSource &source);

} // namespace ionasm
