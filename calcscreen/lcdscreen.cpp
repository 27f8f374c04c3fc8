#include "lcdscreen.h"

#include "smallfont.h"

namespace calcscreen {

QByteArray LcdScreen::toText() const
{
    QByteArray text;
    text.reserve((kWidth + 1) * kHeight);
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column)
            text += pixel(column, row) ? '#' : '.';
        text += '\n';
    }
    return text;
}

SmallTextRun measureSmallText(int penColumn, QByteArrayView codes)
{
    const SmallFont &font = smallFont();
    SmallTextRun run{penColumn, 0, false};
    for (const char code : codes) {
        const int advance = font[uint8_t(code)].advance;
        if (run.penColumn + advance > LcdScreen::kWidth) {
            run.cut = true;
            break;
        }
        run.penColumn += advance;
        ++run.drawn;
    }
    return run;
}

SmallTextRun drawSmallText(LcdScreen &screen, int penRow, int penColumn, QByteArrayView codes)
{
    const SmallFont &font = smallFont();
    const SmallTextRun run = measureSmallText(penColumn, codes);
    int column = penColumn;
    for (int i = 0; i < run.drawn; ++i) {
        const Glyph &glyph = font[uint8_t(codes[i])];
        for (int row = 0; row < Glyph::kRows && penRow + row < LcdScreen::kHeight; ++row) {
            for (int x = 0; x < glyph.advance; ++x)
                screen.setPixel(column + x, penRow + row, glyph.lit(row, x));
        }
        column += glyph.advance;
    }
    return run;
}

} // namespace calcscreen
