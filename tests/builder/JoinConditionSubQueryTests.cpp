// A sub-query is edited on a page of its own; whatever that page shows is
// what the query prints, wherever the sub-query stands: in a join's ON
// condition (of a plain join, inside brackets or of the brackets), in
// WHERE, HAVING, the select list, ORDER BY or a derived table, also after
// the joins moved between FROM and WHERE with a change of dialect. The
// query's SQL is built after every edit, as the shown control and a linked
// SQL-text component build it, and runs on SQLite with the rows of the
// statement that holds the page's text. Each sub-query has one page: no
// page is left to a grid row that prints nothing.
#include "JoinMeaningSupport.h"
#include "builder/model/MenuItemData.h"
#include "builder/model/Query.h"
#include "builder/model/SQLTextBuilder.h"
#include "builder/model/SelectItem.h"
#include "builder/model/SelectList.h"
#include "builder/model/SubQuery.h"
#include "builder/model/UnionSubQuery.h"

#include <functional>

namespace nvqb::test {

namespace {

// The first sub-query's condition: b2 is joined to c and filtered by the
// sub-query's WHERE.
const QString InSubQuery = QStringLiteral("Select a.id From a Inner Join b On a.id = b.a_id And b.y In (Select c.id From "
                                          "c Inner Join b b2 On c.b_id = b2.id Where b2.y = 1)");

class JoinConditionSubQuery : public JoinTest {
protected:
    using TEdit = std::function<void(TnvSubQuery *)>;
    using TStep = std::function<void()>;

    void SetUp() override
    {
        JoinTest::SetUp();
        FWhereJoins.ANSIJoins = false;
    }
    // Switches the model to the dialect without ANSI joins (the joins
    // written in WHERE) or back.
    void UseWhereJoins(bool value) { qb->SetSyntaxProvider(value ? &FWhereJoins : p); }

    // a(id, x), b(id, a_id, y), c(id, b_id) as the model's metadata has
    // them: some b have no c, one c has no b.
    static void SetUpTestSuite()
    {
        FTables = new TSQLiteTables({
            QStringLiteral("create table a (id integer, x integer)"),
            QStringLiteral("create table b (id integer, a_id integer, y integer)"),
            QStringLiteral("create table c (id integer, b_id integer)"),
            QStringLiteral("insert into a values (1, 10), (2, 20), (3, 30), (4, 40)"),
            QStringLiteral("insert into b values (1, 1, 1), (2, 2, 2), (3, 3, 3), (4, 1, 4), (5, 4, 1), (6, 3, 5)"),
            QStringLiteral("insert into c values (1, 1), (2, 1), (3, 2), (4, 5), (5, 9), (6, 3)"),
        });
    }
    static void TearDownTestSuite()
    {
        delete FTables;
        FTables = nullptr;
    }
    static QStringList Rows(const QString &sql) { return FTables->Rows(sql); }

    // The sub-query (not the query itself) one of whose data sources goes
    // by the name.
    TnvSubQuery *SubQueryWith(const QString &name) const
    {
        for (qsizetype i = 0; i < qb->GetSubQueriesCount(); ++i) {
            TnvSubQuery *subQuery = qb->GetSubQueries(i);
            if (subQuery != qb->Query() && SourceOf(subQuery, name))
                return subQuery;
        }
        ADD_FAILURE() << "no sub-query with " << ToStd(name);
        return nullptr;
    }
    static TnvDatasource *SourceOf(TnvSubQuery *subQuery, const QString &name)
    {
        QList<TnvDatasource *> list;
        subQuery->FirstSelect()->FromGroup()->GetDatasources(list);
        for (TnvDatasource *datasource : std::as_const(list))
            if (datasource->GetAlias() == name ||
                (datasource->GetAlias().isEmpty() && datasource->GetDataSourceName() == name))
                return datasource;
        return nullptr;
    }

    // Every page shows a sub-query that the query prints, and no two pages
    // stand for one printed sub-query.
    void ExpectEveryPagePrinted() const
    {
        const QString sql = SQL();
        QStringList pages;
        for (qsizetype i = 0; i < qb->GetSubQueriesCount(); ++i)
            if (qb->GetSubQueries(i) != qb->Query())
                pages.append(qb->GetSubQueries(i)->GetResultSQL());
        for (const QString &page : std::as_const(pages))
            EXPECT_GE(sql.count(u'(' + page + u')'), pages.count(page))
                << "a page the query does not print: " << ToStd(page) << "\n" << ToStd(sql);
    }

    // --- Edits on the sub-query's page ---------------------------------------------

    // The box's menu item "Remove".
    TEdit Remove(const QString &name)
    {
        return [this, name](TnvSubQuery *subQuery) {
            TnvDatasource *datasource = SourceOf(subQuery, name);
            ASSERT_NE(datasource, nullptr) << ToStd(name);
            TnvMenuItemData *item = datasource->GetPopupMenu()->Find(QStringLiteral("Remove"));
            ASSERT_NE(item, nullptr);
            qb->ClickMenuItem(item);
        };
    }
    // The expression typed into the grid's first row.
    static TEdit FirstColumn(const QString &expression)
    {
        return [expression](TnvSubQuery *subQuery) {
            subQuery->FirstSelect()->SelectList()->Items(0)->SetExpression(expression);
        };
    }
    // The link dialog's check boxes saved for the sub-query's first link,
    // inside the bracket the dialog opens on the link.
    static TEdit JoinKind(TastNodeClass kind)
    {
        return [kind](TnvSubQuery *subQuery) {
            TnvDatasourceGroup *from = subQuery->FirstSelect()->FromGroup();
            ASSERT_GT(from->GetLinksCount(), 0);
            TnvLink *link = from->GetLink(0);
            link->BeginUpdate();
            link->SetJoinKindClass(kind);
            link->OwnerDatasource()->NotifySQLUpdated();
            link->NotifySQLUpdated();
            link->EndUpdate();
        };
    }

    // Loads the statement, takes the steps (a change of dialect), edits the
    // sub-query that has a source of the name, and expects the statement
    // with the page's new text in place of its old one: as the query's SQL,
    // and (unless the page's text does not run, or the edit keeps the rows)
    // by its rows, which the edit changed.
    void ExpectQueryShowsThePage(const QString &sql, const QString &name, const TEdit &edit, bool rowsChange = true,
                                 const TStep &steps = {})
    {
        SCOPED_TRACE(ToStd(sql));
        Load(sql);
        if (steps)
            steps();
        const QString before = SQL();
        ExpectEveryPagePrinted();
        TnvSubQuery *subQuery = SubQueryWith(name);
        ASSERT_NE(subQuery, nullptr);
        const QString pageBefore = subQuery->GetResultSQL();
        ASSERT_TRUE(before.contains(u'(' + pageBefore + u')')) << ToStd(before);
        edit(subQuery);
        const QString pageAfter = subQuery->GetResultSQL();
        ASSERT_NE(ToStd(pageAfter), ToStd(pageBefore));
        QString expected = before;
        expected.replace(u'(' + pageBefore + u')', u'(' + pageAfter + u')');
        const QString printed = SQL();
        EXPECT_SQL(printed, expected);
        if (rowsChange) {
            const QStringList rows = Rows(expected);
            ASSERT_FALSE(rows.value(0).startsWith(QStringLiteral("error: "))) << ToStd(rows);
            EXPECT_NE(ToStd(rows), ToStd(Rows(before)));
            EXPECT_SQL(Rows(printed), rows) << ToStd(printed);
        }
        ExpectEveryPagePrinted();
        // What the query prints reads back as it is.
        EXPECT_SQL(Load(printed), printed);
    }

private:
    static inline TSQLiteTables *FTables = nullptr;
    TJoinTestProvider FWhereJoins;
};

// Criteria in two Or... columns: a sub-query that EXISTS tests (b2 is
// joined to c and filtered by b's y), and one whose value is compared.
const QString ExistsInOrColumns = QStringLiteral("Select a.id From a Inner Join b On a.x <= 30 Where b.y = 4 Or "
                                                 "Exists (Select c.id From c Inner Join b b2 On c.b_id = b2.id Where "
                                                 "b2.y = b.y)");
const QString ValueInOrColumns = QStringLiteral("Select a.id From a Inner Join b On a.x <= 30 Where b.y = 4 Or (Select "
                                                "Max(c.id) From c Where c.b_id = b.id) >= 3");

} // namespace

TEST_F(JoinConditionSubQuery, ASourceRemovedFromTheSubQueryLeavesTheQuerysSQL)
{
    // Its page shows Select * From b b2 Where b2.y = 1; the query kept c
    // with columns that had lost their prefix.
    ExpectQueryShowsThePage(InSubQuery, QStringLiteral("c"), Remove(QStringLiteral("c")), false);
    // Correlated, so that what is left runs.
    ExpectQueryShowsThePage(QStringLiteral("Select a.id From a Inner Join b On a.id = b.a_id And Exists (Select c.id "
                                           "From c Inner Join b b2 On c.b_id = b2.id Where b2.y = b.y)"),
                            QStringLiteral("c"), Remove(QStringLiteral("c")));
    // b2 goes with the sub-query's WHERE.
    ExpectQueryShowsThePage(InSubQuery, QStringLiteral("b2"), Remove(QStringLiteral("b2")));
}

TEST_F(JoinConditionSubQuery, AColumnOrAJoinKindSetOnTheSubQueryReachesTheQuerysSQL)
{
    ExpectQueryShowsThePage(InSubQuery, QStringLiteral("c"), FirstColumn(QStringLiteral("c.b_id")));
    // The sub-query's WHERE drops the rows the left join would add.
    ExpectQueryShowsThePage(InSubQuery, QStringLiteral("c"), JoinKind(TSQLJoinKindLeft::StaticClassType()), false);
    ExpectQueryShowsThePage(QStringLiteral("Select a.id From a Inner Join b On a.id = b.a_id And b.y In (Select c.id "
                                           "From c Inner Join b b2 On c.b_id = b2.id)"),
                            QStringLiteral("c"), JoinKind(TSQLJoinKindLeft::StaticClassType()));
}

TEST_F(JoinConditionSubQuery, TheOnlySourceOfAScalarSubQueryRemovedLeavesTheQuerysSQL)
{
    // The page shows the sub-query with nothing left: so does the query,
    // rather than the sub-query as it was.
    ExpectQueryShowsThePage(QStringLiteral("Select a.id From a Inner Join b On a.id = b.a_id And b.y = (Select "
                                           "Min(c.id) From c)"),
                            QStringLiteral("c"), Remove(QStringLiteral("c")), false);
    EXPECT_SQL(SQL(), "Select a.id From a Inner Join b On a.id = b.a_id And b.y = (Select *)");
}

TEST_F(JoinConditionSubQuery, SubQueriesOfBracketedJoinsFollowTheirPages)
{
    // In the ON condition of a join inside brackets, and in that of the
    // brackets.
    ExpectQueryShowsThePage(QStringLiteral("Select a.id From a Inner Join (b Inner Join c c0 On c0.b_id = b.id And b.y "
                                           "In (Select c.id From c Inner Join b b2 On c.b_id = b2.id Where b2.y = 1)) "
                                           "On a.id = b.a_id"),
                            QStringLiteral("b2"), Remove(QStringLiteral("b2")));
    ExpectQueryShowsThePage(QStringLiteral("Select a.id From a Inner Join (b Inner Join c c0 On c0.b_id = b.id) On a.id "
                                           "= b.a_id And b.y In (Select c.id From c Inner Join b b2 On c.b_id = b2.id "
                                           "Where b2.y = 1)"),
                            QStringLiteral("b2"), Remove(QStringLiteral("b2")));
}

TEST_F(JoinConditionSubQuery, SubQueriesElsewhereFollowTheirPages)
{
    const char *const statements[] = {
        // Inside a sub-query of an ON condition.
        "Select a.id From a Inner Join b On a.id = b.a_id And b.y In (Select c.id From c Where c.b_id In (Select "
        "c2.b_id From c c2 Inner Join b b2 On c2.b_id = b2.id Where b2.y = 1))",
        "Select a.id From a Inner Join b On a.id = b.a_id Where b.y In (Select c.id From c Inner Join b b2 On c.b_id = "
        "b2.id Where b2.y = 1)",
        "Select a.id From a Inner Join b On a.id = b.a_id Group By a.id Having Max(b.y) In (Select c.id From c Inner "
        "Join b b2 On c.b_id = b2.id Where b2.y = 1)",
        "Select b.id, (Select Max(c.id) From c Inner Join b b2 On c.b_id = b2.id Where b2.y = b.y) From b",
        "Select d.id From (Select c.id From c Inner Join b b2 On c.b_id = b2.id Where b2.y = 1) d",
    };
    for (const char *sql : statements)
        ExpectQueryShowsThePage(QString::fromLatin1(sql), QStringLiteral("b2"), Remove(QStringLiteral("b2")));
}

TEST_F(JoinConditionSubQuery, ALinkedSQLTextComponentPrintsTheEditedSubQuery)
{
    TOwned<TnvSQLBuilderPlainText> text = Create<TnvSQLBuilderPlainText>(nullptr);
    text->SetQueryBuilder(qb.get());
    int updates = 0;
    text->OnSQLUpdated = [&updates](TObject *) { ++updates; };
    Load(InSubQuery);
    TnvSubQuery *subQuery = SubQueryWith(QStringLiteral("b2"));
    ASSERT_NE(subQuery, nullptr);
    updates = 0;
    Remove(QStringLiteral("b2"))(subQuery);
    EXPECT_GT(updates, 0);
    const QString shown = text->SQL();
    // The component prints what the statement with the page's text prints.
    Load(QStringLiteral("Select a.id From a Inner Join b On a.id = b.a_id And b.y In (Select c.id From c)"));
    EXPECT_SQL(shown, text->SQL());
    text->SetQueryBuilder(nullptr);
}

// The dialect without ANSI joins writes the joins in WHERE, and WHERE is
// then read as loading that text reads it: criteria of Or... columns
// AND-ed with a join become one term. The row of a sub-query that such a
// term takes in goes with its page; the term's sub-query has the page, and
// so after the way back to ANSI joins.
TEST_F(JoinConditionSubQuery, SubQueriesFollowTheirPagesWhenTheJoinsMoveToWhereAndBack)
{
    const TStep toWhere = [this] { UseWhereJoins(true); };
    const TStep thereAndBack = [this] {
        UseWhereJoins(true);
        UseWhereJoins(false);
    };
    // A sub-query of an ON condition goes to WHERE with it.
    ExpectQueryShowsThePage(InSubQuery, QStringLiteral("b2"), Remove(QStringLiteral("b2")), true, toWhere);
    ExpectQueryShowsThePage(InSubQuery, QStringLiteral("c"), FirstColumn(QStringLiteral("c.b_id")), true,
                            thereAndBack);
    // Sub-queries of WHERE criteria merged with the join.
    ExpectQueryShowsThePage(ExistsInOrColumns, QStringLiteral("b2"), Remove(QStringLiteral("b2")), true, toWhere);
    ExpectQueryShowsThePage(ExistsInOrColumns, QStringLiteral("b2"), Remove(QStringLiteral("b2")), true,
                            thereAndBack);
    ExpectQueryShowsThePage(ValueInOrColumns, QStringLiteral("c"), FirstColumn(QStringLiteral("c.b_id")), true,
                            toWhere);
}

// An outer join keeps the joins of the dialect without ANSI joins in WHERE
// on the way back, as criteria now: the WHERE link of a table added meanwhile
// and the criteria of Or... columns become one term.
TEST_F(JoinConditionSubQuery, SubQueriesFollowTheirPagesWhenAnOuterJoinKeepsTheJoinsInWhere)
{
    ExpectQueryShowsThePage(QStringLiteral("Select a.id From a Left Join c c0 On c0.b_id = a.id Where a.x = 10 Or "
                                           "Exists (Select c.id From c Inner Join b b2 On c.b_id = b2.id Where b2.y = "
                                           "a.x)"),
                            QStringLiteral("b2"), Remove(QStringLiteral("b2")), true, [this] {
                                UseWhereJoins(true);
                                Part()->AddObjectWithFK(QStringLiteral("b"));
                                ASSERT_TRUE(SQL().contains(QStringLiteral(", b Where a.id = b.a_id And (")))
                                    << ToStd(SQL());
                                UseWhereJoins(false);
                            });
}

// A source removed takes the criteria that name it, the term of an Or...
// column beside a sub-query's as well: the sub-query's row then prints
// nothing and goes with its page. A source that the sub-query names takes
// its row whole.
TEST_F(JoinConditionSubQuery, ARemovedSourceLeavesNoPageThatTheQueryDoesNotPrint)
{
    Load(QStringLiteral("Select a.id From a Cross Join b Where a.x > 10 And (Exists (Select c.id From c Where c.b_id = "
                        "a.id) Or b.y = 1)"));
    TObject::Free(Source(QStringLiteral("b")));
    EXPECT_SQL(SQL(), "Select a.id From a Where a.x > 10");
    EXPECT_EQ(qb->GetSubQueriesCount(), 1);
    // After the joins went to WHERE: a, which the sub-query does not name,
    // leaves its page beside the main query's; b, which it names, takes it.
    for (const auto &[name, pages] : {std::pair{QStringLiteral("a"), 2}, std::pair{QStringLiteral("b"), 1}}) {
        SCOPED_TRACE(ToStd(name));
        Load(ExistsInOrColumns);
        UseWhereJoins(true);
        TObject::Free(Source(name));
        ExpectEveryPagePrinted();
        EXPECT_EQ(qb->GetSubQueriesCount(), pages);
        UseWhereJoins(false);
        ExpectEveryPagePrinted();
    }
}

// ORDER BY repeats an output column's sub-query, written as the statement
// wrote it; the model prints the sub-query's criteria in an order of its
// own. The sort is the output column's, with one page.
TEST_F(JoinConditionSubQuery, ASubQueryThatOrderByRepeatsHasOnePage)
{
    const QString subQuery =
        QStringLiteral("(Select Max(c.b_id) From c Where c.id > a.id And c.b_id >= 1 And c.id < 6)");
    const QString sql = QStringLiteral("Select a.id, ") + subQuery + QStringLiteral(" From a Order By ") + subQuery;
    ASSERT_FALSE(Load(sql).contains(subQuery)) << "the model prints the sub-query as written";
    EXPECT_EQ(qb->GetSubQueriesCount(), 2);
    ExpectQueryShowsThePage(sql, QStringLiteral("c"), FirstColumn(QStringLiteral("c.id")));
}

} // namespace nvqb::test
