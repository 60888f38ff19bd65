#pragma once

#include "features/expense/domain/expense_ledger_move_policy.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillet::shared_entry {

// The texts of the entry screen's shared-ledger side, in the current language.

// "Main ledger" for the personal ledger; else the group's name among
// `groups`, "Separate" when it is not there.
QString ledgerName(const LedgerRef& ledger, const QList<SharedLedgerGroup>& groups);

// The author/admin text when the backend refused the write for lack of
// rights; else `fallback`.
QString sharedWriteFailureText(const QString& failureMessage, const QString& fallback);
// The form's error line: the view model's conversion codes as sentences,
// any other message unchanged.
QString localizedErrorMessage(const QString& message);

QString accountRequiredText();
QString ledgerUnavailableText();
QString categoriesLoadFailedText();
// Asks a user who may manage the ledger to add categories; tells anybody
// else that there are none yet.
QString noCategoriesText(bool canManageContent);
QString loadFailedText();
QString saveFailedText();
QString deleteFailedText();
QString savedText();
QString photoAttachFailedText();
QString seriesDeletedText(int count);
QString authorLineText(const QString& name);

QString ledgerMoveBlockText(ExpenseLedgerMoveBlock block);
QString moveBlockedTitle();
QString moveConfirmTitle(const QString& target);
QString moveConfirmText(const QString& source, const QString& target);
QString movedText(const QString& target, bool imageLeftBehind);
// What a failed move shows; none for a move of the same expense already under way.
std::optional<QString> moveFailureText(const QString& failureMessage);

}  // namespace quillet::shared_entry
