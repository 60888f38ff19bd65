/*
 * Builds the payment-method page as a header over a stack of at most two children: the personal
 * content, made in the constructor, and the shared gate, made when a shared ledger is first in
 * use. The effective ledger scope alone decides which one shows, and render() runs again whenever
 * it changes. The accessors and reorderItem() go through content(), so they act on what is on
 * screen and must cope with there being nothing yet.
 */
#include "features/payment_method/presentation/desktop/payment_method_management_screen.h"

#include "features/payment_method/presentation/desktop/payment_method_scoped_content.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/presentation/widgets/scoped_ledger_dropdown_chip.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_gate.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "widgets/page_header.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillet {

namespace {

QString pageTitle() {
    return tr3(QStringLiteral("지출수단"), QStringLiteral("支出手段"), QStringLiteral("Payment methods"));
}

}  // namespace

PaymentMethodManagementScreen::PaymentMethodManagementScreen(ProviderContainer& container, const QVariantMap& arguments,
                                                             QWidget* parent)
    : QWidget(parent), _container(container) {
    Q_UNUSED(arguments)
    setObjectName(QStringLiteral("PaymentMethodManagementScreen"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 0);
    layout->setSpacing(12);
    auto* header = new PageHeader(pageTitle(), this);
    _ledgerChip = new ScopedLedgerDropdownChip(container, header);
    header->addAction(_ledgerChip);
    layout->addWidget(header);

    _scopes = new QStackedWidget(this);
    _personal = new PaymentMethodScopedContent(container, PaymentMethodScopeKey::personal(), _scopes);
    _scopes->addWidget(_personal);
    layout->addWidget(_scopes, 1);

    // The callback ignores the value it is handed: render() reads the scope itself, so the first
    // call below and later changes take the same path.
    container.listen(effectiveLedgerScopeProvider, this, [this](LedgerScope) { render(); });
    render();
}

PaymentMethodManagementScreen::~PaymentMethodManagementScreen() = default;

// Creates the gate at most once and keeps it in the stack, so switching back and forth only
// changes the current widget.
void PaymentMethodManagementScreen::render() {
    const bool shared = _container.read(effectiveLedgerScopeProvider) == LedgerScope::shared;
    if (shared && !_sharedGate) {
        // The builder captures the container rather than this screen, so the container must
        // outlive the gate.
        ProviderContainer& container = _container;
        _sharedGate = new SharedLedgerGate(
            container, pageTitle(),
            [&container](const SharedLedgerAccessReady& ready, QWidget* parent) -> QWidget* {
                return new PaymentMethodScopedContent(container, PaymentMethodScopeKey{ready.selectedGroup.id}, parent);
            },
            _scopes);
        _scopes->addWidget(_sharedGate);
    }
    // The two pointers have different types; casting one to QWidget* gives the conditional a
    // common type.
    _scopes->setCurrentWidget(shared ? static_cast<QWidget*>(_sharedGate) : _personal);
}

PaymentMethodScopedContent* PaymentMethodManagementScreen::content() const {
    if (_scopes->currentWidget() == _personal) return _personal;
    // The cast yields null when the gate shows something other than payment methods.
    return _sharedGate ? dynamic_cast<PaymentMethodScopedContent*>(_sharedGate->content()) : nullptr;
}

PaymentMethodScopeKey PaymentMethodManagementScreen::scopeKey() const {
    const PaymentMethodScopedContent* shown = content();
    return shown ? shown->scopeKey() : PaymentMethodScopeKey::personal();
}

QPushButton* PaymentMethodManagementScreen::addButton() const {
    const PaymentMethodScopedContent* shown = content();
    return shown ? shown->addButton() : nullptr;
}

PaymentMethodCardList* PaymentMethodManagementScreen::list() const {
    const PaymentMethodScopedContent* shown = content();
    return shown ? shown->list() : nullptr;
}

void PaymentMethodManagementScreen::reorderItem(int oldIndex, int newIndex) {
    if (PaymentMethodScopedContent* shown = content()) shown->reorderItem(oldIndex, newIndex);
}

}  // namespace quillet
