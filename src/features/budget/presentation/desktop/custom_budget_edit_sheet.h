#pragma once

#include "features/budget/presentation/custom_budget_edit_form.h"
#include "models/category.h"

#include <QWidget>
#include <QList>
#include <QMap>

#include <optional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QToolButton;
class QVariantAnimation;

namespace quillet {

class CustomBudgetShakeSection;

// The page on which a custom budget is created, edited or deleted. It writes
// nothing: it checks the form and closes with a result that the opener turns
// into a store call. Leaving with unsaved input asks first.
class CustomBudgetEditSheet : public QWidget {
    Q_OBJECT
public:
    CustomBudgetEditSheet(QList<Category> categories, std::optional<CustomBudgetEntity> existing,
                          QWidget* parent = nullptr);
    ~CustomBudgetEditSheet() override;

    // Opens the sheet as a full page on the navigator of `parent` (a window
    // of its own where there is none). The result it closed with; none when
    // it was left without saving or deleting, or the page went away.
    static QCoro::Task<std::optional<CustomBudgetEditResult>> ask(QWidget* parent, QList<Category> categories,
                                                                   std::optional<CustomBudgetEntity> existing);

    const CustomBudgetEditForm& form() const { return _form; }
    const std::optional<CustomBudgetEditResult>& result() const { return _result; }
    std::optional<CustomBudgetEditField> shakingField() const { return _shakingField; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    bool isBusy() const { return _busy; }
    bool isFinished() const { return _finished; }
    bool hasUnsavedChanges() const { return _form.snapshot() != _initialSnapshot; }

    // The Save button, the delete icon and every request to leave the page.
    void save();
    void requestDelete();
    void requestClose();
    // What the date pickers apply.
    void setStartDate(QDate date);
    void setEndDate(QDate date);

signals:
    // The sheet is done: saved, deleted or left.
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildNameRow();
    QWidget* buildAmountField();
    QWidget* buildCategorySelector(const QList<Category>& categories);
    QWidget* buildPeriodSelector();
    QWidget* buildPeriodDetails();
    QWidget* buildRolloverSwitch();
    void render();
    void renderIcon();
    void flagError(const CustomBudgetEditFlag& flag);
    void scrollToSection(QWidget* section);
    void pickIcon();
    void pickStartDate();
    void pickEndDate();
    QCoro::Task<void> runBusy(QCoro::Task<void> step);
    QCoro::Task<void> handleSave();
    QCoro::Task<void> handleDelete();
    QCoro::Task<void> handleClose();
    QCoro::Task<std::optional<CustomBudgetApplyMode>> askApplyMode();
    void finish();

    std::optional<CustomBudgetEntity> _existing;
    CustomBudgetEditForm _form;
    QString _initialSnapshot;
    std::optional<CustomBudgetEditField> _shakingField;
    std::optional<QString> _errorMessage;
    std::optional<CustomBudgetEditResult> _result;
    bool _busy = false;
    bool _closing = false;
    bool _finished = false;

    QScrollArea* _scroll = nullptr;
    QToolButton* _iconButton = nullptr;
    QLineEdit* _name = nullptr;
    QLineEdit* _amount = nullptr;
    QLineEdit* _interval = nullptr;
    QMap<QString, QPushButton*> _chips;
    QPushButton* _repeat = nullptr;
    QPushButton* _range = nullptr;
    QWidget* _recurringOptions = nullptr;
    QRadioButton* _monthly = nullptr;
    QRadioButton* _everyNDays = nullptr;
    QLabel* _monthlySubtitle = nullptr;
    QLabel* _intervalSubtitle = nullptr;
    QWidget* _intervalRow = nullptr;
    QLabel* _startDateValue = nullptr;
    QWidget* _endDateRow = nullptr;
    QLabel* _endDateValue = nullptr;
    QWidget* _rolloverRow = nullptr;
    QCheckBox* _rollover = nullptr;
    QLabel* _errorLabel = nullptr;
    QMap<CustomBudgetEditField, CustomBudgetShakeSection*> _sections;
    QVariantAnimation* _shake = nullptr;
    QVariantAnimation* _scrollToField = nullptr;
};

}  // namespace quillet
