#include "tokens.h"

#include <array>

namespace ionasm {

namespace {

bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isWordChar(char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '.'; }

int digitValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (isLetter(c))
        return (c | 0x20) - 'a' + 10;
    return 99;
}

bool parseDigits(const QByteArray &digits, int base, long long &value)
{
    if (digits.isEmpty())
        return false;
    value = 0;
    for (char c : digits) {
        const int d = digitValue(c);
        if (d >= base)
            return false;
        value = value * base + d;
        if (value > 0xFFFFFFFFLL)
            return false;
    }
    return true;
}

// A literal that starts with a digit; its last letter may give the base. A
// trailing D means decimal, as in the classic TI assemblers: 6D is 6.
bool parseSuffixedNumber(const QByteArray &word, long long &value)
{
    const char last = char(word.back() | 0x20);
    const QByteArray body = word.left(word.size() - 1);
    switch (last) {
    case 'h': return parseDigits(body, 16, value);
    case 'b': return parseDigits(body, 2, value);
    case 'd': return parseDigits(body, 10, value);
    case 'o':
    case 'q': return parseDigits(body, 8, value);
    default: return parseDigits(word, 10, value);
    }
}

// After one of these a '%' starts a binary literal rather than a modulo.
bool expectsOperand(const Tokens &tokens)
{
    if (tokens.empty())
        return true;
    const Token &t = tokens.back();
    return t.kind == Token::Separator || (t.kind == Token::Symbol && !t.is(')') && t.text != "$");
}

// Symbols share one copy of each character's text.
const QByteArray &oneCharacter(char c)
{
    static const std::array<QByteArray, 256> texts = [] {
        std::array<QByteArray, 256> all;
        for (int b = 0; b < 256; ++b)
            all[size_t(b)] = QByteArray(1, char(b));
        return all;
    }();
    return texts[static_cast<unsigned char>(c)];
}

} // namespace

bool sameWord(const QByteArray &a, const char *b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

Tokens tokenizeLine(const QByteArray &line, const textio::SourcePlace &place)
{
    Tokens tokens;
    const qsizetype n = line.size();
    qsizetype i = 0;
    bool spaced = false;
    auto add = [&](Token::Kind kind, QByteArray text, long long value = 0) {
        Token t{kind, std::move(text), value};
        t.atLineStart = tokens.empty() && !spaced;
        t.spaceBefore = spaced;
        tokens.push_back(std::move(t));
        spaced = false;
    };
    auto word = [&](qsizetype from) {
        qsizetype end = from;
        while (end < n && isWordChar(line[end]))
            ++end;
        return line.mid(from, end - from);
    };
    // A number at i: after a one-character prefix ($ or %) in that base, or
    // without prefix in the base its suffix gives (base 0).
    auto addNumber = [&](qsizetype prefix, int base) {
        const QByteArray w = word(i + prefix);
        const qsizetype size = prefix + w.size();
        long long value = 0;
        if (!(base == 0 ? parseSuffixedNumber(w, value) : parseDigits(w, base, value)))
            throw textio::Error(place, QStringLiteral("bad number \"%1\"").arg(QString::fromLatin1(line.mid(i, size))));
        add(Token::Number, QByteArray(), value); // written out from its value
        i += size;
    };

    while (i < n) {
        const char c = line[i];
        if (isBlank(c)) {
            spaced = true;
            ++i;
        } else if (c == ';') {
            break;
        } else if (c == '"') {
            const qsizetype close = line.indexOf('"', i + 1);
            if (close < 0)
                throw textio::Error(place, QStringLiteral("string without its closing quote"));
            add(Token::String, line.mid(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == '\'' && i + 2 < n && line[i + 2] == '\'') {
            add(Token::Number, QByteArray(), static_cast<unsigned char>(line[i + 1]));
            i += 3;
        } else if (c == '\\') {
            add(Token::Separator, "\\");
            ++i;
        } else if (isDigit(c)) {
            addNumber(0, 0);
        } else if (c == '$' && i + 1 < n && digitValue(line[i + 1]) < 16) {
            addNumber(1, 16);
        } else if (c == '%' && i + 1 < n && (line[i + 1] == '0' || line[i + 1] == '1') && expectsOperand(tokens)) {
            addNumber(1, 2);
        } else if (isWordChar(c)) {
            const QByteArray w = word(i);
            add(Token::Identifier, w);
            i += w.size();
        } else {
            add(Token::Symbol, oneCharacter(c));
            ++i;
        }
    }
    return tokens;
}

} // namespace ionasm
