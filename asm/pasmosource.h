#pragma once

#include "preprocessor.h"

#include <QByteArray>

#include <climits>
#include <vector>

namespace ionasm {

// Our sources in the form Debian's pasmo reads: one statement a line, every
// number in decimal, every string as a list of byte values (so that any byte
// survives), and the TI directives in pasmo's words (ORG, DEFB, DEFW, EQU).
// Only our dialect gets through: Z80 instructions, .org .db .dw .equ .end
// (and their other spellings), labels. Every name of the source reaches
// pasmo behind kNamePrefix, so that no name can be taken for one of pasmo's
// own directives (INCBIN, INCLUDE, IF, MACRO...).
struct PasmoSource
{
    // Set before translating.
    bool markCode = false;             // mark where the code of each .org stretch ends
    int byteLimit = INT_MAX;           // refuse a source that must give more bytes than this
    const char *modelName = "";        // for that message

    QByteArray text;
    std::vector<textio::SourcePlace> lineOrigins;  // line n of `text` comes from lineOrigins[n - 1]
    std::vector<textio::SourcePlace> codeMarkers;  // label kCodeMarker + n stands before the last
                                           // instruction of the n-th stretch of code
    bool originMarked = false;             // label kOriginMarker follows the first .org
    qint64 leastBytes = 0;                 // one per instruction, each .db byte, two per .dw word

    // The last instruction since the latest .org, before which its marker goes.
    qsizetype lastCodeOffset = -1;
    size_t lastCodeLine = 0;
    textio::SourcePlace lastCodePlace;
};

inline constexpr const char kCodeMarker[] = "ziza_code_";
inline constexpr const char kOriginMarker[] = "ziza_origin";
inline constexpr const char kNamePrefix[] = "_";

// Far more lines than a program that fits a calculator needs.
inline constexpr int kMaxPasmoLines = 200000;

// Adds the statements of one preprocessed line to `out`. Returns false once
// .end has been read: whatever follows is not assembled. Throws textio::Error.
bool translateLine(const SourceLine &line, PasmoSource &out);

// After the last line: places the last code marker.
void finishTranslation(PasmoSource &out);

} // namespace ionasm
