/*
 * Publishes the category list to watching screens and mirrors it into CategoryService. A database
 * load and a list handed in by a store both replace the cache before they set the state, so a slot
 * run directly by stateChanged already finds the new names and icons.
 */
#include "services/categories_notifier.h"

#include "base/fire_and_forget.h"
#include "data/expense_database.h"
#include "services/category_service.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillet {

void CategoriesNotifier::setState(AsyncValue<QList<Category>> state) {
    _state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<void> CategoriesNotifier::refresh() {
    // The notifier may be destroyed during the await. QPointer then turns null, and both paths
    // test it before they touch members.
    QPointer<CategoriesNotifier> self(this);
    try {
        QList<Category> categories = co_await ExpenseDatabase::instance().getAllCategories();
        if (!self) co_return;
        CategoryService::replaceCache(categories);
        setState(AsyncValue<QList<Category>>::data(std::move(categories)));
    } catch (...) {
        if (self) setState(AsyncValue<QList<Category>>::failed(std::current_exception()));
    }
}

void CategoriesNotifier::updateCategories(const QList<Category>& categories) {
    CategoryService::replaceCache(categories);
    setState(AsyncValue<QList<Category>>::data(categories));
}

const Provider<CategoriesNotifier> categoriesProvider{
    [](Ref&) {
        auto notifier = std::make_shared<CategoriesNotifier>();
        fireAndForget(notifier->refresh(), QStringLiteral("CategoriesNotifier"));
        return notifier;
    },
    QStringLiteral("categoriesProvider")};

}  // namespace quillet
