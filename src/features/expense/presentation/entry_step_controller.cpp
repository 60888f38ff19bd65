/*
 * Keeps the active step, the switching flag and the pending panel as one state that changes only
 * through update, which emits changed once per real difference. Switches between keyboard and
 * panel finish in delayed callbacks, and each callback checks on firing whether it still applies.
 * The way to a panel is guarded by the pending step, the way to the keyboard by a sequence number.
 */
#include "features/expense/presentation/entry_step_controller.h"

#include "features/expense/presentation/entry_keyboard_inset.h"
#include "platform/clock/clock.h"

namespace quillet {

EntryStepController::EntryStepController(std::shared_ptr<const EntryKeyboardInset> keyboard,
                                         std::function<void()> removeFocus, QObject* parent)
    : QObject(parent), _keyboard(std::move(keyboard)), _removeFocus(std::move(removeFocus)) {}

// Without an inset object the keyboard counts as hidden, so panels open without a wait.
bool EntryStepController::isKeyboardShown() const { return _keyboard && _keyboard->isKeyboardShown(); }

bool EntryStepController::isPanelStep(int step) {
    return step == kCategory || step == kAmount || step == kUnitPrice || step == kPaymentMethod || step == kLedger;
}

bool EntryStepController::showsListSaveButton() const {
    return _activeStep == kNone || (_activeStep == kTextInput && !isKeyboardShown() && !_isKeyboardSwitching);
}

void EntryStepController::update(int step, bool switching, int pending) {
    if (step == _activeStep && switching == _isKeyboardSwitching && pending == _pendingPanelStep) return;
    _activeStep = step;
    _isKeyboardSwitching = switching;
    _pendingPanelStep = pending;
    emit changed();
}

void EntryStepController::setStep(int step) { update(step, _isKeyboardSwitching, _pendingPanelStep); }

void EntryStepController::startEditing(int step) {
    if (_activeStep == kTextInput && isPanelStep(step)) {
        transitionToPanel(step);
        return;
    }
    update(step, _isKeyboardSwitching, _pendingPanelStep);
}

void EntryStepController::transitionToPanel(int step) {
    if (_activeStep != kTextInput) {
        update(step, _isKeyboardSwitching, _pendingPanelStep);
        return;
    }
    // With the keyboard already hidden there is nothing to wait for, so the panel opens at once.
    if (!isKeyboardShown()) {
        update(step, false, _pendingPanelStep);
        return;
    }
    if (_removeFocus) _removeFocus();
    // The text step stays active during the wait. If step 0 and then step 1 are asked for within
    // 320 ms, the first callback finds 1 pending and stops, and the second opens step 1.
    update(kTextInput, true, step);
    singleShot(kKeyboardToPanelMs, this, [this, step] {
        if (_pendingPanelStep != step) return;  // a later request took its place
        update(step, false, kNoPendingStep);
    });
}

void EntryStepController::enterTextInput() {
    if (!isPanelStep(_activeStep)) {
        update(kTextInput, _isKeyboardSwitching, _pendingPanelStep);
        return;
    }
    update(kTextInput, true, _pendingPanelStep);
    // Only the latest switch ends it: an earlier timer leaves a newer one running.
    const int sequence = ++_handoffSequence;
    singleShot(kPanelToKeyboardMs, this, [this, sequence] {
        if (sequence == _handoffSequence) update(_activeStep, false, _pendingPanelStep);
    });
}

void EntryStepController::closeForPicker() {
    if (_removeFocus) _removeFocus();
    // Outdates a running panel-to-keyboard callback; clearing the pending step below does the same
    // for a waiting panel.
    ++_handoffSequence;
    update(kNone, false, kNoPendingStep);
}

}  // namespace quillet
