#pragma once

#include "exitguard.h"
#include "pasmosource.h"

#include <QByteArray>

#include <sys/types.h>

#include <memory>
#include <vector>

namespace ionasm {

struct Assembled
{
    QByteArray bytes;                  // from the lowest address assembled to the highest
    std::vector<int> codeAddresses;    // address of each marked instruction, in source order
    int origin = 0;                    // of the first .org
};

// One run of Debian's pasmo (found on PATH) on `source`, started by the
// constructor, so that the two models can be assembled at the same time.
// pasmo reads and writes anonymous in-memory files (memfd) that it reaches
// through /dev/fd: nothing is written to disk, so nothing is left behind
// however the run ends. `source` must outlive the run.
class PasmoRun
{
public:
    explicit PasmoRun(const PasmoSource &source); // throws textio::Error when pasmo cannot start
    ~PasmoRun();                                  // a run never finished is killed
    PasmoRun(const PasmoRun &) = delete;
    PasmoRun &operator=(const PasmoRun &) = delete;

    // Waits for pasmo. A fault that it reports is thrown as an textio::Error that
    // names the line of our source it came from.
    Assembled finish();

private:
    void closeFiles();

    const PasmoSource &m_source;
    pid_t m_pid = -1; // until reaped
    std::unique_ptr<exitguard::WatchedChild> m_watch;
    int m_binary = -1;
    int m_symbols = -1;
    int m_output = -1; // what pasmo prints, standard output and error together
};

inline Assembled runPasmo(const PasmoSource &source) { return PasmoRun(source).finish(); }

} // namespace ionasm
