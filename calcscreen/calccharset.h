#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <bitset>
#include <cstdint>

namespace calcscreen {

// The calculator's code for each character of the document's code page
// (Windows-1252), so that a text reads on the calculator as it was typed.
//
// Printable ASCII keeps its byte, except '[': the calculator draws 0x5B as a
// theta and has its own code for '['. Accented letters and a few signs have
// codes of their own. Every other character becomes one printable character
// that a reader takes for it (a curly quote a straight one, a dash a hyphen,
// a tab a space, an accented letter its plain letter), so one byte stays one
// byte and the cut into display lines does not move.
struct CalcChar
{
    uint8_t code = 0;
    bool ownGlyph = false; // false: `code` stands in for a character the calculator cannot draw
};

CalcChar calcChar(uint8_t cp1252);

// The characters met that had no glyph of their own.
struct StandIns
{
    qsizetype count = 0;
    std::bitset<256> characters; // by Windows-1252 byte
};

// `text` (Windows-1252) in calculator codes, byte for byte. Adds the
// characters that took a stand-in to `standIns` when it is given.
QByteArray toCalcCodes(QByteArrayView text, StandIns *standIns = nullptr);

} // namespace calcscreen
