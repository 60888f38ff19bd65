#pragma once

#include "features/expense/presentation/expense_entry_ui_state.h"
#include "features/payment_method/domain/payment_method_resolver.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "models/parsed_expense_data.h"
#include "platform/state/provider_container.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quillet {

class DesktopExpenseEntryScreen;
class DesktopEntryErrorBox;
class DesktopFieldButton;
class EntrySuggestionAnchor;
class ExpenseAttachmentSection;
class ExpenseImageSection;
class ExpenseOriginalTextSection;
class ProviderContainer;
class PurchaseItemEditor;

// Every field of the desktop entry form, rendered from the ready form state;
// each edit goes to the screen's form as an intent. In a read-only detail
// the controls look the same, and the first click into one switches the
// screen to editing.
class DesktopExpenseFormPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 600;

    DesktopExpenseFormPanel(ProviderContainer& container, DesktopExpenseEntryScreen& screen, QWidget* parent = nullptr);

    void render(const ExpenseEntryReady& form);
    // The start texts of an opened expense.
    void fillTexts(const QString& store, const QString& memo, const QString& amount);
    // Texts written by the screen (a read receipt), sending nothing.
    void setAmountText(const QString& text);
    // The field's text for an amount in the ledger's currency.
    QString amountText(double amount) const;
    void setStoreText(const QString& text);
    void setMemoText(const QString& text);
    void focusAmount();
    // Escape closes an open item form first.
    bool hideItemFormIfOpen();

    QLineEdit* amountField() const { return _amount; }
    QLabel* amountHint() const { return _amountHint; }
    bool hasRefusedAmount() const;
    QLineEdit* storeField() const { return _store; }
    QPlainTextEdit* memoField() const { return _memo; }
    QComboBox* categoryDropdown() const { return _category; }
    DesktopFieldButton* dateButton() const { return _dateButton; }
    DesktopFieldButton* timeButton() const { return _timeButton; }
    DesktopFieldButton* paymentMethodField() const { return _paymentMethod; }
    QCheckBox* fixedExpenseCheckBox() const { return _fixed; }
    QCheckBox* excludeCheckBox() const { return _exclude; }
    QLabel* errorLabel() const { return _errorText; }
    PurchaseItemEditor* itemEditor() const { return _items; }
    ExpenseAttachmentSection* photoMemos() const;
    QScrollArea* scrollArea() const { return _scroll; }
    QWidget* ledgerRow() const { return _ledgerRow; }
    QPushButton* installmentChip() const { return _installmentChip; }
    QWidget* installmentSubRow() const { return _installmentSubRow; }
    QPushButton* payoffButton() const { return _payoffButton; }

    // The store field's hint: the chosen category's name, or the first one's.
    static QString storePlaceholder(const ExpenseEntryReady& form);
    // The fixed-expense subtitle for a payment on `day` of the month.
    static QString fixedExpenseSubtitle(int day);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startEditingWithFocus(QWidget* field);
    void renderCategories(const ExpenseEntryReady& form, bool readOnly);
    void renderPaymentMethod(const ExpenseEntryReady& form, bool readOnly);
    void renderSections(const ExpenseEntryReady& form);
    void renderPhotoMemos(const ExpenseEntryReady& form);
    void bindPaymentMethods();
    void renderLedgerField(const ExpenseEntryReady& form, bool readOnly);
    void renderInstallment(const ExpenseEntryReady& form, bool readOnly);
    // The options of the category drop-down: the form's categories, or the
    // shared ledger's own; none while those load.
    std::optional<QList<Category>> categoryOptions(const ExpenseEntryReady& form);
    QCoro::Task<void> showDatePicker();
    QCoro::Task<void> showTimePicker();
    QCoro::Task<void> pickPaymentMethod();
    void handlePurchaseItemsChanged(const QList<PurchaseItem>& items);
    const ExpenseEntryReady* ready() const;

    ProviderContainer& _container;
    DesktopExpenseEntryScreen& _screen;
    std::optional<PaymentMethodResolver> _resolver;
    LedgerRef _boundLedger;
    Subscription _resolverSubscription;
    QStringList _categoryIds;

    QScrollArea* _scroll;
    QVBoxLayout* _column;
    QVBoxLayout* _top;
    QPointer<ExpenseImageSection> _imageSection;
    DesktopFieldButton* _dateButton;
    DesktopFieldButton* _timeButton;
    QWidget* _paymentRow;
    DesktopFieldButton* _paymentMethod;
    QComboBox* _category;
    QLineEdit* _amount;
    QLabel* _amountSuffix;
    QLabel* _amountHint;  // why the typed text is no amount
    QLineEdit* _store;
    EntrySuggestionAnchor* _storeSuggestions;
    QPlainTextEdit* _memo;
    QWidget* _photoRow;
    QVBoxLayout* _photoSlot;
    QPointer<ExpenseAttachmentSection> _photos;
    QCheckBox* _fixed;
    QLabel* _fixedSubtitle;
    QCheckBox* _exclude;
    QLabel* _excludeSubtitle;
    QFrame* _itemsCard;
    PurchaseItemEditor* _items;
    QVBoxLayout* _bottom;
    QPointer<ExpenseOriginalTextSection> _originalText;
    QWidget* _ledgerRow;
    QVBoxLayout* _ledgerSlot;
    QString _ledgerFieldKey;
    QPushButton* _installmentChip;
    QWidget* _installmentSubRow;
    QLabel* _installmentBadge;
    QLabel* _installmentLine;
    QPushButton* _payoffButton;
    QString _listenedGroupId;
    DesktopEntryErrorBox* _errorBox;
    QLabel* _errorText;
    bool _fillingTexts = false;
};

}  // namespace quillet
