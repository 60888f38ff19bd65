#pragma once

#include "features/expense/domain/parsed_expense_data.h"
#include "features/shared_ledger/domain/shared_category.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "l10n/app_language.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace quillet {

// A queue item that cannot go into its shared ledger; the message is a user
// text in the current language, shown as the bulk save stops.
class SharedQueueSaveError : public std::runtime_error {
public:
    explicit SharedQueueSaveError(const QString& message)
        : std::runtime_error(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

// Saving a queue item whose ledger scope is "shared" into its group. The
// steps that pick the group and the category; the save itself comes with
// the queue page.
class SharedQueueSaveFlow {
public:
    // No ready shared-ledger access, or no signed-in user.
    static const Texts3& accountRequiredText();
    // The item's group is not one of the user's groups.
    static const Texts3& separateLedgerText();
    // The group's categories could not be loaded, or none fits.
    static const Texts3& categoriesUnavailableText();

    // The parsed group id (trimmed; the selected group when none is given)
    // when it is one of the user's groups; else none.
    static std::optional<QString> resolveGroupId(const ParsedExpenseData& parsed,
                                                 const SharedLedgerAccessReady& access);

    // The group the item is saved into, or SharedQueueSaveError with the
    // account text (access not ready) or the separate-ledger text (not one
    // of the user's groups).
    static QString requireGroupId(const SharedLedgerAccess& access, const ParsedExpenseData& parsed,
                                  AppLanguage language);

    // The first category of the parsed id (trimmed); without one, the first
    // of the parsed name (trimmed, when not empty); else none.
    static std::optional<SharedCategory> resolveCategory(const QList<SharedCategory>& categories,
                                                         const ParsedExpenseData& parsed);
};

}  // namespace quillet
