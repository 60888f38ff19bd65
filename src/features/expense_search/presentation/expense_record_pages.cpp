#include "features/expense_search/presentation/expense_record_pages.h"

#include "base/log.h"

#include <QHash>

#include <algorithm>

namespace quillet {

ExpenseRecordPages::Reader ExpenseRecordPages::readingFrom(std::shared_ptr<LedgerSearchSource> source) {
    if (!source) return {};
    Reader reader([source](const QList<qint64>& ids) { return source->readExpenseRecords(ids); });
    reader.unchangedSince = [source](const LedgerReadMark& mark) { return source->expensesUnchangedSince(mark); };
    return reader;
}

void ExpenseRecordPages::reset(QList<ExpenseBrief> briefs, Reader reader) {
    _briefs = std::move(briefs);
    _reader = std::move(reader);
    _slotOf.assign(std::size_t(_briefs.size()), -1);
    _records.clear();
    _readUpTo = 0;
    _looked.reset();
}

bool ExpenseRecordPages::holdsItsRecord(const ExpenseBrief& brief) {
    if (!brief.completeAt || !_reader.unchangedSince) return false;
    if (!_looked || _looked->first != *brief.completeAt)
        _looked.emplace(*brief.completeAt, _reader.unchangedSince(*brief.completeAt));
    return _looked->second;
}

void ExpenseRecordPages::load(qsizetype first, qsizetype last) {
    first = std::max<qsizetype>(first, 0);
    // A list scrolled on from where the last read ended reads ahead as far
    // as it has come (up to kMostReadAhead rows): a long scroll costs a few
    // long reads instead of one short read a screen.
    if (first > 0 && first == _readUpTo) last += std::min(first, kMostReadAhead);
    last = std::min(last, _briefs.size());
    _readUpTo = std::max(_readUpTo, last);
    // A brief that is its record, with the ledger unchanged since, needs
    // no read; the look is made again on each load, so a write between two
    // pages sends the next page's rows to the read.
    _looked.reset();
    std::vector<bool> fromBrief(std::size_t(std::max<qsizetype>(last - first, 0)));
    QList<qint64> ids;
    for (qsizetype i = first; i < last; ++i) {
        const ExpenseBrief& brief = _briefs.at(i);
        if (_slotOf[std::size_t(i)] >= 0 || brief.whole) continue;
        if (holdsItsRecord(brief)) fromBrief[std::size_t(i - first)] = true;
        else if (brief.id) ids.append(*brief.id);
    }
    QList<Expense> read;
    QHash<qint64, qsizetype> readAt;  // id -> 1 + its record's place in `read`
    if (!ids.isEmpty() && _reader.read) {
        Result<QList<Expense>> found = _reader.read(ids);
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
        const qsizetype at = brief.id && !fromBrief[std::size_t(i - first)] ? readAt.take(*brief.id) - 1 : -1;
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
