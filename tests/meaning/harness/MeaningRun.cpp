/*
 * Runs the meaning checks over consecutive indices of one seed. Statements checks generated
 * statements and Sessions runs edit sessions; both tally each outcome into their TCounts and pass
 * differing ones to Add. Add records every difference's fault items and keeps at most Keep full
 * differences, building a report only for those it keeps. Summary, ItemSummary and Report then
 * turn the counts, the item tallies and the kept differences into text, and Report adds the flags
 * that replay each one.
 */
#include "MeaningRun.h"

#include "EditSession.h"
#include "FaultShapes.h"
#include "MeaningDatabase.h"
#include "StatementCheck.h"
#include "StatementGenerator.h"

#include <QMap>

namespace nvqb::meaning {

namespace {

// Counts the outcome (both kinds of outcome list not executed, same and
// different in that order); true when it differs.
template <class TOutcome> bool Tally(TCounts &counts, const TOutcome &outcome)
{
    ++counts.Total;
    // An outcome that was not executed counts only in Total, so Total equals Executed plus the
    // ones not executed.
    if (outcome.Kind == TOutcome::NotExecuted)
        return false;
    ++counts.Executed;
    // The increment goes to Same or to Different, whichever the kind chooses.
    ++(outcome.Kind == TOutcome::Same ? counts.Same : counts.Different);
    return outcome.Kind == TOutcome::Different;
}

} // namespace

void TMeaningRun::Statements(quint64 first, quint64 count)
{
    for (quint64 index = first; index < first + count; ++index) {
        const TStatementOutcome outcome =
            CheckStatement(FDatabase, GenerateStatement(FSeed, index, TStatementShape::Any, Options),
                           LeftOutTables(Options.Metadata, FSeed, index, false));
        OrderChecked += outcome.OrderChecked ? 1 : 0;
        if (Tally(StatementCounts, outcome))
            Add(false, index, outcome.Input, FaultItemsOf(outcome), [&] { return DescribeOutcome(outcome); });
    }
}

void TMeaningRun::Sessions(quint64 first, quint64 count)
{
    for (quint64 index = first; index < first + count; ++index) {
        const TSessionOutcome outcome = RunSession(FDatabase, FSeed, index, Options);
        // Loads are counted as steps, since each session's step list starts with the load.
        SessionSteps += outcome.Steps.size();
        ComparedSteps += outcome.Compared;
        EndedOnRefusedName += outcome.EndedOnRefusedName ? 1 : 0;
        EndedOnDatabaseLimit += outcome.EndedOnDatabaseLimit ? 1 : 0;
        if (Tally(SessionCounts, outcome))
            Add(true, index, outcome.Start, FaultItemsOf(outcome), [&] { return DescribeSession(outcome); });
    }
}

void TMeaningRun::Add(bool session, quint64 index, const QString &statement, const QList<int> &items,
                      const std::function<QString()> &report)
{
    // Every difference's items are recorded before the keep filters, so ItemSummary covers all
    // differences while Differences holds only the kept ones.
    Items.append(items);
    // Once Keep differences are kept, later ones go only to Items; with KeepUnknownOnly, a
    // difference with any item is skipped; with KeepItem set, only differences that contain it are
    // kept. report() is called only after these checks pass.
    if (Differences.size() < Keep && !(KeepUnknownOnly && !items.isEmpty()) &&
        (KeepItem == 0 || items.contains(KeepItem)))
        Differences.append(TDifference{session, index, items, statement, report()});
}

QString TMeaningRun::Summary() const
{
    auto line = [](const char *what, const TCounts &counts) {
        return QStringLiteral("%1 %2, executed %3, same %4, different %5")
            .arg(QString::fromLatin1(what))
            .arg(counts.Total)
            .arg(counts.Executed)
            .arg(counts.Same)
            .arg(counts.Different);
    };
    return line("statements", StatementCounts) + u'\n' + line("sessions", SessionCounts);
}

QString TMeaningRun::ItemSummary() const
{
    QMap<int, int> counts;
    for (const QList<int> &items : Items) {
        // A difference with no item counts under key 0 and is printed last as "unknown".
        if (items.isEmpty())
            ++counts[0];
        for (int item : items)
            ++counts[item];
    }
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.key() != 0)
            parts.append(QStringLiteral("%1 %2: %3")
                             .arg(it.key() > 100 ? QStringLiteral("new") : QStringLiteral("item"))
                             .arg(it.key())
                             .arg(it.value()));
    if (counts.value(0))
        parts.append(QStringLiteral("unknown: %1").arg(counts.value(0)));
    return parts.join(QStringLiteral(", "));
}

namespace {

QString ItemsText(const QList<int> &items)
{
    if (items.isEmpty())
        return QStringLiteral("no known item");
    QStringList numbers;
    for (int item : items)
        numbers.append((item > 100 ? QStringLiteral("new class ") : QStringLiteral("item ")) + QString::number(item));
    return QStringLiteral("shape of ") + numbers.join(QStringLiteral(", "));
}

} // namespace

QString OptionsText(const TGeneratorOptions &options)
{
    QString text;
    if (options.SubQueries)
        text += QStringLiteral(" --subqueries");
    if (options.DerivedTables)
        text += QStringLiteral(" --derived");
    if (options.Metadata != TMetadataVariant::All)
        text += QStringLiteral(" --metadata ") + VariantName(options.Metadata);
    return text;
}

QString TMeaningRun::Report(int count) const
{
    QString text;
    // Prints at most count differences, and only those already kept.
    for (qsizetype i = 0; i < Differences.size() && i < count; ++i) {
        const TDifference &difference = Differences[i];
        // The index fills both %2 places, and the other series is set to 0 so only this one
        // replays: session 7 of seed 42 with sub-queries gives "session 7 (replay: --seed 42
        // --only 7 --statements 0 --subqueries), shape of item 3". The flags come from the run's
        // Options and are the same for every line.
        text += QStringLiteral("%1 %2 (replay: --seed %3 --only %2%4%5), %6\n")
                    .arg(difference.Session ? QStringLiteral("session") : QStringLiteral("statement"))
                    .arg(difference.Index)
                    .arg(FSeed)
                    .arg(difference.Session ? QStringLiteral(" --statements 0") : QStringLiteral(" --sessions 0"))
                    .arg(OptionsText(Options))
                    .arg(ItemsText(difference.Items));
        text += difference.Report + u'\n';
    }
    return text;
}

} // namespace nvqb::meaning
