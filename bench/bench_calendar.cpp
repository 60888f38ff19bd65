// Calendar arithmetic runs for every day of every cycle a screen shows; it
// must stay far below a microsecond a call.
#include "core/time/calendar.h"
#include "core/time/instant.h"

#include <benchmark/benchmark.h>

static void BM_NormalizedDate(benchmark::State& state) {
    int month = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(quillet::calendar::normalizedDate(2024, (month++ % 30) - 5, 31));
    }
}
BENCHMARK(BM_NormalizedDate);

static void BM_ParseIso8601(benchmark::State& state) {
    const QString text = QStringLiteral("2024-01-05T10:20:30.123456Z");
    for (auto _ : state) benchmark::DoNotOptimize(quillet::Instant::parse(text));
}
BENCHMARK(BM_ParseIso8601);

BENCHMARK_MAIN();
