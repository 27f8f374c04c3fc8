#pragma once

#include "models.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace calculator {

// What a TI-83 (.83p) or TI-83 Plus (.8xp) program file holds, as checked
// before the file goes anywhere: its header, the lengths of its data section
// and of its one variable entry, and its checksum.
struct ProgramFile
{
    QString problem;        // what is wrong with the file, ready for the user; empty when it is sound
    Model model = Model::TI83;
    QByteArray name;        // the variable's name on the calculator, without trailing zeros
    QByteArray program;     // the variable's data: its length word, then the program's bytes
    bool isProgram() const { return problem.isEmpty(); }
};

// Reads `bytes` as a program file. Any file that is not exactly one program
// variable (or protected program) in a well-formed TI-83 or TI-83 Plus file
// gets a problem: too short, not a calculator file, a length that does not
// match, a wrong checksum, more than one variable, or a variable of another
// kind ("a real number", "an application variable", ...).
ProgramFile readProgramFile(QByteArrayView bytes);

// The description an Ion program shows in Ion's list: after the program's
// two length words (the entry's and its own) and the model's token bytes,
// Ion's "ret" and "jr nc,start", a string that ends in a zero. Empty when
// the file is no program, the program no Ion program, or the string has no
// end.
QByteArray ionDescription(const ProgramFile &file);

// The largest program file there is reason to read: a program cannot be
// larger than a calculator's memory.
inline constexpr qsizetype kMaxProgramFileBytes = 0x10000 + kFileDataOffset + 64;

} // namespace calculator
