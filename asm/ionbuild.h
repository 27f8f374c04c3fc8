#pragma once

#include "pasmorun.h"

#include <QString>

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

// Assembles `sourcePath` (named `shownName` in messages) for `target` and
// refuses a program that the calculator cannot run. Throws textio::Error.
QByteArray assembleFor(const QString &sourcePath, const QString &shownName, const CalcTarget &target);

// Assembles "<base>.z80" in `folder` and writes "<base>.<extension>" there
// through a temporary file; the program is named after `base`, upper-cased.
// On failure, no file of the final name is left, not even an older one that
// would pass for this source's program. Throws textio::Error.
void buildProgramFile(const QString &folder, const QString &base, const CalcTarget &target);

} // namespace ionasm
