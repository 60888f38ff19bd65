#pragma once

#include "platform/xlsx/xlsx_workbook.h"

#include <QString>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// A spreadsheet picked for import, read and decoded off the caller's thread
// under the import's limits: at most 20 MiB, and no sheet is built past the
// row limit and its header. Template and smart import share it.
struct ImportWorkbookFile {
    enum class Outcome { decoded, notFound, tooLarge, failed };
    Outcome outcome = Outcome::failed;
    XlsxWorkbook workbook;
    QString error;  // the reader's or the file's text when failed

    // Never throws.
    static QCoro::Task<ImportWorkbookFile> readOnWorker(QString path);
    // The same on the caller's thread.
    static ImportWorkbookFile read(const QString& path);
};

}  // namespace quillet
