#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

struct lxw_workbook;
struct lxw_format;

namespace quillet {

// The longest text a cell holds; longer texts are cut to it.
constexpr int kXlsxCellTextLimit = 32767;

// One workbook written with libxlsxwriter and handed back as bytes. This
// libxlsxwriter has no memory output, so the workbook goes into a temporary
// folder of its own, which also takes the writer's scratch files
// (constant_memory) and is removed with the object. Sheets, formats and cells
// are libxlsxwriter's own calls on workbook(); the object owns the handle.
class XlsxWorkbookWriter {
public:
    // constantMemory: rows are flushed as they are written (each row must be
    // complete before the next one starts), so a large export stays small.
    explicit XlsxWorkbookWriter(bool constantMemory = false);
    ~XlsxWorkbookWriter();
    XlsxWorkbookWriter(const XlsxWorkbookWriter&) = delete;
    XlsxWorkbookWriter& operator=(const XlsxWorkbookWriter&) = delete;

    // Null when no temporary folder or workbook could be made.
    lxw_workbook* workbook() const { return _workbook; }
    bool isOpen() const { return _workbook != nullptr; }

    // The header style of our workbooks: bold white text on #4472C4, centred.
    lxw_format* addHeaderFormat();

    // Closes the workbook and reads its bytes; a Failure with the writer's
    // reason when it cannot be written or gives no bytes. Once only.
    Result<QByteArray> finish();

    // UTF-8 of at most kXlsxCellTextLimit characters, never splitting a
    // surrogate pair.
    static QByteArray cellText(const QString& text);

private:
    QTemporaryDir _folder;
    QString _path;
    QByteArray _scratchFolder;  // the writer's scratch files; kept while it lives
    lxw_workbook* _workbook = nullptr;
};

}  // namespace quillet
