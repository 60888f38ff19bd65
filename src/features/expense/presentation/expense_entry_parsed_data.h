#pragma once

#include "features/expense/presentation/expense_entry_intent.h"
#include "features/expense/presentation/expense_entry_ui_state.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_category.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "models/parsed_expense_data.h"

#include <QDateTime>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillet {

class CategoryCorrectionService;
class ExpenseEntryViewModel;

// What filling the entry form from an AI draft needs of the screen.
class ParsedDataEntryHost {
public:
    virtual ~ParsedDataEntryHost() = default;
    virtual ExpenseEntryViewModel& entryViewModel() = 0;
    // Lives as long as the screen: a draft applied after the screen closed stops.
    virtual QObject* lifetime() = 0;
    virtual void setStoreText(const QString& store) = 0;
    virtual void setMemoText(const QString& memo) = 0;
    virtual int activeStep() const = 0;
    virtual void setActiveStep(int step) = 0;
    virtual void setLedger(const LedgerRef& ledger) = 0;
    virtual void rememberCategory(const LedgerRef& ledger, const QString& categoryId) = 0;
    // "The separate ledger wasn't found, ...", once per screen.
    virtual void notifyLedgerFallbackOnce() = 0;
    // The access the route resolved; none without shared ledgers.
    virtual std::optional<SharedLedgerAccessReady> routeAccess() const = 0;
    // A shared group's categories; throws when they cannot be loaded.
    virtual QCoro::Task<QList<SharedCategory>> sharedCategories(QString groupId) = 0;
    // The moment a parsed date and time are read against: the capture time, else now.
    virtual QDateTime parsedDateBase() const = 0;
};

// Fills the entry form from an AI draft through the view model's intents:
// amount, store, payment method, ledger and category, date and time, items,
// input source, budget exclusion and memo, then hands over to the text step.
class ExpenseEntryParsedData {
public:
    ExpenseEntryParsedData(ParsedDataEntryHost& host, std::shared_ptr<const CategoryCorrectionService> correction);

    QCoro::Task<void> apply(ParsedExpenseData data);

    // Whether applying `data` waits before it reaches its date (a shared
    // ledger to resolve, or a category correction to consult): then the
    // screen's date argument goes first and the draft's date replaces it;
    // otherwise the draft is applied whole and the date argument follows.
    // The order so never rests on whether a finished task suspends.
    static bool waitsBeforeItsDate(const ParsedExpenseData& data, const ExpenseEntryReady& form);

    // The id of the first category named exactly `name`, else none.
    static std::optional<QString> categoryIdByName(const ExpenseEntryReady& form, const QString& name);
    // The category named `name`, else the one named "Other" in the current
    // language, else the first; none without categories.
    static std::optional<QString> categoryIdByNameWithFallback(const ExpenseEntryReady& form, const QString& name);

private:
    const ExpenseEntryReady* form() const;
    void send(ExpenseEntryIntent intent);
    std::optional<QString> resolveSharedGroupId(const ParsedExpenseData& data) const;
    QCoro::Task<std::optional<QString>> resolveSharedCategoryId(ParsedExpenseData data, QString groupId);

    ParsedDataEntryHost& _host;
    std::shared_ptr<const CategoryCorrectionService> _correction;
};

}  // namespace quillet
