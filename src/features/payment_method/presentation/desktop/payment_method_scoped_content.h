#pragma once

#include "features/payment_method/domain/payment_method_scope_key.h"
#include "models/payment_method_entity.h"

#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace quillet {

class CurrencyFormatter;
class PaymentMethodCardList;
class PaymentMethodListModel;
class PaymentMethodViewModel;
class ProviderContainer;
class SnackMessage;

// The payment methods of one ledger: its methods as cards with their totals
// and targets, added and edited through the edit sheet, deleted after a
// question, reordered by their handles. It renders the scope's view model and
// keeps nothing of its own but the last failure it showed.
class PaymentMethodScopedContent : public QWidget {
public:
    PaymentMethodScopedContent(ProviderContainer& container, PaymentMethodScopeKey key, QWidget* parent = nullptr);
    ~PaymentMethodScopedContent() override;

    const PaymentMethodScopeKey& scopeKey() const { return _key; }
    QPushButton* addButton() const { return _addButton; }
    PaymentMethodCardList* list() const { return _list; }

    // What a drop of the card at `oldIndex` does; `newIndex` counts in the
    // list without the moved card.
    void reorderItem(int oldIndex, int newIndex);
    // The edit sheet for a new method (none) or an existing one, then the intent.
    QCoro::Task<void> openEditSheet(std::optional<PaymentMethodEntity> existing);
    // Asks, then deletes.
    QCoro::Task<void> confirmDelete(PaymentMethodEntity method);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    QWidget* buildEmptyView();
    QWidget* buildErrorView();
    QWidget* buildListView();
    void maybeShowError(const std::optional<QString>& message);
    void placeAddButton();

    ProviderContainer& _container;
    PaymentMethodScopeKey _key;
    std::shared_ptr<PaymentMethodViewModel> _viewModel;
    std::shared_ptr<const CurrencyFormatter> _formatter;
    QWidget* _body = nullptr;
    QStackedLayout* _pages = nullptr;
    QWidget* _loadingView = nullptr;
    QWidget* _errorView = nullptr;
    QLabel* _errorMessage = nullptr;
    QWidget* _emptyView = nullptr;
    QWidget* _listView = nullptr;
    QWidget* _hint = nullptr;
    PaymentMethodListModel* _model = nullptr;
    PaymentMethodCardList* _list = nullptr;
    QPushButton* _addButton = nullptr;
    SnackMessage* _snack = nullptr;
    bool _listShown = false;
    std::optional<QString> _lastShownError;
};

}  // namespace quillet
