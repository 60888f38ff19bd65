/*
 * Packs named byte arrays into a zip and builds small XLSX workbooks from XML text with it.
 * handWrittenWorkbookEntries lays out the parts and the relationships that link them, and
 * handWrittenWorkbook zips them as they are. deeplyNestedWorkbook puts a chain of nested elements
 * either into the sheet or shared strings before the parts are built, or into a finished part
 * afterwards. The XML passed in is pasted without escaping or checking, so callers can produce
 * malformed parts on purpose.
 */
#include "support/zip_test_archive.h"

#include "support/temp_dir.h"

#include <QFile>

#include <minizip/zip.h>

namespace quillet::test {

QByteArray zipArchive(const QList<std::pair<QString, QByteArray>>& entries) {
    // Declared before the QFile below, so it is destroyed after it: the file is closed by the time
    // its folder is removed.
    TempDir dir;
    const QString path = dir.path() + QStringLiteral("/archive.zip");
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) return {};
    // Entries are written in list order and names aren't compared, so a name given twice is stored
    // twice.
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        // The last argument turns on zip64 for the entry.
        zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1);
        zipWriteInFileInZip(zip, content.constData(), unsigned(content.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory, without which the file is no readable archive, so it
    // must come before the read.
    zipClose(zip, nullptr);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

namespace {

QByteArray nested(int levels, const QByteArray& inner) {
    // nested(2, "5") gives <x><x>5</x></x>, and 0 levels give `inner` alone.
    return QByteArray("<x>").repeated(levels) + inner + QByteArray("</x>").repeated(levels);
}

// Puts `insert` before the last occurrence of `closing` in the named entry.
void insertBefore(QList<std::pair<QString, QByteArray>>& entries, const QString& name, const QByteArray& closing,
                  const QByteArray& insert) {
    // Searching from the end finds the root's closing tag, so `insert` becomes the root's last
    // child. The tag has to be present in the entry.
    for (auto& [entryName, content] : entries)
        if (entryName == name) content.insert(content.lastIndexOf(closing), insert);
}

}  // namespace

QList<std::pair<QString, QByteArray>> handWrittenWorkbookEntries(const QByteArray& sheetXml, const QByteArray& sharedStringsXml,
                                                                 const QByteArray& stylesXml,
                                                                 const QByteArray& workbookPrAttributes) {
    // Serves both as the start of each relationship Type and as the namespace of the r: prefix,
    // which the sheet's r:id needs.
    const QByteArray ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray workbookRels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + ns + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // A relationship is written only when its part is added further down under the same condition;
    // the two checks must stay in step, or a link would point at a part that isn't there.
    if (!sharedStringsXml.isEmpty())
        workbookRels += "<Relationship Id=\"rId2\" Type=\"" + ns + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    // This target is absolute, from the package root, while the others are relative to the folder
    // of the workbook part; so both forms occur in one workbook.
    if (!stylesXml.isEmpty()) workbookRels += "<Relationship Id=\"rId3\" Type=\"" + ns + "/styles\" Target=\"/xl/styles.xml\"/>";
    workbookRels += "</Relationships>";
    // A reader follows the chain from _rels/.rels to xl/workbook.xml, then through r:id rId1 in
    // the workbook's own relationships to sheet1.xml. The rId1 in _rels/.rels is a separate one,
    // as ids count within one relationships part.
    QList<std::pair<QString, QByteArray>> entries{
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + ns + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"" + ns + "\"><workbookPr " + workbookPrAttributes +
             "/><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<sheetData>" + sheetXml + "</sheetData></worksheet>"},
    };
    if (!sharedStringsXml.isEmpty()) entries.append({QStringLiteral("xl/sharedStrings.xml"), sharedStringsXml});
    if (!stylesXml.isEmpty()) entries.append({QStringLiteral("xl/styles.xml"), stylesXml});
    return entries;
}

QByteArray handWrittenWorkbook(const QByteArray& sheetXml, const QByteArray& sharedStringsXml,
                               const QByteArray& stylesXml, const QByteArray& workbookPrAttributes) {
    return zipArchive(handWrittenWorkbookEntries(sheetXml, sharedStringsXml, stylesXml, workbookPrAttributes));
}

QByteArray deeplyNestedWorkbook(NestingPlace place, int levels) {
    // Stays as it is for the workbook and relationships places, where the cell is plain and the
    // nesting sits outside the sheet.
    QByteArray sheet = "<row r=\"1\"><c r=\"A1\"><v>12500</v></c></row>";
    QByteArray sharedStrings;
    switch (place) {
    case NestingPlace::cellValue:
        sheet = "<row r=\"1\"><c r=\"A1\"><v>" + nested(levels, "12500") + "</v></c></row>";
        break;
    case NestingPlace::sharedString:
        // With t="s" the value is an index into the shared strings, so 0 means the first <si>, the
        // one that holds the nested text.
        sheet = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
        sharedStrings = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                        "<si><t>" + nested(levels, "마트") + "</t></si></sst>";
        break;
    case NestingPlace::inlineString:
        sheet = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + nested(levels, "마트") + "</t></is></c></row>";
        break;
    // These two are handled after the entries exist, since they change parts that are only
    // generated there.
    case NestingPlace::workbookPart:
    case NestingPlace::relationshipsPart:
        break;
    }
    auto entries = handWrittenWorkbookEntries(sheet, sharedStrings, {}, {});
    // With 2 levels the workbook ends in <extLst><x><x></x></x></extLst></workbook>.
    if (place == NestingPlace::workbookPart)
        insertBefore(entries, QStringLiteral("xl/workbook.xml"), "</workbook>", "<extLst>" + nested(levels, {}) + "</extLst>");
    // Here the chain has no wrapper and stands directly beside the Relationship elements.
    if (place == NestingPlace::relationshipsPart)
        insertBefore(entries, QStringLiteral("xl/_rels/workbook.xml.rels"), "</Relationships>", nested(levels, {}));
    return zipArchive(entries);
}

}  // namespace quillet::test
