#pragma once

#include <QByteArray>
#include <QString>

// The program files of the TI-83 (.83p) and TI-83 Plus (.8xp): a 55-byte file
// header, a data section that holds the variable entries, and a 16-bit
// checksum of the data section.

// Gives the first variable of the program file `file` the name `name`
// (already checked with textio::checkCalculatorName) and sets the checksum
// to match. Throws textio::Error with the reason when `file` is not a
// well-formed TI-83 or TI-83 Plus file; `file` is then left unchanged.
void renameProgramVariable(QByteArray &file, const QByteArray &name);
