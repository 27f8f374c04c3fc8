#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>

namespace calcscreen {

// One glyph of the calculator's small font: a cell `advance` pixels wide (the
// shape and the 1-pixel gap after it) and 6 rows high.
struct Glyph
{
    static constexpr int kRows = 6;
    static constexpr int kMaxAdvance = 8;

    int advance = 0;
    // False for the few codes whose shape nobody has recorded; such a glyph
    // still moves the pen by its advance and draws a blank cell.
    bool hasShape = false;
    // Row r, column c (0 = left) is lit when bit (7 - c) of rows[r] is set.
    std::array<uint8_t, kRows> rows{};

    bool lit(int row, int column) const { return rows[row] >> (7 - column) & 1; }
};

// The small font of the TI-83 Plus, taken for the TI-83 as well: a glyph for
// each of the 256 codes.
struct SmallFont
{
    std::array<Glyph, 256> glyphs;

    const Glyph &operator[](uint8_t code) const { return glyphs[code]; }
};

// The font built into the program (from calcscreen/data/smallfont.txt).
const SmallFont &smallFont();

// Reads the text form of the font: comment lines starting with '#', then one
// line per code, "code advance row1 ... row6" with rows of '#' and '.', or
// "code advance -" for a code without a known shape. Every code 00-FF must
// appear once. Throws textio::Error saying what is wrong, and where.
SmallFont parseSmallFont(QByteArrayView text);

} // namespace calcscreen
