#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace quillet::test {

// A zip archive holding the given entries (deflated), for workbooks written
// by hand: parts libxlsxwriter never writes, damaged or hostile ones.
QByteArray zipArchive(const QList<std::pair<QString, QByteArray>>& entries);

// The smallest workbook around one sheet's XML, with optional shared strings
// and styles and the workbook part's <workbookPr> attributes.
QByteArray handWrittenWorkbook(const QByteArray& sheetXml, const QByteArray& sharedStringsXml = {},
                               const QByteArray& stylesXml = {}, const QByteArray& workbookPrAttributes = {});

}  // namespace quillet::test
