/*
 * Tests of the SQL-92 syntax provider: select statements, expressions, names and identifiers are
 * parsed, printed back and parsed again, and bad text must be refused naming the right token, line
 * and column. The fixture holds one provider per test, and its helpers chain the same way:
 * RoundTrip parses, checks the shared way-point pools and prints; ExpectPrints runs it twice so
 * every expected print is a fixed point; ExpectSameMeaning also compares the two trees node by
 * node; ExpectRefusedAt checks the error. The pools are process-wide, so each parse, refused ones
 * included, must give back all it took. The last tests use a provider of their own for its
 * settings, lists, registration and change notices.
 */
#include "sql92/SQL92SyntaxProvider.h"
#include "sqlmodel/ModelMessages.h"
#include "sqlmodel/providers/ProviderRegistries.h"
#include "sqlmodel/parse/SQLError.h"
#include "sqlmodel/sql/SQLStatements.h"

#include <QFile>
#include <QThread>
#include <memory>
#include <optional>
#include <functional>
#include <gtest/gtest.h>

using namespace nvqb;

namespace {

// Turns Qt text into std::string so gtest's equality checks show both sides as text on failure.
std::string Std(const QString &text) { return text.toStdString(); }

// Every way point and list is back in its pool.
bool PoolsAreFull()
{
    // Checked after parses that succeed and parses that throw, so a path that keeps a way point or
    // list out of its cache fails the test that took it.
    return WayPointCache().FreeCount() == WayPointCache().TotalCount() &&
           WayPointListCache().FreeCount() == WayPointListCache().TotalCount();
}

// Runs `body` where the deepest nesting the parser accepts fits on the stack:
// an address-sanitizer build takes many times the stack per grammar level
// that a release build does (200 nested sub-queries need more than 8 MB
// there, under 1 MB in release), so there it runs on a thread of its own.
template <class Body> void WithParserStack(Body body)
{
#if defined(__SANITIZE_ADDRESS__)
    // The thread takes the body by move and the unique_ptr deletes the thread once it has been
    // waited for.
    std::unique_ptr<QThread> thread(QThread::create(std::move(body)));
    // 256u << 20 is 268435456 bytes; the size has to be set before start, since it fixes the stack
    // the new thread is made with.
    thread->setStackSize(256u << 20);
    thread->start();
    // Blocks until the body is done, so the test does not go on, or end, while the parse still
    // runs.
    thread->wait();
#else
    // Without the sanitizer the body runs on the calling thread and its own stack.
    body();
#endif
}

// Each test gets a new fixture, so a provider's settings never carry from one test into the next.
class SQL92Parsing : public ::testing::Test {
protected:
    TnvSQL92SyntaxProvider Provider;

    // The one-line print every expectation is compared against; every call passes the same
    // options, so equal trees give equal text.
    QString Print(const TastNode *node) { return node->SimpleSQL(icIfNeed, opsSkipAll, nullptr, nullptr); }
    QString RoundTrip(const QString &text)
    {
        // The pools are checked while the statement is still alive, so the parsed tree itself must
        // hold no way point or list.
        TOwned<TSQLSelectStatement> statement = Provider.ParseSelect(text);
        EXPECT_TRUE(PoolsAreFull()) << Std(text);
        return Print(statement.get());
    }
    // The text must print as expected, and that print must parse and print the same.
    void ExpectPrints(const char *text, const char *expected)
    {
        SCOPED_TRACE(text);
        // The first print must be exactly the expected text.
        const QString printed = RoundTrip(QString::fromUtf8(text));
        EXPECT_EQ(Std(printed), expected);
        // Parsing that print again must give it back unchanged, e.g. "SELECT a FROM t;" prints
        // "Select a From t", and that text must print as itself.
        EXPECT_EQ(Std(RoundTrip(printed)), expected);
    }
    // The tree as its node classes in walk order, each identifier with its
    // text: equal shapes mean the same statement (in this dialect names are
    // equal without regard to case, so neither case nor flag matters).
    static QStringList Shape(const TastNodeBase *root)
    {
        // Collected in the walk order of GetMyChildrenRecursive, so the list shows nesting as well
        // as content.
        TastNodesList all;
        root->GetMyChildrenRecursive(all);
        QStringList result;
        for (const TastNodeBase *node : all) {
            QString item = node->ClassName();
            // Only identifiers add their text, lowered; constants and operators count by their
            // node class alone.
            if (const auto *id = As<TastTokenIdentifier>(node))
                item += u'[' + id->Text().toLower() + u']';
            result << item;
        }
        return result;
    }
    // The text prints as expected, and that print reads back as the same
    // tree with the same names and prints the same again.
    void ExpectSameMeaning(const char *text, const char *expected)
    {
        SCOPED_TRACE(text);
        // Unlike ExpectPrints this catches a print that parses into another tree but happens to
        // print the same, such as two prefix operators read back as one name.
        TOwned<TSQLSelectStatement> first = Provider.ParseSelect(QString::fromUtf8(text));
        const QString printed = Print(first.get());
        EXPECT_EQ(Std(printed), expected);
        TOwned<TSQLSelectStatement> again = Provider.ParseSelect(printed);
        // The shapes are joined with blanks so a mismatch shows both trees in full.
        EXPECT_EQ(Std(Shape(again.get()).join(u' ')), Std(Shape(first.get()).join(u' ')));
        EXPECT_EQ(Std(Print(again.get())), Std(printed));
    }
    // The text is refused naming the token at `column`.
    void ExpectRefusedAt(const char *text, const char *token, int column)
    {
        SCOPED_TRACE(text);
        // The column is 1-based: in "SELECT upper() FROM t", "SELECT " takes 7 characters,
        // "upper(" columns 8 to 13, so ")" stands at 14.
        try {
            // The returned statement is a temporary and is dropped at once; only the throw matters
            // here.
            Provider.ParseSelect(QString::fromUtf8(text));
            ADD_FAILURE() << "parsed";
        } catch (const EnvSQLError &e) {
            EXPECT_EQ(Std(e.TokenText()), token);
            EXPECT_EQ(e.TokenColumn(), column);
        }
        // Checked after the catch, so a refused parse must also give back everything it took.
        EXPECT_TRUE(PoolsAreFull());
    }
    TOwned<TSQLSubQuerySelectExpression> Block(const char *text)
    {
        // The statement lives only in this call; the block is taken out of it first so it outlives
        // it.
        TOwned<TSQLSelectStatement> statement = Provider.ParseSelect(QString::fromUtf8(text));
        return TOwned<TSQLSubQuerySelectExpression>(
            static_cast<TSQLSubQuerySelectExpression *>(statement->Extract(qsizetype(0)).release()));
    }
};

} // namespace

TEST_F(SQL92Parsing, StatementShapesPrintAndParseAgain)
{
    // Keywords print in the provider's own case and the closing semicolon is dropped.
    ExpectPrints("SELECT a FROM t;", "Select a From t");
    ExpectPrints("SELECT FROM t", "Select From t");
    // An empty FROM list prints no keyword: no server takes one followed by nothing.
    ExpectPrints("SELECT a FROM", "Select a");
    // An alias after AS keeps its AS, one without keeps none; ALL is kept as written.
    ExpectPrints("select all a, b as bb, c cc, x = 1 + 2 from t", "Select All a, b As bb, c cc, x = 1 + 2 From t");
    ExpectPrints("SELECT DISTINCT t.*, * FROM t", "Select Distinct t.*, * From t");
    // A string alias prints as a quoted name, and a doubled quote inside a name stays doubled.
    ExpectPrints("SELECT a 'Total Sales', b \"it\"\"s\" FROM t", "Select a \"Total Sales\", b \"it\"\"s\" From t");
    ExpectPrints("SELECT * FROM (SELECT a FROM t) x", "Select * From (Select a From t) x");
    // DESC is kept, ASC is dropped, since it is the default order; count before a bracket prints
    // as the aggregate Count.
    ExpectPrints("SELECT a, count(*) FROM t GROUP BY a HAVING count(*) > 1 ORDER BY 2 DESC, a ASC, b",
                 "Select a, Count(*) From t Group By a Having Count(*) > 1 Order By 2 Desc, a, b");
}

TEST_F(SQL92Parsing, JoinsNestedChainsAndOuterJoins)
{
    // Each join keeps its kind and its OUTER word only where written, so "Right Join" gets none.
    ExpectPrints("SELECT * FROM t1 LEFT OUTER JOIN t2 ON t1.id = t2.id RIGHT JOIN t3 ON t3.id = t2.id "
                 "FULL OUTER JOIN t4 ON t4.id = t1.id",
                 "Select * From t1 Left Outer Join t2 On t1.id = t2.id Right Join t3 On t3.id = t2.id "
                 "Full Outer Join t4 On t4.id = t1.id");
    // JOIN t2 JOIN t3 ON ... ON ... nests: the first ON closes the t2-t3 join, which prints in
    // brackets, and the second joins t1 to that group.
    ExpectPrints("SELECT * FROM t1 JOIN t2 JOIN t3 ON t2.x = t3.x ON t1.y = t2.y CROSS JOIN t4, t5",
                 "Select * From t1 Inner Join (t2 Inner Join t3 On t2.x = t3.x) On t1.y = t2.y Cross Join t4, t5");
    // A bracketed join is one item of the comma list, so its brackets stay.
    ExpectPrints("SELECT * FROM (t1 INNER JOIN t2 ON t1.a = t2.a), t3", "Select * From (t1 Inner Join t2 On t1.a = t2.a), t3");
    // Table functions take arguments and an alias, with or without AS.
    ExpectPrints("SELECT * FROM f(1, 'a') fx, g() AS gx", "Select * From f(1, 'a') fx, g() As gx");

    TOwned<TSQLSubQuerySelectExpression> block = Block("SELECT a FROM t1 LEFT OUTER JOIN t2 ON t1.id = t2.id");
    TSQLFromClause *from = block->FromClause.get();
    // Two items: the join's left table and its right table carrying the join.
    ASSERT_EQ(from->GetCount(), 2);
    // The first item of a FROM list has no join kind; only items after it do.
    EXPECT_EQ(from->GetItems(0)->JoinKind.get(), nullptr);
    auto *left = As<TSQLJoinKindLeft>(from->GetItems(1)->JoinKind.get());
    ASSERT_NE(left, nullptr);
    // OUTER written after LEFT sets the Outer flag on the left join kind.
    EXPECT_TRUE(left->Outer);
    block = Block("SELECT a FROM t1 JOIN t2 ON t1.id = t2.id");
    // A bare JOIN reads as the inner kind, matching its "Inner Join" print.
    EXPECT_NE(As<TSQLJoinKindInner>(block->FromClause->GetItems(1)->JoinKind.get()), nullptr);
    // A derived table needs its alias.
    EXPECT_THROW(Provider.ParseSelect(QStringLiteral("SELECT * FROM (SELECT a FROM t)")), EnvSQLError);
}

TEST_F(SQL92Parsing, UnionsWithAllAndBrackets)
{
    // ALL stays after UNION.
    ExpectPrints("SELECT a FROM t UNION ALL SELECT b FROM u", "Select a From t Union All Select b From u");
    // Bracketed parts keep their brackets, and an ORDER BY after the last part prints after it.
    ExpectPrints("(SELECT a FROM t) UNION (SELECT b FROM u EXCEPT SELECT c FROM v) ORDER BY 1 DESC",
                 "(Select a From t) Union (Select b From u Except Select c From v) Order By 1 Desc");
    // INTERSECT ALL and a bracketed right part print as written.
    ExpectPrints("SELECT a FROM t intersect all (SELECT a FROM u)", "Select a From t Intersect All (Select a From u)");

    TOwned<TSQLSelectStatement> statement = Provider.ParseSelect(QStringLiteral("SELECT a FROM t Union ALL SELECT b FROM u"));
    // A two-part union is two items of the statement.
    ASSERT_EQ(statement->GetCount(), 2);
    // The operator sits on the part after it, written in the provider's case whatever case the
    // text used.
    EXPECT_EQ(Std(statement->GetItems(1)->UnionOperator), "Union");
    EXPECT_TRUE(statement->GetItems(1)->UnionAll);
    // The first part has no operator before it, so its ALL flag stays off.
    EXPECT_FALSE(statement->GetItems(0)->UnionAll);
}

TEST_F(SQL92Parsing, Predicates)
{
    // Each predicate form keeps its NOT, and ESCAPE its string, in the printed text.
    ExpectPrints("SELECT a FROM t WHERE a IN (1, 2, 3) AND b NOT IN (SELECT b FROM u) AND c BETWEEN 1 AND 2 "
                 "AND d NOT LIKE 'x%' ESCAPE '\\' AND e IS NOT NULL AND f IS NULL",
                 "Select a From t Where a In (1, 2, 3) And b Not In (Select b From u) And c Between 1 And 2 "
                 "And d Not Like 'x%' Escape '\\' And e Is Not Null And f Is Null");
    // A quantified comparison and EXISTS print their sub-query right after the keyword, with no
    // blank before the bracket.
    ExpectPrints("SELECT a FROM t WHERE f > ALL (SELECT f FROM u) OR g = SOME (SELECT g FROM u) OR "
                 "h <> ANY (SELECT h FROM u) OR EXISTS (SELECT * FROM u) OR NOT EXISTS (SELECT * FROM v)",
                 "Select a From t Where f > All(Select f From u) Or g = Some(Select g From u) Or "
                 "h <> Any(Select h From u) Or Exists(Select * From u) Or Not Exists(Select * From v)");
    // The non-standard comparisons !=, !< and !> stay as written; brackets around an OR inside an
    // AND stay, as dropping them would change the meaning.
    ExpectPrints("SELECT a FROM t WHERE a != 1 AND b !< 2 AND c !> 3 AND (d <= 4 OR e >= 5)",
                 "Select a From t Where a != 1 And b !< 2 And c !> 3 And (d <= 4 Or e >= 5)");

    TOwned<TSQLSubQuerySelectExpression> block = Block("SELECT a FROM t WHERE NOT a = 1");
    // NOT binds looser than the comparison: the NOT node holds the whole a = 1.
    auto *negation = As<TSQLExpressionNot>(block->WhereClause.get());
    ASSERT_NE(negation, nullptr);
    // Had NOT bound to a alone, the root would be the comparison instead.
    EXPECT_NE(As<TSQLExpressionOperatorBinary>(negation->Expression.get()), nullptr);
    block = Block("SELECT a FROM t WHERE a = 1 OR b = 2 OR c = 3");
    // A chain of ORs becomes one node with three operands rather than nested pairs.
    auto *disjunction = As<TSQLExpressionOr>(block->WhereClause.get());
    ASSERT_NE(disjunction, nullptr);
    EXPECT_EQ(disjunction->GetCount(), 3);
}

TEST_F(SQL92Parsing, ExpressionsCaseCastAndParameters)
{
    // Both CASE forms: with an operand and with conditions, ELSE optional.
    ExpectPrints("SELECT CASE a WHEN 1 THEN 'x' WHEN 2 THEN 'y' ELSE 'z' END, CASE WHEN a > 1 AND b < 2 THEN 1 END FROM t",
                 "Select Case a When 1 Then 'x' When 2 Then 'y' Else 'z' End, Case When a > 1 And b < 2 Then 1 End From t");
    // Type names take the provider's case, DECIMAL's arguments lose their blank, FLOAT prints
    // lower-case, and a qualified user type keeps its name.
    ExpectPrints("SELECT CAST(a AS NATIONAL CHARACTER VARYING(10)), CAST(b AS double precision), CAST(c AS int), "
                 "CAST(d AS DECIMAL(10, 2)), CAST(e AS time(3) WITH TIME ZONE), CAST(f AS INTERVAL YEAR(2) TO MONTH), "
                 "CAST(g AS INTERVAL SECOND(4, 2)), CAST(h AS FLOAT(5)), CAST(i AS NCHAR VARYING), CAST(j AS s.usertype) FROM t",
                 "Select Cast(a As National Character Varying(10)), Cast(b As Double Precision), Cast(c As Int), "
                 "Cast(d As Decimal(10,2)), Cast(e As Time(3) With Time Zone), Cast(f As Interval Year(2) To Month), "
                 "Cast(g As Interval Second(4,2)), Cast(h As float(5)), Cast(i As NChar Varying), Cast(j As s.usertype) From t");
    // All four parameter forms print as written: bare, numbered, and named by word or by number.
    ExpectPrints("SELECT a FROM t WHERE a = ? AND b = ?1 AND c = :name AND d = :2",
                 "Select a From t Where a = ? And b = ?1 And c = :name And d = :2");
    // Prefix operators print against their operand; brackets that change precedence stay.
    ExpectPrints("SELECT -a, +b, ~c, a || b, a * b / c % d, (a + b) * c, (SELECT max(x) FROM u) FROM t",
                 "Select -a, +b, ~c, a || b, a * b / c % d, (a + b) * c, (Select Max(x) From u) From t");
    // SYSTEM_USER prints lower-case, unlike the other niladic keywords; hex and exponent numbers,
    // escape-clause dates and doubled string quotes print as written.
    ExpectPrints("SELECT null, CURRENT_TIMESTAMP, current_user, session_user, SYSTEM_USER, 0x1F, 1.5E3, "
                 "{d '2001-02-03'}, 'it''s' FROM t",
                 "Select Null, Current_TimeStamp, Current_User, Session_User, system_user, 0x1F, 1.5E3, "
                 "{d '2001-02-03'}, 'it''s' From t");
    // The FROM and FOR words inside SUBSTRING print upper-case, unlike other keywords.
    ExpectPrints("SELECT SUBSTRING(a FROM 2 FOR 3), substring(b from 1) FROM t",
                 "Select Substring(a FROM 2 FOR 3), Substring(b FROM 1) From t");
    // count is a column by itself and an aggregate before its bracket.
    ExpectPrints("SELECT count, count(*), COUNT(DISTINCT a), sum(ALL b), avg(c) FROM t",
                 "Select count, Count(*), Count(Distinct a), Sum(b), Avg(c) From t");

    // ParseExpression reads a lone expression without any SELECT around it.
    TOwned<TSQLExpressionItem> call = Provider.ParseExpression(QStringLiteral("SUBSTRING(a FROM 2 FOR 3)"));
    auto *function = As<TSQLExpressionFunction>(call.get());
    ASSERT_NE(function, nullptr);
    // SUBSTRING gets a function node of its own kind rather than the general call.
    EXPECT_NE(As<TSQLFunctionSubString>(function->Function.get()), nullptr);
    // Three arguments: a, 2 and 3; with FOR left out there would be two.
    EXPECT_EQ(function->Function->GetCount(), 3);
}

TEST_F(SQL92Parsing, StandardFunctionsNamedByKeywordsReadAndPrintInTheirOwnForms)
{
    // Each keyword function prints its name in its own mixed case, qualified columns inside them
    // stay qualified.
    ExpectSameMeaning("SELECT upper(city), LOWER(c.name), coalesce(a, 0), Coalesce(a, b, 1), nullif(a, ''), "
                      "char_length(a), CHARACTER_LENGTH(a), octet_length(a), bit_length(a) FROM t",
                      "Select Upper(city), Lower(c.name), Coalesce(a, 0), Coalesce(a, b, 1), Nullif(a, ''), "
                      "Char_Length(a), Character_Length(a), Octet_Length(a), Bit_Length(a) From t");
    // TRIM keeps whichever side word, trim character and FROM are written, and any expression
    // after FROM.
    ExpectSameMeaning("SELECT trim(both ' ' from a), TRIM(LEADING FROM a), trim(trailing 'x' from a || b), trim(a), "
                      "trim(from a), trim('x' from a) FROM t",
                      "Select Trim(Both ' ' From a), Trim(Leading From a), Trim(Trailing 'x' From a || b), Trim(a), "
                      "Trim(From a), Trim('x' From a) From t");
    // POSITION's IN and EXTRACT's field and FROM are kept; the field takes its own mixed case.
    ExpectSameMeaning("SELECT position('x' in a), POSITION(a || 'y' IN upper(b)), extract(year from d), "
                      "EXTRACT(Timezone_Minute FROM d), extract(second from current_timestamp) FROM t",
                      "Select Position('x' In a), Position(a || 'y' In Upper(b)), Extract(Year From d), "
                      "Extract(Timezone_Minute From d), Extract(Second From Current_TimeStamp) From t");
    // These niladic keywords are read without brackets; system_user again prints lower-case.
    ExpectSameMeaning("SELECT current_date, CURRENT_TIME, current_timestamp, current_user, session_user, system_user, "
                      "user FROM t",
                      "Select Current_Date, Current_Time, Current_TimeStamp, Current_User, Session_User, system_user, "
                      "User From t");
    // In every place an expression or a function goes.
    ExpectSameMeaning("SELECT a FROM t WHERE upper(a) = upper(:p) AND position('x' in a) > 0 AND "
                      "d < current_date GROUP BY lower(a) HAVING count(*) > char_length(a) ORDER BY extract(day from d)",
                      "Select a From t Where Upper(a) = Upper(:p) And Position('x' In a) > 0 And "
                      "d < Current_Date Group By Lower(a) Having Count(*) > Char_Length(a) Order By Extract(Day From d)");
    // A keyword function may stand as a table in FROM with its alias.
    ExpectSameMeaning("SELECT * FROM upper('x') u", "Select * From Upper('x') u");

    // The nodes: the name as written, the special forms' parts in order.
    TOwned<TSQLExpressionItem> call = Provider.ParseExpression(QStringLiteral("TRIM(both 'x' FROM a)"));
    // The special forms sit one level down, in the call node's Function.
    auto *trim = As<TSQLFunctionTrim>(As<TSQLExpressionFunction>(call.get())->Function.get());
    ASSERT_NE(trim, nullptr);
    // ttsBoth is the side read from "both".
    EXPECT_EQ(trim->Side, ttsBoth);
    // Two parts: the trim character 'x' and the operand a.
    EXPECT_EQ(trim->GetCount(), 2);
    // The name keeps its case as written; only printing applies the provider's case.
    EXPECT_EQ(Std(trim->FunctionName->GetItems(0)->Text()), "TRIM");
    call = Provider.ParseExpression(QStringLiteral("extract(minute from d)"));
    auto *extract = As<TSQLFunctionExtract>(As<TSQLExpressionFunction>(call.get())->Function.get());
    ASSERT_NE(extract, nullptr);
    // The field is held as a value, dtfMinute for "minute".
    EXPECT_EQ(extract->Field, dtfMinute);
    call = Provider.ParseExpression(QStringLiteral("Upper(a)"));
    // A keyword function with plain arguments uses the general keyword node, not a special form.
    EXPECT_NE(As<TSQLFunctionKeyword>(As<TSQLExpressionFunction>(call.get())->Function.get()), nullptr);

    // Copies keep the forms, and the keywords take the builder's case.
    TOwned<TSQLSelectStatement> statement = Provider.ParseSelect(QStringLiteral(
        "select upper(a), trim(leading '0' from b), trim(from b), position('x' in a), extract(hour from d), user from t"));
    // The copy must keep every special form, so it prints as the parsed tree does.
    TOwned<TSQLSelectStatement> copy = CloneAs<TSQLSelectStatement>(statement.get());
    EXPECT_EQ(Std(Print(copy.get())), Std(Print(statement.get())));
    // Each keyword format is run through a fresh fast builder over the copy.
    for (const auto &[format, expected] :
         {std::pair{nkfUpperCase, "SELECT UPPER(a), TRIM(LEADING '0' FROM b), TRIM(FROM b), POSITION('x' IN a), "
                                  "EXTRACT(HOUR FROM d), USER FROM t"},
          std::pair{nkfLowerCase, "select upper(a), trim(leading '0' from b), trim(from b), position('x' in a), "
                                  "extract(hour from d), user from t"}}) {
        // A new builder per format, so nothing of the last run stays.
        TSQLBuilderFast builder;
        builder.SetKeywordFormat(format);
        builder.BeginBuild();
        // MainQueryFormat supplies the builder's own formatting for the outermost query.
        copy->BuildSQL(&builder, builder.MainQueryFormat());
        builder.EndBuild();
        // Only keywords change case; names, strings and the trim character stay as written.
        EXPECT_EQ(Std(builder.ResultSQL()), expected);
        // Text in either case reads back to the same tree as the original, shown by its one-line
        // print.
        EXPECT_EQ(Std(RoundTrip(builder.ResultSQL())), Std(Print(statement.get())));
    }

    // Each takes its own arguments only.
    ExpectRefusedAt("SELECT upper() FROM t", ")", 14);
    // "SELECT " ends at 7, "upper(" runs 8 to 13, a is 14, so the comma is at 15.
    ExpectRefusedAt("SELECT upper(a, b) FROM t", ",", 15);
    ExpectRefusedAt("SELECT nullif(a) FROM t", ")", 16);
    ExpectRefusedAt("SELECT coalesce() FROM t", ")", 17);
    ExpectRefusedAt("SELECT position(a, b) FROM t", ",", 18);
    // Only the standard fields are taken: "extract(" runs 8 to 15, so "week" is named at 16.
    ExpectRefusedAt("SELECT extract(week from d) FROM t", "week", 16);
    ExpectRefusedAt("SELECT trim(both from) FROM t", ")", 22);
    // current_date takes no brackets: the name runs 8 to 19, so "(" at 20 is refused.
    ExpectRefusedAt("SELECT current_date() FROM t", "(", 20);
}

TEST_F(SQL92Parsing, PrefixOperatorsReadBackBeforeEveryKindOfOperand)
{
    // "~" is a word character of the scanner and "--" starts a comment: an
    // operator printed against its operand must stay that operator.
    const char *const operands[] = {"x",       "t.x",  "1",     "1.5",    ".5",         "0x1F",  "'s'",   "\"Q r\"",
                                    "count",   "null", "user",  "current_date", "(x)", "?",     "?1",   ":p",
                                    "upper(x)", "f(x)", "sum(x)", "count(*)", "cast(x as int)", "substring(x from 1)",
                                    "case when x = 1 then 2 end", "{d '2001-02-03'}", "(select 1)", "$x", "_x"};
    // 3 operators by 27 operands by 4 inner prefixes gives 324 texts; with no inner prefix the
    // text holds two blanks, which the print drops.
    for (const char *op : {"~", "-", "+"}) {
        for (const char *operand : operands) {
            for (const char *inner : {"", "~", "-", "+"}) {
                // Blanks around each part let the scanner read each operator apart before the
                // print joins them.
                const std::string text = std::string("SELECT ") + op + " " + inner + " " + operand + " FROM t";
                SCOPED_TRACE(text);
                TOwned<TSQLSelectStatement> first = Provider.ParseSelect(QString::fromStdString(text));
                const QString printed = Print(first.get());
                TOwned<TSQLSelectStatement> again = Provider.ParseSelect(printed);
                // A print such as "~x" or "--1" would read back as one name or as a comment, so
                // the trees would differ.
                EXPECT_EQ(Std(Shape(again.get()).join(u' ')), Std(Shape(first.get()).join(u' '))) << Std(printed);
                EXPECT_EQ(Std(Print(again.get())), Std(printed));
            }
        }
    }
    // Apart only where the two would read as one.
    ExpectSameMeaning("SELECT ~ x, ~ 1, ~ ~ x, - - 1, ~ (x), ~ 'a', - x, + 1 FROM t",
                      "Select ~ x, ~ 1, ~ ~ x, - -1, ~(x), ~'a', -x, +1 From t");
    // Binary operators are written with blanks around them.
    ExpectSameMeaning("SELECT a+b, a-b, a*b, a/b, a%b, a||b, a-~ b, a/-1 FROM t WHERE a=b AND a<>b AND a!=b AND a<=-b "
                      "AND a!>~ b AND a<b AND a>=b AND a!<b AND a>-1",
                      "Select a + b, a - b, a * b, a / b, a % b, a || b, a - ~ b, a / -1 From t Where a = b And a <> b "
                      "And a != b And a <= -b And a !> ~ b And a < b And a >= b And a !< b And a > -1");
}

TEST_F(SQL92Parsing, NamesAndQuotedIdentifiers)
{
    // The name is held last part first: item 0 is w, the object's own name.
    TOwned<TSQLDatabaseObject> name = Provider.ParseObjectName(QStringLiteral("x.y.z.w"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetCount(), 4);
    EXPECT_EQ(Std(name->GetItems(0)->Text()), "w");
    // More than four parts is no object name, and gives null rather than an error.
    EXPECT_EQ(Provider.ParseObjectName(QStringLiteral("v.w.x.y.z")), nullptr);
    // As a column the same five parts are accepted.
    TOwned<TSQLExpressionItem> column = Provider.ParseExpression(QStringLiteral("v.w.x.y.z"));
    ASSERT_NE(As<TSQLExpressionColumn>(column.get()), nullptr);
    EXPECT_EQ(As<TSQLExpressionColumn>(column.get())->Column->GetCount(), 5);

    // Doubled quotes are one quote in the tree and doubled again in print.
    TOwned<TastTokenIdentifier> quoted = Provider.ParseIdentifier(QStringLiteral("\"a\"\"b\""));
    ASSERT_NE(quoted, nullptr);
    // Text holds the name with one quote; the quotes around it are gone.
    EXPECT_EQ(Std(quoted->Text()), "a\"b");
    // A quoted name is flagged case-sensitive.
    EXPECT_TRUE(quoted->CaseSensitive());
    // GetIdToken gives the SQL form again, quotes doubled and around.
    EXPECT_EQ(Std(quoted->GetIdToken()), "\"a\"\"b\"");
    // A blank inside a name keeps its quotes, as does a name holding a quote.
    ExpectPrints("SELECT \"my col\", \"x\"\"y\" FROM \"my table\"", "Select \"my col\", \"x\"\"y\" From \"my table\"");
    // Keywords that may name things print bare; other keywords are quoted.
    ExpectPrints("SELECT \"count\", \"select\", \"True\" FROM t", "Select count, \"select\", True From t");
}

TEST_F(SQL92Parsing, NamesHoldingQuotesKeepTheirMeaning)
{
    // A name whose text is itself a quoted identifier is written quoted
    // again, its quotes doubled, whether it came quoted or as a string alias.
    ExpectSameMeaning(R"(SELECT """a""" FROM """t""")", R"(Select """a""" From """t""")");
    // A string alias whose text is a quoted name becomes a name holding quotes, each quote doubled
    // in the print.
    ExpectSameMeaning(R"(SELECT a AS '"a"', b '"' FROM t)", R"(Select a As """a""", b """" From t)");
    // Each part of a qualified name and of an alias is quoted by itself.
    ExpectSameMeaning(R"(SELECT """a"""."b""" FROM """s""".t "x""" WHERE """a""" IN (SELECT """" FROM u))",
                      R"(Select """a"""."b""" From """s""".t "x""" Where """a""" In (Select """" From u))");
    // COUNT needs no quotes once read, since names compare without case here; "my col" keeps them
    // for its blank.
    ExpectSameMeaning(R"(SELECT "a""b", "my col", "COUNT" FROM t)", R"(Select "a""b", "my col", COUNT From t)");

    TOwned<TastTokenIdentifier> quoted = Provider.ParseIdentifier(QStringLiteral(R"("""a""")"));
    ASSERT_NE(quoted, nullptr);
    EXPECT_EQ(Std(quoted->Text()), R"("a")");
    EXPECT_EQ(Std(quoted->GetIdToken()), R"("""a""")");
    // A name set from its own SQL text is the same name.
    TastTokenIdentifier copy(&Provider);
    // SetIdToken reads SQL text, so it strips the outer quotes, halves the doubled ones and sets
    // the flag.
    copy.SetIdToken(quoted->GetIdToken());
    EXPECT_EQ(Std(copy.Text()), R"("a")");
    EXPECT_TRUE(copy.CaseSensitive());
    // Unflagged, as a name made in code may be, it is quoted all the same.
    TastTokenIdentifier plain(&Provider, QStringLiteral(R"("x")"), false);
    // The quotes in the text are enough to make the print quote it, flag or no flag.
    EXPECT_EQ(Std(plain.GetIdToken()), R"("""x""")");
}

// Names from metadata go into SQL that is sent to the server: a name that
// holds quotes must arrive there as that one name.
TEST_F(SQL92Parsing, MetadataNamesHoldingQuotesReachGeneratedSqlAsOneName)
{
    // Schema "s" (quotes included) and table: x" union select "y
    TSQLQualifiedName name(&Provider);
    // The schema holds quotes as part of its name.
    name.AddName(QStringLiteral(R"("s")"), false);
    // The table name holds quotes and SQL words, which must stay inside the one name.
    name.AddName(QStringLiteral(R"(x" union select "y)"), true);
    TastTokenIdentifier alias(&Provider, QStringLiteral(R"("a")"), true);
    // A from-object is made from the name and the alias without parsing any text.
    TOwned<TSQLFromObject> source = Provider.CreateSQLFromObject(&name, &alias);
    const QString printed = Print(source.get());
    // Each part is quoted and its quotes doubled, so the words stay within the table's name.
    EXPECT_EQ(Std(printed), R"("""s"""."x"" union select ""y" """a""")");
    EXPECT_EQ(Std(name.GetQualifiedName()), R"("""s"""."x"" union select ""y")");
    // The probe's where 0<>0 is never true, so it yields the columns and no rows; the name and
    // alias in it are quoted the same way.
    EXPECT_EQ(Std(source->FieldsProbeQuery()), R"(select * from """s"""."x"" union select ""y" """a""" where 0<>0)");

    // Parsing the print must give back the same parts, not a union.
    TOwned<TSQLSubQuerySelectExpression> block = Block(("SELECT * FROM " + printed.toStdString()).c_str());
    auto *object = As<TSQLFromObject>(block->FromClause->GetItems(0));
    ASSERT_NE(object, nullptr);
    // Two parts, stored table first.
    ASSERT_EQ(object->ObjectName->GetCount(), 2);
    EXPECT_EQ(Std(object->ObjectName->GetItems(0)->Text()), R"(x" union select "y)");
    EXPECT_EQ(Std(object->ObjectName->GetItems(1)->Text()), R"("s")");
    // The alias keeps its quotes in its text.
    EXPECT_EQ(Std(object->Alias->Identifier->Text()), R"("a")");
    // The existence probe quotes every part, doubling the quotes in it.
    EXPECT_EQ(Std(Provider.TableExistsSQL(QStringLiteral(R"("""s"""."t"";drop")"))),
              R"(select count(*) from """s"""."t"";drop")");
}

TEST_F(SQL92Parsing, QuotedFunctionNamesSpelledLikeAggregatesStayFunctions)
{
    // Quoted aggregate names are general calls, so they take any argument count and print quoted.
    ExpectSameMeaning(R"(SELECT "count"(a), "sum"(), "AVG"(a, b), "Max"(x) FROM t)",
                      R"(Select "count"(a), "sum"(), "AVG"(a, b), "Max"(x) From t)");
    // A quoted "count" with two arguments stays a call, while the bare count beside it is the
    // aggregate.
    ExpectSameMeaning(R"(SELECT * FROM "min"(1) m WHERE "count"(a, b) > count(a))",
                      R"(Select * From "min"(1) m Where "count"(a, b) > Count(a))");
    // Other one-part names stay bare, dotted ones as they were.
    ExpectSameMeaning(R"(SELECT "f"(a), s."count"(a), counts(a) FROM t)", "Select f(a), s.count(a), counts(a) From t");
    // Unflagged, as a call made in code may be, the name is quoted all the same.
    TOwned<TSQLExpressionItem> call = Provider.ParseExpression(QStringLiteral("f(a)"));
    // The call is parsed plainly, then its name changed to read like an aggregate.
    auto *function = As<TSQLExpressionFunction>(call.get());
    ASSERT_NE(function, nullptr);
    function->Function->FunctionName->GetItems(0)->SetText(QStringLiteral("Count"));
    // Printed bare, Count(a) would read back as the aggregate, so the name is quoted.
    EXPECT_EQ(Std(Print(call.get())), R"("Count"(a))");
}

TEST_F(SQL92Parsing, EmptyQuotedNamesAreRefusedAtTheirToken)
{
    // Empty quotes make no name: column 8 is the first character after "SELECT ".
    ExpectRefusedAt(R"(SELECT "" FROM t)", R"("")", 8);
    // "SELECT a AS " takes 12 characters, so the empty string alias is named at 13.
    ExpectRefusedAt("SELECT a AS '', b FROM t", "''", 13);
    ExpectRefusedAt("SELECT a '' FROM t", "''", 10);
    ExpectRefusedAt(R"(SELECT "".a FROM t)", R"("")", 8);
    ExpectRefusedAt(R"(SELECT a FROM "" x)", R"("")", 15);
    ExpectRefusedAt(R"(SELECT a FROM t "")", R"("")", 17);
    ExpectRefusedAt(R"(SELECT a FROM t WHERE b = ""(1))", R"("")", 27);
    // The identifier reader gives null for an empty name rather than throwing.
    EXPECT_EQ(Provider.ParseIdentifier(QStringLiteral(R"("")")), nullptr);
    // An empty string stays a value, and a name of one quote is no empty name.
    ExpectSameMeaning(R"(SELECT '' AS e, """" FROM t WHERE a = '')", R"(Select '' As e, """" From t Where a = '')");
}

TEST_F(SQL92Parsing, LiteralsRunTogetherAreReadAsSQLReadsThemOrRefused)
{
    // An exponent without a point before it is a number of its own.
    ExpectSameMeaning("SELECT 1E5 FROM t", "Select 1E5 From t");
    // A sign after the exponent and a point with no digits after it are also one number.
    ExpectSameMeaning("SELECT 1e-3, 2E+2 AS h, 1.e5 FROM t WHERE a < 0e1",
                      "Select 1e-3, 2E+2 As h, 1.e5 From t Where a < 0e1");
    // SQL's literals of a name run together with a string, which have no
    // node here: hexadecimal, bit and national strings, a character set.
    ExpectRefusedAt("SELECT X'FF' FROM t", "X'FF'", 8);
    // The token starts at the b, so column 11 comes after "SELECT a, ".
    ExpectRefusedAt("SELECT a, b'0101' FROM t", "b'0101'", 11);
    ExpectRefusedAt("SELECT N'abc' FROM t", "N'abc'", 8);
    ExpectRefusedAt("SELECT _latin1'abc' FROM t", "_latin1'abc'", 8);
    // The refusal names the token after "_s.", at column 11.
    ExpectRefusedAt("SELECT _s.latin1'a''b' FROM t", "latin1'a''b'", 11);
    // Two strings with a line end between them are one string in SQL.
    ExpectRefusedAt("SELECT 'a'\n  'b' FROM t", "'b'", 3);
    ExpectRefusedAt("SELECT 'a' -- c\n'b' FROM t", "'b'", 1);
    // A number run together with a name is no number and alias.
    ExpectRefusedAt("SELECT 1abc FROM t", "1abc", 8);
    // An exponent mark with no digits leaves the whole run one bad token.
    ExpectRefusedAt("SELECT 123e FROM t", "123e", 8);
    ExpectRefusedAt("SELECT 1e5x FROM t", "1e5x", 8);
    ExpectRefusedAt("SELECT 1.5x FROM t", "1.5x", 8);
    ExpectRefusedAt("SELECT .5y FROM t", ".5y", 8);
    ExpectRefusedAt("SELECT 0x1Fg FROM t", "0x1Fg", 8);
    ExpectRefusedAt("SELECT 0b1 FROM t", "0b1", 8);
    ExpectRefusedAt("SELECT 1count FROM t", "1count", 8);
    ExpectRefusedAt("SELECT 1~x FROM t", "1~x", 8);
    // The ? at 8 is a token of its own, so the number run after it is named from column 9.
    ExpectRefusedAt("SELECT ?1e5 FROM t", "1e5", 9);
    // What SQL reads the same way is read as before: a keyword that is no
    // name after a number, a string alias after a blank, a quoted name, a
    // string after a keyword or an operator.
    ExpectSameMeaning("SELECT CASE WHEN a = 1 THEN 2ELSE 3END FROM t WHERE b = 1AND c LIKE'x%'",
                      "Select Case When a = 1 Then 2 Else 3 End From t Where b = 1 And c Like 'x%'");
    // A string after a blank, a quoted name or a number is its alias and prints as a name; a
    // string after = stays a value.
    ExpectSameMeaning("SELECT a 'x', 'v' 'y', 1'z', \"c\"'d', count'e', 0x1F\"g\" FROM t WHERE a='s'",
                      "Select a x, 'v' y, 1 z, c d, count e, 0x1F g From t Where a = 's'");
    // A comment with no line end does not join two strings: 'b' is the alias of 'a'.
    ExpectSameMeaning("SELECT 'a' /* c */ 'b', 'it''s' FROM t", "Select 'a' b, 'it''s' From t");
}

TEST_F(SQL92Parsing, ANulIsRefusedAtItsPlaceEverywhereButInAStringValue)
{
    // A QString with one NUL character, to put into texts where no literal can hold it.
    const QString nul(QChar(u'\0'));
    // The error the text raises; one taken fails the test.
    auto refusal = [](const std::function<void()> &take) -> std::optional<EnvSQLError> {
        // Returns the error so callers can check its place; on no throw it records a failure and
        // returns nothing.
        try {
            take();
        } catch (const EnvSQLError &e) {
            // The error shows the NUL as a backslash and a zero, not as the raw character.
            EXPECT_EQ(Std(e.TokenText()), "\\0");
            return e;
        }
        ADD_FAILURE() << "taken";
        return std::nullopt;
    };
    // The NUL stands in a blank, a name, a quoted name, a comment and two string aliases.
    for (const QString &text : {QStringLiteral("SELECT ") + nul + QStringLiteral(" FROM t"),
                                QStringLiteral("SELECT ab") + nul + QStringLiteral(" FROM t"),
                                QStringLiteral("SELECT \"a") + nul + QStringLiteral("\" FROM t"),
                                QStringLiteral("SELECT /* ") + nul + QStringLiteral(" */ a FROM t"),
                                // A string taken as a name is a name.
                                QStringLiteral("SELECT a 'x") + nul + QStringLiteral("y' FROM t"),
                                QStringLiteral("SELECT a AS 'x") + nul + QStringLiteral("y' FROM t")}) {
        // The trace names each case by the first ten characters of its text.
        SCOPED_TRACE(Std(text.mid(0, 10)));
        if (const auto e = refusal([&] { Provider.ParseSelect(text); })) {
            // The column is the NUL's index plus one: in "SELECT ab" then NUL it is 9, so column
            // 10.
            EXPECT_EQ(e->TokenColumn(), text.indexOf(nul) + 1);
            EXPECT_TRUE(e->Message().endsWith(QStringLiteral("Unexpected token \"\\0\" at line 1, pos %1")
                                                  .arg(text.indexOf(nul) + 1)))
                << Std(e->Message());
        }
        // Each refusal must still give back all it took from the pools.
        EXPECT_TRUE(PoolsAreFull());
    }
    // Inside a name's string on a later line, at its line and column.
    if (const auto e = refusal([&] {
            Provider.ParseSelect(QStringLiteral("SELECT a\r\n 'x\r\n\ny") + nul + QStringLiteral("' FROM t"));
        })) {
        EXPECT_EQ(e->TokenLine(), 4);
        EXPECT_EQ(e->TokenColumn(), 2);
        EXPECT_EQ(e->TokenOffset(), 17);
    }
    // In a string literal it is a character of the value.
    TOwned<TSQLSelectStatement> statement =
        Provider.ParseSelect(QStringLiteral("SELECT 'a") + nul + QStringLiteral("b' FROM t"));
    // In a string value the NUL is kept and printed inside the quotes.
    EXPECT_TRUE(Print(statement.get()).contains(QStringLiteral("'a") + nul + QStringLiteral("b'")));
    statement = Provider.ParseSelect(QStringLiteral("SELECT 'a") + nul + QStringLiteral("b' AS v FROM t"));
    EXPECT_TRUE(Print(statement.get()).contains(QStringLiteral("'a") + nul + QStringLiteral("b' As v")));
    // A name made from a text, which may have been typed, is refused the
    // same way: quoted or not, at the NUL's place in the text as given.
    TSQLQualifiedName name(&Provider);
    // AddName reads a typed text the way the parser does, and refuses a NUL the same way.
    for (const QString &text : {QStringLiteral("a") + nul, QStringLiteral("\"a\"") + nul})
        if (const auto e = refusal([&] { name.AddName(text); }))
            EXPECT_EQ(e->TokenColumn(), text.indexOf(nul) + 1);
    // A refused part is not added: neither text leaves a part behind.
    EXPECT_EQ(name.GetCount(), 0);
}

TEST_F(SQL92Parsing, ValidIdentAgreesWithTheIdentifierGrammar)
{
    // Each text is checked by this provider and by the base class's version, called past the
    // override; the two must agree on keywords, quoted forms, blanks, comments and dots.
    for (const char *text : {"abc", "Abc_1", "$x", "x$1", "_", "~", "~x", "count", "TRUE", "select", "end", "end-exec",
                             "1a", "a b", " a", "a ", "a--c", "a/*c*/", "\"a\"", "\"a\"\"b\"", "\"a\"b\"", "\"a", "\"\"",
                             "\"a\"\"", "\"\"\"", "\"\"\"\"", "\"\"\"a\"\"\"", "a.b", "\xC3\xA9t\xC3\xA9", "e", "ends",
                             "a-b", ""})
        EXPECT_EQ(Provider.IsValidIdent(QString::fromUtf8(text)),
                  Provider.TnvBaseSyntaxProvider::IsValidIdent(QString::fromUtf8(text)))
            << text;
    // A NUL is in no name, bare or quoted.
    const QString nul(QChar(u'\0'));
    // Both versions must refuse a NUL wherever it stands.
    for (const QString &text : {QStringLiteral("a") + nul + QStringLiteral("b"), nul, QStringLiteral("ab") + nul,
                                QStringLiteral("\"a") + nul + QStringLiteral("b\"")}) {
        EXPECT_FALSE(Provider.IsValidIdent(text)) << Std(text.mid(0, 1));
        // Called with the class name, so the base version runs even on this provider.
        EXPECT_FALSE(Provider.TnvBaseSyntaxProvider::IsValidIdent(text)) << Std(text.mid(0, 1));
    }
}

TEST_F(SQL92Parsing, LogicalOptionOffReadsCriteriaWithoutLeftSide)
{
    // The second argument off lets a criterion start at its operator.
    auto criterion = [&](const char *text) -> std::string {
        TOwned<TSQLExpressionItem> item = Provider.ParseLogicalExpression(QString::fromUtf8(text), false);
        // A criterion read must also give back all it took from the pools.
        EXPECT_TRUE(PoolsAreFull()) << text;
        // The printed criterion starts where its left side would stand.
        return item ? Std(Print(item.get()).trimmed()) : "nil";
    };
    // The printed criterion starts where its left side would stand, hence the trimming.
    EXPECT_EQ(criterion("= 5"), "= 5");
    EXPECT_EQ(criterion("IS NULL"), "Is Null");
    EXPECT_EQ(criterion("NOT LIKE 'a%'"), "Not Like 'a%'");
    EXPECT_EQ(criterion("BETWEEN 1 AND 2"), "Between 1 And 2");
    EXPECT_EQ(criterion("IN (1, 2)"), "In (1, 2)");
    // A criterion may open with its left side and then drop it after AND.
    EXPECT_EQ(criterion("a = 1 AND < 3"), "a = 1 And < 3");
    // With the option off TRUE and FALSE read as constants and print in the provider's case.
    EXPECT_EQ(criterion("a = TRUE"), "a = True");
    EXPECT_EQ(criterion("a = false"), "a = False");

    TOwned<TSQLExpressionItem> truth = Provider.ParseLogicalExpression(QStringLiteral("a = TRUE"), false);
    auto *comparison = As<TSQLExpressionOperatorBinary>(truth.get());
    ASSERT_NE(comparison, nullptr);
    // TRUE is a constant node here, not a column.
    EXPECT_NE(As<TSQLExpressionConstant>(comparison->Right.get()), nullptr);
    // With the option on, TRUE is a column and a criterion needs its left side.
    truth = Provider.ParseLogicalExpression(QStringLiteral("a = TRUE"), true);
    ASSERT_NE(truth, nullptr);
    // With the option on TRUE is read as a column.
    EXPECT_NE(As<TSQLExpressionColumn>(As<TSQLExpressionOperatorBinary>(truth.get())->Right.get()), nullptr);
    // With the option on, a missing left side or a cut-off expression gives null rather than an
    // error.
    EXPECT_EQ(Provider.ParseLogicalExpression(QStringLiteral("= 5"), true), nullptr);
    EXPECT_EQ(Provider.ParseLogicalExpression(QStringLiteral("a +"), true), nullptr);
    // The null results must also have given back all they took.
    EXPECT_TRUE(PoolsAreFull());
}

TEST_F(SQL92Parsing, ErrorsNameTheTokenLineAndPosition)
{
    struct {
        // Token text, its line and its 1-based column on that line.
        const char *Text, *Token;
        int Line, Column;
    } cases[] = {
        {"SELECT a FROM t WHERE", "EOF", 1, 22},
        {"SELECT a FROM t WHERE a = = 1", "=", 1, 27},
        {"SELECT a,\r\n  b FROM t\nWHERE a IN (1, 2", "EOF", 3, 17},
        // A value list ends only at ")": whatever else follows a value is
        // the token named.
        {"SELECT a FROM t WHERE a IN (1, 2 3)", "3", 1, 34},
        {"SELECT a FROM t WHERE a IN (1, 2,)", ")", 1, 34},
        {"SELECT a FROM t WHERE a IN (1, (2, 3))", ",", 1, 34},
        {"SELECT a\nFROM t #x", "#", 2, 8},
        {"SELECT a FROM v.w.x.y.z", ".", 1, 22},
        {"", "EOF", 1, 1},
    };
    // Every message opens with the provider's bad-select heading and then the token's place.
    const QString heading = nvQBMessage(nvQBBadSelectStatement);
    for (const auto &c : cases) {
        try {
            // Each case must be refused; parsing it is a failure.
            Provider.ParseSelect(QString::fromUtf8(c.Text));
            ADD_FAILURE() << c.Text;
        } catch (const EnvSQLError &e) {
            EXPECT_EQ(Std(e.TokenText()), c.Token) << c.Text;
            EXPECT_EQ(e.TokenLine(), c.Line) << c.Text;
            EXPECT_EQ(e.TokenColumn(), c.Column) << c.Text;
            EXPECT_EQ(Std(e.Message()), Std(heading + QStringLiteral("\r\n Unexpected token \"%1\" at line %2, pos %3")
                                                          .arg(QString::fromUtf8(c.Token))
                                                          .arg(c.Line)
                                                          .arg(c.Column)))
                << c.Text;
        }
        // The pools must be full after every refusal, also those cut short at EOF.
        EXPECT_TRUE(PoolsAreFull()) << c.Text;
    }
    // Nesting beyond the limit is refused, not a stack overflow.
    const int depth = TnvBaseParser::MaxNestingDepth + 5;
    // Five brackets more than the limit, closed in full, so only the depth is wrong.
    const QString deep = QStringLiteral("SELECT a FROM t WHERE ") + QString(depth, u'(') + QStringLiteral("a = 1") +
                         QString(depth, u')');
    // The depth check throws before the stack can run out.
    EXPECT_THROW(Provider.ParseSelect(deep), EnvSQLError);
    EXPECT_TRUE(PoolsAreFull());
}

TEST_F(SQL92Parsing, NestingTooDeepNamesTheBracketOneLevelTooDeep)
{
    // Each shape nested beyond the limit, whole or cut off: the refusal names
    // the opening bracket of a level, and the shape parses with the levels
    // before that one but not with that one too.
    struct {
        // Head opens the text, Open is added once per level, Inner goes in the deepest one, and
        // Close ends each level.
        const char *Head, *Open, *Inner, *Close;
    } shapes[] = {
        {"SELECT a FROM t WHERE a = 1", " AND a IN (SELECT a FROM t WHERE a = 1", "", ")"},
        {"SELECT a FROM ", "(SELECT a FROM ", "t", ") x"},
        {"SELECT a FROM t WHERE a = 1", " OR EXISTS (SELECT a FROM t WHERE a = 1", "", ")"},
        {"SELECT a FROM t WHERE a = 1", " AND b = (SELECT a FROM t WHERE a = 1", "", ")"},
        {"SELECT a FROM t WHERE ", "(", "a = 1", ")"},
    };
    // With closed false the text stops after Inner, so depth is refused even before the missing
    // brackets are seen.
    auto text = [](const auto &shape, int levels, bool closed) {
        QString result = QString::fromLatin1(shape.Head);
        for (int i = 0; i < levels; ++i)
            result += QString::fromLatin1(shape.Open);
        result += QString::fromLatin1(shape.Inner);
        for (int i = 0; closed && i < levels; ++i)
            result += QString::fromLatin1(shape.Close);
        return result;
    };
    // Parses up to the limit can use more stack than the default in sanitizer builds.
    WithParserStack([&] {
        for (const auto &shape : shapes) {
            SCOPED_TRACE(shape.Open);
            // Five levels past the limit, so the refusal comes inside the text.
            const int levels = TnvBaseParser::MaxNestingDepth + 5;
            for (bool closed : {true, false}) {
                const QString deep = text(shape, levels, closed);
                try {
                    Provider.ParseSelect(deep);
                    ADD_FAILURE() << "parsed";
                } catch (const EnvSQLError &e) {
                    ASSERT_EQ(Std(e.TokenText()), "(");
                    // TokenOffset is a 0-based index into the text, and must land on the bracket
                    // named.
                    EXPECT_EQ(deep.mid(e.TokenOffset(), 1), QStringLiteral("("));
                    // The levels wholly opened before the named bracket.
                    const int before = int(deep.left(e.TokenOffset()).count(QString::fromLatin1(shape.Open)));
                    // The limit falls at the named bracket exactly: that many levels parse and one
                    // more is refused.
                    EXPECT_NE(Provider.ParseSelect(text(shape, before, true)), nullptr);
                    EXPECT_THROW(Provider.ParseSelect(text(shape, before + 1, true)), EnvSQLError);
                }
                EXPECT_TRUE(PoolsAreFull());
            }
        }
        // Far deeper than the limit is refused as well, not a stack overflow.
        EXPECT_THROW(Provider.ParseSelect(text(shapes[0], 20000, true)), EnvSQLError);
        // The far-too-deep refusal must also give back all it took.
        EXPECT_TRUE(PoolsAreFull());
    });
}

TEST_F(SQL92Parsing, FormattedPrintOfTheDefaultBuilder)
{
    // A statement with a join, a WHERE of two terms and an ORDER BY, for the formatter to split.
    TOwned<TSQLSelectStatement> statement = Provider.ParseSelect(
        QStringLiteral("SELECT a, b FROM t1 JOIN t2 ON t1.id = t2.id WHERE a = 1 AND b = 2 ORDER BY a"));
    // The full builder formats over several lines, unlike the fast one.
    TSQLBuilder builder;
    builder.BeginBuild();
    statement->BuildSQL(&builder, builder.MainQueryFormat());
    builder.EndBuild();
    const QString text = builder.ResultSQL();
    // Line breaks show the formatting took place.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n"))) << Std(text);
    // The formatted text must read back to the same tree, shown by its one-line print.
    EXPECT_EQ(Std(RoundTrip(text)), Std(Print(statement.get())));
}

TEST_F(SQL92Parsing, CorpusRoundTripIsStable)
{
    // NVQB_CORPUS_DIR is a path given by the build.
    const QString path = QStringLiteral(NVQB_CORPUS_DIR);
    int statements = 0;
    for (const char *name : {"/selects.sql", "/edge-cases.sql", "/functions.sql"}) {
        QFile file(path + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            // One statement per line; blank lines and lines starting "--" are skipped.
            if (line.isEmpty() || line.startsWith(QStringLiteral("--")))
                continue;
            const QString first = RoundTrip(line);
            // The first print must print unchanged when parsed again.
            ASSERT_EQ(Std(RoundTrip(first)), Std(first)) << Std(line);
            ++statements;
        }
    }
    // More than 1000 statements guards against an empty or missing corpus passing by default.
    EXPECT_GT(statements, 1000);
}

TEST(SQL92SyntaxProvider, SettingsListsAndRegistration)
{
    // Without the fixture: a provider made fresh with default settings.
    TnvSQL92SyntaxProvider provider;
    EXPECT_EQ(Std(provider.ServerName()), "ANSI SQL92");
    EXPECT_EQ(provider.GetIdentCaseSens(), icsNonSensitive);
    EXPECT_FALSE(provider.UseInformationSchema());
    EXPECT_TRUE(provider.IsSupportSchemas());
    TWideStringList list;
    // The list comes back in a fixed order, ALL forms included.
    provider.GetUnionOperatorsList(&list);
    QStringList names;
    for (qsizetype i = 0; i < list.Count(); ++i)
        names << list[i];
    EXPECT_EQ(Std(names.join(u'|')), "Union|Union All|Except|Intersect");
    provider.GetComparisonOperators(&list);
    // The non-standard comparisons must all be offered.
    for (const char *op : {"=", "<>", "!=", "!<", "!>"})
        EXPECT_GE(list.IndexOf(QString::fromLatin1(op)), 0) << op;
    // With the option on a != criterion parses and reads as a logical expression.
    TOwned<TSQLExpressionItem> notEqual = provider.ParseLogicalExpression(QStringLiteral("a != 1"), true);
    ASSERT_NE(notEqual, nullptr);
    EXPECT_TRUE(notEqual->IsLogical());
    // Arithmetic is not logical.
    EXPECT_FALSE(provider.ParseExpression(QStringLiteral("a + 1"))->IsLogical());
    // The provider is registered by its class name.
    EXPECT_NE(SyntaxProvidersList()->FindClassByClassName("TnvSQL92SyntaxProvider"), nullptr);
}

namespace {
// Counts change notices; the notice of the provider being destroyed is ignored.
struct TCountingSubscriber : InvSyntaxProviderNotifications {
    int Changes = 0;
    void SyntaxProviderPropsChanged(TnvBaseSyntaxProvider *) override { ++Changes; }
    void SyntaxProviderDestroying() override {}
};
} // namespace

TEST(SQL92SyntaxProvider, AssignCopiesSettingsAndNotifiesOnlyRealChanges)
{
    TnvSQL92SyntaxProvider source, target;
    TCountingSubscriber subscriber;
    // Only the target is watched, so changes to the source itself are not counted.
    target.SubscribeForNotifications(&subscriber);
    source.SetIdentCaseSens(icsSensitiveLowerCase);
    source.SetUseInformationSchema(true);
    // Assign copies case sense and information-schema use together and sends one notice.
    target.Assign(&source);
    EXPECT_EQ(target.GetIdentCaseSens(), icsSensitiveLowerCase);
    EXPECT_TRUE(target.UseInformationSchema());
    EXPECT_EQ(subscriber.Changes, 1);
    // A second Assign changes nothing, so no notice is sent.
    target.Assign(&source);
    EXPECT_EQ(subscriber.Changes, 1);
    TSQLBuilderFast notAProvider;
    // A builder is no syntax provider, so Assign refuses it.
    EXPECT_ANY_THROW(target.Assign(&notAProvider));
    // The subscriber is destroyed before the target, in reverse order of declaration, so it leaves
    // the list here while both still live.
    target.UnsubscribeFromNotifications(&subscriber);
}
