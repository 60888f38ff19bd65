#pragma once

#include "base/result.h"
#include "models/expense.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillet {

class ExpenseRepository;

// Makes and stores the monthly payments of an instalment purchase.
class InstallmentService {
public:
    explicit InstallmentService(std::shared_ptr<ExpenseRepository> repository) : _repository(std::move(repository)) {}

    // What a new series carries besides its split amount and dates.
    struct SeriesForm {
        QString categoryId;
        qint64 startDate = 0;  // ms since the epoch
        std::optional<QString> imagePath;
        std::optional<QString> memo;
        QString store;
        qint64 total = 0;
        int months = 0;
        // Entry-form values every payment keeps (none: left empty).
        std::optional<QString> paymentMethodId;
        bool isExcludedFromBudget = false;
        std::optional<ExpenseInputSource> inputSource;
        std::optional<QString> aiSuggestedCategoryId;
        QList<PurchaseItem> firstPaymentItems;  // payment 1 only
    };

    // The payments, not stored, under one new group id.
    static QList<Expense> createInstallmentSeries(const SeriesForm& form);
    // The local id of payment 1.
    QCoro::Task<Result<qint64>> createAndSaveInstallmentExpenses(SeriesForm form);
    // Turns a stored expense into payment 1 of a new series and inserts the
    // others, in one transaction; the expense's local id.
    Result<qint64> convertToInstallmentSeries(const Expense& expense, qint64 total, int months);

private:
    std::shared_ptr<ExpenseRepository> _repository;
};

}  // namespace quillet
