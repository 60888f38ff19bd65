/*
 * Builds two texts from a workbook in one pass: a masked sample, and a layout text of sheet names
 * and header labels that is hashed into the fingerprint. For each sheet, probeSheet first writes
 * the sample rows, then goes on with the same row cursor to collect short labels per column. Row
 * counts and cell values below the header stay out of the layout text, so a file that only gains
 * rows keeps its fingerprint.
 */
#include "features/spreadsheet/domain/workbook_probe.h"

#include "features/spreadsheet/domain/import_cell_parsers.h"
#include "platform/xlsx/xlsx_cell_text.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace quillet {

namespace {

const QString kProbeEllipsis = QStringLiteral("…");

// Optional sign, digits, optional fraction, optional exponent; "," already removed.
bool probeReadsAsNumber(const QString& text, double* value) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?$"));
    QString bare = text;
    bare.remove(QLatin1Char(','));
    if (!decimal.match(bare).hasMatch()) return false;
    if (value) *value = bare.toDouble();
    return true;
}

bool probeReadsAsDate(const XlsxCell& cell) { return ImportCellParsers::parseDate(cell).has_value(); }

// A text that is neither blank, nor a date, nor a number: a header or a label.
bool probeIsTextCell(const XlsxCell& cell, const QString& text) {
    return !text.isEmpty() && !probeReadsAsDate(cell) && !probeReadsAsNumber(text, nullptr);
}

// The caller's cursor only moves forward, so indexes must be asked for in ascending order. It
// stays on a found row and does not step past it.
const XlsxRow* probeRowAt(const XlsxSheet& sheet, QList<XlsxRow>::const_iterator& next, int index) {
    while (next != sheet.rows.cend() && next->index < index) ++next;
    return next != sheet.rows.cend() && next->index == index ? &*next : nullptr;
}

// The short labels of one column below the sample rows.
struct ProbeDistinctWalk {
    // A date or number ends the walk but keeps the labels gathered so far, whereas an overlong
    // text discards the whole column.
    QStringList values;  // first-seen order
    QSet<QString> seen;
    int taken = 0;
    bool ended = false;
    bool rejected = false;

    void take(const XlsxCell& cell) {
        if (ended) return;
        const QString text = xlsxCellText(cell).trimmed();
        if (text.isEmpty()) return;
        if (probeReadsAsDate(cell) || probeReadsAsNumber(text, nullptr)) {
            ended = true;
            return;
        }
        if (text.size() > WorkbookProbe::maxDistinctValueLength) {
            ended = rejected = true;
            return;
        }
        if (!seen.contains(text)) {
            seen.insert(text);
            values << text;
        }
        // Repeats count too: "Food" three times gives one value but meets the minimum of three in
        // listed().
        ++taken;
        // Only the 21st distinct value ends the walk, and listed() then refuses the column;
        // exactly 20 are still listed.
        if (values.size() > WorkbookProbe::maxDistinctValues) ended = true;
    }
    bool listed() const { return !rejected && taken >= 3 && values.size() <= WorkbookProbe::maxDistinctValues; }
};

void probeSheet(const XlsxSheet& sheet, QString& sample, QString& fingerprintText) {
    const int rowCount = sheet.usedRowCount();
    const int columns = std::min(sheet.columnCount, WorkbookProbe::sampleColumns);
    const int sampleRowCount = std::min(rowCount, WorkbookProbe::sampleRows);

    sample += QStringLiteral("Sheet: ") + sheet.name + QStringLiteral(" (rows: ") + QString::number(rowCount) +
              QStringLiteral(", cols: ") + QString::number(sheet.columnCount) + QStringLiteral(")\n");
    // With the header added below, a sheet contributes a piece such as "|May:Date,Amount".
    fingerprintText += QLatin1Char('|') + sheet.name;

    static const XlsxRow emptyRow;
    auto next = sheet.rows.cbegin();
    bool headerFound = false;
    for (int r = 0; r < sampleRowCount; ++r) {
        const XlsxRow* stored = probeRowAt(sheet, next, r);
        const XlsxRow& row = stored ? *stored : emptyRow;
        QStringList masked;
        QStringList texts;
        for (int c = 0; c < columns; ++c) {
            const XlsxCell& cell = row.cell(c);
            masked << WorkbookProbe::_maskCell(cell);
            if (!headerFound) {
                const QString text = xlsxCellText(cell).trimmed();
                if (probeIsTextCell(cell, text)) texts << text;
            }
        }
        sample += QStringLiteral("Row") + QString::number(r) + QStringLiteral(": [") + masked.join(QStringLiteral(", ")) +
                  QStringLiteral("]\n");
        // The first sample row with two or more text cells is taken as the header. A title row
        // holding just "Budget" is passed over, and later rows no longer affect the fingerprint.
        if (!headerFound && texts.size() >= 2) {
            fingerprintText += QLatin1Char(':') + texts.join(QLatin1Char(','));
            headerFound = true;
        }
    }

    QList<ProbeDistinctWalk> walks(columns);
    const int walkEnd = std::min(rowCount, WorkbookProbe::distinctValueRowEnd);
    for (; next != sheet.rows.cend() && next->index < walkEnd; ++next) {
        // The cursor may still stand on the last sample row, which must not be counted among the
        // labels.
        if (next->index < sampleRowCount) continue;
        for (int c = 0; c < columns; ++c) walks[c].take(next->cell(c));
    }
    for (int c = 0; c < columns; ++c) {
        if (!walks[c].listed()) continue;
        QStringList quoted;
        for (const QString& value : std::as_const(walks[c].values)) quoted << QLatin1Char('"') + value + QLatin1Char('"');
        sample += QStringLiteral("Distinct values col") + QString::number(c) + QStringLiteral(": [") +
                  quoted.join(QStringLiteral(", ")) + QStringLiteral("]\n");
    }
    sample += QLatin1Char('\n');
}

}  // namespace

WorkbookProbeResult WorkbookProbe::probe(const XlsxWorkbook& workbook) {
    QString sample;
    QString fingerprintText;
    const qsizetype sheets = std::min<qsizetype>(workbook.sheets.size(), maxSheets);
    for (qsizetype i = 0; i < sheets; ++i) probeSheet(workbook.sheets[i], sample, fingerprintText);

    // Drops the blank line that follows the last sheet.
    qsizetype end = sample.size();
    while (end > 0 && sample.at(end - 1).isSpace()) --end;
    sample.truncate(end);
    return {sample, _fnv1a(fingerprintText)};
}

QString WorkbookProbe::_fnv1a(const QString& text) {
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const QChar unit : text) {
        // The XOR comes before the multiplication, as FNV-1a demands, and the unsigned product
        // wraps at 64 bits. Swapping the two steps would change the stored cache keys.
        hash ^= unit.unicode();
        hash *= 0x100000001b3ULL;
    }
    const bool negative = qint64(hash) < 0;
    const quint64 magnitude = negative ? ~hash + 1 : hash;  // two's complement, so INT64_MIN is fine too
    const QString digits = (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude, 16);
    // The padding goes in front of the minus sign: a hash of all one bits reads as -1 and gives
    // "00000000000000-1".
    return digits.rightJustified(16, QLatin1Char('0'));
}

// Dates are tested before numbers, so a text that reads as both is masked as a date.
QString WorkbookProbe::_maskCell(const XlsxCell& cell) {
    const QString text = xlsxCellText(cell).trimmed();
    if (text.isEmpty()) return QStringLiteral("null");
    const auto quoted = [](const QString& inner) -> QString { return QLatin1Char('"') + inner + QLatin1Char('"'); };
    if (cell.kind == XlsxCell::Kind::date) return quoted(QStringLiteral("<DATE:####-##-##>"));
    if (probeReadsAsDate(cell)) {
        // Separators survive: if "2024/01/05" is read as a date, it shows as "<DATE:####/##/##>".
        QString shape = text;
        for (QChar& character : shape)
            if (character >= QLatin1Char('0') && character <= QLatin1Char('9')) character = QLatin1Char('#');
        return quoted(QStringLiteral("<DATE:") + shape + QLatin1Char('>'));
    }
    double number = 0;
    if (probeReadsAsNumber(text, &number)) {
        // Digits are counted in the original text, decimals included: "-1,250.50" becomes
        // "<NUM:-6>".
        const auto digits = std::count_if(text.cbegin(), text.cend(), [](QChar character) {
            return character >= QLatin1Char('0') && character <= QLatin1Char('9');
        });
        return quoted(QStringLiteral("<NUM:") + (number < 0 ? QStringLiteral("-") : QString()) + QString::number(digits) +
                      QLatin1Char('>'));
    }
    QString shown = text;
    if (text.size() > 4) {
        // Never cut between the two halves of a character outside the basic plane.
        const qsizetype cut = text.at(3).isHighSurrogate() ? 5 : 4;
        shown = text.left(cut) + kProbeEllipsis;
    }
    // Done after the cut, so a quote uses up one of the four characters: ab"cd shows as "abc…".
    // Without this, an inner quote would look like the end of the cell.
    shown.remove(QLatin1Char('"'));
    return quoted(shown);
}

}  // namespace quillet
