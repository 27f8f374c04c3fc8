#include "pasmosource.h"

namespace ionasm {

namespace {

void appendLine(PasmoSource &out, const QByteArray &text, const textio::SourcePlace &place)
{
    out.text += text;
    out.text += '\n';
    out.lineOrigins.push_back(place);
}

// An operand or expression in pasmo's words, with the source's spacing.
QByteArray render(Tokens::const_iterator begin, Tokens::const_iterator end, const textio::SourcePlace &place)
{
    QByteArray text;
    for (auto t = begin; t != end; ++t) {
        if (t->spaceBefore && !text.isEmpty())
            text += ' ';
        switch (t->kind) {
        case Token::Number: text += QByteArray::number(t->value); break;
        case Token::String:
            throw textio::Error(place, QStringLiteral("a string can only stand in .db"));
        case Token::Separator: break; // split off before this point
        default: text += t->text; break;
        }
    }
    if (text.isEmpty())
        throw textio::Error(place, QStringLiteral("value missing"));
    return text;
}

// ".db" and ".dw" lists: items between top-level commas. In a byte list a
// string item stands for its bytes, and "" for none.
QByteArray renderList(Tokens::const_iterator begin, Tokens::const_iterator end, bool bytes,
                      const textio::SourcePlace &place)
{
    QByteArrayList values;
    auto item = begin;
    int depth = 0;
    for (auto t = begin;; ++t) {
        if (t != end) {
            depth += t->is('(') ? 1 : t->is(')') ? -1 : 0;
            if (!(t->is(',') && depth == 0))
                continue;
        }
        if (bytes && t - item == 1 && item->kind == Token::String) {
            for (char c : item->text)
                values << QByteArray::number(static_cast<unsigned char>(c));
        } else {
            values << render(item, t, place);
        }
        if (t == end)
            return values.join(',');
        item = t + 1;
    }
}

// One statement: [label[:]] [.directive | = | instruction] operands
bool translateStatement(Tokens::const_iterator begin, Tokens::const_iterator end,
                        const textio::SourcePlace &place, bool markCode, PasmoSource &out)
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
        appendLine(out, label + " EQU " + render(t + 1, end, place), place);
        return true;
    }
    if (!label.isEmpty())
        appendLine(out, label + ':', place);
    if (t == end)
        return true;
    if (t->kind != Token::Identifier)
        throw textio::Error(place, QStringLiteral("instruction or directive expected"));

    const QByteArray word = t->text.toLower();
    const auto operands = t + 1;
    if (word == ".end")
        return false;
    if (word == ".list" || word == ".nolist")
        return true;
    if (word == ".org") {
        appendLine(out, " ORG " + render(operands, end, place), place);
        if (!out.originMarked)
            appendLine(out, QByteArray(kOriginMarker) + ':', place);
        out.originMarked = true;
    } else if (word == ".db" || word == ".byte" || word == ".text") {
        const QByteArray bytes = renderList(operands, end, true, place);
        if (!bytes.isEmpty()) // .db "" gives no byte
            appendLine(out, " DEFB " + bytes, place);
    } else if (word == ".dw" || word == ".word") {
        appendLine(out, " DEFW " + renderList(operands, end, false, place), place);
    } else if (word.startsWith('.')) {
        throw textio::Error(place, QStringLiteral("unknown directive %1").arg(QString::fromLatin1(t->text)));
    } else {
        if (markCode) {
            appendLine(out, kCodeMarker + QByteArray::number(out.codeMarkers.size()) + ':', place);
            out.codeMarkers.push_back(place);
        }
        QByteArray instruction = ' ' + t->text;
        if (operands != end)
            instruction += ' ' + render(operands, end, place);
        appendLine(out, instruction, place);
    }
    return true;
}

} // namespace

bool translateLine(const SourceLine &line, bool markCode, PasmoSource &out)
{
    const Tokens &tokens = line.tokens;
    auto start = tokens.begin();
    for (auto t = tokens.begin();; ++t) {
        if (t != tokens.end() && t->kind != Token::Separator)
            continue;
        if (!translateStatement(start, t, line.place, markCode, out))
            return false;
        if (t == tokens.end())
            return true;
        start = t + 1;
    }
}

} // namespace ionasm
