#pragma once

#include "features/payment_method/domain/payment_method_scope_key.h"

#include <QVariantMap>
#include <QWidget>

class QPushButton;
class QStackedWidget;

namespace quillet {

class PaymentMethodCardList;
class PaymentMethodScopedContent;
class ProviderContainer;
class ScopedLedgerDropdownChip;
class SharedLedgerGate;

// The payment-method page ("/settings/payment-method") of the ledger in use:
// the ledger chip in its header switches between the personal ledger and a
// shared group. The personal ledger's methods show at once; a shared group's
// only behind the shared-ledger gate, once access is ready, for the group the
// chip shows.
class PaymentMethodManagementScreen : public QWidget {
public:
    explicit PaymentMethodManagementScreen(ProviderContainer& container, const QVariantMap& arguments = {},
                                           QWidget* parent = nullptr);
    ~PaymentMethodManagementScreen() override;

    ScopedLedgerDropdownChip* ledgerChip() const { return _ledgerChip; }
    SharedLedgerGate* sharedGate() const { return _sharedGate; }
    // The methods on screen: the personal ones, or the shared group's once the
    // gate shows them; none while the gate waits.
    PaymentMethodScopedContent* content() const;

    // Of the content on screen (the personal scope while none is).
    PaymentMethodScopeKey scopeKey() const;
    QPushButton* addButton() const;
    PaymentMethodCardList* list() const;
    void reorderItem(int oldIndex, int newIndex);

private:
    void render();

    ProviderContainer& _container;
    ScopedLedgerDropdownChip* _ledgerChip = nullptr;
    QStackedWidget* _scopes = nullptr;
    PaymentMethodScopedContent* _personal = nullptr;
    SharedLedgerGate* _sharedGate = nullptr;
};

}  // namespace quillet
