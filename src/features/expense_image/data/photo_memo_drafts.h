#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quillet {

class ExpenseAttachmentStore;
class ProviderContainer;

// What committing the draft photo memos of a saved expense did.
struct PhotoMemoCommitResult {
    QStringList attached;
    QStringList failed;  // kept as files and as drafts; the user is told
    bool hasFailures() const { return !failed.isEmpty(); }
};

// The photo memos picked while an expense is still being entered: bare file
// names in the receipts folder that the entry screen owns until the expense
// is saved (then they become its attachments) or abandoned (then the files go).
class PhotoMemoDrafts {
public:
    const QStringList& names() const { return _names; }
    // The list the attachment section hands back after an add or a removal.
    void replace(QStringList names) { _names = std::move(names); }
    bool isCommitted() const { return _committed; }
    // A commit through commitTo began: from now on closing deletes nothing.
    void markCommitStarted() { _committed = true; }

    // Hands the drafts, in order, to the attachment store of the ledger as
    // memos of the saved expense. One that fails does not stop the others
    // and stays in the list with its file, so nothing is lost; without a
    // cloud id every draft stays. From then on closing deletes nothing.
    QCoro::Task<PhotoMemoCommitResult> commit(ProviderContainer& container, LedgerRef ledger,
                                              std::optional<QString> expenseCloudId);
    // The entry was closed without saving: deletes every draft file (errors
    // ignored) unless the drafts were committed.
    void discardUnlessCommitted();

    // The same work on a given store, for callers that hold one.
    static QCoro::Task<PhotoMemoCommitResult> commitTo(ExpenseAttachmentStore& store, bool sharedLedger,
                                                       std::optional<QString> expenseCloudId, QStringList names);
    // Deletes the receipts-folder files of the names; errors ignored.
    static void deleteFiles(const QStringList& names);

private:
    QStringList _names;
    bool _committed = false;
};

}  // namespace quillet
