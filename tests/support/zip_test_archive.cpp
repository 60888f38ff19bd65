#include "support/zip_test_archive.h"

#include "support/temp_dir.h"

#include <QFile>

#include <minizip/zip.h>

namespace quillet::test {

QByteArray zipArchive(const QList<std::pair<QString, QByteArray>>& entries) {
    TempDir dir;
    const QString path = dir.path() + QStringLiteral("/archive.zip");
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) return {};
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1);
        zipWriteInFileInZip(zip, content.constData(), unsigned(content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QByteArray handWrittenWorkbook(const QByteArray& sheetXml, const QByteArray& sharedStringsXml,
                               const QByteArray& stylesXml, const QByteArray& workbookPrAttributes) {
    const QByteArray ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray workbookRels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + ns + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!sharedStringsXml.isEmpty())
        workbookRels += "<Relationship Id=\"rId2\" Type=\"" + ns + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (!stylesXml.isEmpty()) workbookRels += "<Relationship Id=\"rId3\" Type=\"" + ns + "/styles\" Target=\"/xl/styles.xml\"/>";
    workbookRels += "</Relationships>";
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
    return zipArchive(entries);
}

}  // namespace quillet::test
