#pragma once

#include "features/spreadsheet/domain/import_result.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The undo of an import into the personal ledger as the data management page
// runs it: the deletions of UniversalImportService::undoImport (the rows
// given, a backend deletion queued for each), on a connection of its own in a
// worker thread, since deleting thousands of rows from a large ledger held
// the window for a fifth of a second. Expenses and incomes go in one
// transaction: a failure deletes nothing and reaches the awaiting coroutine.
class PersonalImportUndo {
public:
    // The number of rows deleted.
    static QCoro::Task<int> run(ImportResult result);
};

}  // namespace quillet
