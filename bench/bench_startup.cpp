// Start-up to the first drawn frame of the main window, on an empty ledger
// and on a heavy user's (100,000 expenses), in one run so the two compare.
// Nothing in start-up may read the whole ledger: the two should stay within
// a few per cent of each other (goal <= 1.2x). The clock stops at the first
// frame: closing the window afterwards waits for the background check of
// the whole file, which grows with the ledger and is no part of the start.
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

#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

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

// One start-up, until the main window has painted. The start-up is handed
// back so the caller closes it outside the timing; it has no main window
// when the start failed.
std::unique_ptr<DesktopStartup> startToFirstFrame(DesktopStartup::Settings settings) {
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
    return startup;
}

// The median first frame of each ledger size, for the ratio line.
std::map<int, double>& firstFrameMs() {
    static std::map<int, double> medians;
    return medians;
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
    startToFirstFrame(settingsFor(folder, backend)).reset();

    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        forgetConnections();
        DesktopStartup::Settings settings = settingsFor(folder, backend);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<DesktopStartup> startup = startToFirstFrame(std::move(settings));
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        if (!startup->mainWindow()) state.SkipWithError("start-up failed");
        // Closing waits for the whole-file check: outside the timing.
        startup.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    firstFrameMs()[expenses] = times[times.size() / 2];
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
    const auto& medians = firstFrameMs();
    if (medians.count(0) && medians.count(100000))
        std::printf("first frame: empty ledger %.1f ms, 100,000 expenses %.1f ms, ratio %.2fx (goal <= 1.20x)\n",
                    medians.at(0), medians.at(100000), medians.at(100000) / medians.at(0));
    return 0;
}
