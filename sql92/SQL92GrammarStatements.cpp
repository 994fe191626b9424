// Statements: the union list and its operands, the select block with its
// select list, ORDER BY and GROUP BY.
#include "sql92/SQL92GrammarSupport.h"
#include "sql92/SQL92Scanner.h"
#include "sqlmodel/sql/SQLStatements.h"

namespace nvqb {

using namespace SQL92;
namespace g = grammar;

// Parses a whole query: the query expression fills the statement itself as its operand list, then
// an ORDER BY and a closing semicolon, each optional. In a pass that does not build, statement
// stays empty and target stays null; QueryExpression reaches target only under P::Building, so the
// null is never dereferenced.
template <class P> SQL92Parser::N<P, TSQLSelectStatement> SQL92Parser::SelectStatement(P &p)
{
    static constexpr TnvGate order{_ORDER}, semicolon{_SEMICOLON};
    N<P, TSQLSelectStatement> statement;
    if constexpr (P::Building)
        statement = Create<TSQLSelectStatement>(SyntaxProvider());
    TSQLSubQueryExpressions *target = nullptr;
    if constexpr (P::Building)
        target = statement.get();
    QueryExpression(p, target);
    // The ORDER gate chooses the clause; OrderByClause consumes ORDER and BY itself.
    g::Opt(p, &order, nullptr, [&] {
        auto clause = OrderByClause(p);
        if constexpr (P::Building)
            statement->OrderByClause.reset(std::move(clause));
    });
    // A trailing semicolon is consumed when present and nothing is recorded for it.
    g::Opt(p, &semicolon, nullptr, [&] { g::Tok(p, _SEMICOLON); });
    return statement;
}

// Parses a subquery body as SelectStatement does but without the semicolon; the body runs inside
// g::Memo keyed by memo::SubSelectStatement, and the node is created inside that lambda with a
// g::Nest held for the whole body.
template <class P> SQL92Parser::N<P, TSQLSubSelectStatement> SQL92Parser::SubSelectStatement(P &p)
{
    static constexpr TnvGate order{_ORDER};
    N<P, TSQLSubSelectStatement> statement;
    g::Memo(p, memo::SubSelectStatement, &gates::LParen, [&] {
        g::Nest nest(p);
        if constexpr (P::Building)
            statement = Create<TSQLSubSelectStatement>(SyntaxProvider());
        TSQLSubQueryExpressions *target = nullptr;
        if constexpr (P::Building)
            target = statement.get();
        QueryExpression(p, target);
        g::Opt(p, &order, nullptr, [&] {
            auto clause = OrderByClause(p);
            if constexpr (P::Building)
                statement->OrderByClause.reset(std::move(clause));
        });
    });
    return statement;
}

// Fills target with a flat list of operands: the first one bare, each later one tagged with the
// set operator before it and whether ALL followed. For A UNION ALL B EXCEPT C the list holds A
// with no operator, B with UNION and UnionAll true, and C with EXCEPT and UnionAll false; any
// other grouping comes only from parentheses, which SubQueryExpression turns into a nested list.
template <class P> void SQL92Parser::QueryExpression(P &p, TSQLSubQueryExpressions *target)
{
    static constexpr TnvGate unionWord{_UNION, _EXCEPT, _INTERSECT}, all{_ALL};
    static constexpr int operators[] = {_UNION, _EXCEPT, _INTERSECT};
    g::Memo(p, memo::QueryExpression, &gates::LParen, [&] {
        auto first = SubQueryExpression(p);
        if constexpr (P::Building)
            target->Add(std::move(first));
        g::Rep(p, &unionWord, nullptr, [&] {
            // OneOf returns the matched token, and its Text is what gets stored on the operand as
            // UnionOperator.
            const TnvToken *op = g::OneOf(p, operators);
            // Opt reports whether ALL was taken, and that result becomes UnionAll.
            const bool unionAll = g::Opt(p, &all, &gates::QueryStart, [&] { g::Tok(p, _ALL); });
            auto operand = SubQueryExpression(p);
            if constexpr (P::Building) {
                operand->UnionOperator = op->Text;
                operand->UnionAll = unionAll;
                target->Add(std::move(operand));
            }
        });
    });
}

// Returns one operand: a plain SELECT block, or a parenthesised query expression whose nested list
// stands as a single operand, so (A UNION B) EXCEPT C keeps A and B together.
template <class P> SQL92Parser::N<P, TSQLSubQueryExpression> SQL92Parser::SubQueryExpression(P &p)
{
    N<P, TSQLSubQueryExpression> operand;
    auto block = [&] { operand = QueryBlock(p); };
    auto bracketed = [&] {
        g::Tok(p, _LPAREN);
        // The nest guard lasts until the lambda ends, covering the inner expression and the
        // closing parenthesis.
        g::Nest nest(p);
        N<P, TSQLSubQueryExpressions> group;
        if constexpr (P::Building)
            group = Create<TSQLSubQueryExpressions>(SyntaxProvider());
        TSQLSubQueryExpressions *target = nullptr;
        if constexpr (P::Building)
            target = group.get();
        QueryExpression(p, target);
        g::Tok(p, _RPAREN);
        operand = std::move(group);
    };
    g::Alt(p, {&gates::SelectStart, &gates::LParen}, block, bracketed);
    return operand;
}

// Parses one SELECT block. The clauses are taken in the fixed order FROM, WHERE, GROUP BY, HAVING,
// each optional, so a clause written out of that order is not taken by this block. WHERE and
// HAVING consume their own keyword here, while GroupByList consumes GROUP BY itself.
template <class P> SQL92Parser::N<P, TSQLSubQuerySelectExpression> SQL92Parser::QueryBlock(P &p)
{
    static constexpr TnvGate from{_FROMTOKEN}, where{_WHERE}, group{_GROUP}, having{_HAVING};
    static constexpr int modes[] = {_ALL, _DISTINCT};
    N<P, TSQLSubQuerySelectExpression> block;
    if constexpr (P::Building)
        block = Create<TSQLSubQuerySelectExpression>(SyntaxProvider());
    // selectClause: SELECT [ ALL / DISTINCT ] selectList, the bare form first.
    g::Tok(p, _SELECT);
    static constexpr TnvGate modeWords{_ALL, _DISTINCT};
    // With no mode word SelectMode stays unset; ALL and DISTINCT each get their own mode node, so
    // an explicit ALL remains distinguishable from no word.
    g::Alt(
        p, {nullptr, &modeWords}, [] {},
        [&] {
            const TnvToken *mode = g::OneOf(p, modes);
            if constexpr (P::Building) {
                if (mode->Kind == _DISTINCT)
                    block->SelectMode.reset(Create<TSQLSubQuerySelectModeDistinct>(SyntaxProvider()));
                else
                    block->SelectMode.reset(Create<TSQLSubQuerySelectModeAll>(SyntaxProvider()));
            }
        });
    auto items = SelectList(p);
    if constexpr (P::Building)
        block->SelectItems.reset(std::move(items));
    g::Opt(p, &from, nullptr, [&] {
        auto clause = FromClause(p);
        if constexpr (P::Building)
            block->FromClause.reset(std::move(clause));
    });
    g::Opt(p, &where, nullptr, [&] {
        g::Tok(p, _WHERE);
        auto condition = ExpressionLogical(p);
        if constexpr (P::Building)
            block->WhereClause.reset(std::move(condition));
    });
    g::Opt(p, &group, nullptr, [&] {
        auto list = GroupByList(p);
        if constexpr (P::Building)
            block->GroupByClause.reset(std::move(list));
    });
    g::Opt(p, &having, nullptr, [&] {
        g::Tok(p, _HAVING);
        auto condition = ExpressionLogical(p);
        if constexpr (P::Building)
            block->HavingClause.reset(std::move(condition));
    });
    return block;
}

// Parses the comma-separated select items. The whole list is optional, so when the next token
// starts no item, as in SELECT FROM t, the result is an empty list rather than a failure; once one
// item is taken, each comma must be followed by another item.
template <class P> SQL92Parser::N<P, TSQLSelectItems> SQL92Parser::SelectList(P &p)
{
    N<P, TSQLSelectItems> items;
    if constexpr (P::Building)
        items = Create<TSQLSelectItems>(SyntaxProvider());
    g::Opt(p, &gates::SelectItemStart, nullptr, [&] {
        auto item = SelectItem(p);
        if constexpr (P::Building)
            items->Add(std::move(item));
        g::Rep(p, &gates::Comma, nullptr, [&] {
            g::Tok(p, _COMMA);
            auto next = SelectItem(p);
            if constexpr (P::Building)
                items->Add(std::move(next));
        });
    });
    return items;
}

// Parses one select item as *, alias = expression, name.* or an expression with an optional alias.
// The gates overlap, since an identifier can begin the last three, so the order of the g::Alt list
// is the order in which the alternatives are offered.
template <class P> SQL92Parser::N<P, TSQLSelectItem> SQL92Parser::SelectItem(P &p)
{
    // An alias is an identifier or a string literal; aliasOrAs adds AS so that the optional alias
    // can be entered on either.
    static constexpr TnvGate aliasStart = gates::Union(gates::Identifier, TnvGate{_ASCIIStringLiteral});
    static constexpr TnvGate aliasOrAs = gates::Union(aliasStart, TnvGate{_AS});
    static constexpr TnvGate as{_AS};
    N<P, TSQLSelectItem> result;
    TnvBaseSyntaxProvider *provider = SyntaxProvider();
    auto allColumns = [&] {
        g::Tok(p, _STAR);
        if constexpr (P::Building)
            result = Create<TSQLSelectItemAllColumns>(provider);
    };
    // For p = price the alias comes first and is wrapped in an equals-alias node on the same
    // expression item type that the last alternative builds.
    auto aliasEquals = [&] {
        auto alias = AliasExpression(p);
        g::Tok(p, _EQUAL);
        auto expression = Expression(p);
        if constexpr (P::Building) {
            auto item = Create<TSQLSelectItemExpression>(provider);
            auto aliasNode = Create<TSQLAliasEqualsExpression>(provider);
            aliasNode->Identifier.reset(std::move(alias));
            item->Alias.reset(std::move(aliasNode));
            item->Expression.reset(std::move(expression));
            result = std::move(item);
        }
    };
    // The scanner yields .* as one _DOTSTAR token, so t.* is a name followed by that single token.
    auto tableColumns = [&] {
        auto name = DbObject(p);
        g::Tok(p, _DOTSTAR);
        if constexpr (P::Building) {
            auto item = Create<TSQLSelectItemAllTableColumns>(provider);
            item->TableName.reset(std::move(name));
            result = std::move(item);
        }
    };
    auto expressionItem = [&] {
        auto expression = Expression(p);
        N<P, TSQLAliasExpression> aliasNode;
        g::Opt(p, &aliasOrAs, nullptr, [&] {
            // withAs picks the node type: price AS p builds an as-alias and price p a bare alias;
            // with no alias at all, aliasNode stays empty.
            const bool withAs = g::Opt(p, &as, nullptr, [&] { g::Tok(p, _AS); });
            auto alias = AliasExpression(p);
            if constexpr (P::Building) {
                if (withAs)
                    aliasNode = Create<TSQLAliasExpressionAsAlias>(provider);
                else
                    aliasNode = Create<TSQLAliasExpressionAlias>(provider);
                aliasNode->Identifier.reset(std::move(alias));
            }
        });
        if constexpr (P::Building) {
            auto item = Create<TSQLSelectItemExpression>(provider);
            item->Expression.reset(std::move(expression));
            item->Alias.reset(std::move(aliasNode));
            result = std::move(item);
        }
    };
    g::Alt(p, {&gates::Star, &aliasStart, &gates::Identifier, &gates::ExpressionStart}, allColumns, aliasEquals,
           tableColumns, expressionItem);
    return result;
}

// An alias is an identifier, or a string literal that the building pass turns into an identifier
// through MakeIdentifierFromString.
template <class P> SQL92Parser::N<P, TastTokenIdentifier> SQL92Parser::AliasExpression(P &p)
{
    static constexpr TnvGate string{_ASCIIStringLiteral};
    N<P, TastTokenIdentifier> alias;
    auto identifier = [&] { alias = Identifier(p); };
    auto literal = [&] {
        // The filter runs only in the pass that does not build, and it drops every way whose
        // string would make an empty name or one holding a NUL.
        if constexpr (!P::Building) {
            // '' would name nothing: no identifier may be empty, so the
            // parse stops at it. Nor may a name hold a NUL, which the
            // scanner refuses in every other name: the parse stops at the
            // NUL inside the string.
            TnvBaseParser &parser = p.Parser;
            p.List->Filter([&parser](TnvWayPoint *w) {
                // The string token is the one after the waypoint's token index.
                const int index = w->TokenIndex() + 1;
                const QString &text = parser.Scanner()->GetToken(index)->Text;
                const qsizetype nul = text.indexOf(QChar(u'\0'));
                if (nul >= 0)
                    parser.RefuseWithin(index, nul, SQL92Scanner::NulText());
                // The text includes both quotes, so a size of 2 is '' and is dropped, while 'p'
                // with a size of 3 is kept unless it holds a NUL.
                return text.size() > 2 && nul < 0;
            });
        }
        const TnvToken *token = g::Tok(p, _ASCIIStringLiteral);
        if constexpr (P::Building)
            alias = MakeIdentifierFromString(SyntaxProvider(), *token);
    };
    g::Alt(p, {&gates::Identifier, &string}, identifier, literal);
    return alias;
}

// Parses ORDER BY with one or more items; an item without a direction word, or with ASC, is stored
// as obAsc, so x DESC, y gives obDesc and then obAsc.
template <class P> SQL92Parser::N<P, TSQLOrderByClause> SQL92Parser::OrderByClause(P &p)
{
    static constexpr TnvGate direction{_ASC, _DESC};
    static constexpr int directions[] = {_ASC, _DESC};
    N<P, TSQLOrderByClause> clause;
    if constexpr (P::Building)
        clause = Create<TSQLOrderByClause>(SyntaxProvider());
    g::Tok(p, _ORDER);
    g::Tok(p, _BY);
    auto orderByItem = [&] {
        auto expression = Expression(p);
        const TnvToken *word = nullptr;
        g::Opt(p, &direction, nullptr, [&] { word = g::OneOf(p, directions); });
        if constexpr (P::Building) {
            auto item = Create<TSQLOrderByItem>(SyntaxProvider());
            item->Expression.reset(std::move(expression));
            item->SortOrder = word && word->Kind == _DESC ? obDesc : obAsc;
            clause->Add(std::move(item));
        }
    };
    orderByItem();
    g::Rep(p, &gates::Comma, nullptr, [&] {
        g::Tok(p, _COMMA);
        orderByItem();
    });
    return clause;
}

// Parses GROUP BY followed by one or more comma-separated expressions, adding each to the list in
// order.
template <class P> SQL92Parser::N<P, TSQLGroupByList> SQL92Parser::GroupByList(P &p)
{
    N<P, TSQLGroupByList> list;
    if constexpr (P::Building)
        list = Create<TSQLGroupByList>(SyntaxProvider());
    g::Tok(p, _GROUP);
    g::Tok(p, _BY);
    auto first = Expression(p);
    if constexpr (P::Building)
        list->Add(std::move(first));
    g::Rep(p, &gates::Comma, nullptr, [&] {
        g::Tok(p, _COMMA);
        auto next = Expression(p);
        if constexpr (P::Building)
            list->Add(std::move(next));
    });
    return list;
}

// QueryExpression uses the void form because it returns nothing and fills the list it is passed.
NVQB_SQL92_RULE(TSQLSelectStatement, SelectStatement)
NVQB_SQL92_RULE(TSQLSubSelectStatement, SubSelectStatement)
NVQB_SQL92_VOID_RULE(QueryExpression, TSQLSubQueryExpressions *)
NVQB_SQL92_RULE(TSQLSubQueryExpression, SubQueryExpression)
NVQB_SQL92_RULE(TSQLSubQuerySelectExpression, QueryBlock)
NVQB_SQL92_RULE(TSQLSelectItems, SelectList)
NVQB_SQL92_RULE(TSQLSelectItem, SelectItem)
NVQB_SQL92_RULE(TastTokenIdentifier, AliasExpression)
NVQB_SQL92_RULE(TSQLOrderByClause, OrderByClause)
NVQB_SQL92_RULE(TSQLGroupByList, GroupByList)

} // namespace nvqb
