/*
 * Turns the bytes of a workbook archive into a typed XlsxWorkbook. Once the archive is open,
 * decode() follows the relationships from the archive's root to the workbook part, and from there
 * to the shared strings, the styles and each sheet. Strings and styles are read before the sheets
 * because cells refer to them by index. Inside decode() a failure travels as an exception, which
 * read() turns into a Failure at the end. All sheets share one step callback, which reports
 * progress and stops a cancelled read.
 */
#include "platform/xlsx/xlsx_reader.h"

#include "base/error.h"
#include "platform/xlsx/xlsx_parts.h"
#include "platform/xlsx/zip_archive_reader.h"

#include <algorithm>

namespace quillet {

namespace {

QByteArray required(Result<QByteArray> part) {
    if (part.isFailure()) throw Error(part.message());
    return std::move(part).value();
}

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a part without a folder, "workbook.xml",
// gives "_rels/workbook.xml.rels".
QString relationshipsPathOf(const QString& part) {
    const QString folder = folderOf(part);
    const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
}

XlsxWorkbook decode(ZipArchiveReader& archive, const XlsxLimits& limits, const XlsxReadProgress& progress) {
    // This path stands when the archive has no root relationships or none of them is an
    // officeDocument.
    QString workbookPath = QStringLiteral("xl/workbook.xml");
    if (archive.contains(QStringLiteral("_rels/.rels"))) {
        const auto root = xlsx::parseRelationships(required(archive.read(QStringLiteral("_rels/.rels"))), {});
        for (const auto& relationship : root)
            if (relationship.type == QLatin1StringView("officeDocument")) workbookPath = relationship.target;
    }
    const xlsx::WorkbookPart workbookPart = xlsx::parseWorkbookPart(required(archive.read(workbookPath)));
    const auto relationships =
        xlsx::parseRelationships(required(archive.read(relationshipsPathOf(workbookPath))), folderOf(workbookPath));

    QString sharedStringsPath;
    QString stylesPath;
    for (const auto& relationship : relationships) {
        if (relationship.type == QLatin1StringView("sharedStrings")) sharedStringsPath = relationship.target;
        if (relationship.type == QLatin1StringView("styles")) stylesPath = relationship.target;
    }
    // A missing part gives an empty list, so a workbook whose cells use no string index still
    // reads.
    const QList<QString> sharedStrings = sharedStringsPath.isEmpty() || !archive.contains(sharedStringsPath)
                                             ? QList<QString>{}
                                             : xlsx::parseSharedStrings(required(archive.read(sharedStringsPath)));
    const QList<XlsxNumberKind> styles = stylesPath.isEmpty() || !archive.contains(stylesPath)
                                             ? QList<XlsxNumberKind>{}
                                             : xlsx::parseCellStyles(required(archive.read(stylesPath)));

    XlsxWorkbook workbook;
    workbook.date1904 = workbookPart.date1904;
    // Each sheet takes an equal share of the progress.
    const qsizetype sheetCount = workbookPart.sheets.size();
    qsizetype sheetIndex = 0;
    // Starts below the lowest share, so that a first share of 0 is reported too.
    int reported = -1;
    const std::function<void(qsizetype, qsizetype)> step = [&](qsizetype at, qsizetype size) {
        if (progress.isCancelled()) throw XlsxReadCancelled();
        if (!progress.report) return;
        const double within = size > 0 ? double(at) / double(size) : 1.0;
        // With four sheets, halfway through the second: 1000 * (1 + 0.5) / 4 = 375.
        const int permille = int(1000.0 * (double(sheetIndex) + within) / double(std::max<qsizetype>(sheetCount, 1)));
        if (permille > reported) progress.report(reported = permille);
    };
    // The context only refers to the strings, the styles, the limits and the step, so they must
    // outlive the loop below.
    const xlsx::SheetContext context{sharedStrings, styles, workbookPart.date1904, limits, &step};
    for (const xlsx::SheetEntry& entry : workbookPart.sheets) {
        const auto relationship = relationships.constFind(entry.relationshipId);
        if (relationship == relationships.constEnd()) throw Error(QStringLiteral("Sheet without a part: ") + entry.name);
        XlsxSheet sheet;
        sheet.name = entry.name;
        // Checks for cancellation before the sheet is unpacked, and reports the sheet's start even
        // if it has too few rows to reach a step of its own.
        step(0, 1);
        xlsx::parseWorksheet(required(archive.read(relationship->target)), context, sheet);
        ++sheetIndex;
        // Takes the last cell as the rightmost, so it relies on cells being kept in column order;
        // a last cell at column 4 makes the sheet at least 5 wide.
        for (const XlsxRow& row : sheet.rows)
            if (!row.cells.isEmpty()) sheet.columnCount = std::max(sheet.columnCount, row.cells.last().first + 1);
        workbook.sheets.append(std::move(sheet));
    }
    if (progress.isCancelled()) throw XlsxReadCancelled();
    if (progress.report && reported < 1000) progress.report(1000);
    return workbook;
}

}  // namespace

Result<XlsxWorkbook> XlsxReader::read(const QByteArray& bytes, const XlsxLimits& limits, const XlsxReadProgress& progress) {
    ZipArchiveReader archive(bytes, limits);
    if (auto opened = archive.open(); opened.isFailure()) return opened.failure();
    try {
        return Success<XlsxWorkbook>{decode(archive, limits, progress)};
    } catch (const std::exception& error) {
        return Failure(QString::fromUtf8(error.what()), std::current_exception());
    }
}

}  // namespace quillet
