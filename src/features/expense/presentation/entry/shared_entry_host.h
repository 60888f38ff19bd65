#pragma once

#include "features/expense/presentation/expense_entry_parsed_data.h"
#include "features/expense/presentation/expense_entry_screen_inputs.h"

#include <QColor>
#include <QVariant>

#include <optional>

class QWidget;

namespace quillet {

class PhotoMemoDrafts;
class ProviderContainer;

// What the shared-ledger side of the entry screen (saving and deleting a
// shared expense, moves between ledgers, the ledger selector) needs of the
// screen. The screen stays the owner of the form, the ledger and the steps.
class SharedEntryHost : public ParsedDataEntryHost {
public:
    virtual ProviderContainer& entryContainer() = 0;
    // The screen itself: dialogs open over it, and a null pointer to it after
    // an await means it has closed.
    virtual QWidget* entryWidget() = 0;
    virtual const ExpenseEntryScreenInputs& entryInputs() const = 0;
    virtual const LedgerRef& currentLedger() const = 0;
    virtual std::optional<QString> rememberedCategory(const LedgerRef& ledger) const = 0;
    virtual void forgetCategory(const LedgerRef& ledger) = 0;
    // The amount keypad opened on `amount`, without changing the step.
    virtual void setKeypadAmount(qint64 amount) = 0;
    virtual void startEditingStep(int step) = 0;
    virtual void clearTextFocus() = 0;
    // A message bar; the default colour when `background` is invalid.
    virtual void showEntryMessage(const QString& text, const QColor& background = {}) = 0;
    virtual void closeEntry(const QVariant& result) = 0;
    virtual PhotoMemoDrafts& memoDrafts() = 0;
    // An early payoff, a series delete, a shared delete or the duplicate
    // check before a save is under way.
    virtual bool isProcessing() const = 0;
    virtual void setProcessing(bool processing) = 0;
    virtual void refresh() = 0;
};

}  // namespace quillet
