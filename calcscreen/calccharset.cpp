#include "calccharset.h"

#include <array>

namespace calcscreen {

namespace {

struct Pair
{
    uint8_t cp1252;
    uint8_t code;
};

// Characters with a glyph of their own beyond printable ASCII, each checked
// against the font's shapes.
constexpr Pair kOwnGlyphs[] = {
    {0xC0, 0x8B}, {0xC1, 0x8A}, {0xC2, 0x8C}, {0xC4, 0x8D},  // À Á Â Ä
    {0xE0, 0x8F}, {0xE1, 0x8E}, {0xE2, 0x90}, {0xE4, 0x91},  // à á â ä
    {0xC8, 0x93}, {0xC9, 0x92}, {0xCA, 0x94}, {0xCB, 0x95},  // È É Ê Ë
    {0xE8, 0x97}, {0xE9, 0x96}, {0xEA, 0x98}, {0xEB, 0x99},  // è é ê ë
    {0xCC, 0x9B}, {0xCD, 0x9A}, {0xCE, 0x9C}, {0xCF, 0x9D},  // Ì Í Î Ï
    {0xEC, 0x9F}, {0xED, 0x9E}, {0xEE, 0xA0}, {0xEF, 0xA1},  // ì í î ï
    {0xD2, 0xA3}, {0xD3, 0xA2}, {0xD4, 0xA4}, {0xD6, 0xA5},  // Ò Ó Ô Ö
    {0xF2, 0xA7}, {0xF3, 0xA6}, {0xF4, 0xA8}, {0xF6, 0xA9},  // ò ó ô ö
    {0xD9, 0xAB}, {0xDA, 0xAA}, {0xDB, 0xAC}, {0xDC, 0xAD},  // Ù Ú Û Ü
    {0xF9, 0xAF}, {0xFA, 0xAE}, {0xFB, 0xB0}, {0xFC, 0xB1},  // ù ú û ü
    {0xC7, 0xB2}, {0xE7, 0xB3}, {0xD1, 0xB4}, {0xF1, 0xB5},  // Ç ç Ñ ñ
    {0xBF, 0xB9}, {0xA1, 0xBA}, {0xB4, 0xB6}, {0xA8, 0xB8},  // ¿ ¡ ´ ¨
    {0xB0, 0x14}, {0xB2, 0x12}, {0xB3, 0xD5}, {0xD7, 0x09},  // ° ² ³ ×
    {0x85, 0xCE}, {0xB5, 0xC3}, {'[', 0xC1},                 // … µ [
};

// What stands in for each character without a glyph of its own. Only codes
// that both calculators draw: printable ASCII, and the degree sign for the
// ordinal º. (The TI-83 Plus has a sharp s at 0xF4; the TI-83 has not.)
// Control characters, the tab among them, and the five bytes that
// Windows-1252 leaves undefined are spaces (see below).
constexpr Pair kFallbacks[] = {
    {0x80, 'E'},  // €
    {0x82, ','},  // ‚ single low quote
    {0x83, 'f'},  // ƒ
    {0x84, '"'},  // „
    {0x86, '+'},  // †
    {0x87, '+'},  // ‡
    {0x88, '^'},  // ˆ
    {0x89, '%'},  // ‰
    {0x8A, 'S'},  // Š
    {0x8B, '<'},  // ‹
    {0x8C, 'O'},  // Œ
    {0x8E, 'Z'},  // Ž
    {0x91, '\''}, // ‘
    {0x92, '\''}, // ’
    {0x93, '"'},  // “
    {0x94, '"'},  // ”
    {0x95, '*'},  // • bullet
    {0x96, '-'},  // – en dash
    {0x97, '-'},  // — em dash
    {0x98, '~'},  // ˜
    {0x99, 'T'},  // ™
    {0x9A, 's'},  // š
    {0x9B, '>'},  // ›
    {0x9C, 'o'},  // œ
    {0x9E, 'z'},  // ž
    {0x9F, 'Y'},  // Ÿ
    {0xA0, ' '},  // no-break space
    {0xA2, 'c'},  // ¢
    {0xA3, 'L'},  // £
    {0xA4, '*'},  // ¤
    {0xA5, 'Y'},  // ¥
    {0xA6, '|'},  // ¦
    {0xA7, 'S'},  // §
    {0xA9, 'C'},  // ©
    {0xAA, 'a'},  // ª
    {0xAB, '"'},  // «
    {0xAC, '-'},  // ¬
    {0xAD, '-'},  // soft hyphen
    {0xAE, 'R'},  // ®
    {0xAF, '-'},  // ¯
    {0xB1, '+'},  // ±
    {0xB6, 'P'},  // ¶
    {0xB7, '.'},  // · middle dot
    {0xB8, ','},  // ¸
    {0xB9, '1'},  // ¹
    {0xBA, 0x14}, // º, drawn as the degree sign
    {0xBB, '"'},  // »
    {0xBC, '/'},  // ¼
    {0xBD, '/'},  // ½
    {0xBE, '/'},  // ¾
    {0xC3, 'A'},  // Ã
    {0xC5, 'A'},  // Å
    {0xC6, 'A'},  // Æ
    {0xD0, 'D'},  // Ð
    {0xD5, 'O'},  // Õ
    {0xD8, 'O'},  // Ø
    {0xDD, 'Y'},  // Ý
    {0xDE, 'P'},  // Þ
    {0xDF, 'B'},  // ß, whose shape is close to a B
    {0xE3, 'a'},  // ã
    {0xE5, 'a'},  // å
    {0xE6, 'a'},  // æ
    {0xF0, 'd'},  // ð
    {0xF5, 'o'},  // õ
    {0xF7, '/'},  // ÷
    {0xF8, 'o'},  // ø
    {0xFD, 'y'},  // ý
    {0xFE, 'p'},  // þ
    {0xFF, 'y'},  // ÿ
};

constexpr bool isControl(int byte)
{
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F
           || byte == 0x90 || byte == 0x9D;
}

std::array<CalcChar, 256> buildTable()
{
    std::array<CalcChar, 256> table{};
    for (int byte = 0x20; byte < 0x7F; ++byte)
        table[byte] = {uint8_t(byte), true};
    for (int byte = 0; byte < 256; ++byte) {
        if (isControl(byte))
            table[byte] = {' ', false};
    }
    for (const Pair &pair : kOwnGlyphs)
        table[pair.cp1252] = {pair.code, true};
    for (const Pair &pair : kFallbacks)
        table[pair.cp1252] = {pair.code, false};
    return table;
}

const std::array<CalcChar, 256> &table()
{
    static const std::array<CalcChar, 256> built = buildTable();
    return built;
}

} // namespace

CalcChar calcChar(uint8_t cp1252)
{
    return table()[cp1252];
}

QByteArray toCalcCodes(QByteArrayView text, StandIns *standIns)
{
    const std::array<CalcChar, 256> &chars = table();
    QByteArray codes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const CalcChar &c = chars[uint8_t(text[i])];
        codes[i] = char(c.code);
        if (!c.ownGlyph && standIns) {
            ++standIns->count;
            standIns->characters.set(uint8_t(text[i]));
        }
    }
    return codes;
}

} // namespace calcscreen
