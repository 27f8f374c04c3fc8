#pragma once

#include "calcscreen/lcdscreen.h"

#include <QByteArray>
#include <QList>

// Runs an Ion program on an emulated Z80 (libz80ex) with the ROM calls that
// our programs use trapped, and returns what the calculator would have done,
// one entry per event:
//   "indicator off", "clear", "key",
//   "draw row R col C: <bytes>" (the zero-ended string at HL, at the pen),
//   "return" when the program returns to the shell,
// or a last entry starting with "fault:" when it goes astray.
//
// The program bytes are the data of the calculator variable, without its
// length word. _vputs draws into a 96 x 64 screen with the program's own
// renderer (calcscreen/lcdscreen.h) and moves the pen as the calculator does;
// _clrlcdf clears it. `screens`, when given, receives the screen as it stands
// at each key wait. TI-83 ROM calls are "call addr"; TI-83 Plus ones "rst 28h"
// followed by the address. Each ROM call leaves BC, DE and HL scrambled, as
// the real ones may, so a program that relies on them shows it.
enum class Calc { Ti83, Ti83Plus };

QList<QByteArray> runIonProgram(const QByteArray &program, Calc calc,
                                QList<calcscreen::LcdScreen> *screens = nullptr);
