#pragma once

#include "platform/xlsx/xlsx_cell.h"

#include <QDate>
#include <QString>

#include <optional>

namespace quillet {

// Dates and amounts out of spreadsheet cells, one rule for every import, so
// that a file gives the same entries whichever road imports it. Cell texts
// are their xlsxCellText form. Pure: no storage, no clock.
class ImportCellParsers {
public:
    // A date-only cell gives its own day. Any other cell is read from its
    // text, trimmed, by the first pattern that matches at its start (what
    // follows, a time or a weekday, is ignored): yyyy-M-d, yyyy.M.d,
    // yyyy/M/d, M/d/yyyy (one or two digits for month and day). Numbers are
    // no dates: neither a serial day count nor eight digits in a row. An
    // empty cell, no match or no such day gives none.
    static std::optional<QDate> parseDate(const XlsxCell& cell);
    static std::optional<QDate> parseDate(const std::optional<XlsxCell>& cell);

    // The day of these numbers, none unless it has exactly this year, month
    // and day (2025-02-30, month 13 and day 0 give none).
    static std::optional<QDate> dateFromParts(int year, int month, int day);

    // A number cell's value; any other cell's text without spaces and without
    // "원", "₩", "円" and "¥", read by parseDecimalString. Other currency signs
    // stay, so "$12.50" reads as 0; so does anything beyond ±1e12.
    static double parseAmount(const XlsxCell& cell);

    // "1.234,56" and "1,234.56" read alike; "1,234" and "12,345,678" are
    // grouped thousands, "12,5" a decimal comma. Then an optional sign,
    // digits, an optional fraction and exponent; anything else (and the
    // empty text) gives 0.
    static double parseDecimalString(const QString& text);
};

}  // namespace quillet
