#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;

namespace quillet {

class AiReportCoordinator;
class AiReportNumberCards;
class CurrencyFormatter;

// The AI report as a modal bottom sheet: a drag handle and, scrolling with
// its content, the part the coordinator's state decides (a spinner, the
// narrative, the failure note, the reason no report can be made) above the
// payload's number cards. Docked at the bottom of its window, at most 640
// wide and 90 % of the window high, top corners rounded. No close button:
// Escape dismisses it like any modal sheet.
class AiReportSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCornerRadius = 20;
    static constexpr int kMaxWidth = 640;
    static constexpr double kMaxHeightShare = 0.9;

    AiReportSheet(std::shared_ptr<AiReportCoordinator> coordinator, std::shared_ptr<const CurrencyFormatter> formatter,
                  std::function<void()> onRegenerate, QWidget* parent = nullptr);

    // The request could not be put together (the payload failed): the
    // sheet ends on this message, without cards or retry, whatever the
    // coordinator shows.
    void showRequestFailure(const QString& message);

    // The texts of the part above the cards as drawn, one per line (the
    // narrative's headline, sections and tips; a failure's title and note;
    // the reason and its explanation); empty while a spinner turns.
    QString narrativeText() const;
    QWidget* page() const { return _page; }
    // The cards under the narrative part; none for an ineligible report or
    // while nothing was computed.
    AiReportNumberCards* numberCards() const;

    // Sits at the bottom of the parent's window, as high as the content
    // allows up to the share above.
    void dock();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    std::shared_ptr<AiReportCoordinator> _coordinator;
    std::shared_ptr<const CurrencyFormatter> _formatter;
    std::function<void()> _onRegenerate;
    std::optional<QString> _requestFailure;
    QScrollArea* _scroll = nullptr;
    QWidget* _page = nullptr;
};

}  // namespace quillet
