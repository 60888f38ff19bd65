#include "features/shared_ledger/presentation/desktop/shared_expense_entry_route_screen.h"

#include "base/log.h"
#include "base/result.h"
#include "core/router/navigator.h"
#include "features/account/data/auth_repository.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_gate.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

SharedExpenseEntryRouteScreen::SharedExpenseEntryRouteScreen(ProviderContainer& container, const QVariantMap& arguments,
                                                             EntryBuilder entry, QWidget* parent)
    : QWidget(parent), _container(container), _arguments(arguments), _entry(std::move(entry)) {
    setObjectName(QStringLiteral("SharedExpenseEntryRouteScreen"));
    _pinnedGroupId = arguments.value(QStringLiteral("sharedGroupId")).toString().trimmed();
    const bool editing = arguments.contains(QStringLiteral("expenseId"));
    const QString title = editing ? tr3(QStringLiteral("가계부 지출 수정"), QStringLiteral("家計簿支出を編集"), QStringLiteral("Edit ledger expense"))
                                  : tr3(QStringLiteral("가계부 지출 추가"), QStringLiteral("家計簿支出を追加"), QStringLiteral("Add ledger expense"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _gate = new SharedLedgerGate(
        container, title, [this](const SharedLedgerAccessReady& ready, QWidget* host) { return buildReady(ready, host); }, this);
    layout->addWidget(_gate);
}

QWidget* SharedExpenseEntryRouteScreen::buildReady(const SharedLedgerAccessReady& ready, QWidget* parent) {
    SharedLedgerAccessReady scoped = ready;
    if (!_pinnedGroupId.isEmpty()) {
        const SharedLedgerGroup* pinned = ready.group(_pinnedGroupId);
        if (!pinned) {
            return noticeView(parent, QStringLiteral("shared_expense_entry_unavailable"),
                              tr3(QStringLiteral("이 가계부를 찾을 수 없어요"), QStringLiteral("この家計簿が見つかりません"),
                                  QStringLiteral("This ledger isn't available")),
                              tr3(QStringLiteral("삭제됐거나 더 이상 멤버가 아니에요. 관리 화면에서 가계부를 다시 선택해 주세요."),
                                  QStringLiteral("削除されたか、メンバーではなくなりました。管理画面から家計簿を選び直してください。"),
                                  QStringLiteral("It was deleted or you're no longer a member. Pick a ledger again from the management screen.")),
                              tr3(QStringLiteral("돌아가기"), QStringLiteral("戻る"), QStringLiteral("Back")), [this] {
                                  if (Navigator* navigator = Navigator::of(this)) navigator->pop();
                              });
        }
        scoped.selectedGroup = *pinned;
    }
    std::optional<AccountEntity> account;
    try {
        account = _container.read(authRepositoryProvider)->currentAccount();
    } catch (...) {
        // Nothing may escape into the event loop; without an account the page asks for one.
        log::warning(u"SharedExpenseEntry", QStringLiteral("account not readable: ") + describeException(std::current_exception()));
    }
    if (!account || account->id.isEmpty()) {
        return noticeView(parent, QStringLiteral("shared_expense_entry_account_required"),
                          tr3(QStringLiteral("계정 연결이 필요해요"), QStringLiteral("アカウント連携が必要です"),
                              QStringLiteral("Connect an account first")),
                          tr3(QStringLiteral("별도 가계부는 백업과 공유를 위해 계정 연결 후 사용할 수 있어요. 함께 쓰는 멤버도 최신 버전에서만 "
                                             "별도 가계부를 볼 수 있어요."),
                              QStringLiteral("サブ家計簿はバックアップと共有のため、アカウント連携後に利用できます。一緒に使うメンバーも最新"
                                             "バージョンでのみサブ家計簿を表示できます。"),
                              QStringLiteral("A separate ledger needs an account connection for backup and sharing. Members can see "
                                             "separate ledgers only on the latest app version.")),
                          tr3(QStringLiteral("계정 설정으로 이동"), QStringLiteral("アカウント設定へ移動"), QStringLiteral("Go to account settings")),
                          [this] {
                              if (Navigator* navigator = Navigator::of(this)) navigator->push(QStringLiteral("/settings/account"));
                          });
    }
    return _entry(scoped, account->id, parent);
}

QWidget* SharedExpenseEntryRouteScreen::noticeView(QWidget* parent, const QString& objectName, const QString& title,
                                                   const QString& message, const QString& action, std::function<void()> onAction) {
    auto* view = new QWidget(parent);
    view->setObjectName(objectName);
    auto* layout = new QVBoxLayout(view);
    layout->addStretch();
    auto* heading = new QLabel(title, view);
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("font-size:16px;font-weight:700;"));
    layout->addWidget(heading, 0, Qt::AlignCenter);
    auto* text = new QLabel(message, view);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color:%1;").arg(AppColors::of(this).textSecondary.name()));
    layout->addWidget(text);
    auto* button = new QPushButton(action, view);
    button->setObjectName(objectName + QStringLiteral("_action"));
    connect(button, &QPushButton::clicked, view, [onAction = std::move(onAction)] { onAction(); });
    layout->addWidget(button, 0, Qt::AlignCenter);
    layout->addStretch();
    return view;
}

}  // namespace quillet
