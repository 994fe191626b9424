// A sub-query is edited on a page of its own; whatever that page shows is
// what the query prints, wherever the sub-query stands: in a join's ON
// condition (of a plain join, inside brackets or of the brackets), in
// WHERE, HAVING, the select list or a derived table. The query's SQL is
// built after every edit, as the shown control and a linked SQL-text
// component build it, and runs on SQLite with the rows of the statement
// that holds the page's text.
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

    // Loads the statement, edits the sub-query that has a source of the
    // name, and expects the statement with the page's new text in place of
    // its old one: as the query's SQL, and (unless the page's text does not
    // run, or the edit keeps the rows) by its rows, which the edit changed.
    void ExpectQueryShowsThePage(const QString &sql, const QString &name, const TEdit &edit, bool rowsChange = true)
    {
        SCOPED_TRACE(ToStd(sql));
        const QString before = Load(sql);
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
        // What the query prints reads back as it is.
        EXPECT_SQL(Load(printed), printed);
    }

private:
    static inline TSQLiteTables *FTables = nullptr;
};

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

} // namespace nvqb::test
