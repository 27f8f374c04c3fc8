#pragma once

#include <QByteArray>
#include <QString>

// The program files of the TI-83 (.83p) and TI-83 Plus (.8xp): a 55-byte file
// header, a data section that holds the variable entries, and a 16-bit
// checksum of the data section.

// Whether `name` can name a program on the calculator: 1 to 8 characters,
// A-Z and 0-9, starting with a letter. Returns an empty text when it can,
// otherwise the reason, ready for the user.
QString calculatorNameProblem(const QString &name);

// Gives the first variable of the program file `file` the name `name`
// (already checked with calculatorNameProblem) and sets the checksum to
// match. Returns false, with the reason in `error`, when `file` is not a
// well-formed TI-83 or TI-83 Plus file; `file` is then left unchanged.
bool renameProgramVariable(QByteArray &file, const QByteArray &name, QString *error);
