#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace quillet::test {

// A zip archive holding the given entries (deflated), for workbooks written
// by hand: parts libxlsxwriter never writes, damaged or hostile ones.
QByteArray zipArchive(const QList<std::pair<QString, QByteArray>>& entries);

// The parts of handWrittenWorkbook, for tests that add parts of their own.
QList<std::pair<QString, QByteArray>> handWrittenWorkbookEntries(const QByteArray& sheetXml,
                                                                 const QByteArray& sharedStringsXml = {},
                                                                 const QByteArray& stylesXml = {},
                                                                 const QByteArray& workbookPrAttributes = {});

// The smallest workbook around one sheet's XML, with optional shared strings
// and styles and the workbook part's <workbookPr> attributes.
QByteArray handWrittenWorkbook(const QByteArray& sheetXml, const QByteArray& sharedStringsXml = {},
                               const QByteArray& stylesXml = {}, const QByteArray& workbookPrAttributes = {});

// Where a hostile workbook nests its elements.
enum class NestingPlace { cellValue, sharedString, inlineString, workbookPart, relationshipsPart };

// A small workbook whose first cell, A1, reads 12500 (or "마트" when the
// nesting is in a string) through `levels` nested elements at `place`.
QByteArray deeplyNestedWorkbook(NestingPlace place, int levels);

}  // namespace quillet::test
