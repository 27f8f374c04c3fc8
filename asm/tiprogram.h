#pragma once

#include <QByteArray>
#include <QString>

#include "tifileslib.h"

namespace ionasm {

// Variable type of a protected program on both calculators: the only kind
// the Ion shell lists.
constexpr uint8_t kProtectedProgramType = 0x06;

// The same comment in every file, so that one source always gives the same bytes.
inline constexpr const char kFileComment[] = "Ziza text reader for Ion";

// Writes `path` as a calculator file for `model` holding one protected
// program `name` whose data is the 2-byte length and then `program`.
// Call tifiles_library_init() once first. Throws textio::Error.
void writeProgramFile(const QString &path, CalcModel model, const QByteArray &name,
                      const QByteArray &program);

} // namespace ionasm
