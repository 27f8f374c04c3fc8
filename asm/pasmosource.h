#pragma once

#include "preprocessor.h"

#include <QByteArray>

#include <vector>

namespace ionasm {

// Our sources in the form Debian's pasmo reads: one statement a line, every
// number in decimal, every string as a list of byte values (so that any byte
// survives), and the TI directives in pasmo's words (ORG, DEFB, DEFW, EQU).
struct PasmoSource
{
    QByteArray text;
    std::vector<textio::SourcePlace> lineOrigins;  // line n of `text` comes from lineOrigins[n - 1]
    std::vector<textio::SourcePlace> codeMarkers;  // label kCodeMarker + n stands before instruction n
    bool originMarked = false;             // label kOriginMarker follows the first .org
};

inline constexpr const char kCodeMarker[] = "ziza_code_";
inline constexpr const char kOriginMarker[] = "ziza_origin";

// Adds the statements of one preprocessed line to `out`. Returns false once
// .end has been read: whatever follows is not assembled. With `markCode`, a
// marker label goes before every instruction, so that the symbol table shows
// where each one landed. Throws textio::Error.
bool translateLine(const SourceLine &line, bool markCode, PasmoSource &out);

} // namespace ionasm
