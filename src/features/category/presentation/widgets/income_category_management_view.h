#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "models/income_category.h"

#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QStackedLayout;

namespace quillet {

class CategoryRowsModel;
class CategoryTileList;
class ProviderContainer;

// The income tab of the category page: one ledger's income categories,
// renamed by a click and renamed or deleted from the row's "more" menu.
// It keeps no state: the list is the management list provider's.
class IncomeCategoryManagementView : public QWidget {
public:
    IncomeCategoryManagementView(ProviderContainer& container, LedgerRef ledger, QWidget* parent = nullptr);

    CategoryTileList* list() const { return _list; }
    // The list on screen, none while it loads or after it failed.
    std::optional<QList<IncomeCategory>> shown() const;
    QCoro::Task<void> confirmDelete(IncomeCategory category);

private:
    void render();
    void showActions(int row, const QPoint& globalPos);

    ProviderContainer& _container;
    LedgerRef _ledger;
    QStackedLayout* _pages = nullptr;
    QWidget* _loading = nullptr;
    QLabel* _message = nullptr;
    CategoryRowsModel* _model = nullptr;
    CategoryTileList* _list = nullptr;
    QList<IncomeCategory> _categories;
};

// The add flow of the page's add button: the name dialog, the name check,
// the store, then a message on the host's window.
QCoro::Task<void> showIncomeCategoryAddDialog(QWidget* host, ProviderContainer& container, LedgerRef ledger);
// The rename flow.
QCoro::Task<void> showIncomeCategoryEditDialog(QWidget* host, ProviderContainer& container, IncomeCategory category,
                                               LedgerRef ledger);

}  // namespace quillet
