#pragma once

#include "base/result.h"
#include "features/expense/domain/expense_brief_head.h"
#include "features/expense/domain/ledger_route.h"
#include "models/category.h"
#include "models/expense.h"
#include "models/expense_brief.h"
#include "models/income.h"
#include "models/income_category.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quillet {

// The latest and earliest expense dates of a ledger.
struct LedgerExpenseDateRange {
    QDateTime maxDate;
    QDateTime minDate;
};

// What the expense search reads of one ledger. Records of a shared ledger
// come as personal Expense and Income values, so one screen renders both.
class LedgerSearchSource {
public:
    virtual ~LedgerSearchSource() = default;

    virtual QCoro::Task<Result<QList<Category>>> getCategories() = 0;
    // On success the source also remembers them for incomeCategoryName.
    virtual QCoro::Task<Result<QList<IncomeCategory>>> getIncomeCategories() = 0;
    // None when the source does not tell.
    virtual QCoro::Task<Result<std::optional<LedgerExpenseDateRange>>> getExpenseDateRange() = 0;
    // Live expenses from the start's day to the end's day, both included.
    virtual QCoro::Task<Result<QList<Expense>>> getExpensesByDateRange(QDateTime start, QDateTime end) = 0;
    // Those of them whose store or memo holds the search needle
    // (expenseHoldsNeedle), in the same order. This one filters the whole
    // period; a source may narrow it as it reads.
    virtual QCoro::Task<Result<QList<Expense>>> searchExpenses(QDateTime start, QDateTime end, QString needle);
    // searchExpenses' rows as briefs, in its order. This one holds the
    // records in the briefs; a source may read the briefs alone and give the
    // records of the rows shown through readExpenseRecords.
    virtual QCoro::Task<Result<QList<ExpenseBrief>>> searchExpenseBriefs(QDateTime start, QDateTime end, QString needle);
    // The start of searchExpenseBriefs' list, read without the rest (see
    // ExpenseBriefWalk), for a first screen while the whole list is read;
    // none here, and where the walk used up its budget.
    virtual Result<std::optional<ExpenseBriefHead>> searchExpenseHead(const QDateTime& start, const QDateTime& end,
                                                                      const QString& needle, const ExpenseBriefWalk& walk);
    // The live records among `ids`, in any order, read at once for the rows a
    // list is about to show; none here, where every brief holds its record.
    virtual Result<QList<Expense>> readExpenseRecords(const QList<qint64>& ids);
    // Whether nothing has been written to the ledger since the mark of a
    // brief marked complete, which then is its record; never here.
    virtual bool expensesUnchangedSince(const LedgerReadMark& mark);
    // Live incomes from start to end inclusive; `categoryIds` none means
    // every category; a non-blank query keeps those whose source or memo
    // holds it, ignoring case.
    virtual QCoro::Task<Result<QList<Income>>> searchIncomes(std::optional<QStringList> categoryIds, QDateTime start,
                                                             QDateTime end, std::optional<QString> query) = 0;

    virtual std::optional<QString> categoryName(const QString& categoryId) const = 0;
    virtual std::optional<QString> categoryEmoji(const QString& categoryId) const = 0;
    // From the table the last successful getIncomeCategories built.
    virtual std::optional<QString> incomeCategoryName(const std::optional<QString>& incomeCategoryId) const = 0;
    virtual std::optional<LedgerRoute> expenseDetailRoute(const Expense& expense) const = 0;
    virtual std::optional<LedgerRoute> incomeEditRoute(const Income& income) const = 0;
};

}  // namespace quillet
