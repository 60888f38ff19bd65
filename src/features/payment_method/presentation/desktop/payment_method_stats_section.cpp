/*
 * Draws a card of spending per payment method, fed by two providers: the totals of a span and the
 * resolver that names the methods. listen() subscribes to both, and each change runs render(),
 * which reads both again, turns them into rows and rebuilds the widgets only when the rows differ
 * from _shown. Pausing cancels the subscriptions but keeps the widgets, while a new range also
 * drops the rows. Since render() dereferences _totals, listen() has to run before it.
 */
#include "features/payment_method/presentation/desktop/payment_method_stats_section.h"

#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/rounding.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "features/payment_method/presentation/payment_method_options.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"

#include <QFrame>
#include <algorithm>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Falls back to the personal ledger in each case but one: the effective scope is shared and the
// access value is present and in its ready state. A shared scope whose access is still loading
// therefore gives the personal key.
PaymentMethodScopeKey inferScope(ProviderContainer& container) {
    if (container.read(effectiveLedgerScopeProvider) == LedgerScope::shared) {
        const AsyncValue<SharedLedgerAccess> access = container.read(sharedLedgerAccessProvider);
        if (access.hasValue()) {
            if (const auto* ready = std::get_if<SharedLedgerAccessReady>(&*access)) return {ready->selectedGroup.id};
        }
    }
    return PaymentMethodScopeKey::personal();
}

QLabel* glyph(const QString& name, const QColor& colour, int size, QWidget* parent) {
    auto* label = new QLabel(IconFont::glyph(name), parent);
    label->setFont(IconFont::font(size));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

}  // namespace

// Builds the fixed frame, that is the heading and an empty card, then starts reading unless
// paused. A paused section has no subscriptions and a null _totals, which leaves room to call
// setTotalsSource() before the first setPaused(false).
PaymentMethodStatsSection::PaymentMethodStatsSection(ProviderContainer& container, QDateTime start, QDateTime end,
                                                     std::optional<QSet<QString>> categoryIds,
                                                     std::optional<PaymentMethodScopeKey> scope, QWidget* parent,
                                                     bool startPaused)
    : QWidget(parent), _container(container), _paused(startPaused) {
    setObjectName(QStringLiteral("payment_method_stats_section"));
    _args.start = std::move(start);
    _args.end = std::move(end);
    // Settled once: the scope is not assigned again in this class, so both providers stay keyed to
    // the same ledger for the section's life.
    _args.scope = scope ? *scope : inferScope(container);
    _args.categoryIds = std::move(categoryIds);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->addWidget(glyph(QStringLiteral("credit_card"), AppColors::primary, 20, this));
    heading->addWidget(plainLabel(tr3(QStringLiteral("지출수단별"), QStringLiteral("支出手段別"), QStringLiteral("By payment method")),
                                  QStringLiteral("payment_method_stats_title"), this, 16, QFont::Bold),
                       1);
    layout->addLayout(heading);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("payment_method_stats_card"));
    const AppColors& colours = AppColors::of(parent ? parent : this);
    card->setStyleSheet(QStringLiteral("QFrame#payment_method_stats_card { background: %1; border: 1px solid %2; "
                                       "border-radius: 12px; }")
                            .arg(colours.surface.name(), colours.border.name()));
    _rows = new QVBoxLayout(card);
    _rows->setContentsMargins(16, 8, 16, 8);
    _rows->setSpacing(0);
    layout->addWidget(card);
    // Hidden until render() finds at least one row, so no empty card appears while data loads.
    hide();
    if (_paused) return;
    listen();
    render();
}

// The callbacks capture this, so both subscriptions end before the members they use are destroyed.
PaymentMethodStatsSection::~PaymentMethodStatsSection() {
    _totalsSubscription.cancel();
    _resolverSubscription.cancel();
}

void PaymentMethodStatsSection::listen() {
    // Only the address is kept, so a custom source must return a provider that outlives its use
    // here, not a temporary. The source is asked again on each listen(), with the range then in
    // _args.
    _totals = _totalsSource ? &_totalsSource(_args) : &paymentMethodBreakdownProvider(_args);
    _totalsSubscription = _container.listen(*_totals, this, [this](const AsyncValue<PaymentMethodTotals>&) { render(); });
    _resolverSubscription = _container.listen(paymentMethodResolverProvider(_args.scope), this,
                                              [this](const AsyncValue<PaymentMethodResolver>&) { render(); });
}

// Repeating the current state does nothing, which avoids subscribing twice. _shown survives a
// pause, so resuming with unchanged rows leaves the widgets as they are.
void PaymentMethodStatsSection::setPaused(bool paused) {
    if (paused == _paused) return;
    _paused = paused;
    if (paused) {
        _totalsSubscription.cancel();
        _resolverSubscription.cancel();
        return;
    }
    listen();
    // Changes made during the pause triggered no callback, so the current values are read
    // explicitly.
    render();
}

// The old subscriptions are cancelled before _args changes, because they belong to the provider of
// the former span. While paused, the new range is only stored; setPaused(false) later subscribes
// with it.
void PaymentMethodStatsSection::setRange(QDateTime start, QDateTime end) {
    if (start == _args.start && end == _args.end) return;
    _totalsSubscription.cancel();
    _resolverSubscription.cancel();
    _args.start = std::move(start);
    _args.end = std::move(end);
    // Forgetting the rows makes the next render() rebuild even if the new span yields identical
    // ones; otherwise its early return would leave the section empty and hidden.
    _shown.reset();
    clearRows();
    hide();
    if (_paused) return;
    listen();
    render();
}

// takeAt() hands over the layout item but not its widget, which is still a child of the card, so
// both are deleted. Deleting a row's widget takes its labels and bar along. Deletion is immediate,
// so rowTexts() can't find stale rows.
void PaymentMethodStatsSection::clearRows() {
    while (QLayoutItem* item = _rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void PaymentMethodStatsSection::render() {
    const AsyncValue<PaymentMethodTotals> totals = _container.read(*_totals);
    const AsyncValue<PaymentMethodResolver> resolver = _container.read(paymentMethodResolverProvider(_args.scope));
    // Both values are needed: without the resolver the totals have no names. If either is absent
    // the list is empty and the section hides.
    const std::vector<PaymentMethodBreakdownRow> rows =
        totals.hasValue() && resolver.hasValue() ? paymentMethodBreakdownRows(*totals, *resolver)
                                                 : std::vector<PaymentMethodBreakdownRow>{};
    // A reload that found the same rows leaves those shown.
    if (_shown && *_shown == rows) return;
    // An empty list is recorded too, which differs from no value: it means a render has already
    // taken place for this span.
    _shown = rows;
    clearRows();
    setVisible(!rows.empty());
    if (rows.empty()) return;
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    const AppColors& colours = AppColors::of(this);
    QWidget* card = _rows->parentWidget();
    for (size_t i = 0; i < rows.size(); ++i) {
        const PaymentMethodBreakdownRow& row = rows[i];
        // Dividers go between rows only, so three rows get two.
        if (i > 0) {
            auto* divider = new QFrame(card);
            divider->setProperty("divider", true);
            divider->setFixedHeight(1);
            _rows->addWidget(divider);
        }
        auto* entry = new QWidget(card);
        entry->setObjectName(QStringLiteral("payment_method_stats_row"));
        auto* column = new QVBoxLayout(entry);
        column->setContentsMargins(0, 10, 0, 10);
        column->setSpacing(6);
        auto* top = new QHBoxLayout;
        top->addWidget(glyph(row.iconName, colours.textSecondary, 18, entry));
        QLabel* name = plainLabel(row.name, QStringLiteral("payment_method_stats_name"), entry);
        name->setWordWrap(false);
        // The name's own width is ignored in the layout, so a long name is cut short instead of
        // widening the section or pushing the amount out.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        top->addWidget(name, 1);
        top->addWidget(plainLabel(formatter->format(roundHalfAwayFromZero(row.amount)),
                                  QStringLiteral("payment_method_stats_amount"), entry, 14, QFont::Bold));
        column->addLayout(top);
        auto* bottom = new QHBoxLayout;
        auto* bar = new QProgressBar(entry);
        bar->setRange(0, 1000);
        // A thousand steps give the bar finer detail than whole percents. The value is truncated:
        // a share of 0.2567 sets 256, while the label below rounds it to 26%.
        bar->setValue(int(std::clamp(row.share, 0.0, 1.0) * 1000));
        bar->setTextVisible(false);
        bar->setFixedHeight(5);
        bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; }"
                                          "QProgressBar::chunk { background: %2; border-radius: 2px; }")
                               .arg(colours.divider.name(), AppColors::primary.name()));
        bottom->addWidget(bar, 1);
        // Each percent is rounded by itself, so the labels need not add up to 100: three equal
        // shares read 33% each.
        bottom->addWidget(mutedLabel(QString::number(roundHalfAwayFromZero(row.share * 100)) + QLatin1Char('%'),
                                     QStringLiteral("payment_method_stats_percent"), entry));
        column->addLayout(bottom);
        _rows->addWidget(entry);
    }
}

// Finds widgets by object name, so the names here must match those set in render(). Every row must
// hold all three labels, as the pointers are used without a null test.
QStringList PaymentMethodStatsSection::rowTexts() const {
    QStringList texts;
    for (const QWidget* row : findChildren<QWidget*>(QStringLiteral("payment_method_stats_row"))) {
        const auto* name = row->findChild<QLabel*>(QStringLiteral("payment_method_stats_name"));
        const auto* amount = row->findChild<QLabel*>(QStringLiteral("payment_method_stats_amount"));
        const auto* percent = row->findChild<QLabel*>(QStringLiteral("payment_method_stats_percent"));
        texts.append(name->text() + QLatin1Char('|') + amount->text() + QLatin1Char('|') + percent->text());
    }
    return texts;
}

}  // namespace quillet
