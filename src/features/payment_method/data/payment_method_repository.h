#pragma once

#include "features/payment_method/data/payment_method_data_source.h"
#include "features/payment_method/domain/payment_method_store.h"

namespace quillet {

// The personal ledger's payment methods, in the local table. Failures carry
// Korean texts ("지출수단 저장 실패: " and the error); the writes and the two
// list reads are also reported to crash reporting.
class PaymentMethodRepository : public PaymentMethodStore {
public:
    static constexpr char kBlankNameMessage[] = "이름을 입력해주세요";

    explicit PaymentMethodRepository(PaymentMethodDataSource dataSource) : _dataSource(std::move(dataSource)) {}

    QCoro::Task<Result<QList<PaymentMethodEntity>>> getActive() override;
    QCoro::Task<Result<QList<PaymentMethodEntity>>> getAllIncludingDeleted() override;
    // The name trimmed, a target below 1 dropped, the start day put into
    // 1..31; placed after the active methods.
    QCoro::Task<Result<PaymentMethodEntity>> create(QString name, PaymentMethodType type, QStringList aliases,
                                                    std::optional<qint64> alertAmount, int alertStartDay) override;
    // A method that is not in the table is a failure, not a silent success.
    QCoro::Task<Result<PaymentMethodEntity>> update(PaymentMethodEntity method, bool clearAlertAmount) override;
    QCoro::Task<Result<void>> remove(QString id) override;
    QCoro::Task<Result<void>> reorder(QStringList ids) override;
    QCoro::Task<Result<int>> countReferencingExpenses(QString id) override;
    QCoro::Task<Result<double>> sumForMethod(QString id, QDateTime start, QDateTime end) override;
    bool supportsAlerts() const override { return true; }

private:
    PaymentMethodDataSource _dataSource;
};

// 1 to 31.
int clampPaymentMethodStartDay(int day);

}  // namespace quillet
