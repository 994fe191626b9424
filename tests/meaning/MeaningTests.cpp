// The query model keeps the meaning of what it loads and edits, checked on
// a SQLite file: a seeded slice of generated statements and edit sessions
// (bench/ has nvqb-meaning for long runs), the statements and edits of
// faults once found as fixed cases, and the sessions that found them.
//
// A difference whose shape is that of a fault listed below as open is
// counted and not failed; every other difference fails. The lists are empty:
// every fault found is mended.
#include "EditSession.h"
#include "FaultShapes.h"
#include "MeaningDatabase.h"
#include "MeaningModel.h"
#include "MeaningRun.h"
#include "StatementCheck.h"
#include "StatementText.h"

#include "builder/model/Datasource.h"
#include "builder/model/DatasourceGroup.h"
#include "builder/model/MenuItemData.h"
#include "builder/model/Query.h"
#include "builder/model/SelectItem.h"
#include "builder/model/SelectList.h"
#include "builder/model/SubQuery.h"
#include "builder/model/UnionGroup.h"
#include "builder/model/UnionSubQuery.h"
#include "classlib/Exceptions.h"
#include "sql92/SQL92SyntaxProvider.h"
#include "sqlmodel/ast/AstTokens.h"
#include "sqlmodel/parse/SQLError.h"

#include <QSet>
#include <gtest/gtest.h>
#include <memory>

using namespace nvqb;
using namespace nvqb::meaning;

namespace {

// Items of the fault list (FaultShapes.h) whose mends are still open.
bool KnownOpenFault(int item)
{
    static const QSet<int> open = {};
    return open.contains(item);
}

// Faults these checks found that no item of the fault list names (FaultShapes.h,
// 101 on), reported to be given items of their own. All of them are
// mended now; the list stays so a new shape can be waived while it is.
bool ReportedNewFault(int shape)
{
    static const QSet<int> reported = {};
    return reported.contains(shape);
}

bool Waived(const QList<int> &items)
{
    for (int item : items)
        if (KnownOpenFault(item) || ReportedNewFault(item))
            return true;
    return false;
}

std::string Std(const QString &text) { return text.toStdString(); }

class MeaningTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FDatabase = std::make_unique<TMeaningDatabase>(); }
    static void TearDownTestSuite() { FDatabase.reset(); }
    static const TMeaningDatabase &Database() { return *FDatabase; }

    // A model holding the statement.
    std::unique_ptr<TMeaningModel> Loaded(const QString &sql)
    {
        auto model = std::make_unique<TMeaningModel>(Database().MetadataXML());
        model->Load(sql);
        return model;
    }

    // The model's SQL loads into a fresh model and prints the same, runs, and
    // gives the rows of the expected statement (in its order where its ORDER
    // BY fixes one).
    void ExpectRowsOf(TMeaningModel &model, const QString &expected)
    {
        const QString difference = RowsDifference(Database(), Database().MetadataXML(), model, expected);
        EXPECT_TRUE(difference.isEmpty()) << Std(difference);
    }

    static TnvUnionSubQuery *Part(TMeaningModel &model, qsizetype index)
    {
        return model.Builder()->Query()->UnionSubQueries(index);
    }
    static TnvDatasource *Source(TMeaningModel &model, const QString &name, qsizetype part = 0)
    {
        QList<TnvDatasource *> sources;
        Part(model, part)->FromGroup()->GetDatasources(sources);
        for (TnvDatasource *source : sources)
            if (source->GetAlias() == name || (source->GetAlias().isEmpty() && source->GetDataSourceName() == name))
                return source;
        ADD_FAILURE() << "no data source " << Std(name);
        return nullptr;
    }
    static TnvSelectItem *Row(TMeaningModel &model, const QString &expression, qsizetype part = 0)
    {
        TnvSelectList *list = Part(model, part)->SelectList();
        for (qsizetype i = 0; i < list->Count(); ++i)
            if (list->Items(i)->GetExpression() == expression)
                return list->Items(i);
        ADD_FAILURE() << "no row " << Std(expression);
        return nullptr;
    }
    static void Click(TMeaningModel &model, TnvMenuItemData *menu, const QString &caption)
    {
        TnvMenuItemData *item = menu->Find(caption);
        ASSERT_NE(item, nullptr) << Std(caption);
        ASSERT_TRUE(item->Enabled()) << Std(caption);
        model.Builder()->ClickMenuItem(item);
    }
    // Removes the data source as its menu's Remove does.
    static void RemoveSource(TMeaningModel &model, const QString &name)
    {
        Click(model, Source(model, name)->GetPopupMenu(), QStringLiteral("Remove"));
    }

private:
    static inline std::unique_ptr<TMeaningDatabase> FDatabase;
};

// --- Seeded slices ------------------------------------------------------------

// The seed and length of a slice; NVQB_SEED and NVQB_COUNT run others by hand.
quint64 SliceSeed() { return qEnvironmentVariableIsSet("NVQB_SEED") ? qEnvironmentVariableIntValue("NVQB_SEED") : 31; }
quint64 SliceLength(quint64 fallback, quint64 divisor = 1)
{
    return qEnvironmentVariableIsSet("NVQB_COUNT") ? qEnvironmentVariableIntValue("NVQB_COUNT") / divisor : fallback;
}

// Fails every difference that is not waived; prints the run's line.
void ExpectOnlyWaivedDifferences(const TMeaningRun &run, int line)
{
    int waived = 0;
    for (const TDifference &difference : run.Differences) {
        if (Waived(difference.Items))
            ++waived;
        else
            ADD_FAILURE() << (difference.Session ? "session " : "statement ") << difference.Index << " of seed "
                          << SliceSeed() << "\n"
                          << Std(difference.Report);
    }
    std::printf("%s\nwaived as open or reported: %d (%s)\n", qPrintable(run.Summary().section(u'\n', line, line)),
                waived, qPrintable(run.ItemSummary()));
}

// A slice of the options' statements or sessions (one count 0): every
// difference not waived fails; all of it runs on SQLite, and most session
// steps are compared.
void ExpectSliceKeepsItsRows(const TMeaningDatabase &database, const TGeneratorOptions &options, quint64 statements,
                             quint64 sessions)
{
    TMeaningRun run(database, SliceSeed());
    run.Options = options;
    run.Keep = int(statements + sessions);
    run.Statements(0, statements);
    run.Sessions(0, sessions);
    ExpectOnlyWaivedDifferences(run, statements ? 0 : 1);
    EXPECT_EQ(run.StatementCounts.Executed, qint64(statements));
    EXPECT_EQ(run.SessionCounts.Executed, qint64(sessions));
    if (sessions)
        EXPECT_GT(run.ComparedSteps, run.SessionSteps / 2);
}

TEST_F(MeaningTest, GeneratedStatementsKeepTheirRowsThroughTheModel)
{
    const quint64 count = SliceLength(2000);
    TMeaningRun run(Database(), SliceSeed());
    run.Keep = int(count);
    run.Statements(0, count);
    ExpectOnlyWaivedDifferences(run, 0);
    // The generator writes only statements SQLite runs, and reaches the
    // checks of order.
    EXPECT_EQ(run.StatementCounts.Executed, qint64(count));
    EXPECT_GT(run.OrderChecked, qint64(count / 8));
}

TEST_F(MeaningTest, EditSessionsKeepTheirRowsStepByStep)
{
    const quint64 count = SliceLength(300, 8);
    TMeaningRun run(Database(), SliceSeed());
    run.Keep = int(count);
    run.Sessions(0, count);
    ExpectOnlyWaivedDifferences(run, 1);
    EXPECT_EQ(run.SessionCounts.Executed, qint64(count));
    // Most steps are compared, to the step before or to an oracle.
    EXPECT_GT(run.ComparedSteps, run.SessionSteps / 2);
}

// Sessions of long runs that once differed, each replayed on its own: the
// join tree, WHERE joins and criteria beside them, a change of dialect, an
// added table, brackets, comma-separated references that lose a table.
TEST_F(MeaningTest, EditSessionsThatOnceDifferedKeepTheirRows)
{
    const struct {
        quint64 Seed, Index;
    } sessions[] = {{1, 522},  {1, 2527}, {1, 8738},  {7, 76},    {7, 1475},
                    {7, 1839}, {7, 1958}, {7, 2135}, {11, 1714}, {11, 9161}, {12, 7048}, {12, 9052},
                    {7001, 5848}, {8001, 1675}, {8005, 904}, {8005, 2039}, {8006, 1770}, {9001, 3788},
                    {9004, 3868}, {9005, 1558}, {70102, 2990}};
    for (const auto &session : sessions) {
        TMeaningRun run(Database(), session.Seed);
        run.Sessions(session.Index, 1);
        EXPECT_EQ(run.SessionCounts.Different, 0) << "seed " << session.Seed << ", session " << session.Index << "\n"
                                                  << Std(run.Report(1));
    }
}

// The same over correlated sub-queries in WHERE, HAVING and the select
// list, whose sources the sessions remove.
TEST_F(MeaningTest, GeneratedStatementsWithCorrelatedSubQueriesKeepTheirRows)
{
    const quint64 count = SliceLength(600, 4);
    TMeaningRun run(Database(), SliceSeed());
    run.Options.SubQueries = true;
    run.Keep = int(count);
    run.Statements(0, count);
    ExpectOnlyWaivedDifferences(run, 0);
    EXPECT_EQ(run.StatementCounts.Executed, qint64(count));
}

TEST_F(MeaningTest, EditSessionsOverCorrelatedSubQueriesKeepTheirRows)
{
    const quint64 count = SliceLength(150, 16);
    TMeaningRun run(Database(), SliceSeed());
    run.Options.SubQueries = true;
    run.Keep = int(count);
    run.Sessions(0, count);
    ExpectOnlyWaivedDifferences(run, 1);
    EXPECT_EQ(run.SessionCounts.Executed, qint64(count));
    EXPECT_GT(run.ComparedSteps, run.SessionSteps / 2);
}

// Sessions over sub-queries that once differed: a source of the select
// list's sub-queries unbound after loading, a criterion on an EXISTS row, a
// removal oracle misled by a sub-query's own table of the same name, a row
// of a sub-query that printed nothing taking the sub-query along, a
// sub-query's aggregate taken for the block's when HAVING was left alone.
TEST_F(MeaningTest, EditSessionsOverSubQueriesThatOnceDifferedKeepTheirRows)
{
    const struct {
        quint64 Seed, Index;
    } sessions[] = {{1, 42},   {1, 54},       {1, 70},       {1, 136},     {1, 1148},
                    {1, 1516}, {5, 1213},     {777, 29204},  {9001, 8325}, {70201, 1322}};
    for (const auto &session : sessions) {
        TMeaningRun run(Database(), session.Seed);
        run.Options.SubQueries = true;
        run.Sessions(session.Index, 1);
        EXPECT_EQ(run.SessionCounts.Different, 0) << "seed " << session.Seed << ", session " << session.Index << "\n"
                                                  << Std(run.Report(1));
    }
}

// The same with sub-queries in ON conditions too, which the sessions also
// edit on their own pages, the query's SQL built after every edit.
TEST_F(MeaningTest, StatementsAndSessionsWithSubQueriesInJoinConditionsKeepTheirRows)
{
    const quint64 statements = SliceLength(200, 8);
    TMeaningRun statementRun(Database(), SliceSeed());
    statementRun.Options.SubQueries = statementRun.Options.SubQueriesInJoins = true;
    statementRun.Keep = int(statements);
    statementRun.Statements(0, statements);
    ExpectOnlyWaivedDifferences(statementRun, 0);
    EXPECT_EQ(statementRun.StatementCounts.Executed, qint64(statements));
    const quint64 sessions = SliceLength(30, 50);
    TMeaningRun sessionRun(Database(), SliceSeed());
    sessionRun.Options = statementRun.Options;
    sessionRun.Keep = int(sessions);
    sessionRun.Sessions(0, sessions);
    ExpectOnlyWaivedDifferences(sessionRun, 1);
    EXPECT_EQ(sessionRun.SessionCounts.Executed, qint64(sessions));
    EXPECT_GT(sessionRun.ComparedSteps, sessionRun.SessionSteps / 2);
}

// Sessions over sub-queries in ON conditions that once differed: an edit
// on a sub-query's page that the query did not print (a source removed, an
// output column typed over), a join the page made outer and then a dialect
// without ANSI joins, a page of a row that prints nothing, a sub-query left
// without sources or as "Select *" beside an edit that SQLite then plans
// otherwise; a page left to a row that printed nothing after the dialect
// without ANSI joins merged its criterion with the joins, or after a
// removal took the Or... term beside it; a second page of a sub-query that
// ORDER BY repeats, which brackets around the part left unprinted; a chain
// of inner joins whose removed source's terms, handed on, tested the next
// join's item and one before it each, beside that item's own sub-query
// condition.
TEST_F(MeaningTest, EditSessionsOverSubQueriesInJoinConditionsThatOnceDifferedKeepTheirRows)
{
    const struct {
        quint64 Seed, Index;
    } sessions[] = {{4601, 0},      {4647, 1},       {4647, 3},      {4647, 5},     {46101, 888},
                    {46101, 1722},  {46102, 1344},   {46201, 370},   {46201, 1573}, {9911, 943},
                    {9911, 1499},   {777123, 116},   {777123, 381},  {777123, 1903}, {94603, 639}};
    for (const auto &session : sessions) {
        TMeaningRun run(Database(), session.Seed);
        run.Options.SubQueries = run.Options.SubQueriesInJoins = true;
        run.Sessions(session.Index, 1);
        EXPECT_EQ(run.SessionCounts.Different, 0) << "seed " << session.Seed << ", session " << session.Index << "\n"
                                                  << Std(run.Report(1));
    }
    // Statements whose ON sub-queries name a source before a comma, and one
    // beside another ON condition.
    for (const auto &[seed, index] : {std::pair<quint64, quint64>{4601, 269}, {46203, 11472}}) {
        TMeaningRun run(Database(), seed);
        run.Options.SubQueries = run.Options.SubQueriesInJoins = true;
        run.Statements(index, 1);
        EXPECT_EQ(run.StatementCounts.Different, 0) << Std(run.Report(1));
    }
}

// Derived tables whose bodies and sub-queries name columns without prefix,
// with tables left out of the metadata (none, all, a part) statement by
// statement and session by session: a name the model cannot place stays as
// written, one that only one source may hold binds there.
TGeneratorOptions DerivedTablesWhateverTheMetadataLacks(bool subQueries = false)
{
    TGeneratorOptions options;
    options.DerivedTables = true;
    options.SubQueries = subQueries;
    options.Metadata = TMetadataVariant::Mixed;
    return options;
}

TEST_F(MeaningTest, GeneratedStatementsWithDerivedTablesKeepTheirRowsWhateverTheMetadataLacks)
{
    ExpectSliceKeepsItsRows(Database(), DerivedTablesWhateverTheMetadataLacks(), SliceLength(600, 4), 0);
}

TEST_F(MeaningTest, EditSessionsOverDerivedTablesKeepTheirRowsWhateverTheMetadataLacks)
{
    ExpectSliceKeepsItsRows(Database(), DerivedTablesWhateverTheMetadataLacks(true), 0, SliceLength(120, 16));
}

// Sessions over derived tables, with tables left out of the metadata, that
// once differed: a derived table's alias removed, a name a removed source
// of unknown columns held back, the alias the sort of brackets needed
// removed where a t.* over an unknown table hid the column's position, an
// output column's alias renamed that a name in WHERE spelled.
TEST_F(MeaningTest, EditSessionsOverDerivedTablesThatOnceDifferedKeepTheirRows)
{
    for (const auto &[seed, index] :
         {std::pair<quint64, quint64>{101, 36}, {101, 103}, {4602, 350}, {97008, 1138}}) {
        TMeaningRun run(Database(), seed);
        run.Options = DerivedTablesWhateverTheMetadataLacks();
        run.Sessions(index, 1);
        EXPECT_EQ(run.SessionCounts.Different, 0) << "seed " << seed << ", session " << index << "\n"
                                                  << Std(run.Report(1));
    }
}

// Sessions over derived tables and sub-queries edited on their own pages,
// with tables left out of the metadata, that once differed: the source of a
// sub-query whose columns were not known removed on its page left the names
// SQL read as its columns behind, which then read as columns of the block
// around (an aggregate's argument so aggregated the outer rows); the first
// source of a join chain removed, whose terms beside another item's own
// sub-query condition handed that item a second condition with a
// sub-query.
TEST_F(MeaningTest, EditSessionsOverSubQueryPagesWhateverTheMetadataLacksThatOnceDifferedKeepTheirRows)
{
    TGeneratorOptions options = DerivedTablesWhateverTheMetadataLacks(true);
    options.SubQueriesInJoins = true;
    for (const auto &[seed, index] : {std::pair<quint64, quint64>{94601, 13}, {94601, 267}, {94601, 1272},
                                      {94602, 342}, {99001, 521}}) {
        TMeaningRun run(Database(), seed);
        run.Options = options;
        run.Sessions(index, 1);
        EXPECT_EQ(run.SessionCounts.Different, 0) << "seed " << seed << ", session " << index << "\n"
                                                  << Std(run.Report(1));
    }
}

// SQLite reads a bracketed union as a derived table; flattened into the
// query around it, it would lose or repeat rows of a RIGHT join inside.
TEST_F(MeaningTest, BracketedUnionsRunOnSQLiteWithTheRowsOfTheirParts)
{
    const QString first =
        QStringLiteral("SELECT s.p_id AS v FROM p p1 LEFT OUTER JOIN s ON s.id = p1.id WHERE s.id > p1.v");
    const QString second = QStringLiteral(
        "SELECT q.p_id FROM q q2 RIGHT JOIN (q RIGHT OUTER JOIN q n1 ON n1.p_id = q.id AND q.p_id <= 9) ON n1.v = "
        "q2.p_id CROSS JOIN q q4 WHERE q.id + 1 > 1 AND q4.p_id + 1 > 4 AND q4.id < q.id");
    TnvSQL92SyntaxProvider provider;
    const TQueryResult plain = Database().Run(first + QStringLiteral(" UNION ALL ") + second);
    ASSERT_TRUE(plain.Ok) << Std(plain.Error);
    for (const QString &sql : {u'(' + first + QStringLiteral(" UNION ALL ") + second + QStringLiteral(") ORDER BY v"),
                               QStringLiteral("((") + first + QStringLiteral(") UNION ALL ") + second + u')'}) {
        const TQueryResult bracketed = Database().Run(SQLiteText(&provider, sql));
        const TComparison comparison = CompareResults(plain, bracketed, {});
        EXPECT_TRUE(comparison.Same) << Std(sql) << "\n" << Std(comparison.Why);
    }
}

TEST_F(MeaningTest, ARemovalThatLeavesHavingWithNothingGroupedEndsTheSession)
{
    // Each of these sessions removes the source of every GROUP BY item and
    // output column of a part with HAVING: SQLite refuses what is left
    // ("Select * From q Having Count(*) < 4"), as other servers do, and the
    // session ends there with no difference.
    const QList<QPair<quint64, quint64>> sessions = {{1, 560}, {1, 850}, {1, 1178}, {7, 1470}};
    for (const auto &[seed, index] : sessions) {
        TMeaningRun run(Database(), seed);
        run.Sessions(index, 1);
        EXPECT_EQ(run.SessionCounts.Executed, 1);
        for (const TDifference &difference : run.Differences)
            ADD_FAILURE() << "session " << index << " of seed " << seed << "\n" << Std(difference.Report);
    }
}

// --- Comma segments in the join tree ------------------------------------------------

// Everything after a comma up to the next comma is one table reference,
// which a RIGHT or FULL join in it takes as its side: an edit keeps that
// reference whole.
TEST_F(MeaningTest, AnAddedTableLeavesTheReferencesAfterACommaWhole)
{
    // s joins p1 before the comma and p inside the FULL join's reference:
    // p1 must not become part of the FULL join's left side.
    auto model = Loaded(QStringLiteral("SELECT p1.id, q2.v, p.id FROM p p1, q q2 FULL JOIN p ON q2.p_id = p.id AND q2.v > 1"));
    Part(*model, 0)->AddObjectWithFK(QStringLiteral("s"));
    ExpectRowsOf(*model, QStringLiteral("SELECT p1.id, q2.v, p.id FROM p p1, q q2 FULL JOIN p ON q2.p_id = p.id AND q2.v > 1, "
                                        "s WHERE s.p_id = p1.id AND s.p_id = p.id"));
    // The same where the reference holds a RIGHT join and an inner join.
    model = Loaded(QStringLiteral("SELECT p1.id, q.id, p.id FROM p p1, q INNER JOIN r ON r.q_id = q.id RIGHT JOIN p ON "
                                  "p.id = q.p_id"));
    Part(*model, 0)->AddObjectWithFK(QStringLiteral("s"));
    ExpectRowsOf(*model, QStringLiteral("SELECT p1.id, q.id, p.id FROM p p1, q INNER JOIN r ON r.q_id = q.id RIGHT JOIN p "
                                        "ON p.id = q.p_id, s WHERE s.p_id = p1.id AND s.p_id = p.id AND s.r_id = r.id"));
}

TEST_F(MeaningTest, RemovingTheFirstSourceOfACommaSegmentLeavesItsComma)
{
    // q joined p2 alone: it takes p2's place after the comma, and p1 stays
    // out of the FULL join's side.
    auto model = Loaded(QStringLiteral("SELECT p1.id, q.id, r.id FROM p p1, p p2 INNER JOIN q ON q.p_id = p2.id FULL JOIN r "
                                       "ON r.q_id = q.id"));
    RemoveSource(*model, QStringLiteral("p2"));
    ExpectRowsOf(*model, QStringLiteral("SELECT p1.id, q.id, r.id FROM p p1, q FULL JOIN r ON r.q_id = q.id"));
    // A cross join after the removed source gives way to the comma as well.
    model = Loaded(QStringLiteral("SELECT p1.id, q.id, r.id FROM p p1, p p2 CROSS JOIN q RIGHT JOIN r ON r.q_id = q.id"));
    RemoveSource(*model, QStringLiteral("p2"));
    ExpectRowsOf(*model, QStringLiteral("SELECT p1.id, q.id, r.id FROM p p1, q RIGHT JOIN r ON r.q_id = q.id"));
    // The last source of a segment: what its inner join tested besides it
    // filters the segment, in WHERE, and the next segment keeps its comma.
    model = Loaded(QStringLiteral("SELECT p1.id, q.id, r.id FROM p p1 INNER JOIN p p2 ON p2.id = p1.id AND p1.v > 1, q "
                                  "FULL JOIN r ON r.q_id = q.id"));
    RemoveSource(*model, QStringLiteral("p2"));
    ExpectRowsOf(*model, QStringLiteral("SELECT p1.id, q.id, r.id FROM p p1, q FULL JOIN r ON r.q_id = q.id WHERE p1.v > 1"));
}

// What the removed source's inner join tested of the source after it alone
// filtered that source before the joins after it. A RIGHT join later in the
// reference keeps its own rows without a match: the test goes into its ON,
// where it drops the same rows of the left side, not into WHERE, where it
// would drop the right join's unmatched rows too.
TEST_F(MeaningTest, ATestLeftByARemovedSourceFiltersBeforeALaterRightJoin)
{
    auto model = Loaded(QStringLiteral("SELECT x.id, y.id, z.id FROM p a INNER JOIN q x ON a.id = x.p_id AND x.v = 1 "
                                       "LEFT JOIN r y ON y.q_id = x.id RIGHT JOIN s z ON z.r_id = y.id"));
    RemoveSource(*model, QStringLiteral("a"));
    ExpectRowsOf(*model, QStringLiteral("SELECT x.id, y.id, z.id FROM (SELECT * FROM q WHERE q.v = 1) x LEFT JOIN r y "
                                        "ON y.q_id = x.id RIGHT JOIN s z ON z.r_id = y.id"));
    model = Loaded(QStringLiteral("SELECT x.id, z.id FROM p a INNER JOIN q x ON a.id = x.p_id AND x.v = 1 RIGHT JOIN s z "
                                  "ON z.p_id = x.p_id"));
    RemoveSource(*model, QStringLiteral("a"));
    ExpectRowsOf(*model, QStringLiteral("SELECT x.id, z.id FROM (SELECT * FROM q WHERE q.v = 1) x RIGHT JOIN s z "
                                        "ON z.p_id = x.p_id"));
    // The same for a source in the middle of the chain: its ON's test of an
    // earlier source.
    model = Loaded(QStringLiteral("SELECT a.id, x.id, z.id FROM p a INNER JOIN q x ON a.id = x.p_id INNER JOIN r y "
                                  "ON y.q_id = x.id AND a.v = 1 RIGHT JOIN s z ON z.p_id = a.id"));
    RemoveSource(*model, QStringLiteral("y"));
    ExpectRowsOf(*model, QStringLiteral("SELECT a.id, x.id, z.id FROM (SELECT * FROM p WHERE p.v = 1) a INNER JOIN q x "
                                        "ON a.id = x.p_id RIGHT JOIN s z ON z.p_id = a.id"));
}

TEST_F(MeaningTest, AnOnConditionStaysInReachWhereTheJoinTreeKeepsItsItemsAsTheyStand)
{
    // p3 and r4 test themselves alone, so the rebuild keeps the items as
    // they stand: the added p, which joins s1 and q2, must still see both.
    auto model = Loaded(QStringLiteral("SELECT s1.id FROM s s1 CROSS JOIN q q2 INNER JOIN p p3 ON p3.id > 1 INNER JOIN r r4 "
                                       "ON r4.q_id >= 0"));
    Part(*model, 0)->AddObjectWithFK(QStringLiteral("p"));
    ExpectRowsOf(*model, QStringLiteral("SELECT s1.id FROM s s1, q q2, p p3, r r4, p WHERE p3.id > 1 AND r4.q_id >= 0 AND "
                                        "s1.p_id = p.id AND q2.p_id = p.id"));
}

TEST_F(MeaningTest, AnOuterJoinThatLosesWhatStoodBeforeItKeepsAllItsRows)
{
    // q goes: what is left of r's FULL join condition only chose which rows
    // of r matched q, so all rows of r stay. In WHERE it would drop the rows
    // the RIGHT join after it adds.
    auto model = Loaded(QStringLiteral("SELECT p1.id, r.id, s.id FROM p p1, q FULL JOIN r ON r.q_id = q.id AND r.v > 1 "
                                       "LEFT JOIN s ON s.r_id = r.id RIGHT JOIN p ON p.id = s.p_id"));
    RemoveSource(*model, QStringLiteral("q"));
    ExpectRowsOf(*model, QStringLiteral("SELECT p1.id, r.id, s.id FROM p p1, r LEFT JOIN s ON s.r_id = r.id RIGHT JOIN p "
                                        "ON p.id = s.p_id"));
    // The same where the removed source stands first in FROM.
    model = Loaded(QStringLiteral("SELECT r.id, s.id FROM q RIGHT JOIN r ON r.q_id = q.id AND r.v > 1 LEFT JOIN s ON "
                                  "s.r_id = r.id"));
    RemoveSource(*model, QStringLiteral("q"));
    ExpectRowsOf(*model, QStringLiteral("SELECT r.id, s.id FROM r LEFT JOIN s ON s.r_id = r.id"));
    // The LEFT join after it takes the first place, rather than a LEFT join
    // to whatever the rebuild puts first.
    model = Loaded(QStringLiteral("SELECT s2.r_id, s.id FROM s s1 LEFT JOIN s s2 ON s2.id = s1.r_id AND s2.p_id > 1 "
                                  "INNER JOIN s ON s.p_id = s1.p_id INNER JOIN p ON p.id = s2.p_id AND p.id = s.p_id"));
    RemoveSource(*model, QStringLiteral("s1"));
    ExpectRowsOf(*model, QStringLiteral("SELECT s2.r_id, s.id FROM s s2 CROSS JOIN s INNER JOIN p ON p.id = s2.p_id AND "
                                        "p.id = s.p_id"));
}

TEST_F(MeaningTest, ConditionsAnItemComesToOwnAreLaidOutAsTheyReadBack)
{
    // r2 owns its own term and the one q3's ON had; printed as one ON they
    // load back as one condition, which lets r2 come before q3. The edit
    // lays them out the same way, so the text reads back as it prints.
    auto model = Loaded(QStringLiteral("SELECT s1.id, q3.p_id FROM s s1 JOIN q ON 1 = 1 JOIN r r2 ON r2.q_id IS NULL "
                                       "INNER JOIN q q3 ON q3.p_id <> 9 OR q3.v = r2.id WHERE q3.p_id > q.id"));
    RemoveSource(*model, QStringLiteral("s1"));
    ExpectRowsOf(*model, QStringLiteral("SELECT q3.p_id FROM q, q q3, r r2 WHERE r2.q_id IS NULL AND (q3.p_id <> 9 OR "
                                        "q3.v = r2.id) AND q3.p_id > q.id"));
    // Joined after a data source took another alias, they name it by the
    // new one.
    model = Loaded(QStringLiteral("SELECT p1.v, r.q_id, r2.v FROM p p1 JOIN r ON r.id < 2 INNER JOIN r r2 ON r2.q_id <> 2"));
    Source(*model, QStringLiteral("r2"))->SetAlias(QStringLiteral("n1"));
    RemoveSource(*model, QStringLiteral("p1"));
    ExpectRowsOf(*model, QStringLiteral("SELECT r.q_id, n1.v FROM r, r n1 WHERE r.id < 2 AND n1.q_id <> 2"));
}

// The harness ends a session without a difference where a step may leave a
// union's parts of different widths, or a sub-query without the column it
// gave, and SQLite refuses that; any other refusal counts.
TEST_F(MeaningTest, OnlyARefusalOfWhatAnEditMayLeaveEndsASessionQuietly)
{
    const TQueryResult widths = Database().Run(QStringLiteral("SELECT p.id, p.v FROM p UNION SELECT q.id FROM q"));
    ASSERT_FALSE(widths.Ok);
    EXPECT_TRUE(IsUnionWidthRefusal(widths)) << Std(widths.Error);
    // An ON condition out of its reach, as SQL-92 reads the comma.
    TnvSQL92SyntaxProvider provider;
    const TQueryResult reach = Database().Run(SQLiteText(
        &provider, QStringLiteral("SELECT s1.id FROM s s1, q q2 INNER JOIN p ON p.id = s1.p_id UNION SELECT q.id FROM q")));
    ASSERT_FALSE(reach.Ok);
    EXPECT_FALSE(IsUnionWidthRefusal(reach)) << Std(reach.Error);
    // SQLite 3.40 refuses a join after a bracketed RIGHT join whose left side
    // a condition before it tests, though the condition sees only what
    // stands to its left: other databases run it. A condition that names a
    // source to its right, or across a comma, is refused by every database.
    const QString quirk = QStringLiteral(
        "Select s7.p_id From s s4 Inner Join p On (p.id >= 9 Or p.id = s4.id) Full Outer Join s s5 On Not "
        "Exists(Select r6.q_id From r r6 Where r6.v = 3) Inner Join (s s7 Right Join r r8 On r8.v = (Select "
        "Max(s9.id) From s s9 Where s9.r_id = r8.q_id)) On p.id = 2 Inner Join r On r.id = s7.r_id");
    const TQueryResult quirkResult = Database().Run(quirk);
    ASSERT_FALSE(quirkResult.Ok);
    EXPECT_TRUE(IsSQLiteRefusalOfAConditionOnItsLeft(quirkResult, &provider, quirk)) << Std(quirkResult.Error);
    TQueryResult right = quirkResult;
    EXPECT_FALSE(IsSQLiteRefusalOfAConditionOnItsLeft(
        right, &provider, QStringLiteral("Select s.id From s Inner Join p On p.id = r.v Inner Join r On r.id = s.r_id")));
    EXPECT_FALSE(IsSQLiteRefusalOfAConditionOnItsLeft(
        right, &provider, QStringLiteral("Select s.id From s, (q Inner Join p On p.id = s.p_id)")));
    EXPECT_FALSE(IsSQLiteRefusalOfAConditionOnItsLeft(
        right, &provider, QStringLiteral("Select s.id From s, q Inner Join p On p.id = s.p_id")));
    EXPECT_FALSE(IsSQLiteRefusalOfAConditionOnItsLeft(
        right, &provider, QStringLiteral("Select s.id From s Inner Join (q Inner Join p On p.id = s.p_id) On 1 = 1")));
    EXPECT_FALSE(IsSQLiteRefusalOfAConditionOnItsLeft(reach, &provider,
                                                      QStringLiteral("Select s.id From s Inner Join p On p.id = s.p_id")));
    // A sub-query that lost the source of the column it gave is left as
    // "Select *", which SQLite refuses: that too ends the session, but only
    // where the edit left such a sub-query.
    EXPECT_TRUE(EmptiesASubQuery(QStringLiteral("Select q.id From q Where q.id > Some(Select r.v From r)"),
                                 QStringLiteral("Select q.id From q Where q.id > Some(Select * From p)")));
    EXPECT_FALSE(EmptiesASubQuery(QStringLiteral("Select (Select * From p) As x From q"),
                                  QStringLiteral("Select (Select * From p) As x From q Where q.id = 1")));
    // A name written without prefix that SQLite refuses after the step, as
    // written or with the prefix of the one source the step left that may
    // hold it: not where the step wrote it more often, nor where the prefixed
    // name stood before.
    const TQueryResult bare = Database().Run(QStringLiteral("SELECT p.id FROM p WHERE q_id > 1"));
    const TQueryResult prefixed = Database().Run(QStringLiteral("SELECT p.id FROM p WHERE p.q_id > 1"));
    ASSERT_FALSE(bare.Ok);
    ASSERT_FALSE(prefixed.Ok);
    const QString before = QStringLiteral("Select p.id From r, p Where q_id > 1");
    EXPECT_TRUE(IsRefusalOfUnknownName(bare, before, QStringLiteral("Select p.id From p Where q_id > 1")));
    EXPECT_TRUE(IsRefusalOfUnknownName(prefixed, before, QStringLiteral("Select p.id From p Where p.q_id > 1")));
    EXPECT_FALSE(IsRefusalOfUnknownName(
        prefixed, before, QStringLiteral("Select p.id From p Where p.q_id > 1 And p.q_id < 5")));
    EXPECT_FALSE(IsRefusalOfUnknownName(prefixed, QStringLiteral("Select p.id From r, p Where p.q_id > 1"),
                                        QStringLiteral("Select p.id From p Where p.q_id > 1")));
    // A row that printed nothing kept the name of the loaded statement.
    const QString loaded = QStringLiteral("Select p.id From r, p Where q_id > 1 Or r.id = 2");
    EXPECT_TRUE(IsRefusalOfUnknownName(prefixed, QStringLiteral("Select p.id From p"),
                                       QStringLiteral("Select p.id From p Where p.q_id Is Null"), loaded));
    EXPECT_FALSE(IsRefusalOfUnknownName(prefixed, QStringLiteral("Select p.id From p"),
                                        QStringLiteral("Select p.id From p Where p.q_id Is Null"),
                                        QStringLiteral("Select p.id From r, p Where r.q_id > 1")));
}

// --- The statements of the fault list -------------------------------------------

struct TFaultStatement {
    int Item;
    const char *Sql;
    // What the statement tests, as its test's name.
    const char *Name;
};

void PrintTo(const TFaultStatement &statement, std::ostream *os)
{
    *os << "item " << statement.Item << ": " << statement.Sql;
}

class FaultStatementTest : public MeaningTest, public ::testing::WithParamInterface<TFaultStatement> {};

TEST_P(FaultStatementTest, KeepsItsRows)
{
    const TFaultStatement &statement = GetParam();
    if (KnownOpenFault(statement.Item))
        GTEST_SKIP() << "item " << statement.Item << " is open";
    if (ReportedNewFault(statement.Item))
        GTEST_SKIP() << "fault " << statement.Item << " is reported";
    const TStatementOutcome outcome = CheckStatement(Database(), QString::fromLatin1(statement.Sql));
    ASSERT_NE(outcome.Kind, TStatementOutcome::NotExecuted) << Std(outcome.Before.Error);
    EXPECT_EQ(outcome.Kind, TStatementOutcome::Same) << Std(DescribeOutcome(outcome));
}

INSTANTIATE_TEST_SUITE_P(
    FaultList, FaultStatementTest,
    ::testing::Values(
        TFaultStatement{1, "SELECT p.id, q.id, r.id FROM p JOIN q ON q.v = 1 LEFT JOIN r ON r.id = q.id",
                        "LeftJoinAfterAnInnerJoinOnAConstantCondition"},
        TFaultStatement{1, "SELECT p.id, q.id, r.id FROM p JOIN q ON 1 = 1 LEFT JOIN r ON r.id = q.id",
                        "LeftJoinAfterAnInnerJoinOnTrue"},
        TFaultStatement{2, "SELECT p.id, q.id, r.id FROM p LEFT JOIN q ON q.v = 1 LEFT JOIN r ON q.v = 2",
                        "LeftJoinsOnConditionsOfTheMiddleTable"},
        TFaultStatement{3, "SELECT p.id, q.id, r.id FROM p CROSS JOIN q LEFT JOIN r ON r.id = p.id AND r.v = q.id",
                        "LeftJoinOnBothSidesOfACrossJoin"},
        TFaultStatement{4, "SELECT p.id, q.id, r.id FROM p CROSS JOIN q FULL JOIN r ON r.id = p.id",
                        "FullJoinAfterACrossJoin"},
        TFaultStatement{10, "SELECT p.v AS id FROM p ORDER BY (id)", "OrderByAnAliasInBrackets"},
        // The t.* of the first p; x1's row of another p shows other values.
        TFaultStatement{13, "SELECT p.* FROM p JOIN p x1 ON x1.id = p.v", "TableColumnsOfTheFirstOfASelfJoin"},
        // Found by these checks: an outer join to a group of two unlinked sets.
        TFaultStatement{GroupOfUnlinkedSets,
                        "SELECT r1.v FROM r r1 LEFT JOIN (s s2 CROSS JOIN p p3 JOIN p p4 ON p4.id = p3.v) ON s2.r_id = r1.q_id",
                        "OuterJoinToAGroupOfTwoUnlinkedSets"},
        // And one whose ON ends up naming a table before a comma.
        TFaultStatement{OnOutOfReach, "SELECT q4.id FROM q INNER JOIN (r CROSS JOIN (p RIGHT JOIN s ON s.p_id = p.id))"
                                      " ON s.r_id = q.v INNER JOIN q q4 ON p.id = 3 AND r.id <> 0",
                        "OnConditionNamingATableBeforeAComma"}),
    [](const ::testing::TestParamInfo<TFaultStatement> &info) { return std::string(info.param.Name); });

#define SKIP_WHILE_OPEN(item)                                                                                          \
    if (KnownOpenFault(item) || ReportedNewFault(item))                                                                \
    GTEST_SKIP() << "fault " << (item) << " is open"

TEST_F(MeaningTest, RemovingTheFirstDataSourceKeepsTheOtherConditions)
{
    SKIP_WHILE_OPEN(5);
    auto model = Loaded(QStringLiteral("SELECT q.id, r.id FROM p INNER JOIN q ON q.v = 1 INNER JOIN r ON r.id = 2"));
    RemoveSource(*model, QStringLiteral("p"));
    ExpectRowsOf(*model, QStringLiteral("SELECT q.id, r.id FROM q, r WHERE q.v = 1 AND r.id = 2"));

    model = Loaded(QStringLiteral("SELECT q.id FROM p INNER JOIN q ON q.v = 1"));
    RemoveSource(*model, QStringLiteral("p"));
    ExpectRowsOf(*model, QStringLiteral("SELECT q.id FROM q WHERE q.v = 1"));
}

TEST_F(MeaningTest, CriteriaOfOneRowBesideAWhereJoin)
{
    SKIP_WHILE_OPEN(6);
    auto model = std::make_unique<TMeaningModel>(Database().MetadataXML());
    model->UseWhereJoins(true);
    model->Load(QStringLiteral("SELECT p.id, p.v, q.id FROM p, q WHERE p.id = q.p_id"));
    TnvSelectItem *row = Row(*model, QStringLiteral("p.v"));
    ASSERT_NE(row, nullptr);
    row->SetCondition(0, QStringLiteral("> 1"));
    row->SetCondition(1, QStringLiteral("Is Null"));
    ExpectRowsOf(*model, QStringLiteral("SELECT p.id, p.v, q.id FROM p, q WHERE p.id = q.p_id AND (p.v > 1 OR p.v IS NULL)"));
}

TEST_F(MeaningTest, ADialectWithoutAnsiJoinsWritesTheJoinsInWhere)
{
    SKIP_WHILE_OPEN(7);
    const QString sql = QStringLiteral("SELECT p.id, q.id FROM p INNER JOIN q ON q.p_id = p.id");
    auto model = Loaded(sql);
    model->UseWhereJoins(true);
    EXPECT_FALSE(model->SQL().contains(QStringLiteral("Join"), Qt::CaseInsensitive)) << Std(model->SQL());
    ExpectRowsOf(*model, sql);
}

TEST_F(MeaningTest, BracketsKeepTheOperators)
{
    SKIP_WHILE_OPEN(8);
    const QString except = QStringLiteral("SELECT p.id FROM p EXCEPT SELECT q.p_id FROM q");
    auto model = Loaded(except);
    Click(*model, Part(*model, 1)->GetPopupMenu(), QStringLiteral("Enclose In Brackets"));
    ExpectRowsOf(*model, except);
    const QString enclosed = model->SQL();
    auto *group = As<TnvUnionGroup>(model->Builder()->Query()->GetItems(1));
    ASSERT_NE(group, nullptr) << Std(enclosed);
    Click(*model, group->GetPopupMenu(), QStringLiteral("Remove Brackets"));
    EXPECT_EQ(Std(model->SQL()), Std(Loaded(except)->SQL())) << "enclosed: " << Std(enclosed);

    const QString all = QStringLiteral("SELECT p.id FROM p UNION ALL (SELECT q.p_id FROM q)");
    model = Loaded(all);
    group = As<TnvUnionGroup>(model->Builder()->Query()->GetItems(1));
    ASSERT_NE(group, nullptr) << Std(model->SQL());
    Click(*model, group->GetPopupMenu(), QStringLiteral("Remove Brackets"));
    ExpectRowsOf(*model, all);
}

TEST_F(MeaningTest, MovedPartsLeaveTheOperatorsInPlace)
{
    SKIP_WHILE_OPEN(9);
    auto model = Loaded(QStringLiteral("SELECT p.id FROM p UNION ALL SELECT q.p_id FROM q"));
    Click(*model, Part(*model, 0)->GetPopupMenu(), QStringLiteral("Move Forward"));
    ExpectRowsOf(*model, QStringLiteral("SELECT q.p_id FROM q UNION ALL SELECT p.id FROM p"));
}

TEST_F(MeaningTest, RenamingAnAliasThatOrderByNames)
{
    SKIP_WHILE_OPEN(11);
    const QString sql = QStringLiteral("SELECT p.v AS k FROM p ORDER BY k DESC");
    auto model = Loaded(sql);
    TnvSelectItem *row = Row(*model, QStringLiteral("p.v"));
    ASSERT_NE(row, nullptr);
    row->SetAlias(QStringLiteral("k2"));
    ExpectRowsOf(*model, sql);
}

// Brackets sort only by what their result names. A column without alias is
// named by its position, which a t.* before it leaves unknown when its
// source's columns are not all known: the alias stays, and the user is told.
TEST_F(MeaningTest, AnAliasTheSortOfBracketsNeedsStaysWhereAStarHidesThePosition)
{
    const struct {
        const char *Sql;
        QStringList LeftOut;
    } cases[] = {
        {"((SELECT p1.v * 2 AS c2, s.*, p1.v AS k3 FROM p p1, s)) ORDER BY c2, k3 DESC", {QStringLiteral("s")}},
        // A derived table's column without a name of its own.
        {"((SELECT d.*, p.v AS k3 FROM (SELECT q.id, q.v + 1 FROM q) d, p)) ORDER BY k3 DESC", {}},
    };
    for (const auto &c : cases) {
        const QString sql = QString::fromLatin1(c.Sql);
        SCOPED_TRACE(c.Sql);
        TMeaningModel model(Database().MetadataXML(c.LeftOut));
        model.Load(sql);
        const QString before = model.SQL();
        TnvSelectList *list = Part(model, 0)->SelectList();
        TnvSelectItem *row = nullptr;
        for (qsizetype i = 0; i < list->Count(); ++i)
            if (list->Items(i)->GetAlias() == u"k3")
                row = list->Items(i);
        ASSERT_NE(row, nullptr);
        QString message;
        try {
            row->SetAlias(QString());
        } catch (const Exception &e) {
            message = e.Message();
        }
        EXPECT_TRUE(message.contains(QStringLiteral("can sort only by output columns"))) << Std(message);
        EXPECT_EQ(Std(model.SQL()), Std(before));
        EXPECT_TRUE(RowsDifference(Database(), Database().MetadataXML(c.LeftOut), model, sql).isEmpty());
    }
    // Where the position is known the alias goes, and the position sorts.
    auto model = Loaded(QStringLiteral("((SELECT p1.v * 2 AS c2, s.*, p1.v AS k3 FROM p p1, s)) ORDER BY c2, k3 DESC"));
    Row(*model, QStringLiteral("p1.v"))->SetAlias(QString());
    EXPECT_TRUE(model->SQL().endsWith(QStringLiteral("Order By c2, 5 Desc"))) << Std(model->SQL());
    ExpectRowsOf(*model, QStringLiteral("((SELECT p1.v * 2 AS c2, s.*, p1.v AS k3 FROM p p1, s)) ORDER BY c2, k3 DESC"));
}

TEST_F(MeaningTest, ACriterionWithAReservedWordAsParameterIsRefused)
{
    SKIP_WHILE_OPEN(12);
    auto model = Loaded(QStringLiteral("SELECT p.id FROM p"));
    TnvSelectItem *row = Row(*model, QStringLiteral("p.id"));
    ASSERT_NE(row, nullptr);
    // FIRST is a reserved word, so ":first" names no parameter: the text is
    // refused with the parser's message rather than compared as a string.
    const QString before = model->SQL();
    EXPECT_THROW(row->SetCondition(0, QStringLiteral("= :first")), EnvSQLError);
    EXPECT_EQ(Std(model->SQL()), Std(before));
}

TEST_F(MeaningTest, TheTableColumnsOfASelfJoin)
{
    SKIP_WHILE_OPEN(13);
    auto model = Loaded(QStringLiteral("SELECT p.* FROM p JOIN p x1 ON x1.id = p.id"));
    EXPECT_TRUE(model->SQL().startsWith(QStringLiteral("Select p.* "))) << Std(model->SQL());
}

TEST_F(MeaningTest, FromSourcesKeepNamesOfTheirOwn)
{
    SKIP_WHILE_OPEN(14);
    // The same table twice.
    auto model = Loaded(QStringLiteral("SELECT q.id FROM q"));
    Part(*model, 0)->AddObjectWithFK(QStringLiteral("q"));
    ExpectRowsOf(*model, QStringLiteral("SELECT q.id FROM q, q q2"));
    // Two derived tables.
    Part(*model, 0)->AddDerivedTable();
    Part(*model, 0)->AddDerivedTable();
    QList<TnvDatasource *> sources;
    Part(*model, 0)->FromGroup()->GetDatasources(sources);
    QSet<QString> names;
    for (TnvDatasource *source : sources)
        names.insert(source->GetAlias().isEmpty() ? source->GetDataSourceName() : source->GetAlias());
    EXPECT_EQ(names.size(), sources.size()) << Std(model->SQL());
    // An alias another source shows: the property dialog asks the part
    // before it renames.
    model = Loaded(QStringLiteral("SELECT p.id, q.id FROM p, q WHERE q.p_id = p.id"));
    TOwned<TastTokenIdentifier> name = Create<TastTokenIdentifier>(model->Ansi(), QStringLiteral("p"), false);
    EXPECT_TRUE(Part(*model, 0)->IsDatasourceNameTaken(name.get(), Source(*model, QStringLiteral("q"))));
}

TEST_F(MeaningTest, ObjectNamesKeepTheirDatabase)
{
    SKIP_WHILE_OPEN(15);
    auto model = Loaded(QStringLiteral("SELECT t.id FROM db.dbo.t"));
    EXPECT_TRUE(model->SQL().endsWith(QStringLiteral("From db.dbo.t"))) << Std(model->SQL());
}

TEST_F(MeaningTest, NulIsNoIdentifierCharacter)
{
    SKIP_WHILE_OPEN(16);
    QString sql = QStringLiteral("SELECT p.id FROM p");
    sql.insert(sql.indexOf(QStringLiteral("id")) + 1, QChar(0));
    TMeaningModel model(Database().MetadataXML());
    EXPECT_THROW(model.Load(sql), Exception) << "loaded as: " << Std(model.SQL());
}

// --- Faults these checks found that the list does not name ------------------------

TEST_F(MeaningTest, EnclosingTheFirstPartKeepsOrderByReadable)
{
    SKIP_WHILE_OPEN(OrderByInBrackets);
    const QString sql = QStringLiteral("SELECT p.v FROM p ORDER BY p.v");
    auto model = Loaded(sql);
    Click(*model, Part(*model, 0)->GetPopupMenu(), QStringLiteral("Enclose In Brackets"));
    ExpectRowsOf(*model, sql);
}

TEST_F(MeaningTest, ACriterionOnTheRowOfAnAlias)
{
    SKIP_WHILE_OPEN(CriterionOnAlias);
    auto model = Loaded(QStringLiteral("SELECT p.v AS id FROM p ORDER BY id"));
    // ORDER BY's alias sorts the aliased row itself: a criterion there is on
    // the expression, never on the alias, which WHERE cannot see.
    TnvSelectItem *row = Row(*model, QStringLiteral("p.v"));
    ASSERT_NE(row, nullptr);
    row->SetCondition(0, QStringLiteral("Is Not Null"));
    ExpectRowsOf(*model, QStringLiteral("SELECT p.v AS id FROM p WHERE p.v IS NOT NULL ORDER BY id"));
}

TEST_F(MeaningTest, CriteriaLoadBackInTheirOrder)
{
    SKIP_WHILE_OPEN(CriteriaOrder);
    auto model = Loaded(QStringLiteral("SELECT p.v AS k1, p.id, p.v FROM p"));
    TnvSelectList *list = Part(*model, 0)->SelectList();
    list->Items(1)->SetCondition(0, QStringLiteral("<> 1"));
    list->Items(2)->SetCondition(0, QStringLiteral("> 1"));
    ExpectRowsOf(*model, QStringLiteral("SELECT p.v, p.id, p.v FROM p WHERE p.id <> 1 AND p.v > 1"));
}

TEST_F(MeaningTest, OrderByStaysWithTheStatementWhenPartsMove)
{
    SKIP_WHILE_OPEN(OrderByMovesWithPart);
    auto model = Loaded(QStringLiteral("SELECT p.id AS k FROM p UNION SELECT q.p_id AS k FROM q ORDER BY k DESC"));
    Click(*model, Part(*model, 0)->GetPopupMenu(), QStringLiteral("Move Forward"));
    ExpectRowsOf(*model, QStringLiteral("SELECT q.p_id AS k FROM q UNION SELECT p.id AS k FROM p ORDER BY k DESC"));
}

// --- Sub-queries that name the sources of the query around them ----------------

TEST_F(MeaningTest, RemovingASourceThatASubQueryNamesTakesTheWholeCriterion)
{
    // Only the inner condition gone, IN would test another set, EXISTS hold
    // for every row, NOT EXISTS for none, and an OR let more rows through.
    const struct {
        const char *Sql, *Removed, *Expected;
    } cases[] = {
        {"SELECT p1.id FROM p p1 INNER JOIN q q1 ON q1.p_id = p1.id WHERE p1.id IN (SELECT s.p_id FROM s WHERE "
         "s.r_id = q1.id)",
         "q1", "SELECT p1.id FROM p p1"},
        {"SELECT p.id FROM p, q WHERE EXISTS (SELECT r.id FROM r WHERE r.q_id = q.id AND r.v = p.v)", "q",
         "SELECT p.id FROM p"},
        {"SELECT p.id FROM p, q WHERE NOT EXISTS (SELECT r.id FROM r WHERE r.q_id = q.id) AND p.v > 1", "q",
         "SELECT p.id FROM p WHERE p.v > 1"},
        {"SELECT p.id FROM p, q WHERE p.v = 1 OR p.id = (SELECT MAX(r.q_id) FROM r WHERE r.v = q.v)", "q",
         "SELECT p.id FROM p WHERE p.v = 1"},
        {"SELECT p.id, (SELECT COUNT(*) FROM r WHERE r.q_id = q.id) AS n FROM p INNER JOIN q ON q.p_id = p.id "
         "ORDER BY p.id",
         "q", "SELECT p.id FROM p ORDER BY p.id"},
        // Two levels down, under a HAVING.
        {"SELECT p.v, COUNT(*) FROM p, q WHERE q.p_id = p.id GROUP BY p.v HAVING COUNT(*) > (SELECT COUNT(*) FROM r "
         "WHERE EXISTS (SELECT s.id FROM s WHERE s.r_id = r.id AND s.p_id = q.p_id))",
         "q", "SELECT p.v, COUNT(*) FROM p GROUP BY p.v"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Sql);
        auto model = Loaded(QString::fromLatin1(c.Sql));
        RemoveSource(*model, QString::fromLatin1(c.Removed));
        ExpectRowsOf(*model, QString::fromLatin1(c.Expected));
    }
}

TEST_F(MeaningTest, SubQueriesKeepTheirColumnsThroughADialectWithoutAnsiJoins)
{
    // Written without its prefixes the sub-query's id would be ambiguous.
    const QString sql = QStringLiteral(
        "SELECT p.id FROM p INNER JOIN q ON q.p_id = p.id WHERE p.id NOT IN (SELECT s1.p_id FROM s s1, r r1 WHERE "
        "r1.id = s1.r_id AND r1.id <= 2) AND EXISTS (SELECT r.id FROM r WHERE r.q_id = q.id)");
    auto model = Loaded(sql);
    model->UseWhereJoins(true);
    ExpectRowsOf(*model, sql);
    model->UseWhereJoins(false);
    ExpectRowsOf(*model, sql);
    EXPECT_TRUE(model->SQL().contains(QStringLiteral("(Select s1.p_id From s s1 Inner Join r r1 On r1.id = s1.r_id "
                                                     "Where r1.id <= 2)")))
        << Std(model->SQL());
}

TEST_F(MeaningTest, EditsLeaveTextThatReadsBackToItself)
{
    // What a removal leaves of an OR in brackets in an OR.
    auto model = Loaded(QStringLiteral("SELECT p.id FROM p, q WHERE q.v = 1 AND ((p.v = 1 OR p.v = 2) OR p.id = 3)"));
    RemoveSource(*model, QStringLiteral("q"));
    ExpectRowsOf(*model, QStringLiteral("SELECT p.id FROM p WHERE p.v = 1 OR p.v = 2 OR p.id = 3"));
    // A negated condition row whose criterion is = False.
    model = Loaded(QStringLiteral("SELECT p.id FROM p WHERE p.id > 1"));
    Part(*model, 0)->SelectList()->AddExpression(QStringLiteral("Not p.v = 1"))
        ->SetCondition(0, QStringLiteral("= False"));
    ExpectRowsOf(*model, QStringLiteral("SELECT p.id FROM p WHERE p.id > 1 AND p.v = 1"));
    // A position in ORDER BY of a part put in brackets.
    const QString sorted = QStringLiteral("SELECT p.id, p.v AS m FROM p ORDER BY 2 DESC, 1");
    model = Loaded(sorted);
    Click(*model, Part(*model, 0)->GetPopupMenu(), QStringLiteral("Enclose In Brackets"));
    EXPECT_TRUE(model->SQL().endsWith(QStringLiteral("Order By 2 Desc, 1"))) << Std(model->SQL());
    ExpectRowsOf(*model, sorted);
}

// --- Sub-queries in ON conditions --------------------------------------------------

// The sub-query of the model (not the query) with a source of the name.
TnvSubQuery *SubQueryWith(TMeaningModel &model, const QString &name)
{
    TnvQueryBuilderModel *builder = model.Builder();
    for (qsizetype i = 0; i < builder->GetSubQueriesCount(); ++i) {
        TnvSubQuery *subQuery = builder->GetSubQueries(i);
        if (subQuery == builder->Query())
            continue;
        QList<TnvDatasource *> sources;
        subQuery->FirstSelect()->FromGroup()->GetDatasources(sources);
        for (TnvDatasource *source : std::as_const(sources))
            if (source->GetAlias() == name)
                return subQuery;
    }
    ADD_FAILURE() << "no sub-query with " << Std(name);
    return nullptr;
}

// What a correlated sub-query of an ON condition names stays in the reach of
// that condition, as what the condition names itself does, whichever way the
// join tree is laid out: at load, after the sub-query's page named another
// source, and when it no longer names one.
TEST_F(MeaningTest, ASubQueryInAnOnConditionKeepsWhatItNamesInReach)
{
    // r before a comma, out of the bracketed group's reach.
    for (const char *sql :
         {"SELECT r.v FROM r INNER JOIN (s s1 CROSS JOIN q q2) ON EXISTS (SELECT s3.p_id FROM s s3 WHERE s3.r_id > r.id) "
          "OR q2.v = 1, q q7",
          "SELECT r.v FROM r INNER JOIN (s s1 CROSS JOIN q q2) ON EXISTS (SELECT s3.p_id FROM s s3 WHERE s3.r_id > r.id) "
          "AND q2.v = 1, q q7",
          // What s1 names makes r3's condition more than two columns
          // compared, wherever the nested groups go.
          "SELECT r3.v FROM r INNER JOIN (s s1 CROSS JOIN (q q2 CROSS JOIN r r3)) ON r3.v NOT IN (SELECT s5.r_id FROM r "
          "r4, s s5 WHERE s5.p_id = r4.v AND s5.id <> s1.r_id) AND q2.p_id = r.id AND q2.p_id >= ANY (SELECT r6.v FROM r "
          "r6 WHERE r6.q_id = 3) WHERE q2.v IN (1, 3)"}) {
        SCOPED_TRACE(sql);
        auto model = Loaded(QString::fromLatin1(sql));
        ExpectRowsOf(*model, QString::fromLatin1(sql));
    }
    // The page's output column typed over with a column of p, which stands
    // before a comma.
    auto model = Loaded(QStringLiteral("SELECT p.id, q.id FROM p, q INNER JOIN r ON r.q_id IN (SELECT s1.r_id FROM s s1)"));
    TnvSubQuery *subQuery = SubQueryWith(*model, QStringLiteral("s1"));
    ASSERT_NE(subQuery, nullptr);
    subQuery->FirstSelect()->SelectList()->Items(0)->SetExpression(QStringLiteral("p.id"));
    EXPECT_EQ(Std(subQuery->GetResultSQL()), "Select p.id From s s1");
    ExpectRowsOf(*model, QStringLiteral("SELECT p.id, q.id FROM p CROSS JOIN q CROSS JOIN r WHERE r.q_id IN (SELECT p.id "
                                        "FROM s s1)"));
    // The page's source whose condition named s removed: r's ON names r
    // alone now, and the joins read back as they print.
    model = Loaded(QStringLiteral("SELECT DISTINCT r.q_id FROM p LEFT JOIN s ON s.id = p.id JOIN r ON r.v NOT IN (SELECT "
                                  "q3.id FROM q q3 INNER JOIN r r4 ON r4.v = q3.id WHERE r4.q_id = s.p_id) INNER JOIN q ON "
                                  "q.id = s.p_id CROSS JOIN q q7"));
    subQuery = SubQueryWith(*model, QStringLiteral("r4"));
    ASSERT_NE(subQuery, nullptr);
    QList<TnvDatasource *> sources;
    subQuery->FirstSelect()->FromGroup()->GetDatasources(sources);
    Click(*model, sources.last()->GetPopupMenu(), QStringLiteral("Remove"));
    ExpectRowsOf(*model, QStringLiteral("SELECT DISTINCT r.q_id FROM p LEFT JOIN s ON s.id = p.id JOIN r ON r.v NOT IN "
                                        "(SELECT q3.id FROM q q3) INNER JOIN q ON q.id = s.p_id CROSS JOIN q q7"));
}

} // namespace
