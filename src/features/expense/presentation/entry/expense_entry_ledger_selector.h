#pragma once

#include "features/expense/presentation/entry/shared_entry_host.h"
#include "models/category.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;

namespace quillet {

struct SharedLedgerGroup;

// The ledger panel of the entry screens: the title, the main ledger and then
// every group, the current one bold and checked. A row's click calls `onPick`
// with its ledger.
QWidget* buildEntryLedgerPanel(QWidget* parent, const QString& objectName, const LedgerRef& current, const QString& personalName,
                               const QList<SharedLedgerGroup>& groups, const std::function<void(const LedgerRef&)>& onPick);

class EntryFieldRow;
class ExpenseEntryLedgerMoves;
class SharedExpenseEntrySession;

// The form's first row: the ledger the entry goes to, with a lock when the
// edited expense cannot move at all.
class EntryLedgerField : public QWidget {
public:
    explicit EntryLedgerField(QWidget* parent = nullptr);

    EntryFieldRow* row() const { return _row; }
    void render(const QString& ledgerName, bool shared, bool locked, bool active);

private:
    EntryFieldRow* _row;
    QLabel* _icon;
    QLabel* _name;
    QLabel* _lock;
};

// The ledger step of the entry screen: its panel (the main ledger and every
// known group) and what a pick does to the form. A pick of another ledger
// clears the payment method and the fixed-expense flag and carries the
// category over: the one last chosen in that ledger, else the category of
// the same name there; when there is none the category step opens. For an
// edited expense the move policy is asked first; a refused move changes
// nothing and shows why.
class ExpenseEntryLedgerSelector {
public:
    ExpenseEntryLedgerSelector(SharedEntryHost& host, SharedExpenseEntrySession& session, ExpenseEntryLedgerMoves& moves);

    QWidget* buildPanel(QWidget* parent);
    // The ledger row's tap: the lock's reason, else the ledger step.
    void onFieldTapped();

    QCoro::Task<void> onPicked(LedgerRef ledger);
    QCoro::Task<void> onSelected(LedgerRef target);
    // The id of the target ledger's category named exactly as the current
    // one; none when there is no such category or the names cannot be read.
    QCoro::Task<std::optional<QString>> matchCategoryByName(QString categoryId, LedgerRef current,
                                                            QList<Category> personalCategories, LedgerRef target);

private:
    void send(ExpenseEntryIntent intent);

    SharedEntryHost& _host;
    SharedExpenseEntrySession& _session;
    ExpenseEntryLedgerMoves& _moves;
};

}  // namespace quillet
