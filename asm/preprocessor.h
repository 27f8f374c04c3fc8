#pragma once

#include "tokens.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <unordered_map>

namespace ionasm {

// A source line after the preprocessor: macros expanded, comment dropped.
struct SourceLine
{
    Tokens tokens;
    textio::SourcePlace place;
};

// Returns false to stop reading (after .end).
using LineSink = std::function<bool(const SourceLine &line)>;

// The '#' directives of our sources: #include "file" (looked up next to the
// file that includes it), #define NAME [body], #define NAME(a,b) body,
// #undef, #ifdef, #ifndef, #else, #endif. Lines are read with the text-file
// rule of the editor: a line ends at CR LF or at a CR alone.
class Preprocessor
{
public:
    explicit Preprocessor(const QSet<QByteArray> &definedNames);

    // Reads `path` (named `shownName` in messages) and hands each line that
    // the conditionals keep to `sink`. Throws textio::Error.
    void run(const QString &path, const QString &shownName, const LineSink &sink);

private:
    struct Macro
    {
        bool hasParameters = false;
        std::vector<QByteArray> parameters;
        Tokens body;
    };
    struct Condition
    {
        bool taking;        // lines of the current branch are kept
        bool outerTaking;   // lines around the #ifdef were kept
        bool seenElse = false;
    };

    bool readFile(const QString &path, const QString &shownName, const LineSink &sink, int depth);
    bool directive(const QByteArray &text, const textio::SourcePlace &place, const QString &folder,
                   const LineSink &sink, int depth);
    void define(const QByteArray &rest, const textio::SourcePlace &place);
    bool taking() const { return m_conditions.empty() || m_conditions.back().taking; }
    const Macro *findMacro(const Token &t) const;
    Tokens expand(Tokens tokens, const textio::SourcePlace &place, int depth) const;

    // Looked up for every name of every line: a plain FNV-1a hash is much
    // cheaper here than QHash's seeded one.
    struct NameHash
    {
        size_t operator()(const QByteArray &name) const;
    };
    std::unordered_map<QByteArray, Macro, NameHash> m_macros;
    std::vector<Condition> m_conditions;
};

} // namespace ionasm
