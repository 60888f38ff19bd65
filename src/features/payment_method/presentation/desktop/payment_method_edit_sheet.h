#pragma once

#include "features/payment_method/presentation/payment_method_edit_form.h"
#include "models/payment_method_entity.h"

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillet {

class CurrencyConfig;

// The sheet in which a payment method is added or edited: name, type,
// aliases and, where the ledger keeps them, a spending target with its
// cycle start day. It only checks and returns the values.
class PaymentMethodEditSheet : public QDialog {
public:
    PaymentMethodEditSheet(const std::optional<PaymentMethodEntity>& existing, bool supportsAlerts,
                           const CurrencyConfig& currency, QWidget* parent = nullptr);

    // The values on Save; none on Cancel or when dismissed.
    static QCoro::Task<std::optional<PaymentMethodEditResult>> ask(QWidget* parent,
                                                                   std::optional<PaymentMethodEntity> existing,
                                                                   bool supportsAlerts, const CurrencyConfig& currency);
    const std::optional<PaymentMethodEditResult>& result() const { return _result; }

    void submit();
    void setStartDay(int day);
    int startDay() const { return _startDay; }

private:
    QWidget* buildTargetSection(const CurrencyConfig& currency);
    void setError(QLabel* line, const std::optional<QString>& text);
    void updateTargetVisibility();
    void pickStartDay();

    QLineEdit* _name = nullptr;
    QLabel* _nameError = nullptr;
    QButtonGroup* _types = nullptr;
    QLineEdit* _aliases = nullptr;
    QCheckBox* _alertEnabled = nullptr;
    QWidget* _targetDetails = nullptr;
    QLineEdit* _alert = nullptr;
    QLabel* _alertError = nullptr;
    QPushButton* _startDayRow = nullptr;
    QLabel* _startDayValue = nullptr;
    QLabel* _resetText = nullptr;
    int _startDay = 1;
    std::optional<PaymentMethodEditResult> _result;
};

}  // namespace quillet
