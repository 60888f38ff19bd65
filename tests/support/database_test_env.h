#pragma once

#include "support/await_task.h"

#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace quillet {
class Clock;
class Database;
}

namespace quillet::test {

// Gives one test its own application-support folder and a closed database:
// every shared connection, entry-class slot and busy report is forgotten
// before and after, and a held lock fails at once instead of after 3 s.
class DatabaseTestEnv {
public:
    DatabaseTestEnv();
    ~DatabaseTestEnv();

    QString folder() const { return _dir.path(); }
    QString databasePath() const;
    // Forgets the connections, as a restart of the program would.
    void restart();

private:
    TempDir _dir;
};

// While it lives, the busy retry waits on `clock` (a FakeClock) instead of
// in real time, so that a test steps through the schedule.
class BusyRetriesOn {
public:
    explicit BusyRetriesOn(Clock& clock);
    ~BusyRetriesOn();
    BusyRetriesOn(const BusyRetriesOn&) = delete;
    BusyRetriesOn& operator=(const BusyRetriesOn&) = delete;
};

// The state of a started task, for tests that step a FakeClock meanwhile.
template <typename T>
struct TaskProbe {
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    bool done = false;
    std::optional<Value> value;
    std::exception_ptr error;
};

template <typename T>
std::shared_ptr<TaskProbe<T>> startTask(QCoro::Task<T> task) {
    auto probe = std::make_shared<TaskProbe<T>>();
    [](QCoro::Task<T> inner, std::shared_ptr<TaskProbe<T>> out) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(inner);
            } else {
                out->value.emplace(co_await std::move(inner));
            }
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
    }(std::move(task), probe);
    return probe;
}

// Opens the expense database and expects the opening to fail at once: the
// error reaches the caller, "[ExpenseDatabase] Init failed: " is logged
// once and no connection is kept.
void expectFailedOpening();

// A normalised description of a file's tables, columns, constraints and
// indexes: one line each, tables and indexes by name. With sortColumns the
// columns of a table are listed by name (files that gained columns later
// hold them in another order).
QString schemaDump(Database& database, bool sortColumns = false);

}  // namespace quillet::test
