#pragma once

#include "textio/textfiles.h"

// The calculator's small font fits 23 characters on a row.
constexpr int kDisplayLineWidth = 23;

inline const QString kLineFileName = QStringLiteral("temp.ett");

// Re-cuts the body of the document at `cheminDocument` (everything after its
// two header lines) into display lines of at most 23 characters, cut at fixed
// positions, and writes them to temp.ett in `dossierTravail`, one per line.
// Returns NbLignes, the number of display lines written (at least 1). Yields
// just before every 20th body line is read. Throws textio::Error.
int DecouperLignes(const QString &cheminDocument, const QString &dossierTravail,
                   const textio::YieldFn &yield = {});
