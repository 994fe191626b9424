/*
 * Puts one statement through the query model and compares rows on SQLite, or compares the model's
 * current SQL with an expected statement. Each check runs as a fixed chain: parse for sort keys,
 * run as written, load into the model, reload the printed text into a fresh model, run, compare.
 * The first failing step fills Why and ends the check.
 */
#include "StatementCheck.h"

#include "MeaningDatabase.h"
#include "MeaningModel.h"
#include "StatementText.h"

#include "sqlmodel/sql/SQLStatements.h"

namespace nvqb::meaning {

TStatementOutcome CheckStatement(const TMeaningDatabase &database, const QString &sql, const QStringList &leftOut)
{
    TStatementOutcome outcome;
    outcome.Input = sql;
    outcome.LeftOut = leftOut;
    const QString &metadataXML = database.MetadataXML(leftOut);
    TMeaningModel model(metadataXML);
    QList<TSortKey> keys;
    try {
        // Sort keys come from the input, so the order is checked only where the input's ORDER BY
        // fixes one.
        keys = SortKeysOf(model.Ansi()->ParseSelect(sql).get());
    } catch (...) {
        outcome.Kind = TStatementOutcome::Different;
        outcome.Why = QStringLiteral("the SQL-92 parser refuses the statement: ") + CurrentExceptionMessage();
        return outcome;
    }
    outcome.Before = database.Run(SQLiteText(model.Ansi(), sql));
    // Kind is still NotExecuted here: SQLite refused the input, so nothing is compared.
    if (!outcome.Before.Ok)
        return outcome;

    // From here on every early return reports Different; only the end sets Same.
    outcome.Kind = TStatementOutcome::Different;
    try {
        outcome.Printed = model.Load(sql);
    } catch (...) {
        outcome.Why = QStringLiteral("the model raised while loading: ") + CurrentExceptionMessage();
        return outcome;
    }
    try {
        // The fresh model shares the metadata, with the same tables left out.
        TMeaningModel fresh(metadataXML);
        outcome.Reprinted = fresh.Load(outcome.Printed);
    } catch (...) {
        outcome.Why = QStringLiteral("the model's SQL does not load again: ") + CurrentExceptionMessage();
        return outcome;
    }
    outcome.After = database.Run(SQLiteText(model.Ansi(), outcome.Printed));
    const TComparison comparison = CompareResults(outcome.Before, outcome.After, keys);
    outcome.OrderChecked = comparison.OrderChecked;
    if (!comparison.Same) {
        outcome.Why = comparison.Why;
        return outcome;
    }
    // Rows are compared first, so a row difference takes precedence in Why over a reprint
    // difference.
    if (outcome.Reprinted != outcome.Printed) {
        outcome.Why = QStringLiteral("loaded again, the model's SQL prints differently");
        return outcome;
    }
    outcome.Kind = TStatementOutcome::Same;
    return outcome;
}

QString RowsDifference(const TMeaningDatabase &database, const QString &metadataXML, TMeaningModel &model,
                       const QString &expected)
{
    const QString sql = model.SQL();
    const QString texts = QStringLiteral("\nmodel:    ") + sql + QStringLiteral("\nexpected: ") + expected;
    TMeaningModel fresh(metadataXML);
    // The fresh model needs the same join style, or its printed text could differ from the
    // model's.
    fresh.UseWhereJoins(model.IsWhereJoins());
    try {
        const QString again = fresh.Load(sql);
        if (again != sql)
            return QStringLiteral("loaded again, the SQL prints differently: ") + again + texts;
    } catch (...) {
        return QStringLiteral("the model's SQL does not load again: ") + CurrentExceptionMessage() + texts;
    }
    // The expected statement must run; a failure there is reported rather than counted as a row
    // difference.
    const TQueryResult want = database.Run(SQLiteText(model.Ansi(), expected));
    if (!want.Ok)
        return QStringLiteral("the expected statement does not run: ") + want.Error + texts;
    const TQueryResult got = database.Run(SQLiteText(model.Ansi(), sql));
    // Sort keys come from the expected statement, so the order is checked only where its ORDER BY
    // fixes one.
    const TComparison comparison = CompareResults(want, got, SortKeysOf(model.Ansi()->ParseSelect(expected).get()));
    if (comparison.Same)
        return QString();
    return comparison.Why + texts + QStringLiteral("\nexpected rows: ") + FormatResult(want) +
           QStringLiteral("\nrows:          ") + FormatResult(got);
}

QString DescribeOutcome(const TStatementOutcome &outcome)
{
    QString text = QStringLiteral("  why:      %1\n  before:   %2\n  after:    %3\n").arg(outcome.Why, outcome.Input,
                                                                                         outcome.Printed);
    if (!outcome.LeftOut.isEmpty())
        text += QStringLiteral("  metadata without: %1\n").arg(outcome.LeftOut.join(QStringLiteral(", ")));
    if (!outcome.Reprinted.isEmpty() && outcome.Reprinted != outcome.Printed)
        text += QStringLiteral("  again:    %1\n").arg(outcome.Reprinted);
    auto indented = [](const QString &result) {
        QString lines = result;
        // Continuation lines of a result are indented to line up under the first.
        return lines.replace(u'\n', QStringLiteral("\n            "));
    };
    text += QStringLiteral("  result before: %1\n").arg(indented(FormatResult(outcome.Before)));
    // After is printed only when it ran or carries an error, not when the check stopped before
    // running it.
    if (outcome.After.Ok || !outcome.After.Error.isEmpty())
        text += QStringLiteral("  result after:  %1\n").arg(indented(FormatResult(outcome.After)));
    return text;
}

} // namespace nvqb::meaning
