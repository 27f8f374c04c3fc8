#pragma once

#include "textio/error.h"

#include <QByteArray>

#include <vector>

namespace ionasm {

// One token of a source line. Strings keep their bytes exactly as written:
// between the quotes every byte except the closing quote is data.
struct Token
{
    enum Kind {
        Identifier, // letters, digits, '_' and '.', not starting with a digit: ld, lng001, .db
        Number,     // a literal already turned into its value
        String,     // "..." : text holds the bytes between the quotes
        Symbol,     // one punctuation character, or "$" for the current address
        Separator,  // '\' between two statements of one line
    };

    Kind kind;
    QByteArray text;           // empty for a Number
    long long value = 0;       // Number only
    bool atLineStart = false;  // first thing on the physical line, in its first column
    bool spaceBefore = false;  // blanks stood before it in the source

    bool is(char c) const { return kind == Symbol && text.size() == 1 && text[0] == c; }
};

using Tokens = std::vector<Token>;

// Cuts one source line into tokens and drops its ';' comment. Outside quotes,
// every byte up to space is blank. Numbers: 123, 123d, $7B, 7Bh, %1111011,
// 1111011b, 173o, 173q, and 'c' for a character code. Throws textio::Error.
Tokens tokenizeLine(const QByteArray &line, const textio::SourcePlace &place);

bool sameWord(const QByteArray &a, const char *b); // ASCII, ignoring case

} // namespace ionasm
