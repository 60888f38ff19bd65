/*
 * Loads a group's activity log together with its member names and shows exactly one body at a time
 * below a fixed header. Opening, the refresh button, F5 and Retry all go through refresh, which
 * shows progress, awaits load and passes the outcome to render; render picks the body and showBody
 * swaps it in. Loads may overlap, so _generation numbers them and only the latest may draw. The
 * view builders return widgets without a parent, which showBody's layout then takes over.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_activity_screen.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "base/shared_task.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/shared_ledger/data/shared_activity_repository.h"
#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "features/shared_ledger/domain/shared_activity_repository_provider.h"
#include "features/shared_ledger/domain/shared_ledger_repository_provider.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_activity_row.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"
#include "widgets/refresh_tool_button.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace quillet {

namespace {

const QColor kActivityLightBackground(0xF8, 0xFA, 0xF9);
const QColor kActivityDarkBackground(0x12, 0x12, 0x12);

// A centred icon, title, message and button for the empty and failed states.
QWidget* activityMessageBody(const QString& iconName, const QString& title, const std::optional<QString>& message,
                             std::function<void()> action, const QString& actionLabel, const QString& objectName,
                             const AppColors& colors) {
    // Has no parent yet; the caller must put it into a layout or it leaks.
    auto* body = new QWidget;
    body->setObjectName(objectName);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    auto* icon = new QLabel(body);
    icon->setPixmap(IconFont::icon(iconName, colors.textHint, 44).pixmap(44, 44));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    QLabel* titleLabel = plainLabel(title, QStringLiteral("shared_activity_message_title"), body, 16, QFont::DemiBold);
    titleLabel->setAlignment(Qt::AlignHCenter);
    column->addWidget(titleLabel);
    // The gap belongs to the message, so leaving the message out leaves no hole under the title.
    if (message) {
        column->addSpacing(6);
        QLabel* text = plainLabel(*message, QStringLiteral("shared_activity_message_text"), body, 14);
        text->setAlignment(Qt::AlignHCenter);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(colors.textHint)));
        column->addWidget(text);
    }
    // An empty function means no button at all, and the label is then unused.
    if (action) {
        column->addSpacing(16);
        auto* button = new QPushButton(actionLabel, body);
        button->setObjectName(QStringLiteral("shared_activity_retry"));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                             "padding: 8px 18px; font-weight: 600; }")
                                  .arg(cssColour(AppColors::primary)));
        // The body is the connection's context, so the action cannot run once the body is
        // destroyed.
        QObject::connect(button, &QPushButton::clicked, body, std::move(action));
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    return body;
}

QScrollArea* activityScroll(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns the content's background filling on. With both fills
    // off, the screen's own background shows through.
    content->setAutoFillBackground(false);
    return scroll;
}

}  // namespace

SharedLedgerActivityScreen::SharedLedgerActivityScreen(ProviderContainer& container, QString groupId, QWidget* parent)
    : QWidget(parent), _container(container), _groupId(std::move(groupId)) {
    setObjectName(QStringLiteral("shared_ledger_activity_screen"));
    // Lets the screen take the keyboard focus by Tab or click, so that F5 reaches keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // A plain QWidget subclass does not paint its style sheet background without this attribute.
    // The id selector below keeps that background from spreading to the children.
    setAttribute(Qt::WA_StyledBackground);
    const AppColors& colors = AppColors::of(this);
    setStyleSheet(QStringLiteral("#shared_ledger_activity_screen { background: %1; }")
                      .arg(cssColour(colors.isDark ? kActivityDarkBackground : kActivityLightBackground)));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    auto* header = new PageHeader(tr3(QStringLiteral("활동 기록"), QStringLiteral("アクティビティ"), QStringLiteral("Activity")), this);
    QToolButton* refreshButton = refreshToolButton(QStringLiteral("shared_activity_refresh"), header);
    connect(refreshButton, &QToolButton::clicked, this, [this] { fireAndForget(refresh(), QStringLiteral("SharedLedgerActivity")); });
    header->addAction(refreshButton);
    _layout->addWidget(header);
    // Comes last because refresh runs at once up to its first wait and already puts the loading
    // body into _layout. That first bodyShown is emitted inside the constructor, before a caller
    // can connect to it.
    fireAndForget(refresh(), QStringLiteral("SharedLedgerActivity"));
}

// Members are touched only before the first wait; after it the coroutine works on locals, so
// closing the screen meanwhile does not disturb it. The shared pointers keep both repositories
// alive until then.
QCoro::Task<SharedLedgerActivityScreen::ActivityView> SharedLedgerActivityScreen::load() {
    const std::shared_ptr<SharedActivityRepository> activity = _container.read(sharedActivityRepositoryProvider);
    const std::shared_ptr<SharedLedgerRepository> groups = _container.read(sharedLedgerRepositoryProvider);
    // Both requests go out before either is awaited, so they run together.
    const SharedTask<Result<QList<SharedActivityEntry>>> entriesRead(activity->fetch(_groupId));
    const SharedTask<Result<QList<SharedLedgerMember>>> membersRead(groups->getMembers(_groupId));
    // The order of the two waits does not matter, as both reads are already running: 300 ms and
    // 200 ms take about 300 ms together, not 500.
    const Result<QList<SharedActivityEntry>> entries = co_await entriesRead;
    const Result<QList<SharedLedgerMember>> members = co_await membersRead;

    ActivityView view;
    // Only a failed log makes the load fail. When just the members fail, names stays empty and the
    // rows show their text for an unknown member.
    if (entries.isFailure()) {
        view.error = entries.message();
        co_return view;
    }
    view.entries = entries.value();
    if (members.isSuccess())
        for (const SharedLedgerMember& member : members.value()) view.names.insert(member.userId, member.publicDisplayName());
    co_return view;
}

// Safe to call while an earlier load is still running. If load 1 is waiting when F5 starts load 2,
// _generation is 2, so load 1 finds 1 != 2 and drops its result whichever finishes first.
QCoro::Task<> SharedLedgerActivityScreen::refresh() {
    // Guards against the screen being deleted during the wait. It has to be tested before
    // _generation, which is a member and gone with the screen.
    QPointer<SharedLedgerActivityScreen> self(this);
    const int generation = ++_generation;
    render(std::nullopt);
    std::optional<ActivityView> view;
    try {
        view = co_await load();
    } catch (const std::exception& error) {
        log::warning(u"SharedLedgerActivity", QStringLiteral("load failed: ") + QString::fromUtf8(error.what()));
        // A thrown error ends in the same body as a failed result. The text only selects that
        // body; errorView shows a fixed message.
        view = ActivityView{.error = QString::fromUtf8(error.what())};
    }
    // A newer load started meanwhile shows its own result.
    if (!self || generation != _generation) co_return;
    render(view);
}

// No view means that a load is in progress.
void SharedLedgerActivityScreen::render(const std::optional<ActivityView>& view) {
    if (!view) {
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("shared_activity_loading"));
        auto* layout = new QVBoxLayout(holder);
        layout->addStretch(1);
        layout->addWidget(new ProgressSpinner(32, holder), 0, Qt::AlignHCenter);
        layout->addStretch(1);
        showBody(Body::loading, holder);
        return;
    }
    // Checked before the entries, because a failed load has none either and would otherwise claim
    // that there is no activity yet.
    if (view->error) {
        showBody(Body::error, errorView());
        return;
    }
    if (view->entries.isEmpty()) {
        showBody(Body::empty, emptyView());
        return;
    }
    showBody(Body::entries, entriesView(*view));
}

// Takes over the content and replaces the current body. The old one is hidden at once because
// deleteLater leaves it alive until control returns to the event loop, and it would stay visible
// beside the new one.
void SharedLedgerActivityScreen::showBody(Body body, QWidget* content) {
    if (_content) {
        _layout->removeWidget(_content);
        _content->hide();
        _content->deleteLater();  // may hold the Retry button that led here
    }
    // Body and content are both set before the signal goes out, so a listener that calls body()
    // gets the new state.
    _body = body;
    _content = content;
    _layout->addWidget(content, 1);
    // At once, not on the layout's next turn, so the body is on screen when it is announced.
    content->show();
    emit bodyShown();
}

QWidget* SharedLedgerActivityScreen::entriesView(const ActivityView& view) {
    // The formatter is read anew for each list, so a changed currency shows after the next
    // refresh. Rows use it only while they are built, so this local pointer lives long enough.
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("shared_activity_entries"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    for (const SharedActivityEntry& entry : view.entries) {
        const auto name = view.names.constFind(entry.actorUserId);
        // Looks the name up with constFind because value() would return an empty string for an
        // unknown id, and the row could not tell that from a real name.
        const std::optional<QString> actor = name == view.names.constEnd() ? std::nullopt : std::optional<QString>(*name);
        // Rows keep the order of the fetched list; nothing is sorted here.
        column->addWidget(new SharedLedgerActivityRow(entry, actor, *formatter, list));
    }
    // The 100 is fixed text, shown for a list of any length, and is not derived from the entries.
    QLabel* footer = plainLabel(tr3(QStringLiteral("최근 100건까지 보여줘요"), QStringLiteral("最新100件まで表示します"),
                                    QStringLiteral("Showing the latest 100 entries")),
                                QStringLiteral("shared_activity_footer"), list, 12);
    footer->setStyleSheet(QStringLiteral("color: %1; padding: 20px 20px 32px 20px;").arg(cssColour(AppColors::of(this).textHint)));
    column->addWidget(footer);
    column->addStretch(1);
    return activityScroll(list);
}

QWidget* SharedLedgerActivityScreen::emptyView() {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    // Places the message at about a fifth of the height the screen has now: 610 gives 109. It is
    // worked out once, so a later resize does not move it.
    layout->addSpacing(int(height() * 0.18));
    layout->addWidget(activityMessageBody(
        QStringLiteral("history"), tr3(QStringLiteral("아직 활동이 없어요"), QStringLiteral("まだアクティビティがありません"), QStringLiteral("No activity yet")),
        tr3(QStringLiteral("지출을 추가하거나 고치면 여기에 남아요"), QStringLiteral("支出を追加・編集するとここに残ります"),
            QStringLiteral("Adding or editing an expense shows up here")),
        {}, QString(), QStringLiteral("shared_activity_empty"), AppColors::of(this)));
    layout->addStretch(1);
    return activityScroll(column);
}

// Centred by equal stretches above and below. Retry goes through refresh, which replaces this very
// view while its button is still handling the click.
QWidget* SharedLedgerActivityScreen::errorView() {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->addStretch(1);
    layout->addWidget(activityMessageBody(
        QStringLiteral("cloud_off"),
        tr3(QStringLiteral("활동 기록을 불러오지 못했어요"), QStringLiteral("アクティビティを読み込めませんでした"), QStringLiteral("Couldn't load the activity log")),
        std::nullopt, [this] { fireAndForget(refresh(), QStringLiteral("SharedLedgerActivity")); },
        tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")), QStringLiteral("shared_activity_error"),
        AppColors::of(this)));
    layout->addStretch(1);
    return holder;
}

// Returning without the base call leaves F5 accepted, so it stops here; other keys go to the base
// class, which lets them travel on to the parent.
void SharedLedgerActivityScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        fireAndForget(refresh(), QStringLiteral("SharedLedgerActivity"));
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillet
