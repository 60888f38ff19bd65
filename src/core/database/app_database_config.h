#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class Clock;
class Database;

// The outcome of an operation that met a locked database file: "recovered"
// after 1 to 4 retries, or "exhausted" after the fifth failed attempt.
struct BusyOutcome {
    QString operationName;
    QString outcome;   // "recovered" or "exhausted"
    int attempts = 0;  // retries made (recovered) or attempts run (exhausted, 5)
    QString errorText; // empty for a recovery
    QString stackTrace; // where it happened (a report may go out later)

    // The text of the exception reported for it: "sqlite_busy_" + outcome.
    QString exceptionText() const { return QStringLiteral("sqlite_busy_") + outcome; }
    // "db_sqlite_busy_<outcome> operation=<name> attempts=<n> error=<text>".
    QString reason() const;
};

// What every connection to the local database shares: the configuration
// step, the downgrade step, and the retry of opening and migrating while
// another connection (a second instance of the app, another program) holds
// the file locked.
class AppDatabaseConfig {
public:
    static constexpr int kSchemaVersion = 5;
    // The wait before each retry; an operation runs at most five times.
    static constexpr std::array<int, 4> kBusyRetryDelaysMs{150, 300, 600, 1200};
    static constexpr int kDefaultBusyTimeoutMs = 3000;

    // Sets the busy time-out on which every statement outside the retry
    // relies, and puts the file in WAL mode with synchronous=NORMAL so that
    // reads never wait for a writer.
    static void configure(Database& database);
    // A file from a newer release keeps its tables and rows.
    static void ignoreDowngrade(Database& database, int oldVersion, int newVersion);

    // Opens the one local database file with the options both entry classes
    // share and the given creation and (optional) upgrade steps; a connection
    // already open is returned as it is and the steps never run.
    static std::shared_ptr<Database> openLocalDatabase(std::function<void(Database&, int)> create,
                                                       std::function<void(Database&, int, int)> upgrade = {});

    // Plain substring tests on an error's text.
    static bool isSqliteBusy(const QString& errorText);
    static bool isSqliteBusy(const std::exception_ptr& error);

    // Runs the operation, and again after 150, 300, 600 and 1200 ms while it
    // fails with a busy error; any other error passes at once. The waits are
    // timers, so the event loop keeps running, on the system clock: a lock is
    // let go in real time, whatever clock the product reads (a test's clock
    // that stands still would otherwise hold the open for ever). Returns the
    // operation's result or rethrows its last error.
    static QCoro::Task<void> runWithBusyRetry(std::function<QCoro::Task<void>()> operation, QString name);
    template <typename T>
    static QCoro::Task<T> runWithBusyRetryFor(std::function<QCoro::Task<T>()> operation, QString name);

    // Where busy outcomes go (crash reports and analytics install it). Each
    // operation name reports each outcome at most once per run. Outcomes met
    // before a reporter is installed (the first start-up steps) are held and
    // delivered when it is.
    using BusyOutcomeReporter = std::function<void(const BusyOutcome&)>;
    static void setBusyOutcomeReporter(BusyOutcomeReporter reporter);
    // Forgets which outcomes were reported, as a new run of the program would.
    static void resetReportedBusyOutcomes();

    // The busy time-out of new connections; tests shorten it so that a lock
    // held on purpose fails fast.
    static int busyTimeoutMs();
    static void setBusyTimeoutMs(int milliseconds);
    // The clock of the retry's waits; a test that steps through the schedule
    // gives its own. nullptr restores the system clock.
    static void setBusyRetryClock(Clock* clock);

private:
    static void recordBusyOutcome(int attempts, const QString& name, const QString& outcome, const QString& error);
};

template <typename T>
QCoro::Task<T> AppDatabaseConfig::runWithBusyRetryFor(std::function<QCoro::Task<T>()> operation, QString name) {
    std::optional<T> result;
    // Named values awaited in plain statements: g++ 12 destroys a converted
    // temporary of a co_await expression twice.
    std::function<QCoro::Task<void>()> once = [&operation, &result]() -> QCoro::Task<void> {
        T value = co_await operation();
        result.emplace(std::move(value));
    };
    QCoro::Task<void> retrying = runWithBusyRetry(std::move(once), std::move(name));
    co_await std::move(retrying);
    co_return std::move(*result);
}

}  // namespace quillet
