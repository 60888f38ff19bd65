#include "features/expense_search/presentation/expense_record_pages.h"

#include "base/log.h"

#include <QHash>

#include <algorithm>

namespace quillet {

ExpenseRecordPages::Reader ExpenseRecordPages::readingFrom(std::shared_ptr<LedgerSearchSource> source) {
    if (!source) return {};
    return [source](const QList<qint64>& ids) { return source->readExpenseRecords(ids); };
}

void ExpenseRecordPages::reset(QList<ExpenseBrief> briefs, Reader reader) {
    _briefs = std::move(briefs);
    _reader = std::move(reader);
    _slotOf.assign(std::size_t(_briefs.size()), -1);
    _records.clear();
    _readUpTo = 0;
}

void ExpenseRecordPages::load(qsizetype first, qsizetype last) {
    first = std::max<qsizetype>(first, 0);
    // A list scrolled on from where the last read ended reads ahead as far
    // as it has come (up to kMostReadAhead rows): a long scroll costs a few
    // long reads instead of one short read a screen.
    if (first > 0 && first == _readUpTo) last += std::min(first, kMostReadAhead);
    last = std::min(last, _briefs.size());
    _readUpTo = std::max(_readUpTo, last);
    QList<qint64> ids;
    for (qsizetype i = first; i < last; ++i) {
        const ExpenseBrief& brief = _briefs.at(i);
        if (_slotOf[std::size_t(i)] < 0 && !brief.whole && brief.id) ids.append(*brief.id);
    }
    QList<Expense> read;
    QHash<qint64, qsizetype> readAt;  // id -> 1 + its record's place in `read`
    if (!ids.isEmpty() && _reader) {
        Result<QList<Expense>> found = _reader(ids);
        if (found.isFailure()) {
            log::warning(QStringLiteral("ExpenseSearch"), QStringLiteral("records not read, rows shown from the list: ") + found.message());
        } else {
            read = std::move(found).value();
            readAt.reserve(read.size());
            for (qsizetype i = 0; i < read.size(); ++i)
                if (read.at(i).id) readAt.insert(*read.at(i).id, i + 1);  // 0 stays "none" for take()
        }
    }
    for (qsizetype i = first; i < last; ++i) {
        int& slot = _slotOf[std::size_t(i)];
        const ExpenseBrief& brief = _briefs.at(i);
        if (slot >= 0 || brief.whole) continue;
        // A record moves into place, taken from the ones read.
        const qsizetype at = brief.id ? readAt.take(*brief.id) - 1 : -1;
        _records.push_back(at >= 0 ? std::move(read[at]) : brief.toExpense());
        slot = int(_records.size()) - 1;
    }
}

const Expense& ExpenseRecordPages::record(qsizetype index) {
    if (const std::shared_ptr<const Expense>& whole = _briefs.at(index).whole) return *whole;
    if (_slotOf[std::size_t(index)] < 0) {
        const qsizetype first = index - index % kPageSize;
        load(first, first + kPageSize);
    }
    return _records[std::size_t(_slotOf[std::size_t(index)])];
}

}  // namespace quillet
