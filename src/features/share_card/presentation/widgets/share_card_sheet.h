#pragma once

#include "features/budget/domain/custom_budget_status_entity.h"
#include "features/share_card/domain/share_card.h"
#include "features/stats/domain/category_analysis_item.h"
#include "features/stats/domain/monthly_review_entity.h"
#include "features/stats/domain/period_ledger_summary.h"
#include "widgets/sheet_frame.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;

namespace quillet {

class ProgressSpinner;
class ProviderContainer;
class ShareCardCaptureService;
class ShareCardView;

// What a sheet offers cards of; callers give one source.
struct ShareCardSheetSource {
    QString entry;  // sent as "entry" with every share event
    std::optional<PeriodLedgerSummary> summary;
    std::optional<MonthlyReviewEntity> review;
    std::optional<CustomBudgetStatusEntity> customStatus;
    QList<CategoryAnalysisItem> categories;  // for the summary and the custom budget
    QString periodLabel;
    bool inProgress = false;
    int periodDays = 0;
};

// The share cards of one period or budget: pick the shape, hide amounts,
// page through, share the card in view or save it as a PNG.
class ShareCardSheet : public SheetFrame {
public:
    ShareCardSheet(ProviderContainer& container, ShareCardSheetSource source, QWidget* parent);
    ~ShareCardSheet() override;

    const QList<ShareCard>& cards() const { return _cards; }
    ShareCardRatio ratio() const { return _ratio; }
    bool hideAmounts() const { return _hideAmounts; }
    bool busy() const { return _busy; }
    int pageIndex() const { return _pageIndex; }
    // The card views of the pages, in order.
    QList<ShareCardView*> pageViews() const;

    void setRatio(ShareCardRatio ratio);
    void setAmountHidden(bool hidden);
    void setPageIndex(int index);
    QCoro::Task<void> share();
    QCoro::Task<void> save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class ShareCardAction { share, save };
    QList<ShareCard> buildCards() const;
    void rebuild();
    void updateControls();
    void placePages();
    void clearMessages();
    QCoro::Task<void> run(ShareCardAction action);

    ProviderContainer& _container;
    ShareCardSheetSource _source;
    std::shared_ptr<ShareCardCaptureService> _capture;
    QList<ShareCard> _cards;
    ShareCardRatio _ratio = ShareCardRatio::square;
    bool _hideAmounts = false;
    int _pageIndex = 0;
    bool _busy = false;
    bool _shareFailed = false;
    bool _saveFailed = false;
    bool _saved = false;

    QWidget* _content = nullptr;
    QWidget* _pager = nullptr;
    QList<QWidget*> _pages;
    QList<QPointer<ShareCardView>> _views;
    QList<QWidget*> _dots;
    QAbstractButton* _square = nullptr;
    QAbstractButton* _story = nullptr;
    QCheckBox* _hideSwitch = nullptr;
    QLabel* _message = nullptr;
    QPushButton* _saveButton = nullptr;
    QPushButton* _shareButton = nullptr;
    ProgressSpinner* _spinner = nullptr;
};

// Opens the sheet over `parent` and waits until it closes.
QCoro::Task<void> showShareCardSheet(QWidget* parent, ProviderContainer& container, ShareCardSheetSource source);

}  // namespace quillet
