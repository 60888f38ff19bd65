// What the database benches share: opening the local database outside an
// event loop, forgetting the open connections between runs, timing one
// body, and the ratio lines printed at the end of a run.
#pragma once

#include "await_blocking.h"
#include "core/database/database.h"
#include "core/database/database_factory.h"
#include "data/database_helper.h"
#include "core/database/statement.h"
#include "core/database/wal_checkpointer.h"
#include "data/expense_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillet::bench {

inline std::shared_ptr<Database> openBlocking() {
    std::shared_ptr<Database> result;
    bool done = false;
    [](std::shared_ptr<Database>& out, bool& finished) -> QCoro::Task<void> {
        out = co_await ExpenseDatabase::instance().database();
        finished = true;
    }(result, done);
    while (!done) QCoreApplication::processEvents();
    return result;
}

// Copies the log of a fill into the file and waits out the quiet checkpoint
// that follows it, so that no checkpoint runs beside the timed work.
inline void settleWriteAheadLog(Database& db) {
    WalCheckpointer* checkpointer = WalCheckpointer::of(db);
    if (!checkpointer) return;
    awaitBlocking(checkpointer->checkpointNow());
    QThread::msleep(1500);
    QCoreApplication::processEvents();
    awaitBlocking(checkpointer->checkpointNow());
}

inline void forgetConnections() {
    ExpenseDatabase::instance().reset();
    DatabaseHelper::instance().reset();
    DatabaseFactory::instance().forgetAll();
}

// Each pair of timings (ours, the bare baseline) as one ratio line.
struct Ratios {
    std::vector<std::pair<std::string, double>> lines;
    void add(const std::string& name, double ours, double bare) { lines.emplace_back(name, ours / bare); }
    void print() const {
        for (const auto& [name, ratio] : lines) std::printf("ratio %-48s %8.2fx\n", name.c_str(), ratio);
    }
};
inline Ratios& ratios() {
    static Ratios r;
    return r;
}

// Steps through every row and reads each column by its type: the plainest
// read of the rows a query gives. The sum only keeps the reads alive.
inline qint64 readAllColumns(Statement& statement) {
    qint64 sum = 0;
    while (statement.step()) {
        for (int column = 0; column < statement.columnCount(); ++column) {
            switch (statement.columnType(column)) {
                case Statement::ColumnType::Integer: sum += statement.columnInt64(column); break;
                case Statement::ColumnType::Real: sum += qint64(statement.columnDouble(column)); break;
                case Statement::ColumnType::Text: sum += statement.columnText(column).size(); break;
                default: break;
            }
        }
    }
    return sum;
}

// One run of the work, in microseconds.
inline double microsOfOnce(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1000.0;
}

// A pair of timings with their ratio and its goal, kept for the last lines.
inline void reportRatio(const char* label, double ours, const char* bareLabel, double bare, double goal) {
    std::printf("%-44s %12.1f us\n%-44s %12.1f us\nratio %.2fx (goal <= %.1fx)\n\n", label, ours, bareLabel, bare,
                ours / bare, goal);
    ratios().add(label, ours, bare);
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each call timed on its own; the 50th and 95th percentile in microseconds.
inline std::pair<double, double> percentiles(const std::vector<std::function<void()>>& calls, int rounds) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        for (const auto& call : calls) {
            QElapsedTimer timer;
            timer.start();
            call();
            times.push_back(double(timer.nsecsElapsed()) / 1000.0);
        }
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 95 / 100]};
}

// Microseconds per run, the best of five rounds.
inline double microsPerRun(int runs, const std::function<void()>& work) {
    double best = 1e18;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < runs; ++i) work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1000.0 / runs);
    }
    return best;
}

// The whole number after `name` on the command line ("--expenses 20000"),
// or `fallback`.
inline int intOption(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == name) return QByteArray(argv[i + 1]).toInt();
    return fallback;
}

// Whether `name` ("--statements") is on the command line.
inline bool flagOption(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == name) return true;
    return false;
}

// `count` expenses spread evenly from `first` towards `last`, in one
// transaction: two categories, amounts cycling through `amountSteps` values,
// every 17th excluded from the budget.
inline void insertSpreadExpenses(Database& db, int count, const QDateTime& first, const QDateTime& last, int amountSteps = 50000) {
    const qint64 start = first.toMSecsSinceEpoch();
    const qint64 step = (last.toMSecsSinceEpoch() - start) / count;
    db.transaction([&] {
        Statement insert = db.prepare(QStringLiteral(
            "INSERT INTO expenses (store, amount, categoryId, date, is_excluded_from_budget) VALUES ('Store', ?, ?, ?, ?)"));
        for (int i = 0; i < count; ++i) {
            insert.bindAll({1000.5 + i % amountSteps, i % 3 ? QStringLiteral("food") : QStringLiteral("cafe"), start + qint64(i) * step,
                            i % 17 == 0 ? 1 : 0});
            insert.step();
            insert.reset();
        }
    });
}

// `count` incomes spread evenly from first to last; every fourth is a bonus.
inline void insertSpreadIncomes(Database& db, int count, const QDateTime& first, const QDateTime& last) {
    const qint64 start = first.toMSecsSinceEpoch();
    const qint64 step = (last.toMSecsSinceEpoch() - start) / count;
    db.transaction([&] {
        Statement insert = db.prepare(QStringLiteral("INSERT INTO incomes (id, amount, category_id, date) VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < count; ++i) {
            insert.bindAll({QStringLiteral("income-%1").arg(i), 250000.5 + i % 1000,
                            i % 4 ? QStringLiteral("salary") : QStringLiteral("bonus"), start + qint64(i) * step});
            insert.step();
            insert.reset();
        }
    });
}

template <typename F>
double timeMs(F&& body) {
    QElapsedTimer timer;
    timer.start();
    body();
    return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace quillet::bench
