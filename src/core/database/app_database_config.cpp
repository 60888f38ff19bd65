/*
 * Opens the local ledger database with common connection settings and carries callers through
 * periods when the file is locked. openLocalDatabase prepares the file, opens it through the
 * factory and installs the checkpointer, while runWithBusyRetry repeats an operation that fails
 * with a busy error. The retry passes its final outcome to recordBusyOutcome, which removes
 * repeats and either delivers it or holds it until setBusyOutcomeReporter installs a receiver.
 * Settings, reporter and held outcomes live in one process-wide state, so a change there affects
 * every later user.
 */
#include "core/database/app_database_config.h"

#include "core/database/database.h"
#include "core/database/database_factory.h"
#include "core/database/local_database_file.h"
#include "core/database/wal_checkpointer.h"
#include "base/log.h"
#include "base/result.h"
#include "base/stack_trace.h"
#include "platform/clock/clock.h"

#include <QSet>

#include <vector>

namespace quillet {

namespace {
struct BusyState {
    QSet<QString> reportedTelemetryKeys;
    AppDatabaseConfig::BusyOutcomeReporter reporter;
    std::vector<BusyOutcome> held;  // met before a reporter was installed
    int busyTimeoutMs = AppDatabaseConfig::kDefaultBusyTimeoutMs;
    Clock* retryClock = nullptr;  // null: the system clock
};

// A function-local static is built on first use, so the state is ready even for code that runs
// during start-up.
BusyState& busyState() {
    static BusyState state;
    return state;
}
}  // namespace

QString BusyOutcome::reason() const {
    return QStringLiteral("db_sqlite_busy_") + outcome + QStringLiteral(" operation=") + operationName +
           QStringLiteral(" attempts=") + QString::number(attempts) + QStringLiteral(" error=") + errorText;
}

void AppDatabaseConfig::configure(Database& database) {
    // Set first, so that the switch to WAL below already waits for a lock held by another
    // connection instead of failing at once.
    database.exec(QStringLiteral("PRAGMA busy_timeout = ") + QString::number(busyState().busyTimeoutMs));
    database.queryValue(QStringLiteral("PRAGMA journal_mode = WAL"));
    database.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

void AppDatabaseConfig::ignoreDowngrade(Database&, int, int) {}

std::shared_ptr<Database> AppDatabaseConfig::openLocalDatabase(std::function<void(Database&, int)> create,
                                                               std::function<void(Database&, int, int)> upgrade) {
    DatabaseOpenOptions options;
    options.version = kSchemaVersion;
    options.configure = &AppDatabaseConfig::configure;
    options.create = std::move(create);
    options.upgrade = std::move(upgrade);
    options.downgrade = &AppDatabaseConfig::ignoreDowngrade;
    const QString path = DatabaseFactory::defaultDatabasePath();
    // The first open of the run checks the file: a newer version's file is
    // refused, a damaged one kept aside for a new one, and either way the
    // ledger is readable by this user alone.
    if (!DatabaseFactory::instance().isOpen(path)) {
        // Both steps must come before the open: a damaged file has to be moved away while no
        // connection here holds it, and an existing ledger gets its permissions before it is used.
        LocalDatabaseFile::setAsideIfDamaged(path, kSchemaVersion);
        LocalDatabaseFile::restrictToOwner(path);
    }
    std::shared_ptr<Database> database = DatabaseFactory::instance().open(path, options);
    LocalDatabaseFile::restrictToOwner(path);  // the journals SQLite just made
    // The window's connection: its log is copied into the file on a worker.
    WalCheckpointer::install(*database);
    return database;
}

bool AppDatabaseConfig::isSqliteBusy(const QString& errorText) {
    return errorText.contains(QStringLiteral("SQLITE_BUSY")) || errorText.contains(QStringLiteral("database is locked")) ||
           errorText.contains(QStringLiteral("database_locked"));
}

// A null pointer means no error and gives false; otherwise the decision rests on the text
// describeException produces.
bool AppDatabaseConfig::isSqliteBusy(const std::exception_ptr& error) {
    return error && isSqliteBusy(describeException(error));
}

// Both parameters are taken by value because the coroutine keeps them in its frame across the
// waits, when the caller's own objects may be gone. The operation can run several times, so it
// must be fit to start again after a busy failure.
QCoro::Task<void> AppDatabaseConfig::runWithBusyRetry(std::function<QCoro::Task<void>()> operation, QString name) {
    const int maxRetries = int(kBusyRetryDelaysMs.size());
    for (int attempt = 0;; ++attempt) {
        // The error is carried out of the handler because C++ does not allow co_await inside a
        // catch block, and the wait comes further down.
        std::exception_ptr failure;
        try {
            co_await operation();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            // `attempt` equals the retries made: two busy failures and then a success report 2. A
            // success at the first try reports nothing.
            if (attempt > 0) recordBusyOutcome(attempt, name, QStringLiteral("recovered"), QString());
            co_return;
        }
        const bool busy = isSqliteBusy(failure);
        // The fifth failure has attempt 4, equal to maxRetries, so it is reported as 5 attempts
        // and rethrown after 2250 ms of waits in total. This check also keeps the index into the
        // delay table in range.
        if (!busy || attempt >= maxRetries) {
            if (busy) recordBusyOutcome(attempt + 1, name, QStringLiteral("exhausted"), describeException(failure));
            std::rethrow_exception(failure);
        }
        const int wait = kBusyRetryDelaysMs[size_t(attempt)];
        log::info(u"AppDatabase", name + QStringLiteral(" busy; retry ") + QString::number(attempt + 1) +
                                      QLatin1Char('/') + QString::number(maxRetries) + QStringLiteral(" after ") +
                                      QString::number(wait) + QStringLiteral("ms: ") + describeException(failure));
        Clock& clock = busyState().retryClock ? *busyState().retryClock : Clock::system();
        co_await delay(clock, wait);
    }
}

namespace {
// Callers make sure a reporter is installed before they come here.
void deliverBusyOutcome(const BusyOutcome& outcome) {
    try {
        busyState().reporter(outcome);
    } catch (...) {
        // Reporting must never change the outcome of the database operation.
        log::warning(u"AppDatabase", QStringLiteral("busy outcome report failed: ") +
                                         describeException(std::current_exception()));
    }
}
}  // namespace

void AppDatabaseConfig::recordBusyOutcome(int attempts, const QString& name, const QString& outcome,
                                          const QString& error) {
    auto& state = busyState();
    const QString key = name + QLatin1Char(':') + outcome;
    if (state.reportedTelemetryKeys.contains(key)) return;
    // Marked before delivery, so a held outcome counts as reported and one whose report throws is
    // not sent again.
    state.reportedTelemetryKeys.insert(key);
    BusyOutcome record{name, outcome, attempts, error, currentStackTrace()};
    if (!state.reporter) {
        state.held.push_back(std::move(record));
        return;
    }
    deliverBusyOutcome(record);
}

void AppDatabaseConfig::setBusyOutcomeReporter(BusyOutcomeReporter reporter) {
    auto& state = busyState();
    state.reporter = std::move(reporter);
    if (!state.reporter) return;
    std::vector<BusyOutcome> held;
    // Emptied before the loop, so each held outcome is delivered once and a reporter that calls
    // back into this class cannot disturb the vector being walked.
    held.swap(state.held);
    for (const BusyOutcome& outcome : held) {
        log::info(u"AppDatabase", QStringLiteral("Busy outcome held since start-up reported: ") + outcome.reason());
        deliverBusyOutcome(outcome);
    }
}

// Held outcomes are dropped undelivered; the installed reporter, the time-out and the clock stay.
void AppDatabaseConfig::resetReportedBusyOutcomes() {
    busyState().reportedTelemetryKeys.clear();
    busyState().held.clear();
}

int AppDatabaseConfig::busyTimeoutMs() { return busyState().busyTimeoutMs; }

// Read by configure, so connections already configured keep their old time-out.
void AppDatabaseConfig::setBusyTimeoutMs(int milliseconds) { busyState().busyTimeoutMs = milliseconds; }

// The pointer is not owned: the clock must outlive the retries that use it. It is looked up again
// before each wait.
void AppDatabaseConfig::setBusyRetryClock(Clock* clock) { busyState().retryClock = clock; }

}  // namespace quillet
