/*
 * Builds the row for one shared income, opens its editor on a tap and deletes the income after a
 * swipe. The factory at the end turns a month-list entry into this widget, whose constructor lays
 * out the tap row and wraps it in the swipe item. Both actions are coroutines started without
 * waiting, so each guards against the widget being destroyed while it is suspended. Neither
 * changes the row's own copy of the income: they report through the callback and leave fresh data
 * to whoever loads the month.
 */
#include "features/shared_ledger/presentation/widgets/shared_income_list_item.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/router/navigator.h"
#include "core/shell/shell_providers.h"
#include "features/expense/domain/ledger_income_entry.h"
#include "features/expense/presentation/widgets/ledger_month_list_view.h"
#include "features/shared_ledger/domain/shared_income_repository.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "shared/widgets/swipeable_delete_item.h"
#include "theme/app_colors.h"
#include "widgets/category_icon.h"
#include "widgets/plain_label.h"
#include "widgets/snack_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace quillet {

namespace {

// The visible row; a click anywhere on it is a tap.
class SharedIncomeTapRow : public QWidget {
public:
    SharedIncomeTapRow(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    // The tap fires on release, and only while the pointer is still inside the row, so dragging
    // off before letting go cancels it.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _onTap();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _onTap;
};

QString otherCategoryName() { return tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other")); }

// A missing category id, a null name table and an id the table lacks all end in the translated
// "Other", so the row has a name to show in each case.
QString categoryNameOf(const SharedIncome& income, const SharedIncomeListItem::CategoryNames& names) {
    if (!income.sharedIncomeCategoryId || !names) return otherCategoryName();
    const auto found = names->constFind(*income.sharedIncomeCategoryId);
    return found == names->constEnd() ? otherCategoryName() : *found;
}

// The Ignored width policy with a minimum of 0 lets a long text be squeezed below its natural
// width, instead of pushing the amount out of the row.
QLabel* incomeLine(const QString& text, const QString& objectName, QWidget* parent, int pixelSize, QFont::Weight weight) {
    QLabel* label = plainLabel(text, objectName, parent, pixelSize, weight);
    label->setWordWrap(false);
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

}  // namespace

SharedIncomeListItem::SharedIncomeListItem(ProviderContainer& container, SharedIncome income, CategoryNames categoryNames,
                                           std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), _container(container), _income(std::move(income)), _onChanged(std::move(onChanged)) {
    const QString cloudId = _income.cloudId.value_or(QString());
    // The name prefers the cloud id and falls back to the local one: cloud id "a1" gives
    // shared_income_a1, local id 7 alone gives shared_income_7, and neither gives shared_income_0.
    setObjectName(QStringLiteral("shared_income_") + (cloudId.isEmpty() ? QString::number(_income.id.value_or(0)) : cloudId));

    std::function<void()> onTap;
    // An income without a cloud id leaves onTap empty, which turns off both the click handling and
    // the hand cursor below.
    if (isTappable()) onTap = [this] { fireAndForget(openEditor(), QStringLiteral("SharedIncomeListItem")); };
    auto* row = new SharedIncomeTapRow(onTap, nullptr);
    row->setObjectName(QStringLiteral("incomeRow"));
    if (onTap) row->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);
    layout->addWidget(new CategoryIcon(QStringLiteral("payments"), 22, true, 44, 12, row));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    const QString category = categoryNameOf(_income, categoryNames);
    const QString source = _income.source.value_or(QString());
    // With no source the category moves up into the title, so both lines then show the same text.
    _title = incomeLine(source.isEmpty() ? category : source, QStringLiteral("incomeTitle"), row, 15, QFont::Medium);
    lines->addWidget(_title);
    _category = incomeLine(category, QStringLiteral("incomeCategory"), row, 13, QFont::Normal);
    _category->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::of(row).textSecondary)));
    lines->addWidget(_category);
    layout->addLayout(lines, 1);
    const auto formatter = _container.read(currencyFormatterProvider);
    // The amount is read through a temporary entry, so it is worked out as for a month-list entry;
    // the names are null because only the amount is asked for.
    QLabel* amount = colouredLine(QStringLiteral("+") + formatter->format(SharedLedgerIncomeEntry(_income, nullptr).amount()),
                                  QStringLiteral("incomeAmount"), row, 16, QFont::DemiBold, AppColors::success);
    layout->addWidget(amount);

    _swipe = new SwipeableDeleteItem(row, true, [this] { fireAndForget(deleteIncome(), QStringLiteral("SharedIncomeListItem")); }, this);
    _swipe->useTranslatedConfirmation();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_swipe);
}

bool SharedIncomeListItem::isTappable() const { return !_income.cloudId.value_or(QString()).isEmpty(); }

// Waits for the editor route to return a result. The row can be destroyed meanwhile, so `self` is
// checked before a member is touched again.
QCoro::Task<> SharedIncomeListItem::openEditor() {
    QPointer<SharedIncomeListItem> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator || !isTappable()) co_return;
    // The id is percent-encoded to stay a single path segment: "a/b" becomes a%2Fb instead of
    // adding a level to the route.
    const QString location = QStringLiteral("/income/edit/") + QString::fromLatin1(QUrl::toPercentEncoding(*_income.cloudId));
    const QVariantMap extra{{QStringLiteral("sharedGroupId"), _income.groupId}};
    const QVariant result = co_await navigator->pushForResult(location, extra);
    // Only a plain true means the editor changed something.
    if (self && result.metaType().id() == QMetaType::Bool && result.toBool() && self->_onChanged) self->_onChanged();
}

QCoro::Task<> SharedIncomeListItem::deleteIncome() {
    // Deleting needs the local id while opening the editor needs the cloud id, so a row may allow
    // one and not the other. Without a local id nothing is sent and onChanged does not run.
    if (!_income.id) co_return;
    QPointer<SharedIncomeListItem> self(this);
    // The container reference and the callback are taken before the await because members cannot
    // be read afterwards if the row is gone. The callback then runs even without the row, so it
    // must not depend on the row being alive, and the container must outlive the request.
    ProviderContainer& container = _container;
    const std::function<void()> onChanged = _onChanged;
    const Result<void> deleted = co_await container.read(sharedIncomeRepositoryProvider)->deleteIncome(_income.groupId, *_income.id);
    // The data changed whether or not the row is still on screen.
    if (deleted.isSuccess()) notifyExpenseDataChanged(container);
    if (self && deleted.isFailure()) {
        // A refusal for lack of rights gets its own text, since trying again would not help; other
        // failures share the general one.
        const QString text = isSharedLedgerNotAuthorized(deleted.message())
                                 ? tr3(QStringLiteral("이 작업은 소유자와 관리자만 할 수 있어요."), QStringLiteral("この操作はオーナーと管理者のみ行えます。"),
                                       QStringLiteral("Only the owner and admins can do this."))
                                 : tr3(QStringLiteral("수입을 삭제하지 못했어요."), QStringLiteral("収入を削除できませんでした。"),
                                       QStringLiteral("Couldn't delete the income."));
        if (SnackMessage* bar = SnackMessage::of(window())) bar->showMessage(text, 4000, AppColors::danger);
    }
    // The row stays until the month is loaded again, which shows what holds.
    if (onChanged) onChanged();
}

Override sharedIncomeRowFactoryOverride() {
    return sharedIncomeRowFactoryProvider.overrideWithValue(SharedIncomeRowFactory{
        [](ProviderContainer& container, const LedgerIncomeEntryPtr& entry, std::function<void()> onChanged, QWidget* parent) -> QWidget* {
            // An entry of another type, or a null one, fails the cast and yields nullptr, so the
            // caller must be ready to get no widget.
            const auto* shared = dynamic_cast<const SharedLedgerIncomeEntry*>(entry.get());
            if (!shared) return nullptr;
            return new SharedIncomeListItem(container, shared->income(), shared->categoryNames(), std::move(onChanged), parent);
        }});
}

}  // namespace quillet
