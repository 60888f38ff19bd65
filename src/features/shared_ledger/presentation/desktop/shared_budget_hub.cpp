/*
 * Draws the budget page of one group from values held by the provider container. The constructor
 * sets up the scroll area once and listens to three backend values and the currency formatter. A
 * change in one of them calls render(), which drops the body and builds a new one from what the
 * container holds at that moment. The settings rows open their pages through pushAndRefresh(),
 * which invalidates the backend values when the page closes, so the same listeners bring the new
 * numbers in. The report row uses push() and refreshes nothing.
 */
#include "features/shared_ledger/presentation/desktop/shared_budget_hub.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/router/navigator.h"
#include "features/budget/presentation/basic_budget_settings_texts.h"
#include "features/budget/presentation/desktop/budget_mode_segment.h"
#include "features/shared_ledger/data/shared_custom_budget_repository.h"
#include "features/shared_ledger/domain/shared_budget.h"
#include "features/shared_ledger/domain/shared_budget_repository_provider.h"
#include "features/shared_ledger/domain/shared_category.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr const char* kHubTag = "SharedBudgetHub";

// The literals arrive as UTF-8 bytes, so they need fromUtf8(); a Latin-1 conversion would garble
// the Korean and Japanese texts.
QString hubText(const char* ko, const char* ja, const char* en) {
    return tr3(QString::fromUtf8(ko), QString::fromUtf8(ja), QString::fromUtf8(en));
}

// Labels inside a tappable card let the card take the click.
QLabel* cardLine(QLabel* label) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* hubChevron(QWidget* parent) {
    QLabel* chevron =
        colouredLine(IconFont::glyph(QStringLiteral("chevron_right")), QString(), parent, 22, QFont::Normal, AppColors::of(parent).textHint);
    // The glyph is a character of the icon font, so the label must use that font to show the
    // arrow.
    chevron->setFont(IconFont::font(22));
    return cardLine(chevron);
}

ProgressSpinner* smallProgress(const QString& objectName, QWidget* parent) {
    auto* spinner = new ProgressSpinner(16, parent);
    spinner->setObjectName(objectName);
    // As with cardLine(), a click on the spinner has to reach the button under it.
    spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    return spinner;
}

// A push button brings click, hover and keyboard focus with it. Its visible content is laid out on
// top as child widgets and it has no text of its own, so screen readers depend on the accessible
// name.
QPushButton* tappableArea(const QString& objectName, const QString& accessibleName, const QString& look, QWidget* parent) {
    auto* area = new QPushButton(parent);
    area->setObjectName(objectName);
    area->setAccessibleName(accessibleName);
    area->setCursor(Qt::PointingHandCursor);
    area->setStyleSheet(look);
    return area;
}

// The hub's cards: the surface colour with a thin border, corners of 12.
QString cardLook(const QWidget* widget) {
    const AppColors& colours = AppColors::of(widget);
    // Hover and focus change only the border colour, not its width, so the content does not shift.
    return QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:12px;text-align:left;}"
                          "QPushButton:hover,QPushButton:focus{border-color:%3;}")
        .arg(cssColour(colours.surface), cssColour(colours.border), AppColors::primary.name());
}

// Keeps the id a single query value: "a&b" becomes "a%26b" and cannot start a second parameter.
// Use it for ids put into a location, not for provider keys, which take the plain id.
QString encodedGroup(const QString& groupId) { return QString::fromUtf8(QUrl::toPercentEncoding(groupId)); }

}  // namespace

// The ready state is kept as given, so the hub stays with one group for its whole life; another
// group needs another hub.
SharedBudgetHub::SharedBudgetHub(ProviderContainer& container, SharedLedgerAccessReady ready, QWidget* parent)
    : QWidget(parent), _container(container), _ready(std::move(ready)) {
    setObjectName(QStringLiteral("shared_budget_hub"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(24, 24, 24, 24);
    _column->setSpacing(0);
    // The stretch stays last in the column and takes up the spare height, which holds the body at
    // the top. render() inserts the body before it.
    _column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    const QString id = groupId();
    // Listening holds the three values while the hub shows; they go with it.
    container.listen(sharedBudgetRemoteProvider(id), this, [this](const auto&) { render(); });
    container.listen(sharedCategoriesRemoteProvider(id), this, [this](const auto&) { render(); });
    container.listen(sharedCustomBudgetsProvider(id), this, [this](const auto&) { render(); });
    // Amounts are turned into text while rendering, so a change of currency format needs a new
    // body as well.
    container.listen(currencyFormatterProvider, this, [this](const auto&) { render(); });
    // Draws the first body at once from whatever is already loaded, with spinners for values still
    // on their way.
    render();
}

// The last-day flag wins: startDay is ignored when it is set, so 25 with the flag still gives the
// last-day text.
QString SharedBudgetHub::cycleStartText(int startDay, bool useLastDayOfMonth) {
    if (useLastDayOfMonth) return hubText("매월 말일 시작", "毎月末日開始", "Starts on the last day of each month");
    const QString day = QString::number(startDay);
    return tr3(QStringLiteral("매월 ") + day + QStringLiteral("일 시작"), QStringLiteral("毎月") + day + QStringLiteral("日開始"),
               QStringLiteral("Starts on day ") + day + QStringLiteral(" each month"));
}

// The parts are joined at the end, so the separator appears only when there are two of them. With
// startDay 25 and a seed that is missing or 0, the result is just "Starts on day 25 each month".
QString SharedBudgetHub::summaryOf(const SharedBudget& budget, const CurrencyFormatter& formatter) {
    QStringList parts{cycleStartText(budget.startDay, budget.useLastDayOfMonth)};
    if (budget.dailySeedAmount && *budget.dailySeedAmount > 0)
        parts << BudgetModeSegment::labelOf(inputModeOf(budget.mode())) + QLatin1Char(' ') + formatter.format(*budget.dailySeedAmount);
    return parts.join(QStringLiteral(" · "));
}

// For amounts of 300, none, 0 and 50 the count is 2.
int SharedBudgetHub::categoryBudgetCount(const QList<SharedCategory>& categories) {
    int count = 0;
    for (const SharedCategory& category : categories)
        if (category.budgetAmount.value_or(0) > 0) ++count;
    return count;
}

void SharedBudgetHub::push(const QString& location) {
    if (Navigator* navigator = Navigator::of(this)) navigator->push(location);
}

// These must be the same keys the constructor listens to and the render code reads; a value left
// out here would keep its old number after a settings page closes.
void SharedBudgetHub::invalidateValues() {
    const QString id = groupId();
    _container.invalidate(sharedBudgetRemoteProvider(id));
    _container.invalidate(sharedCategoriesRemoteProvider(id));
    _container.invalidate(sharedCustomBudgetsProvider(id));
}

// The location is taken by value because the coroutine is suspended while the page is open, and a
// reference to the caller's string could dangle by then. Without a navigator nothing is opened or
// refreshed and the result is an invalid QVariant.
QCoro::Task<QVariant> SharedBudgetHub::pushAndRefresh(QString location) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) co_return QVariant();
    // The hub can be destroyed while the page is open, so after the co_await it may be touched
    // only through this pointer. The page's result is returned either way.
    QPointer<SharedBudgetHub> self(this);
    QVariant result = co_await navigator->pushForResult(location);
    if (self) self->invalidateValues();
    co_return result;
}

// Replaces the whole body instead of updating single labels, so no widget inside it may be kept
// across calls. It can run several times while the values arrive one by one.
void SharedBudgetHub::render() {
    if (_body) {
        _column->removeWidget(_body);
        // Deletion waits for the event loop, so a button of the old body that is still handling
        // its click is not freed under it. Hiding it at once keeps the old and the new body from
        // showing together until then.
        _body->hide();
        _body->deleteLater();
    }
    // The column's parent widget is the content of the scroll area, so the body scrolls with it.
    _body = new QWidget(_column->parentWidget());
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    QLabel* header = colouredLine(hubText("현재 별도 가계부: ", "現在のサブ家計簿: ", "Current separate ledger: ") + _ready.selectedGroup.name,
                                  QStringLiteral("shared_budget_hub_header"), _body, 14, QFont::Bold, AppColors::of(this).textSecondary);
    column->addWidget(header);
    column->addWidget(mainBudgetCard(_body));

    const AsyncValue<QList<CustomBudgetEntity>> custom = _container.read(sharedCustomBudgetsProvider(groupId()));
    const QString id = encodedGroup(groupId());
    // The spinner is for the first load only. During a reload that still has the earlier list, the
    // old count stays visible; after a failed read without a value there is neither count nor
    // spinner.
    column->addWidget(navRow(QStringLiteral("shared_budget_custom_row"), hubText("맞춤 예산", "カスタム予算", "Custom Budgets"),
                             custom.hasValue() ? std::optional<int>(int(custom->size())) : std::nullopt,
                             custom.isLoading && !custom.hasValue(),
                             [this, id] {
                                 fireAndForget(pushAndRefresh(QStringLiteral("/settings/shared-ledger/budget/custom?groupId=") + id),
                                               QString::fromLatin1(kHubTag));
                             },
                             _body));
    column->addWidget(navRow(QStringLiteral("shared_budget_report_row"), hubText("예산 리포트", "予算レポート", "Budget Report"),
                             std::nullopt, false,
                             [this, id] { push(QStringLiteral("/shared/budget/report?groupId=") + id); }, _body));
    // Index 0 is in front of the stretch; appending would put the body below it.
    _column->insertWidget(0, _body);
}

// One bordered frame holds two separate buttons with a divider between them: the main budget
// above, the category budgets below. Both open their page through pushAndRefresh().
QWidget* SharedBudgetHub::mainBudgetCard(QWidget* parent) {
    const AppColors& colours = AppColors::of(this);
    const QString id = groupId();
    const AsyncValue<SharedBudget> budget = _container.read(sharedBudgetRemoteProvider(id));
    const AsyncValue<QList<SharedCategory>> categories = _container.read(sharedCategoriesRemoteProvider(id));
    // False while loading, after a failed read and for a group without a budget. Code that
    // dereferences the budget below relies on this check.
    const bool hasBudget = budget.hasValue() && budget->hasBudget();
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    const QString encoded = encodedGroup(id);

    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("shared_budget_main_card"));
    // The object name in the selector limits the border to the card. A plain QFrame rule would
    // also reach the labels inside, since QLabel derives from QFrame.
    card->setStyleSheet(QStringLiteral("QFrame#shared_budget_main_card{background:%1;border:1px solid %2;border-radius:12px;}")
                            .arg(cssColour(colours.surface), cssColour(colours.border)));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The rows have no background or border of their own, so the card shows through until a row is
    // hovered or focused.
    const QString rowLook = QStringLiteral("QPushButton{background:transparent;border:none;border-radius:12px;text-align:left;}"
                                           "QPushButton:hover,QPushButton:focus{background:%1;}")
                                .arg(cssColour(colours.surfaceMuted));

    // The main budget.
    QPushButton* main = tappableArea(QStringLiteral("shared_budget_main_row"), hubText("기본 예산", "基本予算", "Main budget"), rowLook, card);
    auto* mainLine = new QHBoxLayout(main);
    mainLine->setContentsMargins(16, 16, 16, 16);
    auto* mainTexts = new QVBoxLayout;
    mainTexts->setSpacing(0);
    mainTexts->addWidget(cardLine(plainLabel(hubText("기본 예산", "基本予算", "Main budget"), QStringLiteral("shared_budget_main_title"), main, 16,
                                             QFont::DemiBold)));
    mainTexts->addSpacing(8);
    // A reload that still has a value skips the spinner and keeps the amount on screen. The last
    // branch takes what remains, both a group without a budget and a value that could not be read.
    if (budget.isLoading && !budget.hasValue()) {
        mainTexts->addWidget(smallProgress(QStringLiteral("shared_budget_main_loading"), main));
    } else if (hasBudget) {
        mainTexts->addWidget(cardLine(colouredLine(formatter->format(budget->monthlyBudget), QStringLiteral("shared_budget_main_amount"), main, 24,
                                                   QFont::Bold, AppColors::primary)));
        mainTexts->addSpacing(4);
        mainTexts->addWidget(cardLine(colouredLine(summaryOf(*budget, *formatter), QStringLiteral("shared_budget_main_summary"), main, 12,
                                                   QFont::Normal, colours.textSecondary)));
    } else {
        QColor faint = colours.textPrimary;
        faint.setAlphaF(0.4);
        mainTexts->addWidget(cardLine(colouredLine(hubText("탭해서 예산을 설정하세요", "タップして予算を設定", "Tap to set a budget"),
                                                   QStringLiteral("shared_budget_main_empty"), main, 14, QFont::Normal, faint)));
    }
    mainLine->addLayout(mainTexts, 1);
    mainLine->addWidget(hubChevron(main));
    // QPushButton computes its size from its own text and icon and ignores a layout placed on it.
    // Without this minimum the row could be squeezed below the height of its labels.
    main->setMinimumHeight(mainLine->sizeHint().height());
    connect(main, &QPushButton::clicked, this, [this, encoded] {
        fireAndForget(pushAndRefresh(QStringLiteral("/settings/shared-ledger/budget/basic?groupId=") + encoded), QString::fromLatin1(kHubTag));
    });
    rows->addWidget(main);

    auto* dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(16, 0, 16, 0);
    auto* divider = new QFrame(card);
    divider->setFixedHeight(1);
    QColor line = colours.divider;
    line.setAlphaF(0.4);
    divider->setStyleSheet(QStringLiteral("background:%1;border:none;").arg(cssColour(line)));
    dividerRow->addWidget(divider);
    rows->addLayout(dividerRow);

    // The category budgets.
    QPushButton* category =
        tappableArea(QStringLiteral("shared_budget_category_row"), hubText("카테고리별 예산", "カテゴリー別予算", "Budget by Category"), rowLook, card);
    auto* categoryLine = new QHBoxLayout(category);
    categoryLine->setContentsMargins(16, 12, 16, 12);
    categoryLine->setSpacing(0);
    QColor arrowColour = colours.textSecondary;
    arrowColour.setAlphaF(0.7);
    QLabel* arrow = colouredLine(IconFont::glyph(QStringLiteral("subdirectory_arrow_right")), QString(), category, 18, QFont::Normal, arrowColour);
    arrow->setFont(IconFont::font(18));
    categoryLine->addWidget(cardLine(arrow));
    categoryLine->addSpacing(8);
    auto* categoryTexts = new QVBoxLayout;
    categoryTexts->setSpacing(2);
    categoryTexts->addWidget(cardLine(plainLabel(hubText("카테고리별 예산", "カテゴリー別予算", "Budget by Category"),
                                                 QStringLiteral("shared_budget_category_title"), category, 15, QFont::Medium)));
    // The line speaks of the main budget's cycle, so it needs a main budget to refer to.
    if (hasBudget)
        categoryTexts->addWidget(cardLine(colouredLine(hubText("기본 예산 주기를 따라요", "基本予算の周期に従います", "Follows the main budget cycle"),
                                                       QStringLiteral("shared_budget_category_follows"), category, 12, QFont::Normal,
                                                       colours.textSecondary)));
    categoryLine->addLayout(categoryTexts, 1);
    // There is no final else: when the categories could not be read, the place before the chevron
    // stays empty. A count of 0 is not shown either.
    if (categories.isLoading && !categories.hasValue()) {
        categoryLine->addWidget(smallProgress(QStringLiteral("shared_budget_category_loading"), category));
    } else if (categories.hasValue()) {
        if (const int count = categoryBudgetCount(*categories); count > 0)
            categoryLine->addWidget(cardLine(colouredLine(basic_budget_texts::countText(count), QStringLiteral("shared_budget_category_count"), category,
                                                          16, QFont::Bold, AppColors::primary)));
    }
    categoryLine->addSpacing(4);
    categoryLine->addWidget(hubChevron(category));
    // Needed for the same reason as in the main row: the button does not take its height from the
    // layout.
    category->setMinimumHeight(categoryLine->sizeHint().height());
    connect(category, &QPushButton::clicked, this, [this, encoded] {
        fireAndForget(pushAndRefresh(QStringLiteral("/settings/shared-ledger/budget/category?groupId=") + encoded),
                      QString::fromLatin1(kHubTag));
    });
    rows->addWidget(category);
    return card;
}

// Builds a card with a title, an optional count and a chevron. Loading takes precedence over the
// count, and a missing count or 0 leaves just the chevron. Child names are derived from
// objectName, so "shared_budget_custom_row" gives "shared_budget_custom_row_count".
QWidget* SharedBudgetHub::navRow(const QString& objectName, const QString& title, std::optional<int> count, bool loading,
                                 std::function<void()> onTap, QWidget* parent) {
    QPushButton* card = tappableArea(objectName, title, cardLook(this), parent);
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(16, 16, 16, 16);
    line->setSpacing(0);
    line->addWidget(cardLine(plainLabel(title, objectName + QStringLiteral("_title"), card, 16, QFont::DemiBold)), 1);
    if (loading) {
        line->addWidget(smallProgress(objectName + QStringLiteral("_loading"), card));
    } else if (count && *count >= 1) {
        line->addWidget(cardLine(colouredLine(basic_budget_texts::countText(*count), objectName + QStringLiteral("_count"), card, 16, QFont::Bold,
                                              AppColors::primary)));
    }
    line->addSpacing(4);
    line->addWidget(hubChevron(card));
    card->setMinimumHeight(line->sizeHint().height());
    // The callback is moved into the connection because the parameter ends with this call. With
    // the hub as context object, the connection goes when the hub does, so the hub pointer
    // captured by the callers is not used after that.
    connect(card, &QPushButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    return card;
}

}  // namespace quillet
