#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace quillet {

class EntryKeyboardInset;

// Which input aid of the entry screen is active: one of the screen's own
// panels, the system keyboard for a text field, or none, and how the screen
// switches between the keyboard and a panel without the two overlapping.
class EntryStepController : public QObject {
    Q_OBJECT
public:
    static constexpr int kNone = -1;
    static constexpr int kCategory = 0;
    static constexpr int kAmount = 1;
    static constexpr int kTextInput = 2;
    static constexpr int kUnitPrice = 3;
    static constexpr int kPaymentMethod = 4;
    static constexpr int kLedger = 5;
    static constexpr int kNoPendingStep = -99;
    static constexpr int kKeyboardToPanelMs = 320;
    static constexpr int kPanelToKeyboardMs = 350;

    // `removeFocus` takes the keyboard focus away from the text fields.
    EntryStepController(std::shared_ptr<const EntryKeyboardInset> keyboard, std::function<void()> removeFocus,
                        QObject* parent = nullptr);

    int activeStep() const { return _activeStep; }
    bool isKeyboardSwitching() const { return _isKeyboardSwitching; }
    int pendingPanelStep() const { return _pendingPanelStep; }
    bool isKeyboardShown() const;
    static bool isPanelStep(int step);
    // The save button of the list shows with no input aid, or while a text
    // field is being typed in with the keyboard hidden and no switch under way.
    bool showsListSaveButton() const;

    // Makes `step` active at once (a pick in a panel, a key that closes it).
    void setStep(int step);
    // A row or the unit-price tap asks for `step`: from the text step a panel
    // waits for the keyboard to go (320 ms), the last request winning.
    void startEditing(int step);
    // A text field gained the focus: from a panel the switch takes 350 ms,
    // during which the list's save button stays hidden.
    void enterTextInput();
    // A date or time picker opens: no input aid while it is shown.
    void closeForPicker();

Q_SIGNALS:
    void changed();

private:
    void transitionToPanel(int step);
    void update(int step, bool switching, int pending);

    std::shared_ptr<const EntryKeyboardInset> _keyboard;
    std::function<void()> _removeFocus;
    int _activeStep = kCategory;
    bool _isKeyboardSwitching = false;
    int _pendingPanelStep = kNoPendingStep;
    int _handoffSequence = 0;  // cancels the end of an earlier keyboard switch
};

}  // namespace quillet
