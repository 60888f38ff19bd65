/*
 * Shows one deleted group with its dates and days left, and lets the user export, restore or purge
 * it. The constructor builds the layout and ties each button to a coroutine. Export runs alone and
 * uses its own disabled button as guard. Restore and permanent delete only prepare their texts and
 * go through confirmAndRun, which asks, calls the repository and passes the outcome to
 * handleActionResult; they share the _busy flag. The tile can be destroyed during a wait, so the
 * code after one checks a QPointer before it touches the tile.
 */
#include "features/shared_ledger/presentation/desktop/deleted_shared_ledger_group_tile.h"

#include "base/fire_and_forget.h"
#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "features/shared_ledger/domain/deleted_shared_ledger_groups_provider.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/domain/shared_ledger_repository_provider.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_flows.h"
#include "features/shared_ledger/presentation/shared_ledger_export_flow.h"
#include "features/shared_ledger/presentation/shared_ledger_invite_acceptance.h"
#include "l10n/interface_date.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/confirm_overlay.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

namespace {

const QString kDeletedTileLogTag = QStringLiteral("SharedLedgerArchive");

// Chooses border and colour together: outlined is a bordered button in the primary colour,
// dangerText a borderless one in the danger colour.
enum class CompactKind { outlined, dangerText };

// The common look of the tile's buttons: at least 34 high, 12 across, a
// 16 icon and 13 text at weight 600.
QPushButton* compactActionButton(const QString& objectName, const QString& icon, const QString& text, CompactKind kind,
                                 QWidget* parent) {
    const AppColors& colours = AppColors::of(parent);
    const QColor colour = kind == CompactKind::dangerText ? AppColors::danger : AppColors::primary;
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setIcon(IconFont::icon(icon, colour, 16));
    button->setIconSize(QSize(16, 16));
    button->setMinimumHeight(34);
    button->setCursor(Qt::PointingHandCursor);
    const QString border = kind == CompactKind::outlined ? QStringLiteral("1px solid %1").arg(cssColour(colours.borderStrong))
                                                         : QStringLiteral("none");
    // The arguments fill %1 to %4 in order: text colour, border, hover tint, disabled text. The
    // tint is the button's own colour at alpha 20 of 255, about 8 %.
    button->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:%2;border-radius:10px;padding:0 12px;"
                                         "font-size:13px;font-weight:600;}QPushButton:hover{background:%3;}"
                                         "QPushButton:disabled{color:%4;}")
                              .arg(colour.name(), border, cssColour(QColor(colour.red(), colour.green(), colour.blue(), 20)),
                                   colours.textHint.name()));
    return button;
}

// The archive box on red at 10 %.
QLabel* deletedGroupIconTile(QWidget* parent) {
    QLabel* tile = colouredLine(IconFont::glyph(QStringLiteral("inventory_2")), QStringLiteral("deleted_group_icon"), parent, 22,
                                QFont::Normal, AppColors::danger);
    tile->setFont(IconFont::font(22));
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    QColor tint = AppColors::danger;
    tint.setAlphaF(0.10);
    // Appended to the label's present style sheet, because setStyleSheet replaces it whole and
    // what colouredLine set there would be lost.
    tile->setStyleSheet(tile->styleSheet() + QStringLiteral("background:%1;border-radius:12px;").arg(cssColour(tint)));
    return tile;
}

}  // namespace

// The texts are filled in once from this copy of the group; a changed group needs a new tile.
DeletedSharedLedgerGroupTile::DeletedSharedLedgerGroupTile(ProviderContainer& container, DeletedSharedLedgerGroup group,
                                                           QWidget* parent)
    : QWidget(parent), _container(container), _group(std::move(group)) {
    setObjectName(QStringLiteral("deleted_group_tile_") + _group.id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(deletedGroupIconTile(this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(plainLabel(_group.name, QStringLiteral("deleted_group_name"), this, 16, QFont::Bold));
    texts->addSpacing(4);
    texts->addWidget(mutedLabel(tr3(QStringLiteral("삭제일: "), QStringLiteral("削除日: "), QStringLiteral("Deleted: ")) +
                                    formatDate(_group.deletedAt),
                                QStringLiteral("deleted_group_deleted_at"), this));
    texts->addSpacing(2);
    texts->addWidget(mutedLabel(tr3(QStringLiteral("완전삭제 예정일: "), QStringLiteral("完全削除予定日: "), QStringLiteral("Permanent delete: ")) +
                                    formatDate(_group.purgeAfterAt),
                                QStringLiteral("deleted_group_purge_at"), this));
    row->addLayout(texts, 1);
    QColor pillTint = AppColors::danger;
    pillTint.setAlphaF(0.10);
    // Worked out once, when the tile is built; it does not count down while the tile stays open.
    QLabel* pill = colouredLine(daysLeftText(_group.remainingRetentionDays()), QStringLiteral("deleted_group_days_left"), this, 12,
                                QFont::Bold, AppColors::danger);
    pill->setStyleSheet(pill->styleSheet() + QStringLiteral("background:%1;border-radius:12px;padding:4px 10px;").arg(cssColour(pillTint)));
    row->addWidget(pill, 0, Qt::AlignTop);
    column->addLayout(row);
    column->addSpacing(12);

    auto* actions = new QWidget(this);
    auto* flow = new FlowLayout(actions, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    _export = compactActionButton(QStringLiteral("deleted_group_export"), QStringLiteral("download"),
                                  tr3(QStringLiteral("내보내기"), QStringLiteral("エクスポート"), QStringLiteral("Export")),
                                  CompactKind::outlined, actions);
    _restore = compactActionButton(QStringLiteral("deleted_group_restore"), QStringLiteral("restore"),
                                   tr3(QStringLiteral("복원"), QStringLiteral("復元"), QStringLiteral("Restore")), CompactKind::outlined,
                                   actions);
    _purge = compactActionButton(QStringLiteral("deleted_group_purge"), QStringLiteral("delete_forever"),
                                 tr3(QStringLiteral("즉시 완전삭제"), QStringLiteral("今すぐ完全削除"), QStringLiteral("Delete permanently now")),
                                 CompactKind::dangerText, actions);
    for (QPushButton* button : {_export, _restore, _purge}) flow->addWidget(button);
    column->addWidget(actions);

    // The clicked signal cannot wait for a coroutine, so each task is handed to fireAndForget with
    // this tile's log tag.
    connect(_export, &QPushButton::clicked, this, [this] { fireAndForget(exportWorkbook(), kDeletedTileLogTag); });
    connect(_restore, &QPushButton::clicked, this, [this] { fireAndForget(restore(), kDeletedTileLogTag); });
    connect(_purge, &QPushButton::clicked, this, [this] { fireAndForget(permanentlyDelete(), kDeletedTileLogTag); });
}

QCoro::Task<void> DeletedSharedLedgerGroupTile::exportWorkbook() {
    // One export at a time; a deleted group's workbook keeps its deleted rows.
    if (!_export->isEnabled()) co_return;
    _export->setEnabled(false);
    // Watches the tile across the wait: if it is destroyed meanwhile, its child button is gone
    // too, and self reads null.
    QPointer<DeletedSharedLedgerGroupTile> self(this);
    QPushButton* button = _export;
    co_await exportSharedLedgerFlow(this, _container, _group.id, _group.name, /*includeDeleted=*/true);
    if (self) button->setEnabled(true);
}

// The day is that of the user's time zone: 16:00 UTC on 5 March 2024 is 6 March in Seoul and reads
// "2024. 3. 6." in Korean.
QString DeletedSharedLedgerGroupTile::formatDate(const Instant& time) {
    // Qt has no medium date format per language; these are the usual ones.
    return formatInterfaceDate(time.toLocal().toDateTime().date(),
                               {QStringLiteral("yyyy. M. d."), QStringLiteral("yyyy/MM/dd"), QStringLiteral("MMM d, yyyy")});
}

// The number's place differs by language, so each text is put together by itself: 7 gives "7일 남음",
// "残り7日" or "7 days left".
QString DeletedSharedLedgerGroupTile::daysLeftText(int days) {
    const QString number = QString::number(days);
    return tr3(number + QStringLiteral("일 남음"), QStringLiteral("残り") + number + QStringLiteral("日"), number + QStringLiteral(" days left"));
}

// Nothing is called until the user confirms: this only prepares the question and both outcome
// texts, and confirmAndRun does the rest with the repository method given as a pointer.
QCoro::Task<void> DeletedSharedLedgerGroupTile::restore() {
    const QString name = _group.name;
    // Built before the wait: g++ 12 destroys temporaries of an awaited call twice.
    ConfirmOverlay::Question question{
        QStringLiteral("deleted_group_restore_dialog"), tr3(QStringLiteral("복원"), QStringLiteral("復元"), QStringLiteral("Restore")),
        tr3(name + QStringLiteral(" 별도 가계부를 복원할까요?"), name + QStringLiteral(" サブ家計簿を復元しますか？"),
            QStringLiteral("Restore ") + name + QLatin1Char('?')),
        tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
        tr3(QStringLiteral("복원"), QStringLiteral("復元"), QStringLiteral("Restore")), AppColors::primary};
    // Failure text first, then success; handleActionResult picks one by name, so a swap here would
    // report the wrong outcome.
    ActionTexts texts{tr3(QStringLiteral("별도 가계부를 복원하지 못했어요."), QStringLiteral("サブ家計簿を復元できませんでした。"),
                          QStringLiteral("Could not restore the separate ledger.")),
                      tr3(QStringLiteral("별도 가계부를 복원했어요."), QStringLiteral("サブ家計簿を復元しました。"),
                          QStringLiteral("Separate ledger restored."))};
    co_await confirmAndRun(std::move(question), &SharedLedgerRepository::restoreDeletedGroup, std::move(texts));
}

QCoro::Task<void> DeletedSharedLedgerGroupTile::permanentlyDelete() {
    const QString name = _group.name;
    // Serves as the dialog's title and as its confirm button, so that the button names the act.
    const QString title = tr3(QStringLiteral("즉시 완전삭제"), QStringLiteral("今すぐ完全削除"), QStringLiteral("Delete permanently now"));
    ConfirmOverlay::Question question{
        QStringLiteral("deleted_group_purge_dialog"), title,
        tr3(name + QStringLiteral(" 별도 가계부를 즉시 완전삭제할까요? 이 작업은 되돌릴 수 없어요."),
            name + QStringLiteral(" サブ家計簿を今すぐ完全削除しますか？この操作は元に戻せません。"),
            QStringLiteral("Permanently delete ") + name + QStringLiteral(" now? This cannot be undone.")),
        tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")), title, AppColors::danger};
    ActionTexts texts{tr3(QStringLiteral("별도 가계부를 완전삭제하지 못했어요."), QStringLiteral("サブ家計簿を完全削除できませんでした。"),
                          QStringLiteral("Could not permanently delete the separate ledger.")),
                      tr3(QStringLiteral("별도 가계부를 완전삭제했어요."), QStringLiteral("サブ家計簿を完全削除しました。"),
                          QStringLiteral("Separate ledger permanently deleted."))};
    co_await confirmAndRun(std::move(question), &SharedLedgerRepository::permanentlyDeleteGroup, std::move(texts));
}

// The question and texts come by value, so they live in the coroutine's own frame through the
// waits, whatever happens to the tile or the caller.
QCoro::Task<void> DeletedSharedLedgerGroupTile::confirmAndRun(ConfirmOverlay::Question question, GroupCall call, ActionTexts texts) {
    // One flag for restore and permanent delete: while either waits for an answer or the backend,
    // a click on the other does nothing.
    if (_busy) co_return;
    QPointer<DeletedSharedLedgerGroupTile> self(this);
    // Set before the question opens, otherwise a second click could open another dialog.
    _busy = true;
    const bool confirmed = co_await ConfirmOverlay::ask(this, std::move(question));
    // The tile went away while the question was open: _busy went with it, and the repository is
    // not called, even if the answer was yes.
    if (!self) co_return;
    if (!confirmed) {
        // Without this the two buttons would stay dead after a cancel.
        _busy = false;
        co_return;
    }
    // This local shared pointer keeps the repository alive until the call has finished, even if
    // the tile goes first.
    const std::shared_ptr<SharedLedgerRepository> repository = _container.read(sharedLedgerRepositoryProvider);
    // Copied into the frame, as _group belongs to a tile that may be destroyed while the call
    // runs.
    const QString groupId = _group.id;
    const Result<void> answered = co_await (repository.get()->*call)(groupId);
    // Closed meanwhile: the call has finished, but nothing is shown or reloaded.
    if (!self) co_return;
    // Freed on failure too, so the user can try again.
    _busy = false;
    handleActionResult(answered.isSuccess(), texts);
}

void DeletedSharedLedgerGroupTile::handleActionResult(bool succeeded, const ActionTexts& texts) {
    // The failure's own words never reach the user; the list stays as it is.
    if (!succeeded) {
        showSharedLedgerOutcome(this, {texts.failure, false});
        return;
    }
    // The reload rebuilds the list; this tile goes on the next turn, so it still shows the message.
    _container.invalidate(deletedSharedLedgerGroupsProvider);
    // Both actions come through here, so a permanent delete also makes the access state evaluate
    // again, not just a restore.
    _container.invalidate(sharedLedgerAccessProvider);
    showSharedLedgerOutcome(this, {texts.success, true});
}

}  // namespace quillet
