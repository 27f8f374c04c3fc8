#pragma once

#include "pasmorun.h"

#include <QString>
#include <QStringList>

#include "tifileslib.h"

namespace ionasm {

// What differs between the two calculators that run our programs.
struct CalcTarget
{
    const char *modelName;  // for messages
    const char *extension;  // of the program file
    CalcModel model;
    bool definesTI83P;      // the source is assembled with TI83P defined
    int maxProgramBytes;    // about the free RAM of a cleared calculator
    int codeLimit;          // no instruction may start at or above this address
};

extern const CalcTarget kTi83;
extern const CalcTarget kTi83Plus;

// Reads `sourcePath` (named `shownName` in messages) as `target` sees it and
// turns it into pasmo's dialect. A source that plainly gives more bytes than
// the calculator holds is refused here, before pasmo runs. Throws textio::Error.
PasmoSource translateFor(const QString &sourcePath, const QString &shownName, const CalcTarget &target);

// The program of an assembled source, or an textio::Error when the calculator
// cannot run it.
QByteArray checkProgram(const Assembled &result, const PasmoSource &source, const QString &shownName,
                        const CalcTarget &target);

// translateFor, pasmo, checkProgram. Throws textio::Error.
QByteArray assembleFor(const QString &sourcePath, const QString &shownName, const CalcTarget &target);

// Assembles "<base>.z80" in `folder` for both calculators, the two pasmo runs
// at the same time, and writes "<base>.83p" and "<base>.8xp" there, each
// through a temporary file; the program is named after `base`, upper-cased.
// A file that cannot be made is not left behind, not even an older one that
// would pass for this source's program; the other one is still written.
// Returns what went wrong, each message once; empty when both are written.
QStringList buildProgramFiles(const QString &folder, const QString &base);

} // namespace ionasm
