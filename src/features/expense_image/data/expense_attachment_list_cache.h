#pragma once

#include "features/expense_image/domain/expense_attachment.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quillet {

// Every live photo memo of one ledger, by expense cloud id (oldest first).
using ExpenseAttachmentsByExpense = std::map<QString, QList<ExpenseAttachment>>;

// One lookup of a ledger's photo memos per data version, shared by every
// image strip of a list instead of one query per row. Lives as long as the
// process; a newer version replaces a ledger's lookup, an older one reuses it.
class ExpenseAttachmentListCache {
public:
    using Loader = std::function<QCoro::Task<ExpenseAttachmentsByExpense>()>;

    static ExpenseAttachmentListCache& instance();

    // The lookup for the ledger ("__personal__" for none or an empty id),
    // started with `loader` unless one for this version or a newer one is kept.
    // A failed lookup gives an empty map and is not kept.
    QFuture<ExpenseAttachmentsByExpense> forVersion(int version, const std::optional<QString>& groupId,
                                                    const Loader& loader);
    static QString ledgerKey(const std::optional<QString>& groupId);
    int lookupsStarted() const { return _started; }
    void clear();

private:
    struct Entry {
        int version = 0;
        QFuture<ExpenseAttachmentsByExpense> lookup;
    };
    QHash<QString, Entry> _entries;
    int _started = 0;
};

}  // namespace quillet
