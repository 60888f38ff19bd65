#pragma once

#include <QDateTime>
#include <QPixmap>
#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace quillet {

class DesktopSessionUiState;
class DesktopSessionViewModel;
class PhraseWrapLabel;
class ProviderContainer;

// The modal card over the routed pages while this PC is signed in but has
// no active desktop session: it asks for a pairing code, shows it as a QR
// code and as digits with its countdown, waits for the phone, and offers
// cancel, retry and log-out. It fills its parent and, while shown, takes
// every pointer and key event meant for the pages beneath (closing the
// window with Ctrl+Q / Ctrl+W stays possible). The root decides when it is
// shown; the overlay only renders the session state.
class DesktopActivationOverlay : public QWidget {
public:
    explicit DesktopActivationOverlay(ProviderContainer& container, QWidget* parent = nullptr);
    ~DesktopActivationOverlay() override;

    void render(const DesktopSessionUiState& state);

    // "123456" reads "123 456"; a code of any other length stays as it is.
    static QString formatCode(const QString& code);
    // What the phone scans: the code without the grouping blank.
    static QString pairingLink(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildContent(const DesktopSessionUiState& state, QWidget* parent);
    QWidget* buildActions(const DesktopSessionUiState& state, QWidget* parent);
    QWidget* buildPairingDisplay(const QString& code, const QDateTime& expiresAt, QWidget* parent);
    void fitToParent();
    void fitCard();
    void captureBackdrop();
    void guardKeys(bool on);
    bool handleKey(QWidget* receiver, QEvent* event);
    void focusFirstAction();

    std::shared_ptr<DesktopSessionViewModel> _viewModel;
    QFrame* _card = nullptr;
    PhraseWrapLabel* _title = nullptr;
    PhraseWrapLabel* _subtitle = nullptr;
    QVBoxLayout* _cardLayout = nullptr;
    QWidget* _stateArea = nullptr;
    QPixmap _backdrop;
    bool _guardingKeys = false;
};

}  // namespace quillet
