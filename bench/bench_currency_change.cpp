// A currency change on a ledger of 100,000 expenses with the home and the
// expenses tab built in the main window: the statements SQLite runs and the
// time from storing the new code until both tabs show yen, beside a bare
// repaint of the same two tabs. Goals: no month read beyond what a data
// version would ask (the built tabs only write their amounts again, so no
// statement at all), and the bare repaint under 16 ms. `--expenses N` makes a smaller
// ledger. Run with QT_QPA_PLATFORM=offscreen.
#include "app/main_window.h"
#include "app/navigator/desktop_navigator.h"
#include "bench_support.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/account/presentation/desktop_session_view_model.h"
#include "features/main/presentation/desktop/desktop_scaffold.h"
#include "platform/paths/app_paths.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "theme/app_theme.h"

#include "../tests/support/scripted_session_view_models.h"

#include <QApplication>
#include <QLabel>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace quillet;

namespace {

QStringList gCurrencyBenchStatements;

int traceCurrencyBenchStatement(unsigned, void*, void* statement, void*) {
    if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement)))
        gCurrencyBenchStatements << QString::fromUtf8(sql).simplified().left(90);
    return 0;
}

void settleCurrencyBench(int turns = 6) {
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Whether the tab's labels show amounts, all of them in yen.
bool showsYen(QWidget* tab) {
    bool any = false;
    for (QLabel* label : tab->findChildren<QLabel*>()) {
        if (label->text().contains(QStringLiteral("원"))) return false;
        any = any || label->text().contains(QStringLiteral("円"));
    }
    return any;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = bench::intOption(argc, argv, "--expenses", 100000);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    AppTheme::apply(app, false);
    const std::shared_ptr<Database> db = bench::openBlocking();
    const QDateTime now = QDateTime::currentDateTime();
    bench::insertSpreadExpenses(*db, count, now.addYears(-8), now);
    db->exec(QStringLiteral("ANALYZE"));
    std::printf("%d expenses over 8 years\n\n", count);
    std::fflush(stdout);

    auto preferences = std::make_shared<Preferences>(dir.filePath(QStringLiteral("prefs.json")));
    preferences->setString(QStringLiteral("selected_currency"), QStringLiteral("KRW"));
    auto session = std::make_shared<test::ScriptedSessionViewModel>();
    auto entity = std::make_shared<DesktopSessionEntity>();
    entity->expiresAt = now.addDays(30);
    session->show(DesktopSessionUiState::active(entity));
    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences),
                                 desktopSessionViewModelProvider.overrideWithValue(session)});
    MainWindow window(container);
    window.resize(1400, 900);
    window.show();
    while (!window.navigator()) QCoreApplication::processEvents();
    auto* scaffold = window.findChild<DesktopScaffold*>();
    scaffold->onTabSelected(2);
    settleCurrencyBench(200);
    scaffold->onTabSelected(0);
    settleCurrencyBench(200);

    sqlite3_trace_v2(db->handle(), SQLITE_TRACE_STMT, &traceCurrencyBenchStatement, nullptr);
    const double changeMs = bench::timeMs([&] {
        (void)saveCurrencySelection(*preferences, QStringLiteral("JPY"));
        container.invalidate(currencyConfigProvider);
        QElapsedTimer limit;
        limit.start();
        // Both tabs write their totals in labels (the expenses tab paints its
        // rows with the same formatter); any reads they start are waited for.
        while ((!showsYen(scaffold->tabContent(0)) || !showsYen(scaffold->tabContent(2))) && limit.elapsed() < 20000)
            settleCurrencyBench(1);
        for (qsizetype seen = -1; seen != gCurrencyBenchStatements.size() && limit.elapsed() < 20000;) {
            seen = gCurrencyBenchStatements.size();
            settleCurrencyBench(3);
        }
    });
    settleCurrencyBench(50);
    if (!showsYen(scaffold->tabContent(0))) std::printf("the home did not show yen\n");
    if (!showsYen(scaffold->tabContent(2))) std::printf("the expenses tab did not show yen\n");
    sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr);
    QMap<QString, int> byText;
    for (const QString& sql : gCurrencyBenchStatements) ++byText[sql];
    std::printf("statements after the change: %lld\n", static_cast<long long>(gCurrencyBenchStatements.size()));
    for (auto it = byText.cbegin(); it != byText.cend(); ++it) std::printf("  %3d  %s\n", it.value(), qPrintable(it.key()));

    // The bare baseline: the same two tabs painted again as they stand.
    QWidget* home = scaffold->tabContent(0);
    QWidget* expenses = scaffold->tabContent(2);
    const double repaintMs = bench::microsPerRun(20, [&] {
        (void)home->grab();
        (void)expenses->grab();
    }) / 1000.0;
    std::printf("\ncurrency change to both tabs in yen: %10.1f ms\n", changeMs);
    std::printf("bare repaint of both tabs:           %10.1f ms\n", repaintMs);
    std::printf("ratio %.2fx (goals: no month read beyond what a data version asks; the bare repaint under 16 ms: %s)\n",
                changeMs / repaintMs, repaintMs < 16.0 ? "met" : "missed");
    return 0;
}
