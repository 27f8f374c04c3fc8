#include "preprocessor.h"

#include "textio/textfiles.h"

#include <QDir>
#include <QFileInfo>

namespace ionasm {

namespace {

constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxExpansionDepth = 32;
// Our longest line expands to a dozen tokens; a macro that doubles itself
// would reach billions before the depth limit.
constexpr size_t kMaxExpandedTokens = 100000;

QByteArray firstWord(const QByteArray &text, qsizetype &end)
{
    qsizetype i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
        ++i;
    end = i;
    while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ' && text[end] != '(')
        ++end;
    return text.mid(i, end - i);
}

// Splits the tokens between '(' at `open` and its ')' into arguments.
// Returns the index just past the ')'.
size_t collectArguments(const Tokens &tokens, size_t open, std::vector<Tokens> &arguments,
                        const textio::SourcePlace &place)
{
    int depth = 0;
    arguments.assign(1, {});
    for (size_t i = open + 1; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.is('(')) {
            ++depth;
        } else if (t.is(')')) {
            if (depth-- == 0)
                return i + 1;
        } else if (t.is(',') && depth == 0) {
            arguments.emplace_back();
            continue;
        }
        arguments.back().push_back(t);
    }
    throw textio::Error(place, QStringLiteral("macro arguments without their closing ')'"));
}

} // namespace

Preprocessor::Preprocessor(const QSet<QByteArray> &definedNames)
{
    for (const QByteArray &name : definedNames)
        m_macros.emplace(name, Macro{});
}

size_t Preprocessor::NameHash::operator()(const QByteArray &name) const
{
    size_t hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

const Preprocessor::Macro *Preprocessor::findMacro(const Token &t) const
{
    if (t.kind != Token::Identifier)
        return nullptr;
    const auto found = m_macros.find(t.text);
    return found == m_macros.end() ? nullptr : &found->second;
}

void Preprocessor::run(const QString &path, const QString &shownName, const LineSink &sink)
{
    if (readFile(path, shownName, sink, 0) && !m_conditions.empty())
        throw textio::Error(textio::SourcePlace{shownName, 0}, QStringLiteral("#ifdef or #ifndef without its #endif"));
}

bool Preprocessor::readFile(const QString &path, const QString &shownName, const LineSink &sink,
                            int depth)
{
    const QString folder = QFileInfo(path).path();
    textio::LineReader reader(path);
    QByteArray text;
    while (!reader.atEnd()) {
        reader.readLine(text);
        const textio::SourcePlace place{shownName, int(reader.lineNumber())};
        if (text.trimmed().startsWith('#')) {
            if (!directive(text.trimmed().mid(1), place, folder, sink, depth))
                return false;
        } else if (taking()) {
            if (!sink(SourceLine{expand(tokenizeLine(text, place), place, 0), place}))
                return false;
        }
    }
    return true;
}

bool Preprocessor::directive(const QByteArray &text, const textio::SourcePlace &place,
                             const QString &folder, const LineSink &sink, int depth)
{
    qsizetype end = 0;
    const QByteArray name = firstWord(text, end).toLower();
    const QByteArray rest = text.mid(end).trimmed();
    qsizetype unused = 0;
    const QByteArray argument = firstWord(rest, unused);

    if (name == "ifdef" || name == "ifndef") {
        const bool defined = m_macros.count(argument) > 0;
        const bool outer = taking();
        m_conditions.push_back({outer && defined == (name == "ifdef"), outer});
        return true;
    }
    if (name == "else" || name == "endif") {
        if (m_conditions.empty() || (name == "else" && m_conditions.back().seenElse))
            throw textio::Error(place, QStringLiteral("#%1 without its #ifdef").arg(QString::fromLatin1(name)));
        Condition &c = m_conditions.back();
        if (name == "endif") {
            m_conditions.pop_back();
        } else {
            c.taking = c.outerTaking && !c.taking;
            c.seenElse = true;
        }
        return true;
    }
    if (!taking())
        return true;

    if (name == "define") {
        define(rest, place);
    } else if (name == "undef") {
        m_macros.erase(argument);
    } else if (name == "include") {
        const bool quoted = rest.size() >= 2
            && ((rest.front() == '"' && rest.back() == '"') || (rest.front() == '<' && rest.back() == '>'));
        if (!quoted)
            throw textio::Error(place, QStringLiteral("#include needs a file name between quotes"));
        const QString file = QString::fromLocal8Bit(rest.mid(1, rest.size() - 2));
        const QString path = QDir(folder).filePath(file);
        if (!QFileInfo(path).isFile())
            throw textio::Error(place, QStringLiteral("include file \"%1\" not found in %2").arg(file, folder));
        if (depth >= kMaxIncludeDepth)
            throw textio::Error(place, QStringLiteral("#include nested too deeply"));
        return readFile(path, file, sink, depth + 1);
    } else {
        throw textio::Error(place, QStringLiteral("unknown directive #%1").arg(QString::fromLatin1(name)));
    }
    return true;
}

void Preprocessor::define(const QByteArray &rest, const textio::SourcePlace &place)
{
    qsizetype end = 0;
    const QByteArray name = firstWord(rest, end);
    if (name.isEmpty())
        throw textio::Error(place, QStringLiteral("#define needs a name"));
    Macro macro;
    QByteArray body = rest.mid(end);
    // NAME( with no blank between declares parameters.
    if (body.startsWith('(')) {
        const qsizetype close = body.indexOf(')');
        if (close < 0)
            throw textio::Error(place, QStringLiteral("#define %1( without its closing ')'").arg(QString::fromLatin1(name)));
        macro.hasParameters = true;
        for (const QByteArray &p : body.mid(1, close - 1).split(','))
            if (!p.trimmed().isEmpty())
                macro.parameters.push_back(p.trimmed());
        body = body.mid(close + 1);
    }
    macro.body = tokenizeLine(body, place);
    for (Token &t : macro.body)
        t.atLineStart = false;
    m_macros.insert_or_assign(name, std::move(macro));
}

Tokens Preprocessor::expand(Tokens tokens, const textio::SourcePlace &place, int depth) const
{
    // Most lines name no macro: they pass as they are.
    size_t first = 0;
    while (first < tokens.size() && !findMacro(tokens[first]))
        ++first;
    if (first == tokens.size())
        return tokens;
    if (depth > kMaxExpansionDepth)
        throw textio::Error(place, QStringLiteral("macros expand into each other without end"));

    auto grow = [&](Tokens &out, size_t more) {
        if (out.size() + more > kMaxExpandedTokens)
            throw textio::Error(place, QStringLiteral("macros expand this line past %1 tokens").arg(kMaxExpandedTokens));
    };
    Tokens out(tokens.begin(), tokens.begin() + qsizetype(first));
    bool expanded = false;
    for (size_t i = first; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        const Macro *found = findMacro(t);
        if (!found || (found->hasParameters && !(i + 1 < tokens.size() && tokens[i + 1].is('(')))) {
            grow(out, 1);
            out.push_back(t);
            continue;
        }
        const Macro &macro = *found;
        std::vector<Tokens> arguments;
        if (macro.hasParameters) {
            i = collectArguments(tokens, i + 1, arguments, place) - 1;
            if (arguments.size() == 1 && arguments[0].empty() && macro.parameters.empty())
                arguments.clear();
            if (arguments.size() != macro.parameters.size())
                throw textio::Error(place, QStringLiteral("macro %1 takes %2 argument(s), given %3")
                                          .arg(QString::fromLatin1(t.text)).arg(macro.parameters.size()).arg(arguments.size()));
        }
        const size_t start = out.size();
        for (const Token &b : macro.body) {
            size_t p = 0;
            while (p < macro.parameters.size() && !(b.kind == Token::Identifier && b.text == macro.parameters[p]))
                ++p;
            if (p < macro.parameters.size()) {
                grow(out, arguments[p].size());
                out.insert(out.end(), arguments[p].begin(), arguments[p].end());
            } else {
                grow(out, 1);
                out.push_back(b);
            }
        }
        if (out.size() > start) {
            out[start].atLineStart = t.atLineStart;
            out[start].spaceBefore = t.spaceBefore;
        }
        expanded = true;
    }
    return expanded ? expand(std::move(out), place, depth + 1) : out;
}

} // namespace ionasm
