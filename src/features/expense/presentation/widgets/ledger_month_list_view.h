#pragma once

#include "features/expense/domain/ledger_month_data.h"
#include "platform/state/async_value.h"
#include "platform/state/provider.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class QScrollArea;
class QVBoxLayout;

namespace quillet {

class ProviderContainer;

// How a shared ledger's income row is built: start-up installs the
// shared-ledger row (`sharedIncomeRowFactoryOverride`). Without one, or when
// it gives no row, the row shows the amount only.
using SharedIncomeRowFactory =
    std::function<QWidget*(ProviderContainer& container, const LedgerIncomeEntryPtr& entry, std::function<void()> onChanged,
                           QWidget* parent)>;
extern const ValueProvider<SharedIncomeRowFactory> sharedIncomeRowFactoryProvider;

// One month of one ledger: a summary bar with the month's total and an add
// button, then the days newest first, each with its header and total, its
// expense rows (swiped away to delete, tapped to edit) and its income rows.
// It follows the month's data, so every change of the expense data version
// loads it again. F5 refreshes it (synchronising the personal ledger first).
class LedgerMonthListView : public QWidget {
    Q_OBJECT
public:
    LedgerMonthListView(ProviderContainer& container, LedgerRef ledger, QDateTime month, QWidget* parent = nullptr);

    const LedgerMonthKey& key() const { return _key; }
    // The rows' holder; it carries the loaded month's data version.
    QWidget* rows() const { return _rows; }
    int shownDataVersion() const { return _shownVersion; }
    QCoro::Task<> refresh();
    // Deletes as the row's delete action does after a yes.
    QCoro::Task<> deleteRow(LedgerExpenseItemPtr item);

signals:
    void rendered();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render(const AsyncValue<LedgerMonthData>& month);
    void showLoading();
    void showError();
    void showEmpty();
    void showMonth(const LedgerMonthData& data);
    void clearRows();
    QWidget* expenseRow(const LedgerExpenseItemPtr& item);
    QWidget* incomeRow(const LedgerIncomeEntryPtr& entry);
    QWidget* addButton(bool filled);
    QCoro::Task<> loadIncomeCategoryNames();
    std::optional<QString> incomeCategoryName(const Income& income) const;

    ProviderContainer& _container;
    LedgerMonthKey _key;
    QScrollArea* _scroll;
    QWidget* _rows;
    QVBoxLayout* _layout;
    int _shownVersion = 0;
    QHash<QString, QString> _incomeCategoryNames;
    bool _incomeCategoriesLoaded = false;
};

}  // namespace quillet
