#pragma once

#include "base/result.h"
#include "features/shared_ledger/domain/deleted_shared_ledger_group.h"
#include "widgets/confirm_overlay.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QPushButton;

namespace quillet {

class ProviderContainer;
class SharedLedgerRepository;

// One deleted group of the archive: its dates, the days left before the
// purge, and Export, Restore and Delete permanently now. The backend decides
// who may restore or purge; the tile reports its answer.
class DeletedSharedLedgerGroupTile : public QWidget {
    Q_OBJECT
public:
    DeletedSharedLedgerGroupTile(ProviderContainer& container, DeletedSharedLedgerGroup group, QWidget* parent = nullptr);

    const DeletedSharedLedgerGroup& group() const { return _group; }
    QPushButton* exportButton() const { return _export; }
    QPushButton* restoreButton() const { return _restore; }
    QPushButton* purgeButton() const { return _purge; }

    // The date as the archive shows it: local time, the medium date pattern of the language.
    static QString formatDate(const Instant& time);
    // "30일 남음" / "残り30日" / "30 days left".
    static QString daysLeftText(int days);

    // Saves the group's workbook, deleted rows included, where the user picks.
    QCoro::Task<void> exportWorkbook();
    QCoro::Task<void> restore();
    QCoro::Task<void> permanentlyDelete();

private:
    struct ActionTexts {
        QString failure;
        QString success;
    };
    using GroupCall = QCoro::Task<Result<void>> (SharedLedgerRepository::*)(QString groupId);
    // Asks, then calls the repository with the group's id, then reports.
    QCoro::Task<void> confirmAndRun(ConfirmOverlay::Question question, GroupCall call, ActionTexts texts);
    void handleActionResult(bool succeeded, const ActionTexts& texts);

    ProviderContainer& _container;
    DeletedSharedLedgerGroup _group;
    QPushButton* _export = nullptr;
    QPushButton* _restore = nullptr;
    QPushButton* _purge = nullptr;
    bool _busy = false;
};

}  // namespace quillet
