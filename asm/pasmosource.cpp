#include "pasmosource.h"

#include <algorithm>
#include <string_view>

namespace ionasm {

namespace {

// Sorted, lower case.
constexpr std::string_view kInstructions[] = {
    "adc", "add", "and", "bit", "call", "ccf", "cp", "cpd", "cpdr", "cpi", "cpir", "cpl", "daa",
    "dec", "di", "djnz", "ei", "ex", "exx", "halt", "im", "in", "inc", "ind", "indr", "ini", "inir",
    "jp", "jr", "ld", "ldd", "lddr", "ldi", "ldir", "neg", "nop", "or", "otdr", "otir", "out",
    "outd", "outi", "pop", "push", "res", "ret", "reti", "retn", "rl", "rla", "rlc", "rlca", "rld",
    "rr", "rra", "rrc", "rrca", "rrd", "rst", "sbc", "scf", "set", "sla", "sll", "sra", "srl",
    "sub", "xor",
};
// Registers and conditions: the only names an operand passes to pasmo as they stand.
constexpr std::string_view kRegisters[] = {
    "a", "af", "b", "bc", "c", "d", "de", "e", "h", "hl", "i", "ix", "ixh", "ixl", "iy", "iyh",
    "iyl", "l", "m", "nc", "nz", "p", "pe", "po", "r", "sp", "z",
};
// Operators and brackets of expressions; '$' alone is the current address.
constexpr std::string_view kOperatorCharacters = "+-*/%()<>=!&|^~,$";

template <size_t N>
bool isOneOf(const QByteArray &word, const std::string_view (&sorted)[N])
{
    char lower[8];
    if (word.size() > qsizetype(sizeof lower))
        return false;
    for (qsizetype i = 0; i < word.size(); ++i)
        lower[i] = char(word[i] >= 'A' && word[i] <= 'Z' ? word[i] | 0x20 : word[i]);
    return std::binary_search(std::begin(sorted), std::end(sorted), std::string_view(lower, size_t(word.size())));
}

QString shown(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte > ' ' && byte < 0x7F ? QStringLiteral("'%1'").arg(QLatin1Char(c))
                                     : QStringLiteral("byte $%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

// Statements are written straight into out.text, piece by piece; endLine()
// closes the line and notes where it came from.
void endLine(PasmoSource &out, const textio::SourcePlace &place)
{
    if (out.lineOrigins.size() >= size_t(kMaxPasmoLines))
        throw textio::Error(place, QStringLiteral("more than %1 lines to assemble, far more than a "
                                                  "calculator program can hold").arg(kMaxPasmoLines));
    out.text += '\n';
    out.lineOrigins.push_back(place);
}

void addBytes(PasmoSource &out, qint64 count, const textio::SourcePlace &place)
{
    out.leastBytes += count;
    if (out.leastBytes > out.byteLimit) {
        throw textio::Error(place, QStringLiteral("the program grows past the %1 bytes of free memory of a "
                                                  "%2 here; the text is too long for it")
                                       .arg(out.byteLimit).arg(QLatin1String(out.modelName)));
    }
}

void appendNumber(QByteArray &text, unsigned long long value)
{
    char digits[24];
    char *first = digits + sizeof digits;
    do {
        *--first = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    text.append(first, digits + sizeof digits - first);
}

// A name of the source, as pasmo gets it.
void appendName(QByteArray &text, const QByteArray &word)
{
    text += kNamePrefix;
    text += word;
}

// An operand or expression in pasmo's words, with the source's spacing.
void render(Tokens::const_iterator begin, Tokens::const_iterator end, const textio::SourcePlace &place,
            QByteArray &text)
{
    const qsizetype start = text.size();
    for (auto t = begin; t != end; ++t) {
        // Two words written together ("r$10") must not reach pasmo as one.
        const bool wordAfterWord = text.size() > start && (t->kind == Token::Identifier || t->kind == Token::Number)
            && (t - 1)->kind != Token::Symbol;
        if ((t->spaceBefore || wordAfterWord) && text.size() > start)
            text += ' ';
        switch (t->kind) {
        case Token::Number: appendNumber(text, static_cast<unsigned long long>(t->value)); break;
        case Token::String:
            throw textio::Error(place, QStringLiteral("a string can only stand in .db"));
        case Token::Separator: break; // split off before this point
        case Token::Identifier:
            if (t->text.startsWith('.'))
                throw textio::Error(place, QStringLiteral("%1 cannot stand in an expression").arg(QString::fromLatin1(t->text)));
            if (isOneOf(t->text, kRegisters))
                text += t->text;
            else
                appendName(text, t->text);
            break;
        case Token::Symbol: {
            const char c = t->text[0];
            const bool shadowRegister = c == '\'' && t != begin && sameWord((t - 1)->text, "af") && !t->spaceBefore;
            if (kOperatorCharacters.find(c) == std::string_view::npos && !shadowRegister)
                throw textio::Error(place, QStringLiteral("unexpected %1").arg(shown(c)));
            text += t->text;
            break;
        }
        }
    }
    if (text.size() == start)
        throw textio::Error(place, QStringLiteral("value missing"));
}

// ".db" and ".dw" lists: items between top-level commas. In a byte list a
// string item stands for its bytes, and "" for none. The bytes are counted
// before they are written out, so that an enormous string is refused early.
// Returns false when the list gives nothing.
bool renderList(Tokens::const_iterator begin, Tokens::const_iterator end, bool bytes,
                const textio::SourcePlace &place, PasmoSource &out)
{
    QByteArray &text = out.text;
    const qsizetype start = text.size();
    auto item = begin;
    int depth = 0;
    for (auto t = begin;; ++t) {
        if (t != end) {
            depth += t->is('(') ? 1 : t->is(')') ? -1 : 0;
            if (!(t->is(',') && depth == 0))
                continue;
        }
        if (bytes && t - item == 1 && item->kind == Token::String) {
            addBytes(out, item->text.size(), place);
            for (char c : item->text) {
                if (text.size() > start)
                    text += ',';
                appendNumber(text, static_cast<unsigned char>(c));
            }
        } else {
            addBytes(out, bytes ? 1 : 2, place);
            if (text.size() > start)
                text += ',';
            render(item, t, place, text);
        }
        if (t == end)
            return text.size() > start;
        item = t + 1;
    }
}

// The marker of the code stretch that ends here goes before its last
// instruction: addresses only grow between two .org, so when that one is
// below the limit, so is every instruction before it.
void closeCodeStretch(PasmoSource &out)
{
    if (out.lastCodeOffset < 0)
        return;
    const QByteArray marker = kCodeMarker + QByteArray::number(out.codeMarkers.size()) + ":\n";
    out.text.insert(out.lastCodeOffset, marker);
    out.lineOrigins.insert(out.lineOrigins.begin() + qsizetype(out.lastCodeLine), out.lastCodePlace);
    out.codeMarkers.push_back(out.lastCodePlace);
    out.lastCodeOffset = -1;
}

// One statement: [label[:]] [.directive | = | instruction] operands
bool translateStatement(Tokens::const_iterator begin, Tokens::const_iterator end,
                        const textio::SourcePlace &place, PasmoSource &out)
{
    auto t = begin;
    QByteArray label;
    if (t != end && t->kind == Token::Identifier && !t->text.startsWith('.')
        && (t->atLineStart || (t + 1 != end && (t + 1)->is(':')))) {
        label = t->text;
        ++t;
        if (t != end && t->is(':'))
            ++t;
    }
    const bool isEqu = t != end
        && (t->is('=') || (t->kind == Token::Identifier && (sameWord(t->text, ".equ") || sameWord(t->text, "equ"))));
    if (isEqu) {
        if (label.isEmpty())
            throw textio::Error(place, QStringLiteral(".equ needs a label in front of it"));
        appendName(out.text, label);
        out.text += " EQU ";
        render(t + 1, end, place, out.text);
        endLine(out, place);
        return true;
    }
    if (!label.isEmpty()) {
        appendName(out.text, label);
        out.text += ':';
        endLine(out, place);
    }
    if (t == end)
        return true;
    if (t->kind != Token::Identifier)
        throw textio::Error(place, QStringLiteral("instruction or directive expected"));

    const QByteArray &word = t->text;
    const auto operands = t + 1;
    if (word.startsWith('.')) {
        if (sameWord(word, ".end"))
            return false;
        if (sameWord(word, ".list") || sameWord(word, ".nolist"))
            return true;
        if (sameWord(word, ".org")) {
            closeCodeStretch(out);
            out.text += " ORG ";
            render(operands, end, place, out.text);
            endLine(out, place);
            if (!out.originMarked) {
                out.text += kOriginMarker;
                out.text += ':';
                endLine(out, place);
            }
            out.originMarked = true;
        } else if (sameWord(word, ".db") || sameWord(word, ".byte") || sameWord(word, ".text")) {
            const qsizetype start = out.text.size();
            out.text += " DEFB ";
            if (renderList(operands, end, true, place, out))
                endLine(out, place);
            else
                out.text.truncate(start); // .db "" gives no byte
        } else if (sameWord(word, ".dw") || sameWord(word, ".word")) {
            out.text += " DEFW ";
            renderList(operands, end, false, place, out);
            endLine(out, place);
        } else {
            throw textio::Error(place, QStringLiteral("unknown directive %1").arg(QString::fromLatin1(word)));
        }
    } else if (!isOneOf(word, kInstructions)) {
        throw textio::Error(place, QStringLiteral("unknown instruction %1").arg(QString::fromLatin1(word)));
    } else {
        addBytes(out, 1, place);
        if (out.markCode) {
            out.lastCodeOffset = out.text.size();
            out.lastCodeLine = out.lineOrigins.size();
            out.lastCodePlace = place;
        }
        out.text += ' ';
        out.text += word;
        if (operands != end) {
            out.text += ' ';
            render(operands, end, place, out.text);
        }
        endLine(out, place);
    }
    return true;
}

} // namespace

bool translateLine(const SourceLine &line, PasmoSource &out)
{
    const Tokens &tokens = line.tokens;
    auto start = tokens.begin();
    for (auto t = tokens.begin();; ++t) {
        if (t != tokens.end() && t->kind != Token::Separator)
            continue;
        if (!translateStatement(start, t, line.place, out))
            return false;
        if (t == tokens.end())
            return true;
        start = t + 1;
    }
}

void finishTranslation(PasmoSource &out)
{
    closeCodeStretch(out);
}

} // namespace ionasm
