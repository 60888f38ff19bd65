#pragma once

#include "features/income/domain/income_repository.h"

namespace quillet {

// Reads the personal `incomes` table of the local database and deletes from
// it. Saving waits for the income store: until then every save fails with a
// clear message, so that callers report the income as not saved instead of
// losing it.
class IncomeRepositoryImpl final : public IncomeRepository {
public:
    Result<QString> save(const Income& income) override;
    Result<QList<Income>> getByMonth(int year, int month) override;
    Result<QList<Income>> search(const QDateTime& start, const QDateTime& end, const std::optional<QString>& query,
                                 const std::optional<QStringList>& categoryIds) override;
    Result<void> remove(const QString& id) override;
};

}  // namespace quillet
