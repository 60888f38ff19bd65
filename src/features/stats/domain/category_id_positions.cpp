#include "features/stats/domain/category_id_positions.h"

#include <algorithm>

namespace quillet {

qsizetype CategoryIdPositions::positionOf(const QString& id) {
    // A kept copy holds the characters, so an address seen here is still that id's.
    const qsizetype searched = std::min(_ids.size(), kSearchedByAddress);
    for (qsizetype i = 0; i < searched; ++i)
        if (_ids[i].constData() == id.constData() && _ids[i].size() == id.size()) return i;
    const auto known = _byText.constFind(id);
    if (known != _byText.constEnd()) return *known;
    _byText.insert(id, _ids.size());
    _ids.append(id);
    return _ids.size() - 1;
}

}  // namespace quillet
