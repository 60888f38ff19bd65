#pragma once

#include "features/batch/domain/batch_image_item.h"
#include "l10n/app_language.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quillet {

// The queue items of one day, newest capture first.
struct BatchQueueDayGroup {
    QString key;  // "yyyy-MM-dd", or what the parsed date gave
    QList<BatchImageItem> items;
};

// How the queue page files items by day and writes days and amounts.
class BatchQueueDayGroups {
public:
    // The parsed date's first ten characters ("2024-03-05 13:20"), a
    // "month/day" of the current year ("3/5"), else the capture's day.
    static QString dateKey(const BatchImageItem& item, int currentYear);
    // Newest day first (keys compared as text); in a day, newest capture first.
    static QList<BatchQueueDayGroup> group(const QList<BatchImageItem>& items, int currentYear);
    // "오늘", "어제" (the calendar day before), "3월 5일", "2023년 3월 5일"; a
    // key that is no date stands as it is.
    static QString header(const QString& key, const QDate& today, AppLanguage language);

    // The row's amount: the fraction cut, "12,345" with the symbol attached.
    static QString rowAmount(double amount, const QString& symbol);
    // The preview's amount: rounded half away from zero.
    static QString previewAmount(double amount, const QString& symbol);
};

}  // namespace quillet
