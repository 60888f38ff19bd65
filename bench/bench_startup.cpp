// Start-up to the first drawn frame of the main window, on an empty ledger
// and on a heavy user's (100,000 expenses), in one run so the two compare.
// Nothing in start-up may read the whole ledger: the two should stay within
// a few per cent of each other.
#include "platform/clock/local_time_zone_file.h"
#include "app/desktop_application.h"
#include "app/desktop_startup.h"
#include "app/main_window.h"
#include "core/database/database.h"
#include "core/database/database_factory.h"
#include "data/database_helper.h"
#include "data/expense_database.h"
#include "dev_backend.h"
#include "platform/backend/memory_token_store.h"
#include "platform/paths/app_paths.h"
#include "product_features.h"
#include "services/category_service.h"

#include <QEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

using namespace quillet;

namespace {

constexpr qint64 kDayMs = 86400000;
constexpr qint64 kFirstDay = 1577836800000;  // 2020-01-01

void forgetConnections() {
    ExpenseDatabase::instance().reset();
    DatabaseHelper::instance().reset();
    DatabaseFactory::instance().forgetAll();
    CategoryService::resetCacheForTesting();
}

template <typename T>
T runBlocking(QCoro::Task<T> task) {
    std::optional<T> result;
    [](QCoro::Task<T> inner, std::optional<T>& out) -> QCoro::Task<void> { out = co_await std::move(inner); }(
        std::move(task), result);
    while (!result) QCoreApplication::processEvents();
    return *result;
}

// A current file with `count` expenses over about five years.
void writeLedger(int count) {
    forgetConnections();
    std::shared_ptr<Database> db = runBlocking(ExpenseDatabase::instance().database());
    db->transaction([&] {
        for (int i = 0; i < count; ++i)
            db->insert(QStringLiteral("expenses"),
                       Row{{"store", QStringLiteral("Store")},
                           {"amount", 1000.0 + i % 50000},
                           {"categoryId", QStringLiteral("food")},
                           {"date", kFirstDay + qint64(i) * (kDayMs * 1800 / std::max(count, 1))}});
    });
    forgetConnections();
}

// Sees the first paint of anything in the window.
class FirstFrame : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

DesktopStartup::Settings settingsFor(const QTemporaryDir& folder, const devbackend::DevBackend& backend) {
    DesktopStartup::Settings settings;
    settings.backend.baseUrl = QUrl(backend.baseUrl());
    settings.backend.publishableKey = backend.publishableKey();
    settings.tokenStore = [] { return std::make_unique<MemoryTokenStore>(); };
    settings.preferencesPath = folder.filePath(QStringLiteral("preferences.json"));
    settings.integrateWithDesktop = false;
    return settings;
}

// One start-up, until the main window has painted; false when it failed.
bool startToFirstFrame(DesktopStartup::Settings settings) {
    FirstFrame frame;
    qApp->installEventFilter(&frame);
    auto startup = std::make_unique<DesktopStartup>(std::move(settings));
    bool finished = false;
    [](DesktopStartup& s, bool& done) -> QCoro::Task<void> {
        co_await s.run();
        done = true;
    }(*startup, finished);
    while (!finished || (startup->window() && !frame.painted)) QCoreApplication::processEvents();
    qApp->removeEventFilter(&frame);
    return startup->mainWindow() != nullptr;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    const int expenses = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    AppPaths::setApplicationSupportFolderOverride(folder.path());
    writeLedger(expenses);
    devbackend::DevBackend backend;
    devbackend::registerProductFeatures(backend);
    backend.listen(0);
    // The first start of the process loads fonts and styles; keep it out.
    startToFirstFrame(settingsFor(folder, backend));

    for (auto _ : state) {
        state.PauseTiming();
        forgetConnections();
        DesktopStartup::Settings settings = settingsFor(folder, backend);
        state.ResumeTiming();
        // The window closes with the start-up object, inside the timing;
        // both ledgers pay the same for it.
        if (!startToFirstFrame(std::move(settings))) state.SkipWithError("start-up failed");
        QCoreApplication::processEvents();
    }
    forgetConnections();
    AppPaths::setApplicationSupportFolderOverride({});
}
BENCHMARK(BM_StartupToFirstFrame)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    qputenv("QT_QPA_PLATFORM", "offscreen");
    DesktopApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
