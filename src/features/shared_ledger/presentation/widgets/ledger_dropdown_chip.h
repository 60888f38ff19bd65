#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_ledger_group.h"

#include <QList>
#include <QToolButton>

#include <functional>

namespace quillet {

// A pill-shaped button named after the current ledger that opens a menu of
// ledgers: the main ledger, one entry per group in the order given, and
// "Add ledger" only when there is an add action. It reads no shared state:
// the caller hands in the ledgers and what a choice does.
class LedgerDropdownChip : public QToolButton {
    Q_OBJECT
public:
    using Select = std::function<void(const LedgerRef&)>;

    // Values the menu entries carry; a group's entry carries its id.
    static inline const QString kPersonalValue = QStringLiteral("__personal__");
    static inline const QString kAddValue = QStringLiteral("__add__");
    // The menu entry property that says whether the entry carries the check mark.
    static constexpr const char* kCheckedProperty = "ledgerChecked";

    LedgerDropdownChip(LedgerRef current, QList<SharedLedgerGroup> groups, Select onSelect,
                       std::function<void()> onAddLedger = {}, QWidget* parent = nullptr);

    void setLedgers(LedgerRef current, QList<SharedLedgerGroup> groups);
    const LedgerRef& current() const { return _current; }
    const QList<SharedLedgerGroup>& groups() const { return _groups; }
    // "Main ledger" without a group id; the name of the first group with the
    // current id; "Separate" for a group the list does not hold.
    static QString labelFor(const LedgerRef& current, const QList<SharedLedgerGroup>& groups);
    static QString personalLedgerName();
    QString label() const { return labelFor(_current, _groups); }
    // Runs a menu entry's value as choosing it would.
    void chooseValue(const QString& value);
    // Runs the selection as the menu entry of `ledger` would.
    void choose(const LedgerRef& ledger);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildMenu();

    LedgerRef _current;
    QList<SharedLedgerGroup> _groups;
    Select _onSelect;
    std::function<void()> _onAddLedger;
};

}  // namespace quillet
