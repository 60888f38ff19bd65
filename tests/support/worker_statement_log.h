#pragma once

#include "core/database/database.h"
#include "core/database/worker_connection.h"
#include "support/await_task.h"
#include "support/statement_log.h"

#include <functional>
#include <memory>

namespace quillet::test {

// StatementLog of the worker's connection to the window's file
// (WorkerConnection), the one long writes and lookups run on. The log is made
// and dropped on the worker's thread; read it once the work it should hold
// was awaited.
class WorkerStatementLog {
public:
    explicit WorkerStatementLog(std::shared_ptr<Database> window) : _window(std::move(window)) {
        std::function<void(Database&)> start = [this](Database& own) { _log = std::make_unique<StatementLog>(own); };
        awaitTask(WorkerConnection::run(_window, std::move(start)));
    }
    ~WorkerStatementLog() {
        std::function<void(Database&)> stop = [this](Database&) { _log.reset(); };
        awaitTask(WorkerConnection::run(_window, std::move(stop)));
    }
    WorkerStatementLog(const WorkerStatementLog&) = delete;
    WorkerStatementLog& operator=(const WorkerStatementLog&) = delete;

    QStringList startingWith(const QString& prefix) const { return _log ? _log->startingWith(prefix) : QStringList{}; }

private:
    std::shared_ptr<Database> _window;
    std::unique_ptr<StatementLog> _log;
};

}  // namespace quillet::test
