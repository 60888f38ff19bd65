#pragma once

#include "features/batch/domain/batch_image_item.h"
#include "features/shared_ledger/domain/shared_category.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "l10n/app_language.h"
#include "models/parsed_expense_data.h"
#include "platform/state/provider.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ProviderContainer;
class SharedExpenseRepository;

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

// What a shared save reaches: the user's shared-ledger access, the
// signed-in user, a group's categories fresh from the backend and the
// shared expense store.
struct SharedQueueSavePorts {
    std::function<QCoro::Task<SharedLedgerAccess>()> access;
    std::function<std::optional<QString>()> currentUserId;
    std::function<QCoro::Task<QList<SharedCategory>>(QString groupId)> categories;  // throws when not loaded
    std::shared_ptr<SharedExpenseRepository> repository;

    // The application's providers of the container.
    static SharedQueueSavePorts fromContainer(ProviderContainer& container);
};

// The ports of the container's shared-ledger data.
extern const Provider<SharedQueueSavePorts> sharedQueueSavePortsProvider;

// Saving a queue item whose ledger scope is "shared" into its group.
class SharedQueueSaveFlow {
public:
    // Stores the item's expense in its group; throws SharedQueueSaveError
    // with a text of `language` when it cannot (no access or user, not one
    // of the user's groups, no category, a refused write).
    static QCoro::Task<void> save(qint64 timestamp, BatchImageItem item, AppLanguage language, QString missingStoreText,
                                  ParsedExpenseData parsed, SharedQueueSavePorts ports);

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
