#pragma once
// Where the long gaps of the event loop went ("--gaps"). For every gap
// between two ticks of the bench's timer above 30 ms: the window thread's
// own running time inside it, the time it waited on a run queue for a CPU
// and the time it slept (the kernel's schedstat of the thread), beside the
// CPU time its event handlers took and the longest of them. A gap the thread
// spent waiting for a CPU while holding no long handler of ours is the
// scheduler's, not the pull's. Off, it reads nothing: the schedstat read at
// every tick costs the window about a twentieth of its CPU.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace quillet::bench {

class WindowGapBreakdown {
public:
    // Opened on the thread it describes: thread-self resolves at the open.
    explicit WindowGapBreakdown(bool enabled)
        : _schedstat(enabled ? ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC) : -1) {
        _clock.start();
    }
    ~WindowGapBreakdown() {
        if (_schedstat >= 0) ::close(_schedstat);
    }
    WindowGapBreakdown(const WindowGapBreakdown&) = delete;
    WindowGapBreakdown& operator=(const WindowGapBreakdown&) = delete;

    bool enabled() const { return _schedstat >= 0; }

    void start() {
        if (!enabled()) return;
        _gaps.clear();
        _startNs = _lastTickNs = _clock.nsecsElapsed();
        _startMonotonicNs = monotonicNs();
        readSchedstat(_lastRunNs, _lastWaitNs);
        _startRunNs = _lastRunNs;
        _all = {};
        _sinceTick = {};
    }
    // A tick of the timer: closes the stretch since the last one.
    void tick() {
        if (!enabled()) return;
        const qint64 now = _clock.nsecsElapsed();
        qint64 run = _lastRunNs;
        qint64 wait = _lastWaitNs;
        readSchedstat(run, wait);
        if (now - _lastTickNs > kNotedGapNs) {
            _gaps.push_back({_lastTickNs - _startNs, now - _lastTickNs, run - _lastRunNs, wait - _lastWaitNs, _sinceTick});
        }
        _lastTickNs = now;
        _lastRunNs = run;
        _lastWaitNs = wait;
        _sinceTick = {};
    }
    // The receiver's class is taken before the event: a deferred delete ends it.
    void handled(qint64 ns, qint64 cpuNs, const char* receiverClass, int eventType) {
        _sinceTick.add(ns, cpuNs, receiverClass, eventType);
        _all.add(ns, cpuNs, receiverClass, eventType);
    }
    qint64 nowNs() const { return _clock.nsecsElapsed(); }
    static qint64 monotonicNs() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    static qint64 threadCpuNs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    // The gaps, longest first, and their sums.
    void print(const char* name, int shown = 6) {
        if (!enabled()) return;
        qint64 run = _lastRunNs;
        qint64 wait = _lastWaitNs;
        readSchedstat(run, wait);
        std::printf("gaps  %-18s window ran %.0f ms, %.0f ms of it in event handlers (%.0f ms wall), the longest %.1f ms (%s/%d)\n", name,
                    ms(run - _startRunNs), ms(_all.cpuNs), ms(_all.ns), ms(_all.longestCpuNs), _all.longestClass, _all.longestType);
        // The clock `perf record -k CLOCK_MONOTONIC` stamps its events with,
        // so that a gap can be found in a scheduler trace.
        std::printf("gaps  %-18s started at %.6f s monotonic\n", name, double(_startMonotonicNs) / 1e9);
        std::sort(_gaps.begin(), _gaps.end(), [](const Gap& a, const Gap& b) { return a.lengthNs > b.lengthNs; });
        Gap sum{};
        for (const Gap& gap : _gaps) {
            sum.lengthNs += gap.lengthNs;
            sum.ranNs += gap.ranNs;
            sum.waitedNs += gap.waitedNs;
            sum.handlers.ns += gap.handlers.ns;
            sum.handlers.cpuNs += gap.handlers.cpuNs;
        }
        std::printf("gaps  %-18s %d above %.0f ms, together %.0f ms: window ran %.0f ms, waited for a CPU %.0f ms, slept %.0f ms; in handlers %.0f ms (%.0f ms wall)\n",
                    name, int(_gaps.size()), ms(kNotedGapNs), ms(sum.lengthNs), ms(sum.ranNs), ms(sum.waitedNs), ms(sum.sleptNs()),
                    ms(sum.handlers.cpuNs), ms(sum.handlers.ns));
        for (int i = 0; i < std::min<int>(shown, int(_gaps.size())); ++i) {
            const Gap& gap = _gaps[size_t(i)];
            std::printf("  at %6.0f ms a gap of %5.1f ms: ran %5.1f, waited %5.1f, slept %5.1f, handlers %5.1f (%5.1f wall), the longest %5.1f (%s/%d)\n",
                        ms(gap.startNs), ms(gap.lengthNs), ms(gap.ranNs), ms(gap.waitedNs), ms(gap.sleptNs()), ms(gap.handlers.cpuNs),
                        ms(gap.handlers.ns), ms(gap.handlers.longestCpuNs), gap.handlers.longestClass, gap.handlers.longestType);
        }
    }

private:
    static constexpr qint64 kNotedGapNs = 30'000'000;

    // Wall time and the thread's CPU time in handlers; the longest by CPU,
    // since a short handler overtaken by other processes lasts long too.
    struct Handlers {
        qint64 ns = 0;
        qint64 cpuNs = 0;
        qint64 longestCpuNs = 0;
        const char* longestClass = "-";  // static text of the meta-object
        int longestType = 0;
        void add(qint64 handlerNs, qint64 handlerCpuNs, const char* receiverClass, int eventType) {
            ns += handlerNs;
            cpuNs += handlerCpuNs;
            if (handlerCpuNs <= longestCpuNs) return;
            longestCpuNs = handlerCpuNs;
            longestClass = receiverClass;
            longestType = eventType;
        }
    };
    struct Gap {
        qint64 startNs;  // since start()
        qint64 lengthNs;
        qint64 ranNs;     // on a CPU
        qint64 waitedNs;  // runnable, on a run queue
        Handlers handlers;
        qint64 sleptNs() const { return std::max<qint64>(0, lengthNs - ranNs - waitedNs); }
    };

    static double ms(qint64 ns) { return double(ns) / 1e6; }
    // schedstat: nanoseconds on a CPU, nanoseconds waiting on a run queue, slices.
    void readSchedstat(qint64& run, qint64& wait) const {
        char text[128] = {};
        if (::pread(_schedstat, text, sizeof text - 1, 0) <= 0) return;
        char* end = nullptr;
        run = std::strtoll(text, &end, 10);
        wait = std::strtoll(end, nullptr, 10);
    }

    int _schedstat;
    QElapsedTimer _clock;
    std::vector<Gap> _gaps;
    qint64 _startNs = 0;
    qint64 _startMonotonicNs = 0;
    qint64 _lastTickNs = 0;
    qint64 _startRunNs = 0;
    qint64 _lastRunNs = 0;
    qint64 _lastWaitNs = 0;
    Handlers _sinceTick;
    Handlers _all;
};

// Times every event handled on the application's thread, outermost only,
// when the breakdown is on.
class TimedApplication : public QCoreApplication {
public:
    TimedApplication(int& argc, char** argv, WindowGapBreakdown& breakdown) : QCoreApplication(argc, argv), _breakdown(breakdown) {}
    bool notify(QObject* receiver, QEvent* event) override {
        if (!_breakdown.enabled() || QThread::currentThread() != thread() || _depth > 0) return QCoreApplication::notify(receiver, event);
        ++_depth;
        const char* receiverClass = receiver ? receiver->metaObject()->className() : "?";
        const int eventType = int(event->type());
        const qint64 start = _breakdown.nowNs();
        const qint64 cpuStart = WindowGapBreakdown::threadCpuNs();
        const bool handled = QCoreApplication::notify(receiver, event);
        _breakdown.handled(_breakdown.nowNs() - start, WindowGapBreakdown::threadCpuNs() - cpuStart, receiverClass, eventType);
        --_depth;
        return handled;
    }

private:
    WindowGapBreakdown& _breakdown;
    int _depth = 0;
};

}  // namespace quillet::bench
