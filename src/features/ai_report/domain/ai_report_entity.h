#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quillet {

// One rendered part of a narrative: "main", "notable" or "action".
struct AiReportSection {
    QString id;
    QString body;

    bool operator==(const AiReportSection&) const = default;
};

// A checked, rendered narrative; shared by the cache and the UI states.
struct AiReportEntity {
    QString headline;                 // may be empty; at most 60 UTF-16 units
    QList<AiReportSection> sections;  // 1 to 3, ordered main, notable, action
    QStringList tips;                 // 0 to 2
    QString fingerprint;              // of the payload the narrative was made from

    bool operator==(const AiReportEntity&) const = default;
};

}  // namespace quillet
