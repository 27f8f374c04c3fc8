#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

// What one body line becomes on the calculator.
struct LineFigures
{
    int displayLines = 1; // how the splitter cuts it (see linesplitter.h)
    int cutLines = 0;     // of those, the ones whose end the calculator does not draw
};

// The figures of one body line (Windows-1252 bytes), its display lines drawn
// at column 1 as the programs draw them, in calculator codes or as the bytes
// stand.
LineFigures lineFigures(QByteArrayView bodyLine, bool calculatorCharacters);

// The figures of every body line of a text, kept up to date line by line as
// the text changes, with totals and the place of each display line, so that
// a change in a long text costs about as much as one in a short one. Lines
// are held in pieces of about a thousand, each with its own sums.
class DisplayLineIndex
{
public:
    DisplayLineIndex();

    qsizetype lineCount() const { return m_lineCount; }
    qint64 displayLineCount() const { return m_displayLines; }
    qint64 cutLineCount() const { return m_cutLines; }
    LineFigures figures(qsizetype line) const;

    // Display lines of the body lines before `line`.
    qint64 displayLinesBefore(qsizetype line) const;

    // The body line that holds display line `displayLine`, and the display
    // lines before that body line. Past the end, the line count.
    struct Place
    {
        qsizetype line = 0;
        qint64 displayLinesBefore = 0;
    };
    Place find(qint64 displayLine) const;

    // Removes `removed` lines from `first` on and puts `added` in their place.
    void replace(qsizetype first, qsizetype removed, const std::vector<LineFigures> &added);
    void reset(const std::vector<LineFigures> &lines) { replace(0, m_lineCount, lines); }

private:
    struct Piece
    {
        std::vector<LineFigures> lines;
        qint64 displayLines = 0;
        qint64 cutLines = 0;
        void sum();
    };
    // The piece holding `line`, and where in it; `line` == lineCount() gives
    // the end of the last piece.
    std::pair<size_t, qsizetype> locate(qsizetype line) const;
    void resum();

    std::vector<Piece> m_pieces;
    qsizetype m_lineCount = 0;
    qint64 m_displayLines = 0;
    qint64 m_cutLines = 0;
};
