// An unqualified name belongs to the innermost query block whose tables may
// hold it, whatever the metadata knows: a table missing from the metadata
// (not loaded yet, filtered out, a view or temporary table the provider
// does not list) may hold any column, so a name in its block stays as
// written and is never bound to a block around it; a derived table's body
// sees neither the derived table nor the sources beside it. Checked on a
// SQLite file of three tables, with parts of them left out of the metadata.
#include "MeaningDatabase.h"
#include "MeaningModel.h"
#include "StatementCheck.h"

#include "builder/controls/QueryBuilder.h"
#include "builder/model/Datasource.h"
#include "builder/model/DatasourceGroup.h"
#include "builder/model/MenuItemData.h"
#include "builder/model/Query.h"
#include "builder/model/SelectItem.h"
#include "builder/model/SelectList.h"
#include "builder/model/SubQuery.h"
#include "builder/model/UnionSubQuery.h"
#include "sqlmodel/sql/SQLStatements.h"

#include <QApplication>

#include <gtest/gtest.h>
#include <memory>

using namespace nvqb;
using namespace nvqb::meaning;

namespace {

std::string Std(const QString &text) { return text.toStdString(); }

// a(id, x, z), b(id, y, x, z), c(id, b_id, x): a dozen rows each, the
// shared names (x, z, id) holding other values in every table, with nulls.
const QStringList &Script()
{
    static const QStringList script = {
        QStringLiteral("create table a (id integer, x integer, z integer)"),
        QStringLiteral("create table b (id integer, y integer, x integer, z integer)"),
        QStringLiteral("create table c (id integer, b_id integer, x integer)"),
        QStringLiteral("insert into a values (1, 1, 0), (2, 2, 3), (3, 3, 1), (4, 1, 2), (5, 2, null), (6, null, 4),"
                       " (7, 4, 1), (8, 3, 3), (9, 5, 2), (10, 1, 5), (11, 2, 0), (12, 6, 2)"),
        QStringLiteral("insert into b values (1, 1, 1, 2), (2, 2, 2, 0), (3, 3, 1, 1), (4, 4, 3, 5), (5, 5, null, 3),"
                       " (6, 1, 4, 0), (7, 2, 6, 2), (8, 3, 2, null), (9, 7, 7, 4), (10, 8, 1, 0), (11, 9, 3, 1),"
                       " (12, 10, 5, 2)"),
        QStringLiteral("insert into c values (1, 1, 2), (2, 1, 3), (3, 2, 1), (4, 3, null), (5, 4, 4), (6, 5, 2),"
                       " (7, 6, 5), (8, 7, 1), (9, 9, 6), (10, 12, 3), (11, null, 2), (12, 2, 7)"),
    };
    return script;
}

class NameScopeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FDatabase = std::make_unique<TMeaningDatabase>(Script()); }
    static void TearDownTestSuite() { FDatabase.reset(); }
    static const TMeaningDatabase &Database() { return *FDatabase; }

    // The metadata the model's SQL is read back under.
    void ReadBackWithout(const QStringList &leftOut) { FLeftOut = leftOut; }

    // A model whose metadata lacks the tables left out, holding the statement.
    std::unique_ptr<TMeaningModel> Loaded(const QString &sql, const QStringList &leftOut)
    {
        FLeftOut = leftOut;
        auto model = std::make_unique<TMeaningModel>(Database().MetadataXML(leftOut));
        model->Load(sql);
        return model;
    }

    // The model's SQL reads back to itself under the same metadata and gives
    // the rows of the expected statement.
    void ExpectRowsOf(TMeaningModel &model, const QString &expected)
    {
        const QString difference = RowsDifference(Database(), Database().MetadataXML(FLeftOut), model, expected);
        EXPECT_TRUE(difference.isEmpty()) << Std(difference);
    }

    // The statement loaded under the metadata prints SQL that gives its rows.
    void ExpectSameRows(const QString &sql, const QStringList &leftOut)
    {
        SCOPED_TRACE(Std(sql + QStringLiteral(" without ") + leftOut.join(u',')));
        auto model = Loaded(sql, leftOut);
        ExpectRowsOf(*model, sql);
    }

    // Whether the data source goes by the name: its alias, else its table's.
    static bool Named(TnvDatasource *source, const QString &name)
    {
        return source->GetAlias().isEmpty() ? source->GetDataSourceName() == name : source->GetAlias() == name;
    }

    // The union part of the first sub-query page whose FROM holds the table
    // (or a source of that alias).
    static TnvUnionSubQuery *SubQueryPartWith(TMeaningModel &model, const QString &table)
    {
        TnvQueryBuilderModel *builder = model.Builder();
        for (qsizetype i = 0; i < builder->GetSubQueriesCount(); ++i) {
            TnvSubQuery *subQuery = builder->GetSubQueries(i);
            if (subQuery == builder->Query())
                continue;
            for (qsizetype k = 0; k < subQuery->UnionSubQueriesCount(); ++k) {
                QList<TnvDatasource *> sources;
                subQuery->UnionSubQueries(k)->FromGroup()->GetDatasources(sources);
                for (TnvDatasource *source : std::as_const(sources))
                    if (Named(source, table))
                        return subQuery->UnionSubQueries(k);
            }
        }
        ADD_FAILURE() << "no sub-query over " << Std(table);
        return nullptr;
    }

    // Removes the data source of the name from the part (the main query's
    // first by default), as its box's menu does.
    static void RemoveSource(TMeaningModel &model, const QString &name, TnvUnionSubQuery *part = nullptr)
    {
        if (!part)
            part = model.Builder()->Query()->UnionSubQueries(0);
        QList<TnvDatasource *> sources;
        part->FromGroup()->GetDatasources(sources);
        for (TnvDatasource *source : std::as_const(sources)) {
            if (!Named(source, name))
                continue;
            TnvMenuItemData *item = source->GetPopupMenu()->Find(QStringLiteral("Remove"));
            ASSERT_NE(item, nullptr);
            model.Builder()->ClickMenuItem(item);
            return;
        }
        ADD_FAILURE() << "no data source " << Std(name);
    }

private:
    static inline std::unique_ptr<TMeaningDatabase> FDatabase;
    QStringList FLeftOut;
};

const QStringList All = {};
const QStringList OnlyA = {QStringLiteral("b"), QStringLiteral("c")};
const QStringList NoB = {QStringLiteral("b")};
const QStringList NoC = {QStringLiteral("c")};
const QStringList None = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
const QStringList NoA = {QStringLiteral("a")};

// Outward from a sub-query: the sub-query's table is unknown, the block
// around it known.
TEST_F(NameScopeTest, ANameInASubQueryOverAnUnknownTableStaysInItsBlock)
{
    const char *const statements[] = {
        // The correlated sub-query of every textbook.
        "SELECT a.id FROM a WHERE EXISTS (SELECT 1 FROM b WHERE x = a.x AND z > 1)",
        // In HAVING.
        "SELECT a.x, COUNT(*) FROM a GROUP BY a.x HAVING COUNT(*) <= (SELECT COUNT(*) FROM b WHERE x = a.x AND z > 0)",
        // A scalar sub-query of the select list.
        "SELECT a.id, (SELECT MAX(z) FROM b WHERE x = a.x) FROM a",
        // An aggregate's argument: bound outward it would aggregate the
        // outer rows, which SQLite refuses.
        "SELECT a.id FROM a WHERE a.z < (SELECT MAX(z) FROM b)",
        // Two sources around it hold the name.
        "SELECT a.id, c.id FROM a INNER JOIN c ON c.id = a.id WHERE EXISTS (SELECT 1 FROM b WHERE x = 1 AND b.id = a.id)",
    };
    for (const char *sql : statements)
        ExpectSameRows(QString::fromLatin1(sql), OnlyA);
    // Nested: the innermost block's table unknown, both around it known.
    ExpectSameRows(QStringLiteral("SELECT a.id FROM a WHERE a.id IN (SELECT b.id FROM b WHERE EXISTS (SELECT 1 FROM c "
                                  "WHERE x = b.x AND c.b_id = b.id))"),
                   NoC);
}

// Into a derived table's own body, and from the body to a source beside it.
TEST_F(NameScopeTest, ADerivedTableSeesNeitherItselfNorTheSourcesBesideIt)
{
    ExpectSameRows(QStringLiteral("SELECT x FROM (SELECT x, z FROM a WHERE id IN (SELECT y FROM b WHERE z > 1)) d"),
                   None);
    ExpectSameRows(QStringLiteral("SELECT d.x FROM (SELECT a.x FROM a) d WHERE d.x IN (SELECT y FROM b WHERE x > 1)"),
                   None);
    // No sub-query in a condition at all: the body's own names.
    ExpectSameRows(QStringLiteral("SELECT d.x, d.n FROM a INNER JOIN (SELECT x, COUNT(*) AS n FROM b GROUP BY x) d ON "
                                  "a.x = d.x"),
                   NoB);
    ExpectSameRows(QStringLiteral("SELECT d.x, d.n FROM a INNER JOIN (SELECT x, COUNT(*) AS n FROM b GROUP BY x) d ON "
                                  "a.x = d.x"),
                   All);
}

// With every table known a name still binds where SQL finds it: in its own
// block first, then outward.
TEST_F(NameScopeTest, KnownTablesBindANameWhereSQLFindsIt)
{
    auto model = Loaded(QStringLiteral("SELECT a.id FROM a WHERE EXISTS (SELECT 1 FROM c WHERE x = a.x AND b_id = "
                                       "a.z)"),
                        All);
    ExpectRowsOf(*model, model->SQL());
    EXPECT_TRUE(model->SQL().contains(QStringLiteral("c.x = a.x And c.b_id = a.z"))) << Std(model->SQL());
    // z is not c's: SQL takes it from a.
    model = Loaded(QStringLiteral("SELECT a.id FROM a WHERE EXISTS (SELECT 1 FROM c WHERE c.b_id = z)"), All);
    EXPECT_TRUE(model->SQL().contains(QStringLiteral("c.b_id = a.z"))) << Std(model->SQL());
    ExpectRowsOf(*model, QStringLiteral("SELECT a.id FROM a WHERE EXISTS (SELECT 1 FROM c WHERE c.b_id = a.z)"));
}

// A name only one source may hold, in its block and in every block around
// it, is that source's column (or the statement names no column): it binds
// there and is printed with its prefix, so an edit that brings in a table
// holding the name too, and the text read again, keep its meaning.
TEST_F(NameScopeTest, ANameOnlyOneSourceMayHoldBindsToIt)
{
    // The only source of the main query.
    auto model = Loaded(QStringLiteral("SELECT x, z FROM a WHERE z > 1"), NoA);
    model->Builder()->Query()->UnionSubQueries(0)->AddObject(QStringLiteral("b"));
    ExpectRowsOf(*model, QStringLiteral("SELECT a.x, a.z FROM a CROSS JOIN b WHERE a.z > 1"));
    // A sub-query's only source, the block around it known without the name.
    model = Loaded(QStringLiteral("SELECT c.id FROM c WHERE EXISTS (SELECT 1 FROM b WHERE z > 1)"), NoB);
    model->Builder()->Query()->UnionSubQueries(0)->AddObject(QStringLiteral("a"));
    ExpectRowsOf(*model, QStringLiteral("SELECT c.id FROM c, a WHERE EXISTS (SELECT 1 FROM b WHERE b.z > 1)"));
    // A table added to the sub-query itself that holds the name too.
    model = Loaded(QStringLiteral("SELECT c.id FROM c WHERE EXISTS (SELECT 1 FROM b WHERE z > 1 AND b.id = c.b_id)"),
                   NoB);
    TnvUnionSubQuery *part = SubQueryPartWith(*model, QStringLiteral("b"));
    ASSERT_NE(part, nullptr);
    part->AddObject(QStringLiteral("a"));
    ExpectRowsOf(*model, QStringLiteral("SELECT c.id FROM c WHERE EXISTS (SELECT 1 FROM b, a WHERE b.z > 1 AND b.id = "
                                        "c.b_id)"));
    // Read again under metadata that knows every table.
    TMeaningModel known(Database().MetadataXML(All));
    known.Load(model->SQL());
    ReadBackWithout(All);
    ExpectRowsOf(known, QStringLiteral("SELECT c.id FROM c WHERE EXISTS (SELECT 1 FROM b, a WHERE b.z > 1 AND b.id = "
                                       "c.b_id)"));
}

// A source around the block that may hold the name keeps it as written:
// SQL reads it there where the block's source lacks it.
TEST_F(NameScopeTest, ANameABlockAroundMayHoldStaysAsWritten)
{
    const char *const statements[] = {
        // c has no z: SQL reads the outer a's.
        "SELECT a.id FROM a WHERE EXISTS (SELECT 1 FROM c WHERE c.x = z)",
        // So does a sub-query of the select list, which is read before the
        // FROM clause of its part.
        "SELECT a.id, (SELECT MAX(c.x) FROM c WHERE c.b_id = z) FROM a",
        "SELECT a.id FROM a WHERE a.x IN (SELECT c.x FROM c WHERE EXISTS (SELECT 1 FROM b WHERE b.id = c.b_id AND "
        "b.z = z))",
    };
    for (const char *sql : statements)
        ExpectSameRows(QString::fromLatin1(sql), None);
}

// An output column's alias is no column of a source: where a name spells
// one, it stays as written (some dialects read a name no source of a block
// has as the block's output column of that name: in GROUP BY, HAVING,
// WHERE and ORDER BY, and in the sub-queries in them).
TEST_F(NameScopeTest, ANameThatSpellsAnOutputColumnsAliasStaysAsWritten)
{
    const char *const statements[] = {
        "SELECT x + 1 AS w, COUNT(*) AS n FROM a GROUP BY w",
        "SELECT x + 1 AS w FROM a WHERE w > 2",
        "SELECT x AS w, z FROM a ORDER BY w DESC, z",
        "SELECT x + 1 AS w FROM a UNION SELECT y FROM b ORDER BY w",
        "SELECT a.id FROM a WHERE a.x IN (SELECT x AS w FROM b ORDER BY w)",
    };
    for (const char *sql : statements)
        ExpectSameRows(QString::fromLatin1(sql), None);
    // The alias of the block around a sub-query, whose table is known.
    ExpectSameRows(QStringLiteral("SELECT a.x + 1 AS w FROM a WHERE EXISTS (SELECT 1 FROM b WHERE b.id = w)"), NoB);
}

// An output column's alias renamed or dropped, or the column no longer
// output: the names that spelled the alias are read as columns now, as the
// text read again reads them.
TEST_F(NameScopeTest, ANameAnAliasHeldBackIsReadAsAColumnOnceTheAliasGoes)
{
    const QString sql =
        QStringLiteral("SELECT a.id AS z, a.x FROM a WHERE z > 1 AND EXISTS (SELECT 1 FROM c WHERE c.b_id = z)");
    const struct {
        const char *Step, *Expected;
    } cases[] = {
        {"renamed", "SELECT a.id AS w, a.x FROM a WHERE a.z > 1 AND EXISTS (SELECT 1 FROM c WHERE c.b_id = a.z)"},
        {"dropped", "SELECT a.id, a.x FROM a WHERE a.z > 1 AND EXISTS (SELECT 1 FROM c WHERE c.b_id = a.z)"},
        {"not output", "SELECT a.x FROM a WHERE a.z > 1 AND EXISTS (SELECT 1 FROM c WHERE c.b_id = a.z)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Step);
        auto model = Loaded(sql, None);
        TnvSelectItem *row = model->Builder()->Query()->UnionSubQueries(0)->SelectList()->Items(0);
        ASSERT_EQ(row->GetAlias(), QStringLiteral("z"));
        if (QLatin1StringView(c.Step) == QLatin1StringView("renamed"))
            row->SetAlias(QStringLiteral("w"));
        else if (QLatin1StringView(c.Step) == QLatin1StringView("dropped"))
            row->SetAlias(QString());
        else
            row->SetSelect(false);
        ExpectRowsOf(*model, QString::fromLatin1(c.Expected));
    }
}

// Removals. A source that holds a name of the same spelling as one in a
// sub-query leaves the sub-query's criterion alone. A source whose columns
// are not known holds the names of its block back; once it is removed they
// bind where SQL reads them, as the text read again binds them.
TEST_F(NameScopeTest, RemovingASourceLeavesTheNamesOfOtherSourcesWhereSQLReadsThem)
{
    const struct {
        const char *Sql;
        QStringList LeftOut;
        const char *Removed, *Expected;
    } cases[] = {
        {"SELECT a.id FROM a, c WHERE a.id = c.id AND EXISTS (SELECT 1 FROM b WHERE x > 1 AND b.id = a.id)", OnlyA, "c",
         "SELECT a.id FROM a WHERE EXISTS (SELECT 1 FROM b WHERE b.x > 1 AND b.id = a.id)"},
        {"SELECT c.id FROM c, b WHERE c.id = b.id AND x > 1 AND EXISTS (SELECT 1 FROM a WHERE a.id = b_id)", NoB, "b",
         "SELECT c.id FROM c WHERE c.x > 1 AND EXISTS (SELECT 1 FROM a WHERE a.id = c.b_id)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Sql);
        auto model = Loaded(QString::fromLatin1(c.Sql), c.LeftOut);
        RemoveSource(*model, QString::fromLatin1(c.Removed));
        ExpectRowsOf(*model, QString::fromLatin1(c.Expected));
    }
}

// A name that only a source whose columns are not known may hold in its
// block is that source's as SQL reads it: removed, the source takes the
// rows, criteria, GROUP BY items and ON terms that name it along, as it
// takes those of its known columns, rather than leaving the name to a
// block around. A name another source of the block may hold stays.
TEST_F(NameScopeTest, RemovingASourceTakesTheNamesSQLReadsAsItsColumns)
{
    const struct {
        const char *Sql;
        QStringList LeftOut;
        // The removed source, and a source of the sub-query it stands in
        // (none: the main query).
        const char *Removed, *Beside, *Expected;
    } cases[] = {
        // Beside a known source that lacks the name; the block around has
        // an unknown source, where the name would go.
        {"SELECT b1.id FROM b b1 WHERE b1.id IN (SELECT c.b_id FROM b b2, c WHERE c.b_id = b2.id AND y > 2)", NoB,
         "b2", "c", "SELECT b1.id FROM b b1 WHERE b1.id IN (SELECT c.b_id FROM c)"},
        // In an ON condition.
        {"SELECT b1.id FROM b b1 WHERE b1.id IN (SELECT c.b_id FROM c INNER JOIN b b2 ON c.b_id = b2.id AND y > 2)",
         NoB, "b2", "c", "SELECT b1.id FROM b b1 WHERE b1.id IN (SELECT c.b_id FROM c)"},
        // In GROUP BY.
        {"SELECT b1.id FROM b b1 WHERE b1.id IN (SELECT MAX(c.b_id) FROM b b2, c WHERE c.b_id = b2.id GROUP BY y)",
         NoB, "b2", "c", "SELECT b1.id FROM b b1 WHERE b1.id IN (SELECT MAX(c.b_id) FROM c)"},
        // In a sub-query of the sub-query: the criterion that holds it goes.
        {"SELECT b1.id FROM b b1 WHERE EXISTS (SELECT 1 FROM b b2, c WHERE c.b_id = b2.id AND c.id IN (SELECT a.id FROM "
         "a WHERE a.x = y)) AND b1.id > 3",
         NoB, "b2", "c", "SELECT b1.id FROM b b1 WHERE EXISTS (SELECT 1 FROM c) AND b1.id > 3"},
        // Inside a derived table's body.
        {"SELECT d.id FROM (SELECT b1.id FROM b b1 WHERE b1.id IN (SELECT c.b_id FROM b b2, c WHERE c.b_id = b2.id AND "
         "y > 2)) d",
         NoB, "b2", "c", "SELECT d.id FROM (SELECT b1.id FROM b b1 WHERE b1.id IN (SELECT c.b_id FROM c)) d"},
        // Two sources whose columns are not known may both hold the name:
        // it stays with the other.
        {"SELECT b1.id FROM b b1 WHERE b1.id IN (SELECT b2.id FROM b b2, a WHERE a.id = b2.id AND y > 2)", None, "a",
         "b2", "SELECT b1.id FROM b b1 WHERE b1.id IN (SELECT b2.id FROM b b2 WHERE b2.y > 2)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Sql);
        auto model = Loaded(QString::fromLatin1(c.Sql), c.LeftOut);
        TnvUnionSubQuery *part = SubQueryPartWith(*model, QString::fromLatin1(c.Beside));
        ASSERT_NE(part, nullptr);
        RemoveSource(*model, QString::fromLatin1(c.Removed), part);
        ExpectRowsOf(*model, QString::fromLatin1(c.Expected));
    }
}

// Metadata loaded after the query: the query keeps what it was read with
// (a name left as written stays so until the text is read again), and an
// edit after it binds nothing outward. Read again under the new metadata,
// the text binds as SQL reads it.
TEST_F(NameScopeTest, MetadataLoadedAfterTheQueryKeepsTheBlocks)
{
    const QString sql = QStringLiteral("SELECT a.id, d.n FROM a INNER JOIN (SELECT x, COUNT(*) AS n FROM b GROUP BY x) d "
                                       "ON a.x = d.x WHERE EXISTS (SELECT 1 FROM c WHERE x = a.x)");
    const QString expected = QStringLiteral("SELECT a.id, d.n FROM a INNER JOIN (SELECT b.x, COUNT(*) AS n FROM b GROUP "
                                            "BY b.x) d ON a.x = d.x CROSS JOIN c c2 WHERE EXISTS (SELECT 1 FROM c WHERE "
                                            "c.x = a.x)");
    auto model = Loaded(sql, None);
    model->Builder()->SetMetadataXML(Database().MetadataXML(NoB));
    model->Builder()->Query()->UnionSubQueries(0)->AddObject(QStringLiteral("c"), QStringLiteral("c2"));
    ExpectRowsOf(*model, expected);
    TMeaningModel again(Database().MetadataXML(NoB));
    again.Load(model->SQL());
    ReadBackWithout(NoB);
    ExpectRowsOf(again, expected);
}

// The shown control reads and prints the names as the headless model does,
// with every sub-query's page made; so does the statement the SQL-text
// components print.
TEST_F(NameScopeTest, TheShownControlAndTheSQLTextKeepTheBlocks)
{
    const struct {
        const char *Sql;
        QStringList LeftOut;
    } cases[] = {
        {"SELECT a.id FROM a WHERE EXISTS (SELECT 1 FROM b WHERE x = a.x AND z > 1)", OnlyA},
        {"SELECT x FROM (SELECT x, z FROM a WHERE id IN (SELECT y FROM b WHERE z > 1)) d", None},
        {"SELECT d.x, d.n FROM a INNER JOIN (SELECT x, COUNT(*) AS n FROM b GROUP BY x) d ON a.x = d.x", NoB},
    };
    for (const auto &c : cases) {
        const QString sql = QString::fromLatin1(c.Sql);
        SCOPED_TRACE(c.Sql);
        TMeaningModel headless(Database().MetadataXML(c.LeftOut));
        auto shown = std::make_unique<TnvQueryBuilder>();
        shown->SetSyntaxProvider(headless.Ansi());
        shown->SetMetadataXML(Database().MetadataXML(c.LeftOut));
        shown->SetWorkOffline(true);
        shown->resize(800, 600);
        shown->show();
        shown->SetSyncSQL(sql);
        // Every sub-query's page made and shown once.
        for (qsizetype i = 0; i < shown->GetSubQueriesCount(); ++i) {
            shown->SetCurrentSubquery(shown->GetSubQueries(i));
            QApplication::processEvents();
        }
        const QString printed = shown->GetSQL();
        EXPECT_EQ(Std(printed), Std(headless.Load(sql)));
        const TSQLSelectStatement *result = shown->ResultStatement();
        ASSERT_NE(result, nullptr);
        const QString text = result->SimpleSQL(icIfNeed, opsSkipAll, nullptr, nullptr);
        for (const QString &print : {printed, text}) {
            TMeaningModel model(Database().MetadataXML(c.LeftOut));
            model.Load(print);
            ReadBackWithout(c.LeftOut);
            ExpectRowsOf(model, sql);
        }
    }
}

} // namespace
