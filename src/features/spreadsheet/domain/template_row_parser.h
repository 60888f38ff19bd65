#pragma once

#include "platform/xlsx/xlsx_workbook.h"

#include <QDate>
#include <QString>

namespace quillet {

enum class TemplateRowSkipReason { invalidDateFormat, invalidAmount };

// The five values of a template row; the texts trimmed, empty when missing.
struct TemplateParsedRow {
    QDate date;
    double amount = 0;
    QString category;
    QString store;  // the source on the income sheet
    QString memo;
};

// What one row of the template's sheets gives.
struct TemplateRowOutcome {
    enum class Kind { parsed, invalid, skippedSilently };
    Kind kind = Kind::skippedSilently;
    TemplateParsedRow row;
    TemplateRowSkipReason reason = TemplateRowSkipReason::invalidDateFormat;
};

// Reads a row of the template, columns date, amount, category, store (or
// source) and memo. A row of fewer than two cells, or without a date or an
// amount, is passed over silently; a date or an amount that cannot be read
// makes it invalid. Pure.
class TemplateRowParser {
public:
    static TemplateRowOutcome parse(const XlsxRow& row);
};

}  // namespace quillet
