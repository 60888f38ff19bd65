#pragma once

#include "features/shared_ledger/domain/shared_activity_entry.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace quillet {

class CurrencyFormatter;

// One entry of a group's activity log: the action's icon, the sentence of
// who did what to which store and amount, and when.
class SharedLedgerActivityRow : public QWidget {
public:
    // `actorName`: none for somebody not among the members (a former member,
    // or the members could not be loaded).
    SharedLedgerActivityRow(const SharedActivityEntry& entry, const std::optional<QString>& actorName,
                            const CurrencyFormatter& formatter, QWidget* parent = nullptr);

    QLabel* sentenceLabel() const { return _sentence; }
    QLabel* timeLabel() const { return _time; }

    // The store and the whole amount with its currency mark, joined by a blank.
    static QString summary(const SharedActivityEntry& entry, const CurrencyFormatter& formatter);
    static QString sentence(SharedActivityAction action, const QString& actor, const QString& summary);
    // "3월 5일 09:07", "3月5日 09:07", "Mar 5, 09:07".
    static QString timeText(const Instant& createdAt);

private:
    QLabel* _sentence;
    QLabel* _time;
};

}  // namespace quillet
