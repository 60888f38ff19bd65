/*
 * Takes a libxlsxwriter workbook from creation in a temporary folder to its finished bytes. The
 * constructor makes the handle, callers fill it, and finish() closes it, which writes the file,
 * then reads that file back. The handle is null after a failed start and after finish(), so the
 * destructor closes only a workbook that was never finished.
 */
#include "platform/xlsx/xlsx_workbook_writer.h"

#include <QFile>

#include <xlsxwriter.h>

namespace quillet {

XlsxWorkbookWriter::XlsxWorkbookWriter(bool constantMemory) {
    if (!_folder.isValid()) return;
    _path = _folder.filePath(QStringLiteral("workbook.xlsx"));
    const QByteArray path = QFile::encodeName(_path);
    _scratchFolder = QFile::encodeName(_folder.path());
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    // Only a pointer is handed over, so the bytes sit in a member that lasts as long as the
    // workbook.
    options.tmpdir = _scratchFolder.data();
    _workbook = workbook_new_opt(path.constData(), &options);
}

XlsxWorkbookWriter::~XlsxWorkbookWriter() {
    // Closing writes the file, which the folder's removal then takes away.
    if (_workbook) workbook_close(_workbook);
}

lxw_format* XlsxWorkbookWriter::addHeaderFormat() {
    lxw_format* header = workbook_add_format(_workbook);
    format_set_bold(header);
    format_set_font_color(header, 0xFFFFFF);
    format_set_bg_color(header, 0x4472C4);
    format_set_pattern(header, LXW_PATTERN_SOLID);
    format_set_align(header, LXW_ALIGN_CENTER);
    return header;
}

Result<QByteArray> XlsxWorkbookWriter::finish() {
    if (!_workbook) return Failure(QStringLiteral("No workbook could be created"));
    const lxw_error closed = workbook_close(_workbook);
    // workbook_close frees the handle even when it reports an error, so it is dropped before the
    // result is checked; the destructor would otherwise close it again.
    _workbook = nullptr;
    if (closed != LXW_NO_ERROR) return Failure(QString::fromUtf8(lxw_strerror(closed)));
    QFile written(_path);
    if (!written.open(QIODevice::ReadOnly)) return Failure(written.errorString());
    QByteArray bytes = written.readAll();
    if (bytes.isEmpty()) return Failure(QStringLiteral("The workbook is empty"));
    return Success<QByteArray>{std::move(bytes)};
}

QByteArray XlsxWorkbookWriter::cellText(const QString& text) {
    if (text.size() <= kXlsxCellTextLimit) return text.toUtf8();
    int length = kXlsxCellTextLimit;
    // If unit 32767 is the first half of a pair, the cut moves back to 32766 units.
    if (text.at(length - 1).isHighSurrogate()) --length;
    return text.left(length).toUtf8();
}

}  // namespace quillet
