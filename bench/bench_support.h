#pragma once

// What the benches share: the database opened as start-up opens it, and a
// timing of repeated work.
#include "core/database/database.h"
#include "data/expense_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <memory>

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

}  // namespace quillet::bench
