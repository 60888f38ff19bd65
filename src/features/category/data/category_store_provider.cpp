/*
 * Chooses the category store for a ledger. Without a group id it wires the personal store to the
 * category service, the expense links and the notifier; with one it asks the factory held by
 * another provider. That factory is the point of replacement: its default value builds a store
 * whose operations answer with a failure, so callers need no special case for it.
 */
#include "features/category/data/category_store_provider.h"

#include "core/currency/currency_provider.h"
#include "data/expense_database.h"
#include "features/category/data/personal_category_store.h"
#include "platform/state/provider_container.h"
#include "services/categories_notifier.h"
#include "services/category_service.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Stands for a shared ledger's store while shared ledgers are not on this machine.
class SharedCategoriesUnavailable : public CategoryStore {
public:
    QCoro::Task<Result<QList<Category>>> getAll(bool) override { co_return unavailable(); }
    QCoro::Task<Result<QList<Category>>> add(QString, QString) override { co_return unavailable(); }
    QCoro::Task<Result<QList<Category>>> update(QString, QString, QString) override { co_return unavailable(); }
    QCoro::Task<Result<QList<Category>>> updateBudget(QString, std::optional<qint64>) override {
        co_return unavailable();
    }
    QCoro::Task<Result<void>> reorder(QList<Category>) override { co_return unavailable(); }
    QCoro::Task<Result<QList<Category>>> remove(QString, QString) override { co_return unavailable(); }
    QCoro::Task<Result<int>> countLinkedExpenses(QString) override { co_return unavailable(); }
    // The task carries no result to fail with, so seeding simply does nothing.
    QCoro::Task<void> ensureSeeds() override { co_return; }
    QString ledgerScope() const override { return QStringLiteral("shared"); }

private:
    static Failure unavailable() { return Failure(QStringLiteral("Shared ledger categories are not available")); }
};

}  // namespace

const ValueProvider<SharedCategoryStoreFactory> sharedCategoryStoreFactoryProvider{
    [](Ref&) -> SharedCategoryStoreFactory {
        return [](ProviderContainer&, const QString&, const QList<DefaultCategory>&) {
            return std::make_shared<SharedCategoriesUnavailable>();
        };
    },
    QStringLiteral("sharedCategoryStoreFactoryProvider")};

const FamilyProvider<CategoryStore, LedgerRef> categoryStoreProvider{
    [](Ref& ref, const LedgerRef& ledger) -> std::shared_ptr<CategoryStore> {
        if (!ledger.sharedGroupId) {
            // Read, not watched: a change of the notifier does not rebuild the store. The store
            // gets a raw pointer and does not keep the notifier alive.
            const std::shared_ptr<CategoriesNotifier> notifier = ref.read(categoriesProvider);
            return std::make_shared<PersonalCategoryStore>(CategoryService::instance(),
                                                           CategoryExpenseLinks(ExpenseDatabase::instance()),
                                                           notifier.get());
        }
        // Watched, so a new language or a newly installed factory builds the shared store again.
        const QLocale locale = ref.watch(appLocaleProvider);
        // Only the language counts: en_US and en_GB both give "en".
        const QString language = QLocale::languageToCode(locale.language());
        const SharedCategoryStoreFactory factory = ref.watch(sharedCategoryStoreFactoryProvider);
        return factory(ref.container(), *ledger.sharedGroupId, DefaultCategories::expenseCategories(language));
    },
    QStringLiteral("categoryStoreProvider")};

}  // namespace quillet
