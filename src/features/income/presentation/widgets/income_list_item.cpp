/*
 * Builds one tappable, swipeable row for an income and runs the two actions it offers. The
 * constructor lays out the labels, hands the row to a swipe wrapper and, for an income with a
 * category id, listens for that category's stored name. That name and the one given by the list
 * meet in setCategoryName, which rewrites both text lines. A tap and a confirmed swipe each start
 * a coroutine through fireAndForget, and both end in the owner's callback only when something
 * changed.
 */
#include "features/income/presentation/widgets/income_list_item.h"

#include "core/router/navigator.h"
#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/income/data/income_day_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "l10n/app_language.h"
#include "shared/widgets/swipeable_delete_item.h"
#include "theme/app_colors.h"
#include "widgets/category_icon.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace quillet {

namespace {

// One line of plain text: sources and names come from synchronised rows.
QLabel* lineLabel(const QString& objectName, QWidget* parent, int pixelSize, QFont::Weight weight) {
    QLabel* label = plainLabel(QString(), objectName, parent, pixelSize, weight);
    label->setWordWrap(false);
    return label;
}

// The visible row; a click anywhere on it is a tap.
class TapRow : public QWidget {
public:
    // The callback must hold a function: it is called without a check, and an empty std::function
    // throws when called.
    TapRow(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        // Lets a style sheet paint the background, which a plain QWidget subclass does not do by
        // itself.
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Qt sends the release to the widget that got the press, even when the pointer has left
        // it. The rect test lets the user cancel a tap by dragging off the row.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _onTap();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _onTap;
};

}  // namespace

IncomeListItem::IncomeListItem(ProviderContainer& container, Income income, std::optional<QString> categoryName,
                               std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), _container(container), _income(std::move(income)), _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("income_") + _income.id);

    auto* row = new TapRow([this] { fireAndForget(openEditor(), QStringLiteral("IncomeListItem")); }, nullptr);
    row->setObjectName(QStringLiteral("incomeRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->addWidget(new CategoryIcon(QStringLiteral("payments"), 22, true, 44, 12, row));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    _title = lineLabel(QStringLiteral("incomeTitle"), row, 15, QFont::Medium);
    lines->addWidget(_title);
    _category = lineLabel(QStringLiteral("incomeCategory"), row, 13, QFont::Normal);
    lines->addWidget(_category);
    // Writes into both labels, so it must come after they are made. No stored name is known yet,
    // so the given one is used as it is.
    setCategoryName(categoryName);
    layout->addLayout(lines, 1);
    const auto formatter = _container.read(currencyFormatterProvider);
    QLabel* amount = lineLabel(QStringLiteral("incomeAmount"), row, 16, QFont::DemiBold);
    // Rounds halves away from zero instead of cutting the fraction off: 1234.5 is formatted as
    // 1235.
    amount->setText(QStringLiteral("+") + formatter->format(qint64(std::round(_income.amount))));
    amount->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::success)));
    layout->addWidget(amount);

    _swipe = new SwipeableDeleteItem(row, true, [this] { fireAndForget(deleteIncome(), QStringLiteral("IncomeListItem")); }, this);
    _swipe->useTranslatedConfirmation();
    // A category deleted since keeps its name: the list knows only the live ones.
    if (const QString id = _income.categoryId.value_or(QString()); !id.isEmpty()) {
        const auto& provider = incomeCategoryNameProvider(std::optional<QString>(id));
        const auto apply = [this](const AsyncValue<std::optional<QString>>& name) {
            // A name that is loading, missing or empty changes nothing, so a stored name found
            // earlier stays.
            if (!name.hasValue() || !*name || (*name)->isEmpty()) return;
            _storedCategoryName = **name;
            // Passes the list's own name in again, so the choice between the two names is made
            // afresh.
            setCategoryName(_givenCategoryName);
        };
        // The listener takes later changes; the read after it applies a name that is already
        // there.
        _container.listen(provider, this, apply);
        apply(_container.read(provider));
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_swipe);
}

// The given name wins when it has text; otherwise the stored name, if known, stands in. Given ""
// and stored "Food" shows "Food"; given "Meals" and stored "Food" shows "Meals". The given value
// is kept unresolved, because the stored name may arrive later and needs it again.
void IncomeListItem::setCategoryName(const std::optional<QString>& givenName) {
    _givenCategoryName = givenName;
    const std::optional<QString> categoryName =
        _storedCategoryName && !(givenName && !givenName->isEmpty()) ? _storedCategoryName : givenName;
    // Empty while the names load; afterwards the name, or "Other" without one.
    const QString category = !categoryName ? QString()
                             : categoryName->isEmpty()
                                 ? tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other"))
                                 : *categoryName;
    // A source of blanks counts as none; the title then repeats the category.
    const QString source = _income.source.value_or(QString()).trimmed();
    _title->setText(source.isEmpty() ? category : source);
    _category->setText(category);
}

QCoro::Task<> IncomeListItem::openEditor() {
    // The row may be destroyed while the editor is open, so after the wait its members are reached
    // only through this pointer.
    QPointer<IncomeListItem> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator) co_return;
    // Encoding keeps the id one path segment: "a/b" becomes "a%2Fb".
    const QVariant result = co_await navigator->pushForResult(QStringLiteral("/income/edit/") +
                                                             QString::fromLatin1(QUrl::toPercentEncoding(_income.id)));
    // Only a plain true means the editor changed something.
    if (self && result.metaType().id() == QMetaType::Bool && result.toBool() && self->_onChanged) self->_onChanged();
}

QCoro::Task<> IncomeListItem::deleteIncome() {
    ProviderContainer& container = _container;
    const Result<void> removed = container.read(incomeRepositoryProvider)->remove(_income.id);
    // A failed delete is only logged. Neither the notice nor the callback runs, so nobody reloads
    // for a row that is still stored.
    if (removed.isFailure()) {
        log::warning(u"IncomeListItem", removed.message());
        co_return;
    }
    notifyExpenseDataChanged(container);
    if (_onChanged) _onChanged();
}

}  // namespace quillet
