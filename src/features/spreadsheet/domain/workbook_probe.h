#pragma once

#include "platform/xlsx/xlsx_workbook.h"

#include <QString>

namespace quillet {

struct WorkbookProbeResult {
    QString sample;       // the masked text sent to the AI service
    QString fingerprint;  // the recipe cache's key: the layout's sheet names and header rows

    bool operator==(const WorkbookProbeResult&) const = default;
};

// What the AI service sees of a workbook instead of the workbook: of the
// first six sheets their names and sizes, the first eight rows of at most
// twelve cells with every number, date and longer text masked, and the short
// labels that repeat down a column (categories, entry types), unmasked.
// Reads a bounded part of each sheet whatever its size. Pure.
class WorkbookProbe {
public:
    static constexpr int maxSheets = 6;
    static constexpr int sampleRows = 8;
    static constexpr int sampleColumns = 12;
    static constexpr int distinctValueRowEnd = 300;
    static constexpr int maxDistinctValues = 20;
    static constexpr int maxDistinctValueLength = 12;

    static WorkbookProbeResult probe(const XlsxWorkbook& workbook);

    // FNV-1a 64 over the UTF-16 code units, read as a signed number, in
    // lower-case hexadecimal ("-" before the magnitude of a negative one),
    // padded on the left with "0" to 16 characters. The cache's stored keys
    // depend on this exact form.
    static QString _fnv1a(const QString& text);

    // One cell as the sample shows it: null for a missing or blank cell,
    // "<DATE:####-##-##>" for a date cell, a date text with its digits as
    // "#", "<NUM:" with the sign and the count of digits, else the first four
    // characters and "…" (then double quotes removed), each in double quotes.
    static QString _maskCell(const XlsxCell& cell);
};

}  // namespace quillet
