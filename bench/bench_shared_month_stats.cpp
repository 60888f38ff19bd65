// A shared month in the statistics tab on the development backend (on a
// thread of its own): a group of 12,000 expenses over the last year, 400 of
// them in the current month. It opens the month's expense body until every
// part has its figures, then records one expense on this desktop and waits
// for the quiet reload. For each it prints the backend requests by table
// and range and the rows they carried (read from the request log), the
// longest repeat of one range for one statistics source (goal: 1), what the
// year chart pulled, and the paint of the complete body (goal: under
// 16 ms), beside a bare fetch of the month's rows. `--expenses N` changes
// the group's size.
#include "await_blocking.h"
#include "backend_on_thread.h"
#include "shared_group_bench.h"
#include "bench_support.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/account/data/auth_repository.h"
#include "features/shared_ledger/data/shared_ledger_data_overrides.h"
#include "features/shared_ledger/data/shared_ledger_local_data_source.h"
#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "features/shared_ledger/domain/shared_expense.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/shared_ledger/domain/shared_expense_repository_provider.h"
#include "features/stats/domain/stats_period_service.h"
#include "features/stats/presentation/desktop/ledger_stats_content.h"
#include "features/stats/presentation/desktop/ledger_stats_summary_header.h"
#include "features/stats/presentation/desktop/monthly_report_content.h"
#include "features/stats/presentation/desktop/monthly_report_sections.h"
#include "features/stats/presentation/ledger_stats_providers.h"
#include "features/stats/presentation/monthly_report_loader.h"
#include "features/stats/presentation/widgets/yearly_expense_bar_chart.h"
#include "features/stats/presentation/widgets/cycle_heatmap_widget.h"
#include "features/stats/presentation/widgets/weekly_report_tabs.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/backend/memory_token_store.h"
#include "platform/backend/table_query.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"
#include "platform/prefs/preferences.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace quillet;

namespace {

// The ids double as names. seedGroup picks one with `i % 6`, and the expense recorded later uses
// "food", so that id has to stay in the list.
const char* const kBenchCategories[] = {"food", "cafe", "bus", "shop", "gift", "home"};

// Writes to the backend's tables directly, so it must run inside `server.onBackend`. `now` is the
// caller's moment, which keeps the seeded month in step with the range that is opened later.
void seedGroup(devbackend::DevBackend& backend, const QString& group, const QString& userId, int count, const QDateTime& now) {
    int order = 0;
    for (const char* id : kBenchCategories) {
        backend.writeRow(QStringLiteral("sync_shared_categories"),
                         Json{{"group_id", toStd(group)}, {"cloud_id", id}, {"name", id}, {"emoji", "restaurant"},
                              {"sort_order", order++}, {"deleted_at", nullptr}});
    }
    // A thirtieth of the rows in the current month up to today, the rest over the eleven months before.
    const QDateTime monthStart = QDate(now.date().year(), now.date().month(), 1).startOfDay();
    // At the very first instant of a month the difference would be 0; the floor of 1 keeps the
    // span positive.
    const qint64 inMonth = std::max<qint64>(1, now.toMSecsSinceEpoch() - monthStart.toMSecsSinceEpoch());
    const qint64 yearStart = monthStart.addMonths(-11).toMSecsSinceEpoch();
    const qint64 before = monthStart.toMSecsSinceEpoch() - yearStart;
    // 12,000 rows give 400 for this month and 11,600 for the months before. Below 30 rows this is
    // 0, and then the branch that divides by it isn't entered.
    const int current = count / 30;
    backend.together([&] {
        for (int i = 0; i < count; ++i) {
            // Both parts start at the beginning of their span and stop short of its end. Row 0
            // falls on the month's first instant and row 399 just before `now`, so no row is dated
            // in the future, and the older rows all end before the month begins.
            const qint64 date = i < current ? monthStart.toMSecsSinceEpoch() + inMonth * i / current
                                            : yearStart + before * (i - current) / (count - current);
            Json row = Json::object();
            row["group_id"] = toStd(group);
            row["cloud_id"] = toStd(QStringLiteral("bench-expense-%1").arg(i, 6, 10, QLatin1Char('0')));
            row["created_by_user_id"] = toStd(userId);
            row["shared_category_id"] = kBenchCategories[i % 6];
            row["store"] = "Mart";
            // Amounts run from 1000 to 9999 in a scattered order: row 1 gets 1037 and row 2 gets
            // 1074. They begin to repeat after 9,000 rows.
            row["amount"] = 1000.0 + (i * 37) % 9000;
            row["date"] = date;
            row["items"] = "[]";
            row["source_device"] = "mobile";
            backend.writeRow(QStringLiteral("sync_shared_expenses"), row);
        }
    });
}

// The figures of one phase, cut from the request log. Requests are counted for every table, rows
// for shared expenses alone.
struct RequestSummary {
    int requests = 0;
    qint64 rows = 0;
    int yearChartRequests = 0;
    qint64 yearChartRows = 0;
    int longestRepeat = 0;  // the most requests of one range and page for one source object
    std::map<QString, int> byTable;
};

// The rows a logged read of shared expenses carried: those of the group in its date window and page.
qint64 rowsOf(const devbackend::LoggedRequest& request, const std::vector<qint64>& dates) {
    // The row count is worked out from the request's query and the known dates of the group. The
    // dot after `lt` in the pattern keeps it from matching an `lte` bound, and the expressions are
    // static so that they are compiled once.
    static const QRegularExpression gte(QStringLiteral("date=gte\\.(-?\\d+)"));
    static const QRegularExpression lt(QStringLiteral("date=lt\\.(-?\\d+)"));
    static const QRegularExpression lte(QStringLiteral("date=lte\\.(-?\\d+)"));
    static const QRegularExpression offset(QStringLiteral("offset=(\\d+)"));
    static const QRegularExpression limit(QStringLiteral("limit=(\\d+)"));
    const auto number = [&](const QRegularExpression& pattern, qint64 fallback) {
        const QRegularExpressionMatch match = pattern.match(request.query);
        return match.hasMatch() ? match.captured(1).toLongLong() : fallback;
    };
    const qint64 from = number(gte, std::numeric_limits<qint64>::min());
    // Both kinds of upper bound become one exclusive bound: `lte.999` turns into 1000. The
    // fallback for a missing `lte` is one below the maximum, so that adding 1 can't overflow.
    const qint64 until = std::min(number(lt, std::numeric_limits<qint64>::max()), number(lte, std::numeric_limits<qint64>::max() - 1) + 1);
    qint64 inWindow = 0;
    // The comparison adds 0 or 1 for each date.
    for (const qint64 date : dates) inWindow += date >= from && date < until;
    const qint64 first = number(offset, 0);
    const qint64 most = number(limit, std::numeric_limits<qint64>::max());
    // With 2,500 dates in the window, offset 2000 and limit 1000 give 500 rows, and offset 3000
    // gives 0 instead of a negative count. `std::clamp` needs an upper limit that isn't below 0,
    // which holds because the pattern accepts digits only.
    return std::clamp<qint64>(inWindow - first, 0, most);
}

// `dates` must hold the group's expenses as they stood when the requests ran, since the row counts
// are computed from it.
RequestSummary summarise(const std::vector<devbackend::LoggedRequest>& requests, const std::vector<qint64>& dates, qint64 yearStartMs) {
    RequestSummary summary;
    std::map<QString, int> repeats;
    for (const devbackend::LoggedRequest& request : requests) {
        // Other paths, such as those of signing in, are left out of all the counts. The prefix has
        // nine characters, which is what `mid(9)` cuts off below.
        if (!request.path.startsWith(QStringLiteral("/rest/v1/"))) continue;
        // Set this variable to list each request. The long column list is cut out so that the
        // filters stay readable.
        if (qEnvironmentVariableIsSet("BENCH_SHOW_REQUESTS")) std::printf("  %s %s?%s\n", request.method.constData(), qPrintable(request.path), qPrintable(QString(request.query).remove(QRegularExpression(QStringLiteral("select=[^&]*&")))));
        ++summary.requests;
        const QString table = request.path.mid(9);
        ++summary.byTable[table];
        // Requests count as repeats when path and query are the same text, whoever sent them;
        // another page of the same range is a different request.
        summary.longestRepeat = std::max(summary.longestRepeat, ++repeats[request.path + request.query]);
        // `dates` describes expenses, so rows of other tables can't be worked out from it.
        if (table != QStringLiteral("sync_shared_expenses")) continue;
        const qint64 rows = rowsOf(request, dates);
        summary.rows += rows;
        // A year chart request is recognised by its lower bound alone, the first instant of this
        // calendar year.
        if (request.query.contains(QStringLiteral("date=gte.%1").arg(yearStartMs))) {
            ++summary.yearChartRequests;
            summary.yearChartRows += rows;
        }
    }
    return summary;
}

void print(const char* label, const RequestSummary& summary) {
    std::printf("%s: %d backend requests, %lld expense rows carried\n", label, summary.requests, qlonglong(summary.rows));
    for (const auto& [table, count] : summary.byTable) std::printf("    %-40s %d\n", qPrintable(table), count);
    std::printf("    year chart: %d requests, %lld rows\n", summary.yearChartRequests, qlonglong(summary.yearChartRows));
    std::printf("    longest repeat of one request (goal: 1 per source object): %d\n\n", summary.longestRepeat);
}

// Until `done` holds and the backend has heard nothing new for a while.
void waitUntilComplete(bench::BackendOnThread& server, const std::function<bool()>& done) {
    // Measures the time since the log last grew. A body that looks complete may still have
    // requests under way, so `done` by itself doesn't end the wait.
    QElapsedTimer quiet;
    std::size_t seen = 0;
    quiet.start();
    for (;;) {
        // Replies and widget updates are handled on this thread, so without these turns `done`
        // could not become true.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::size_t now = 0;
        // The log belongs to the backend's thread and is read there. The call waits for the
        // lambda, so `now` is set when it returns.
        server.onBackend([&] { now = server.backend().requestLog().entries().size(); });
        if (now != seen) {
            seen = now;
            quiet.restart();
        }
        // A return means that more than 250 ms have passed without a new request; callers take
        // that time off their results.
        if (done() && quiet.elapsed() > 250) return;
    }
}

// Returns the requests since the last call. Copying and clearing happen in one visit to the
// backend's thread, so no request can slip in between and be lost.
std::vector<devbackend::LoggedRequest> takeLog(bench::BackendOnThread& server) {
    std::vector<devbackend::LoggedRequest> entries;
    server.onBackend([&] {
        entries = server.backend().requestLog().entries();
        server.backend().requestLog().clear();
    });
    return entries;
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    // Qt reads this variable while the application object is built, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = bench::intOption(argc, argv, "--expenses", 12000);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir folder;
    AppPaths::setApplicationSupportFolderOverride(folder.path());
    AppTheme::apply(app, false);
    bench::openBlocking();

    bench::BackendOnThread server;
    const std::shared_ptr<BackendClient> client = bench::signedInBenchClient(server);
    const QString userId = client->auth().currentUser()->id;
    const std::optional<QString> created = bench::createBenchGroup(client);
    if (!created) return 1;
    const QString group = *created;
    // Taken once and used for the seed, the opened range and the recorded expense, so they agree
    // even if midnight passes during the run.
    const QDateTime now = Clock::current().now();
    server.onBackend([&] { seedGroup(server.backend(), group, userId, count, now); });
    // Read back from the backend after the seeding: the dates from which the row counts of the
    // logged requests are computed.
    std::vector<qint64> dates;
    server.onBackend([&] {
        for (const Json& row : server.backend().rows(QStringLiteral("sync_shared_expenses")))
            if (jsonString(row.value("group_id", Json())) == group) dates.push_back(row["date"].get<qint64>());
    });
    std::printf("a group of %d expenses over a year, %d in this month\n\n", count, count / 30);
    // The chart's year is the calendar year, while the seed reaches back eleven months. In March
    // the chart therefore covers only the seeded rows dated since January.
    const qint64 yearStartMs = QDate(now.date().year(), 1, 1).startOfDay().toMSecsSinceEpoch();

    std::vector<Override> overrides{
        sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(folder.path() + QStringLiteral("/prefs.json"))),
        appLocaleProvider.overrideWithValue(QLocale(QLocale::Korean, QLocale::SouthKorea)),
        currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
        backendClientProvider.overrideWithValue(client),
        authRepositoryProvider.overrideWith([client](Ref&) {
            // The repository gets a plain pointer to the client. The lambda's own shared copy
            // keeps the client alive as long as the override exists.
            AuthRepository::Dependencies auth;
            auth.client = client.get();
            return std::make_shared<AuthRepository>(auth);
        }),
    };
    for (Override& shared : sharedLedgerDataOverrides()) overrides.push_back(shared);
    ProviderContainer container(std::move(overrides));
    const LedgerRef ledger = LedgerRef::shared(group);
    const QDateTime monthStart = QDate(now.date().year(), now.date().month(), 1).startOfDay();
    const StatsPeriodRange range = StatsPeriodService::resolve(StatsPeriodMode::monthly, monthStart, now);
    // Throws away the requests of signing in and creating the group, so the first summary starts
    // from an empty log.
    takeLog(server);

    // First open.
    QElapsedTimer opening;
    // Started before the body is constructed, because construction may already send requests.
    opening.start();
    LedgerStatsContent content(container, ledger, range, StatsPeriodMode::monthly, StatsEntryType::expense);
    content.resize(960, 900);  // the statistics tab of a window
    content.show();
    MonthlyReportContent* expense = content.expenseContent();
    // Every part with its figures, the year chart's too (its pages take longest).
    const auto complete = [&] {
        // The sections can still be missing early on, and the lines below use them, so this test
        // has to come first.
        MonthlyReportSections* sections = expense->sections();
        if (!sections || expense->loader()->isLoading() || !expense->loader()->review()) return false;
        // The key uses the anchor the chart widget itself asks for, so this reads the chart's own
        // data rather than starting a request for another year.
        const AsyncValue<StatsChartData> year = container.read(
            ledgerStatsChartDataProvider(LedgerChartKey{sections->yearChart()->requestAnchor(), StatsChartAxis::month, ledger}));
        // A value alone doesn't count as finished for the chart: during a reload the earlier
        // figures could still be there, so it must not be loading either.
        return sections->heatmap()->shown() == CycleHeatmapWidget::Shown::body &&
               sections->weeklyReport()->shown() == WeeklyReportTabs::Shown::weeks && year.hasValue() && !year.isLoading;
    };
    waitUntilComplete(server, complete);
    // If the last request is noticed at 900 ms with everything else complete, the wait returns
    // just after 1,150 ms and about 900 is reported.
    const double openMs = opening.elapsed() - 250.0;
    const RequestSummary first = summarise(takeLog(server), dates, yearStartMs);
    std::printf("first open until complete: %.0f ms (with the 250 ms quiet wait taken off)\n", openMs);
    print("first open", first);

    // The complete body painted: what the window shows (the tab rendered at
    // its size, the scroll area drawing its visible part) and the whole column.
    const auto paintMs = [&] {
        // Each `grab` draws the widget into an image. The two sizes take turns for seven rounds,
        // and the medians are returned in milliseconds, the visible part first.
        std::vector<double> shown;
        std::vector<double> whole;
        for (int i = 0; i < 7; ++i) {
            shown.push_back(bench::microsOfOnce([&] { content.grab(); }) / 1000.0);
            whole.push_back(bench::microsOfOnce([&] { expense->sections()->grab(); }) / 1000.0);
        }
        return std::pair{bench::median(shown), bench::median(whole)};
    };
    const auto paint = paintMs();

    // One expense recorded on this desktop, and the quiet reload it starts.
    SharedExpense edit;
    // Dated `now`, so it falls into both the opened month and the chart's year, and the reload has
    // something new to show in each.
    edit.groupId = group;
    edit.sharedCategoryId = QStringLiteral("food");
    edit.createdByUserId = userId;
    edit.store = QStringLiteral("Bakery");
    edit.amount = 4500;
    edit.date = now.toMSecsSinceEpoch();
    const auto saved = bench::awaitBlocking(container.read(sharedExpenseRepositoryProvider)->saveExpense(edit));
    // Without the saved expense there would be no change to reload, so the run ends here.
    if (saved.isFailure()) {
        std::fprintf(stderr, "no edit: %s\n", qPrintable(saved.message()));
        return 1;
    }
    // Has to come before the reload is summarised, because its reads may carry the new row. The
    // first summary was finished without it.
    dates.push_back(edit.date);
    // Drops the requests of the save itself, so the next summary covers just the reload.
    takeLog(server);
    QElapsedTimer reloading;
    reloading.start();
    notifyExpenseDataChanged(container);
    // Read after the notification, so that it is the new version. The old figures are still
    // complete at this point, and without comparing versions the wait could end before the reload
    // had begun.
    const int version = container.read(expenseDataVersionProvider);
    waitUntilComplete(server, [&] { return complete() && expense->loader()->loadedVersion() == version; });
    const double reloadMs = reloading.elapsed() - 250.0;
    const RequestSummary reload = summarise(takeLog(server), dates, yearStartMs);
    std::printf("reload after one edit until complete: %.0f ms\n", reloadMs);
    print("reload after one edit", reload);
    const auto paintAfter = paintMs();

    // The plainest fetch of the month's rows: one paged select of the window.
    const qint64 from = monthStart.toMSecsSinceEpoch();
    // The start of tomorrow as an exclusive bound, so that the whole of today is included, with
    // the expense just recorded.
    const qint64 until = now.date().addDays(1).startOfDay().toMSecsSinceEpoch();
    qint64 bareRows = 0;
    std::vector<double> bareRuns;
    for (int round = 0; round < 3; ++round) {
        bareRuns.push_back(bench::microsOfOnce([&] {
            // Reset in each round, so the figure printed is the count of one fetch and not the sum
            // of three.
            bareRows = 0;
            for (int page = 0;; ++page) {
                TableQuery query = client->from(QStringLiteral("sync_shared_expenses"));
                query.select(SharedExpense::remoteReadColumns())
                    .eq(QStringLiteral("group_id"), Json(toStd(group)))
                    .gte(QStringLiteral("date"), Json(from))
                    .lt(QStringLiteral("date"), Json(until))
                    .range(page * 1000, page * 1000 + 999);
                const std::vector<Json> rows = bench::awaitBlocking(query.rows());
                bareRows += qint64(rows.size());
                // The month's 400 seeded rows fit on one page, so at the default size the loop
                // ends after a single request.
                if (rows.size() < 1000) break;
            }
        }) / 1000.0);
    }
    takeLog(server);
    std::printf("bare fetch of the month's rows: %.1f ms, %lld rows\n\n", bench::median(bareRuns), qlonglong(bareRows));
    std::printf("complete body paint, the window's view: %.2f ms after the first open, %.2f ms after the reload (goal: under 16 ms)\n",
                paint.first, paintAfter.first);
    std::printf("the whole column drawn at once (%d px tall): %.2f ms, %.2f ms\n", expense->sections()->height(), paint.second,
                paintAfter.second);
    // The floor of 1 avoids a division by zero when the fetch found no rows.
    std::printf("rows carried / bare month rows: first open %.1fx, reload %.1fx\n", double(first.rows) / double(std::max<qint64>(1, bareRows)),
                double(reload.rows) / double(std::max<qint64>(1, bareRows)));
    // Both sides are in milliseconds, since the bare runs were divided by 1000 when they were
    // stored.
    std::printf("open time / bare fetch: %.1fx, reload %.1fx\n", openMs / bench::median(bareRuns), reloadMs / bench::median(bareRuns));
    // The goals are printed and not enforced: the status is 0 even if one is missed, and 1 stands
    // for a failed setup or save.
    return 0;
}
