#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>

namespace quillet {

struct ConflictBatch {
    QMap<QString, int> countsByTable;
    QDateTime endedAt;
};

// Counts, per synchronisation cycle, the pulled rows that overwrote a clean
// local row holding other values. The pulled row wins all the same; this
// only makes the overwrites visible (a log line and a batch per cycle).
class ConflictDetector : public QObject {
    Q_OBJECT
public:
    static ConflictDetector& instance();

    void beginSyncCycle();
    void recordConflict(const QString& table);
    void endSyncCycle();

    // The counts so far, to be put back when writes that counted
    // conflicts are rolled back (and written again, counting them again).
    struct Counts {
        int total = 0;
        QMap<QString, int> byTable;
    };
    Counts counts() const { return {_total, _counts}; }
    void restore(const Counts& counts) {
        _total = counts.total;
        _counts = counts.byTable;
    }

    int total() const { return _total; }
    const QMap<QString, int>& countsByTable() const { return _counts; }
    bool inCycle() const { return _inCycle; }

Q_SIGNALS:
    void conflictBatches(const quillet::ConflictBatch& batch);

private:
    ConflictDetector() = default;

    int _total = 0;
    QMap<QString, int> _counts;
    bool _inCycle = false;
};

}  // namespace quillet
