/*
 * Stands in for the shared-ledger stores with two in-memory repositories, one for incomes and one
 * for their categories, which tests fill and inspect through public members. A call that can be
 * held first waits at its gate, then looks for a configured failure, then checks its arguments,
 * and only then touches the data. Deleted incomes stay in the map with deletedAt set, so lookups
 * have to filter them out, whereas deleted categories are removed outright. Several of the plain
 * reads skip the gate, the failure map or both.
 */
#pragma once

#include "features/shared_ledger/domain/shared_income_repository.h"
#include "support/held_calls.h"

#include <QMap>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <map>

namespace quillet::test {

// The incomes of shared ledgers held in memory until the shared-ledger data
// exists, refusing as that store does with its exact texts. A call fails
// with `failures["deleteIncome:g1"]` (the call for one group) or
// `failures["deleteIncome"]` when set; `held` keeps calls waiting.
class InMemorySharedIncomes : public SharedIncomeRepository {
public:
    // Keyed by local id and so walked in ascending id order, which the suggestions and the order
    // of getIncomes build on.
    std::map<qint64, SharedIncome> rows;
    QMap<QString, QString> failures;
    // The live category ids of each group; a group without an entry takes any.
    QMap<QString, QStringList> categoryIds;
    // Filled once the gate opens but before failures and validation are looked at, so it also
    // holds refused incomes, with their ids still untrimmed.
    QList<SharedIncome> saved;  // what saveIncome and saveMovedIncome were given
    HeldCalls held;

    // Replaces any id the caller set, but keeps a cloud id that is already there. It does not look
    // for an existing row with that cloud id; the save methods do so before they come here.
    qint64 add(SharedIncome row) {
        row.id = _nextId++;
        if (!row.cloudId) row.cloudId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        rows[*row.id] = row;
        return *row.id;
    }
    // The pointer leads into the map. It survives later inserts, since map nodes do not move, but
    // not the erasing of its row.
    const SharedIncome* live(const QString& groupId, const QString& cloudId) const {
        for (const auto& [id, row] : rows)
            if (row.groupId == groupId && row.cloudId == cloudId && !row.deletedAt) return &row;
        return nullptr;
    }
    int liveCount() const {
        int count = 0;
        for (const auto& [id, row] : rows) count += row.deletedAt ? 0 : 1;
        return count;
    }
    // Reads the tally kept by the gate, so a method that does not wait there, such as getIncomes,
    // leaves no trace in it.
    int calls(const QString& call) const { return held.calls.value(call); }

    QCoro::Task<Result<std::optional<SharedIncome>>> getById(QString groupId, qint64 localId) override {
        HeldCalls::Awaiter gate = held.wait(QStringLiteral("getById"));
        co_await gate;
        // Looked up after the gate, so a failure set while the call is held still takes effect.
        if (const std::optional<QString> failure = failureOf(QStringLiteral("getById"), groupId)) co_return Failure(*failure);
        if (groupId.trimmed().isEmpty()) co_return Failure(QStringLiteral("Shared group id is required"));
        const auto found = rows.find(localId);
        // An unknown id, a row of another group and a deleted row all give a success without a
        // value, not a failure.
        if (found == rows.end() || found->second.groupId != groupId || found->second.deletedAt) co_return none();
        co_return Success<std::optional<SharedIncome>>{found->second};
    }
    QCoro::Task<Result<std::optional<SharedIncome>>> getByCloudId(QString cloudId, QString groupId) override {
        HeldCalls::Awaiter gate = held.wait(QStringLiteral("getByCloudId"));
        co_await gate;
        // The failure key uses the group id as it was passed, before the trimming below.
        if (const std::optional<QString> failure = failureOf(QStringLiteral("getByCloudId"), groupId)) co_return Failure(*failure);
        cloudId = cloudId.trimmed();
        groupId = groupId.trimmed();
        if (cloudId.isEmpty() || groupId.isEmpty()) co_return Failure(QStringLiteral("Shared income id is required"));
        const SharedIncome* row = live(groupId, cloudId);
        if (!row) co_return none();
        // Hands out a copy, so later changes to the stored row do not reach the caller.
        co_return Success<std::optional<SharedIncome>>{*row};
    }
    QCoro::Task<Result<qint64>> saveIncome(SharedIncome income) override {
        HeldCalls::Awaiter gate = held.wait(QStringLiteral("saveIncome"));
        co_await gate;
        saved.append(income);
        if (const std::optional<QString> failure = failureOf(QStringLiteral("saveIncome"), income.groupId)) co_return Failure(*failure);
        if (const std::optional<QString> refused = validate(income)) co_return Failure(*refused);
        // Either id makes this an update, so an unknown cloud id is refused here rather than
        // inserted. Inserting under a given cloud id is what saveMovedIncome does.
        if (income.id || income.cloudId) {
            // The local id is tried first, and the cloud id within the group is the fallback. With
            // row 500 stored under cloud id "c", an income with id 999 and cloud id "c" in the
            // same group still updates row 500.
            auto found = income.id ? rows.find(*income.id) : rows.end();
            if (found == rows.end() && income.cloudId)
                for (auto it = rows.begin(); it != rows.end(); ++it)
                    if (it->second.cloudId == income.cloudId && it->second.groupId == income.groupId) found = it;
            if (found == rows.end() || found->second.deletedAt) co_return Failure(QStringLiteral("Shared income not found"));
            // The stored row keeps its identity and creation time whatever the caller sent. These
            // have to be copied before the assignment below overwrites the row.
            income.id = found->first;
            income.cloudId = found->second.cloudId;
            income.createdAt = found->second.createdAt;
            found->second = income;
            co_return Success<qint64>{*income.id};
        }
        co_return Success<qint64>{add(income)};
    }
    QCoro::Task<Result<qint64>> saveMovedIncome(SharedIncome income) override {
        HeldCalls::Awaiter gate = held.wait(QStringLiteral("saveMovedIncome"));
        co_await gate;
        saved.append(income);
        if (const std::optional<QString> failure = failureOf(QStringLiteral("saveMovedIncome"), income.groupId)) co_return Failure(*failure);
        if (const std::optional<QString> refused = validate(income)) co_return Failure(*refused);
        // Keyed by group and cloud id: a retried move rewrites the same row.
        for (auto& [id, row] : rows) {
            // Deleted rows are not skipped, so a move back into a group reuses the old row and
            // takes over the deletedAt of the incoming income. Unlike in saveIncome, the creation
            // time comes from the incoming income too.
            if (row.groupId != income.groupId || row.cloudId != income.cloudId) continue;
            income.id = id;
            row = income;
            co_return Success<qint64>{id};
        }
        co_return Success<qint64>{add(income)};
    }
    QCoro::Task<Result<void>> deleteIncome(QString groupId, qint64 localId) override {
        HeldCalls::Awaiter gate = held.wait(QStringLiteral("deleteIncome"));
        co_await gate;
        if (const std::optional<QString> failure = failureOf(QStringLiteral("deleteIncome"), groupId)) co_return Failure(*failure);
        if (groupId.isEmpty()) co_return Failure(QStringLiteral("Shared group id is required"));
        auto found = rows.find(localId);
        if (found == rows.end() || found->second.groupId != groupId || found->second.deletedAt)
            co_return Failure(QStringLiteral("Shared income not found"));
        // The row is only marked: the checks test whether deletedAt is set and not what it holds,
        // so a fixed instant will do. A second delete of the same row then fails as not found.
        found->second.deletedAt = Instant::fromMillisecondsSinceEpoch(1);
        co_return ok();
    }
    QCoro::Task<QStringList> suggestSources(QString groupId, QString query) override {
        QStringList found;
        // A blank query returns nothing; without this check an empty one would match every source,
        // since each string contains the empty string.
        if (groupId.trimmed().isEmpty() || query.trimmed().isEmpty()) co_return found;
        for (const auto& [id, row] : rows)
            if (row.groupId == groupId && !row.deletedAt && row.source && row.source->contains(query) && !found.contains(*row.source))
                found.append(*row.source);
        // At most five distinct sources, those of the lowest row ids first. The match is
        // case-sensitive.
        co_return found.mid(0, 5);
    }

    QCoro::Task<Result<QList<SharedIncome>>> getIncomes(QString groupId, std::optional<QDate> startDate,
                                                        std::optional<QDate> endDate) override {
        if (const std::optional<QString> failure = failureOf(QStringLiteral("getIncomes"), groupId)) co_return Failure(*failure);
        QList<SharedIncome> found;
        for (const auto& [id, row] : rows) {
            const QDate day = row.dateTime().date();
            // Both bounds are inclusive and compare calendar days, and a bound that is absent
            // leaves its side open.
            if (row.groupId != groupId || row.deletedAt || (startDate && day < *startDate) || (endDate && day > *endDate)) continue;
            // Prepending while walking up the ids puts the highest id first, and the stable sort
            // below keeps that order within equal dates. If 500 and 501 share a date and 502 is
            // earlier, the list starts as 502, 501, 500 and ends as 501, 500, 502.
            found.prepend(row);
        }
        std::stable_sort(found.begin(), found.end(), [](const SharedIncome& a, const SharedIncome& b) { return a.date > b.date; });
        co_return Success<QList<SharedIncome>>{found};
    }
    QCoro::Task<Result<bool>> hasAnyIncome(QString groupId) override {
        for (const auto& [id, row] : rows)
            if (row.groupId == groupId && !row.deletedAt) co_return Success<bool>{true};
        co_return Success<bool>{false};
    }
    QCoro::Task<Result<std::optional<QDateTime>>> getEarliestIncomeDate(QString groupId) override {
        std::optional<QDateTime> earliest;
        for (const auto& [id, row] : rows)
            if (row.groupId == groupId && !row.deletedAt && (!earliest || row.dateTime() < *earliest)) earliest = row.dateTime();
        // A group without live incomes gives a success holding no date.
        co_return Success<std::optional<QDateTime>>{earliest};
    }
    QCoro::Task<Result<int>> countByCategoryId(QString categoryId, QString groupId) override {
        int count = 0;
        for (const auto& [id, row] : rows)
            count += row.groupId == groupId && !row.deletedAt && row.sharedIncomeCategoryId == categoryId ? 1 : 0;
        co_return Success<int>{count};
    }

private:
    static Success<std::optional<SharedIncome>> none() { return {std::nullopt}; }
    // The entry for one group wins over the general one: with both "deleteIncome:g1" and
    // "deleteIncome" set, g1 gets the first text and other groups the second. Entries are not used
    // up, so calls keep failing until the test removes them.
    std::optional<QString> failureOf(const QString& call, const QString& groupId) const {
        const QString forGroup = call + QLatin1Char(':') + groupId;
        if (failures.contains(forGroup)) return failures.value(forGroup);
        if (failures.contains(call)) return failures.value(call);
        return std::nullopt;
    }
    // Takes the income by reference because it also trims both ids in place, so the callers match
    // and store the trimmed values. The first broken rule decides the text returned.
    std::optional<QString> validate(SharedIncome& income) const {
        income.groupId = income.groupId.trimmed();
        income.createdByUserId = income.createdByUserId.trimmed();
        if (income.groupId.isEmpty()) return QStringLiteral("Shared group id is required");
        if (income.createdByUserId.isEmpty()) return QStringLiteral("Shared income creator is required");
        // Has to come before the sign check: NaN <= 0 is false, so NaN would pass that one, and so
        // would positive infinity.
        if (!std::isfinite(income.amount)) return QStringLiteral("Shared income amount is invalid");
        if (income.amount <= 0) return QStringLiteral("Shared income amount must be positive");
        // A group whose entry is an empty list refuses every category, unlike a group with no
        // entry.
        if (income.sharedIncomeCategoryId && categoryIds.contains(income.groupId) &&
            !categoryIds.value(income.groupId).contains(*income.sharedIncomeCategoryId))
            return QStringLiteral("Shared income category not found");
        return std::nullopt;
    }

    // Goes up by one with each add, so ids run 500, 501 and so on, and are not reused after a
    // delete.
    qint64 _nextId = 500;
};

// The income categories of shared ledgers in memory, with the shared
// store's refusals; remembers what each seeding was given.
class InMemorySharedIncomeCategories : public SharedIncomeCategoryRepository {
public:
    // The presence of a key counts as seeded, even with an empty list, so a group whose categories
    // were all deleted is not seeded again.
    QMap<QString, QList<SharedIncomeCategory>> groups;
    QMap<QString, QString> failures;  // by call name
    struct Seeding {
        std::optional<QString> userId;
        QString groupId;
        QStringList seedNames;
    };
    // One entry for each call that passed the gate, including calls that then fail and calls that
    // find the group already seeded.
    QList<Seeding> seedings;
    HeldCalls held;

    void addNamed(const QString& groupId, const QString& id, const QString& name, bool isSeed = false) {
        SharedIncomeCategory category;
        category.id = id;
        category.groupId = groupId;
        category.name = name;
        // The current size serves as the next position: 0 for the first category of a group, 1 for
        // the second.
        category.sortOrder = int(groups[groupId].size());
        category.isSeed = isSeed;
        groups[groupId].append(category);
    }

    QCoro::Task<Result<QList<SharedIncomeCategory>>> ensureSeedCategories(std::optional<QString> userId, QString groupId,
                                                                         QList<DefaultCategory> seeds) override {
        HeldCalls::Awaiter gate = held.wait(QStringLiteral("ensureSeedCategories"));
        co_await gate;
        Seeding seeding{userId, groupId, {}};
        for (const DefaultCategory& seed : seeds) seeding.seedNames << seed.name;
        seedings.append(seeding);
        if (failures.contains(QStringLiteral("ensureSeedCategories")))
            co_return Failure(failures.value(QStringLiteral("ensureSeedCategories")));
        if (groupId.isEmpty()) co_return Failure(QStringLiteral("Shared group id is required"));
        // Seeds only a group that has no entry yet, so repeated calls return the existing list
        // unchanged.
        if (!groups.contains(groupId))
            for (const DefaultCategory& seed : seeds) addNamed(groupId, seed.id, seed.name, true);
        co_return Success<QList<SharedIncomeCategory>>{groups.value(groupId)};
    }
    QCoro::Task<Result<SharedIncomeCategory>> addCategory(QString groupId, QString name) override {
        HeldCalls::Awaiter gate = held.wait(QStringLiteral("addCategory"));
        co_await gate;
        if (failures.contains(QStringLiteral("addCategory"))) co_return Failure(failures.value(QStringLiteral("addCategory")));
        groupId = groupId.trimmed();
        name = name.trimmed();
        if (groupId.isEmpty()) co_return Failure(QStringLiteral("Shared group id is required"));
        // Applied after trimming, and size() counts UTF-16 units: 20 pass and 21 are refused.
        if (name.isEmpty() || name.size() > 20) co_return Failure(QStringLiteral("Invalid shared income category name"));
        // Names are compared exactly, so two that differ only in case can stand side by side.
        for (const SharedIncomeCategory& category : groups.value(groupId))
            if (category.name == name) co_return Failure(QStringLiteral("Duplicate shared income category name"));
        addNamed(groupId, QUuid::createUuid().toString(QUuid::WithoutBraces), name);
        // The category just appended is the last one, so this returns it with the id and sort
        // order it was given.
        co_return Success<SharedIncomeCategory>{groups[groupId].last()};
    }
    QCoro::Task<Result<QList<SharedIncomeCategory>>> getCategories(QString groupId, bool) override {
        if (failures.contains(QStringLiteral("getCategories"))) co_return Failure(failures.value(QStringLiteral("getCategories")));
        // An unknown group gives an empty list, and value() does not create an entry that would
        // later pass for a seeded group.
        co_return Success<QList<SharedIncomeCategory>>{groups.value(groupId)};
    }
    QCoro::Task<Result<SharedIncomeCategory>> renameCategory(QString categoryId, QString groupId, QString newName) override {
        // Iterates by reference, so the new name lands in the stored category and not in a copy.
        for (SharedIncomeCategory& category : groups[groupId])
            if (category.id == categoryId) {
                category.name = newName.trimmed();
                co_return Success<SharedIncomeCategory>{category};
            }
        co_return Failure(QStringLiteral("Shared income category not found"));
    }
    QCoro::Task<Result<void>> deleteCategory(QString categoryId, QString groupId) override {
        QList<SharedIncomeCategory>& list = groups[groupId];
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].id == categoryId) {
                // Returning straight after the removal matters, since the indexes behind it have
                // shifted.
                list.removeAt(i);
                co_return ok();
            }
        co_return Failure(QStringLiteral("Shared income category not found"));
    }
    QCoro::Task<QHash<QString, QString>> getCategoryNamesIncludingDeleted(QString groupId) override {
        QHash<QString, QString> names;
        for (const SharedIncomeCategory& category : groups.value(groupId)) names.insert(category.id, category.name);
        co_return names;
    }
};

}  // namespace quillet::test
