#pragma once
// One statement through the query model: it runs on SQLite as written; the
// model loads it and prints it; that text loads into a fresh model and
// prints the same; it runs on SQLite and gives the same rows (in the same
// order where ORDER BY fixes one).
#include "QueryResult.h"

#include <QString>
#include <QStringList>

namespace nvqb::meaning {

class TMeaningDatabase;
class TMeaningModel;

struct TStatementOutcome {
    enum TKind {
        // SQLite refused the statement as written: nothing to compare.
        NotExecuted,
        Same,
        Different,
    };
    TKind Kind = NotExecuted;
    QString Input;
    // What the model printed, and what a fresh model printed from that.
    QString Printed, Reprinted;
    TQueryResult Before, After;
    bool OrderChecked = false;
    // The tables the model's metadata lacked.
    QStringList LeftOut;
    // What differs.
    QString Why;
};

// With LeftOut, the model's metadata (and the fresh model's) lacks those
// tables.
TStatementOutcome CheckStatement(const TMeaningDatabase &database, const QString &sql,
                                 const QStringList &leftOut = {});

// What the model holds against a statement expected of it: empty when its
// SQL loads into a fresh model of the same metadata (and dialect) and prints
// the same, runs, and gives the expected statement's rows (in its order
// where its ORDER BY fixes one); otherwise what differs, with both SQL texts
// and results.
QString RowsDifference(const TMeaningDatabase &database, const QString &metadataXML, TMeaningModel &model,
                       const QString &expected);

// The outcome as the report of a difference: the SQL before and after and
// both results.
QString DescribeOutcome(const TStatementOutcome &outcome);

} // namespace nvqb::meaning
