/*
 * Gives the expression nodes of the SQL model two jobs: keeping their tree structure and writing
 * themselves out as SQL text. Each GetASTFields calls its base first and then registers the
 * class's own owned child fields in a fixed order. Each AssignNode copies the plain, non-node
 * members only when the source is of the same kind. Each BuildSQLDirect writes keywords, symbols
 * and weighted spaces through the TSQLBuilder and hands its children to BuildASTField. The
 * BuildSQLCosmetic path threads a condition format and a nesting level through brackets and AND/OR
 * so that line breaks can depend on depth; every other node falls back to its plain text. Whether
 * a binary operator counts as a comparison, and how aggregate names are spelled, depends on the
 * node's syntax provider.
 */
#include "sqlmodel/sql/SQLExpressions.h"
#include "classlib/Assert.h"
#include "sqlmodel/ModelMessages.h"
#include "sqlmodel/QueryBuilderError.h"
#include "sqlmodel/sql/SQLStatements.h"
#include "sqlmodel/providers/SyntaxProvider.h"

namespace nvqb {

// One registration per node class defined below, each paired with the class given second. The
// exact-class test in TSQLExpressionOperatorBinary::BuildSQLDirect compares ClassType against
// these per-class types, so a subclass never counts as its parent there.
NV_IMPLEMENT_AST_CLASS(TSQLExpressionItem, TastNode)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionItemWithList, TSQLExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionItemWithExpressionList, TSQLExpressionItemWithList)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionConstant, TSQLExpressionItemWithList)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionParameter, TSQLExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionVariable, TSQLExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionColumn, TSQLExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionParameterlessFunction, TSQLExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionFunction, TSQLExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionSelect, TSQLExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLCaseFunctionItem, TastNode)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionCaseFunction, TSQLExpressionItemWithList)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionIfExpression, TSQLExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionAggregate, TSQLExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionAggregate1Param, TSQLExpressionAggregate)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionAggregate1ParamWPrefix, TSQLExpressionAggregate1Param)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionAggregateWParams, TSQLExpressionAggregate)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionExpressionItem, TSQLExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionOperation, TSQLExpressionExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionLogicalOperation, TSQLExpressionOperation)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionOperationExpression, TSQLExpressionOperation)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionBrackets, TSQLExpressionExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionNot, TSQLExpressionExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionFieldSelection, TSQLExpressionExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionTypeCast, TSQLExpressionOperation)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionCast, TSQLExpressionTypeCast)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionCastOperator, TSQLExpressionTypeCast)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionConvert, TSQLExpressionTypeCast)
NV_IMPLEMENT_AST_CLASS(TSQLOperator, TastNode)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionOperator, TSQLExpressionOperation)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionOperatorPrefix, TSQLExpressionOperator)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionOperatorPostfix, TSQLExpressionOperator)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionOperatorBinary, TSQLExpressionOperator)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionIs, TSQLExpressionLogicalOperation)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionIsNull, TSQLExpressionIs)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionIsTrue, TSQLExpressionIs)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionIsFalse, TSQLExpressionIs)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionIsUnknown, TSQLExpressionIs)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionIsNullOp, TSQLExpressionOperation)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionNotNull, TSQLExpressionOperation)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionIn, TSQLExpressionLogicalOperation)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionInSet, TSQLExpressionIn)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionInSubQuery, TSQLExpressionIn)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionBetween, TSQLExpressionOperation)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionLikeTemplate, TSQLExpressionLogicalOperation)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionOverlaps, TSQLExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionSubQueryOperation, TSQLExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionExists, TSQLExpressionSubQueryOperation)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionSingular, TSQLExpressionSubQueryOperation)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionCompWithSet, TSQLExpressionOperator)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionCompWithSubQuery, TSQLExpressionCompWithSet)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionCompWithSetExpression, TSQLExpressionCompWithSet)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionCompWithSetSetOfExpressions, TSQLExpressionCompWithSet)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionLogicalCollection, TSQLExpressionItemWithExpressionList)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionAnd, TSQLExpressionLogicalCollection)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionOr, TSQLExpressionLogicalCollection)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionsList, TastNodeWithList)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionExpressionsList, TSQLExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLExpressionNodesList, TSQLExpressionItem)
NV_IMPLEMENT_AST_CLASS(TSQLFunction, TastNodeWithList)
NV_IMPLEMENT_AST_CLASS(TSQLFunctionSubString, TSQLFunction)
NV_IMPLEMENT_AST_CLASS(TSQLFunctionKeyword, TSQLFunction)
NV_IMPLEMENT_AST_CLASS(TSQLFunctionTrim, TSQLFunction)
NV_IMPLEMENT_AST_CLASS(TSQLFunctionPosition, TSQLFunction)
NV_IMPLEMENT_AST_CLASS(TSQLFunctionExtract, TSQLFunction)
NV_IMPLEMENT_AST_CLASS(TSQLFunctionParamNamedExpression, TastNode)

namespace {

// "(" sub-query ")" with the format for sub-queries inside expressions.
void BuildBracketedSubQuery(const TSQLSubSelectStatement *query, TSQLBuilder *builder)
{
    // The sub-query is written with the builder's own ExpressionsSubQueryFormat, not with the
    // caller's select format. That is why callers such as TSQLExpressionSelect and
    // TSQLExpressionExists can ignore the format they are given.
    builder->WriteSymbol(QStringLiteral("("));
    TastNodeBase::BuildASTField(query, builder, builder->ExpressionsSubQueryFormat(), false);
    builder->WriteSymbol(QStringLiteral(")"));
}

// A one-part name only quoted when needed; a longer one under the builder's
// quotation.
void BuildFunctionNameOf(const TSQLQualifiedName *name, TSQLBuilder *builder, TSQLBuilderSelectFormat *format)
{
    // A missing name writes nothing, so the caller's "(" follows directly.
    if (!name)
        return;
    // Only a single-part name gets the if-needed quoting. A qualified name goes through BuildSQL,
    // which applies its own quotation rule to every part.
    if (name->GetCount() == 1)
        name->BuildQualifiedName(builder, format, icIfNeed);
    else
        name->BuildSQL(builder, format);
}
} // namespace

// Writes the node items of a list separated by commas. An item that is not a TastNode is skipped,
// and the comma is only written between items actually printed. For example, the items a,
// (non-node), b give "a, b" and never "a, , b".
void BuildCommaSeparated(const TastNodeWithList *list, TSQLBuilder *builder, TSQLBuilderSelectFormat *format,
                         bool newLineAfterItem)
{
    if (!list)
        return;
    bool first = true;
    for (qsizetype i = 0; i < list->GetCount(); ++i) {
        const TastNode *item = As<TastNode>(list->GetItems(i));
        if (!item)
            continue;
        // The separator comes before every written item except the first. After the comma comes a
        // line break when newLineAfterItem is set, otherwise a space of weight 2.
        if (!first) {
            builder->WriteSymbol(QStringLiteral(","));
            builder->NewLineOrSpace(newLineAfterItem, 2);
        }
        TastNodeBase::BuildASTField(item, builder, format, false);
        first = false;
    }
}

// ---------------------------------------------------------------------------
// Base classes

bool TSQLExpressionItem::IsLogical() const { return false; }

// This default ignores the condition format and the level and prints exactly as BuildSQL does.
// Only brackets and AND/OR override it to place indents and line breaks.
void TSQLExpressionItem::BuildSQLCosmetic(TSQLBuilder *builder, TSQLBuilderSelectFormat *format,
                                          const TSQLBuilderConditionFormat *, int) const
{
    BuildSQL(builder, format);
}

// The cosmetic counterpart of BuildASTField: a null item writes nothing. The level counts how many
// brackets and AND/OR collections enclose the item, and the AND/OR rules test it against 0 for the
// topmost condition.
void BuildCosmeticField(const TSQLExpressionItem *item, TSQLBuilder *builder, TSQLBuilderSelectFormat *format,
                        const TSQLBuilderConditionFormat *conditionFormat, int level)
{
    if (!item)
        return;
    // Printing a half-destroyed node would read freed children, so it stops here when checks are
    // on.
    Assert(!item->IsDestroying(), "nvAST", "Printing a node being destroyed");
    item->BuildSQLCosmetic(builder, format, conditionFormat, level);
}

// The registered fields come first, then the list items in list order.
void TSQLExpressionItemWithList::GetMyChildren(TastNodesList &list) const
{
    TSQLExpressionItem::GetMyChildren(list);
    FList.AppendTo(list);
}

// The base handles the sub-queries held in registered fields, and the list's items are then
// replaced by proxies of the same class under the same owner.
void TSQLExpressionItemWithList::MoveSubQueryInProxy(TObject *owner, TastProxyClass proxyClass)
{
    TSQLExpressionItem::MoveSubQueryInProxy(owner, proxyClass);
    FList.ReplaceByProxies(SyntaxProvider(), owner, proxyClass);
}

// The list is cloned only from another list-bearing expression. With any other source, this node
// keeps its current items.
void TSQLExpressionItemWithList::AssignNode(const TastNodeBase &source)
{
    TSQLExpressionItem::AssignNode(source);
    if (const auto *other = As<TSQLExpressionItemWithList>(&source))
        FList.CloneFrom(other->FList);
}

void TSQLExpressionItemWithList::DestroyOwned()
{
    // Given up after the registered fields, the items are freed before them.
    TSQLExpressionItem::DestroyOwned();
    FList.Clear();
}

// ---------------------------------------------------------------------------
// Constants, parameters, variables, columns, functions

template <class T> T *TSQLExpressionConstant::Append(TOwned<T> token, bool addSpace, int spaceWeight)
{
    // The optional space node goes in front of the token, so a token added with addSpace reads as
    // " token".
    if (addSpace)
        Add(Create<TastNodeSpace>(SyntaxProvider(), spaceWeight));
    // The raw pointer is taken before the move, because after std::move the token handle no longer
    // holds the node; the list then owns it. The caller receives a pointer it does not own.
    T *result = token.get();
    Add(std::move(token));
    return result;
}

// Each Add helper creates one token of its kind under this node's syntax provider and appends it
// through Append, optionally preceded by a space node of the given weight.
TastTokenIdentifier *TSQLExpressionConstant::AddIdentifier(const QString &text, bool addSpace, int spaceWeight)
{
    return Append(Create<TastTokenIdentifier>(SyntaxProvider(), text), addSpace, spaceWeight);
}

TastTokenKeyword *TSQLExpressionConstant::AddKeyword(const QString &text, bool addSpace, int spaceWeight)
{
    return Append(Create<TastTokenKeyword>(SyntaxProvider(), text), addSpace, spaceWeight);
}

TastTokenNumber *TSQLExpressionConstant::AddNumber(const QString &text, bool addSpace, int spaceWeight)
{
    return Append(Create<TastTokenNumber>(SyntaxProvider(), text), addSpace, spaceWeight);
}

TastTokenString *TSQLExpressionConstant::AddString(const QString &text, bool addSpace, int spaceWeight)
{
    return Append(Create<TastTokenString>(SyntaxProvider(), text), addSpace, spaceWeight);
}

TastTokenSymbol *TSQLExpressionConstant::AddSymbol(const QString &text, bool addSpace, int spaceWeight)
{
    return Append(Create<TastTokenSymbol>(SyntaxProvider(), text), addSpace, spaceWeight);
}

// The addSpace flag is false here, so a space node is never preceded by a second space node.
TastNodeSpace *TSQLExpressionConstant::AddSpace(int weight)
{
    return Append(Create<TastNodeSpace>(SyntaxProvider(), weight), false, 0);
}

// Takes any node, not only tokens, and returns it as the base type.
TastNodeBase *TSQLExpressionConstant::AddNode(TOwned<TastNodeBase> node, bool addSpace, int spaceWeight)
{
    return Append(std::move(node), addSpace, spaceWeight);
}

// A constant is printed as its tokens and space nodes in list order. No separators are added here,
// so all spacing comes from the space nodes that the Add helpers inserted.
void TSQLExpressionConstant::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    for (qsizetype i = 0; i < GetCount(); ++i)
        BuildASTField(As<TastNode>(GetItems(i)), builder, format, false);
}

// The parameter takes ownership of its name node. Prefix is left empty and can be set later.
TSQLExpressionParameter::TSQLExpressionParameter(TnvBaseSyntaxProvider *provider, TOwned<TastNode> name)
    : TSQLExpressionItem(provider)
{
    Name.reset(std::move(name));
}

// Prefix is registered before Name, which is also the order in which they are printed.
void TSQLExpressionParameter::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionItem::GetASTFields(list);
    list.Add(Prefix, TSQLExpressionParameter::StaticClassType());
    list.Add(Name, TSQLExpressionParameter::StaticClassType());
}

// Only the four plain members are copied here. DataType, CompareOperator, FieldName and ObjectName
// do not travel through the registered fields.
void TSQLExpressionParameter::AssignNode(const TastNodeBase &source)
{
    TSQLExpressionItem::AssignNode(source);
    if (const auto *other = As<TSQLExpressionParameter>(&source)) {
        DataType = other->DataType;
        CompareOperator = other->CompareOperator;
        FieldName = other->FieldName;
        ObjectName = other->ObjectName;
    }
}

// Prefix and name are written back to back with no space between them, so the prefix symbol sticks
// to the name.
void TSQLExpressionParameter::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildASTField(Prefix.get(), builder, format, false);
    BuildASTField(Name.get(), builder, format, false);
}

void TSQLExpressionVariable::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionItem::GetASTFields(list);
    list.Add(Name, TSQLExpressionVariable::StaticClassType());
}

// Writes "@@" directly followed by the name; a name node "rowcount" gives "@@rowcount".
void TSQLExpressionVariable::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    builder->WriteSymbol(QStringLiteral("@@"));
    BuildASTField(Name.get(), builder, format, false);
}

// Column, TSQLExpressionParameterlessFunction and TSQLExpressionFunction each wrap a single
// registered child and print nothing but that child.
void TSQLExpressionColumn::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionItem::GetASTFields(list);
    list.Add(Column, TSQLExpressionColumn::StaticClassType());
}

void TSQLExpressionColumn::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildASTField(Column.get(), builder, format, false);
}

void TSQLExpressionParameterlessFunction::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionItem::GetASTFields(list);
    list.Add(FunctionName, TSQLExpressionParameterlessFunction::StaticClassType());
}

void TSQLExpressionParameterlessFunction::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildASTField(FunctionName.get(), builder, format, false);
}

void TSQLExpressionFunction::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionItem::GetASTFields(list);
    list.Add(Function, TSQLExpressionFunction::StaticClassType());
}

void TSQLExpressionFunction::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildASTField(Function.get(), builder, format, false);
}

void TSQLExpressionSelect::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionItem::GetASTFields(list);
    list.Add(SubQuery, TSQLExpressionSelect::StaticClassType());
}

// The format is ignored on purpose: the bracketed sub-query uses the builder's sub-query format.
void TSQLExpressionSelect::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *) const
{
    BuildBracketedSubQuery(SubQuery.get(), builder);
}

// ---------------------------------------------------------------------------
// CASE and IF

void TSQLCaseFunctionItem::GetASTFields(TastFieldsList &list)
{
    // When is registered before Then, matching the printed order.
    TastNode::GetASTFields(list);
    list.Add(When, TSQLCaseFunctionItem::StaticClassType());
    list.Add(Then, TSQLCaseFunctionItem::StaticClassType());
}

// Writes "When <condition> Then <value>", with a space of weight 3 on each side of both keywords.
void TSQLCaseFunctionItem::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    builder->WriteKeyword(QStringLiteral("When"));
    builder->Space(3);
    BuildASTField(When.get(), builder, format, false);
    builder->Space(3);
    builder->WriteKeyword(QStringLiteral("Then"));
    builder->Space(3);
    BuildASTField(Then.get(), builder, format, false);
}

// The list holds the WHEN items. CaseOperand and ElseValue are extra optional fields registered
// after the list's own fields.
void TSQLExpressionCaseFunction::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionItemWithList::GetASTFields(list);
    list.Add(CaseOperand, TSQLExpressionCaseFunction::StaticClassType());
    list.Add(ElseValue, TSQLExpressionCaseFunction::StaticClassType());
}

// Builds "Case [operand] When … Then … [Else value] End". The WHEN items and the ELSE part are
// indented by the format's in-part indent, and each of them is followed by a preferred line-break
// position.
void TSQLExpressionCaseFunction::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    builder->WriteKeyword(QStringLiteral("Case"));
    builder->Space(3);
    // Without a format the indent added is 0, but the AddIndent still happens, so the EndIndent
    // before "End" always has a matching AddIndent.
    builder->AddIndent(format ? format->IndentInPart() : 0);
    BuildASTField(CaseOperand.get(), builder, format, false);
    for (qsizetype i = 0; i < GetCount(); ++i) {
        const TastNode *item = As<TastNode>(TSQLExpressionItemWithList::GetItems(i));
        // List items that are not nodes are skipped without leaving any space behind.
        if (!item)
            continue;
        // A weight-0 space goes before each WHEN item, while the spaces inside an item have weight
        // 3.
        builder->Space(0);
        BuildASTField(item, builder, format, false);
        builder->GoodNewLinePos(0);
    }
    if (ElseValue) {
        builder->Space(0);
        builder->WriteKeyword(QStringLiteral("Else"));
        builder->Space(3);
        BuildASTField(ElseValue.get(), builder, format, false);
        builder->GoodNewLinePos(0);
    }
    builder->Space(0);
    // The indent is closed before "End", so "End" lines up with "Case" rather than with the WHEN
    // items.
    builder->EndIndent();
    builder->WriteKeyword(QStringLiteral("End"));
}

// Condition, ThenValue and ElseValue are registered in printing order.
void TSQLExpressionIfExpression::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionItem::GetASTFields(list);
    list.Add(Condition, TSQLExpressionIfExpression::StaticClassType());
    list.Add(ThenValue, TSQLExpressionIfExpression::StaticClassType());
    list.Add(ElseValue, TSQLExpressionIfExpression::StaticClassType());
}

// Writes "If cond Then value [Else value] EndIf". Each child is passed true, and no Space call
// follows it before the next keyword.
void TSQLExpressionIfExpression::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    builder->WriteKeyword(QStringLiteral("If"));
    builder->Space(3);
    BuildASTField(Condition.get(), builder, format, true);
    builder->WriteKeyword(QStringLiteral("Then"));
    builder->Space(3);
    BuildASTField(ThenValue.get(), builder, format, true);
    // Without an ElseValue, "Else" is left out entirely and "EndIf" follows the THEN value.
    if (ElseValue) {
        builder->WriteKeyword(QStringLiteral("Else"));
        builder->Space(3);
        BuildASTField(ElseValue.get(), builder, format, true);
    }
    builder->WriteKeyword(QStringLiteral("EndIf"));
}

// ---------------------------------------------------------------------------
// Aggregates

void TSQLExpressionAggregate::GetASTFields(TastFieldsList &list)
{
    // The function name is the only field shared by all aggregates. The subclasses add their
    // arguments after it.
    TSQLExpressionItem::GetASTFields(list);
    list.Add(FunctionName, TSQLExpressionAggregate::StaticClassType());
}

// Writes the aggregate's name. A null name writes nothing. Without a provider, the name follows
// the plain rule: a single part is quoted only when needed, a longer name goes through BuildSQL.
// With a provider, a name it recognizes as a prefixed, plain or star aggregate is normalized by
// the provider and written with if-needed quoting; any other name goes through BuildSQL.
void TSQLExpressionAggregate::BuildFunctionName(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    const TSQLQualifiedName *name = FunctionName.get();
    if (!name)
        return;
    TnvBaseSyntaxProvider *provider = SyntaxProvider();
    if (!provider) {
        BuildFunctionNameOf(name, builder, format);
        return;
    }
    if (provider->IsNameOfPrefixedAggregate(name) || provider->IsNameOfAggregate(name) ||
        provider->IsNameOfStarAggregate(name)) {
        // The name is cloned because this method is const and AggregateNormalize changes the name
        // it is given. Printing therefore never alters the tree.
        TOwned<TSQLQualifiedName> normalized = name->Clone();
        provider->AggregateNormalize(normalized.get());
        normalized->BuildQualifiedName(builder, format, icIfNeed);
    } else {
        name->BuildSQL(builder, format);
    }
}

// Base aggregate form: the name followed by "(*)". A name "Count" gives "Count(*)" after the
// provider's normalization.
void TSQLExpressionAggregate::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildFunctionName(builder, format);
    builder->WriteSymbol(QStringLiteral("(*)"));
}

void TSQLExpressionAggregate1Param::GetASTFields(TastFieldsList &list)
{
    // Argument is registered after the inherited function name.
    TSQLExpressionAggregate::GetASTFields(list);
    list.Add(Argument, TSQLExpressionAggregate1Param::StaticClassType());
}

// Writes "name(argument)", with no space inside the brackets.
void TSQLExpressionAggregate1Param::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildFunctionName(builder, format);
    builder->WriteSymbol(QStringLiteral("("));
    BuildASTField(Argument.get(), builder, format, false);
    builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLExpressionAggregate1ParamWPrefix::AssignNode(const TastNodeBase &source)
{
    TSQLExpressionAggregate1Param::AssignNode(source);
    // ParamPrefix is a plain member, so it is copied by hand.
    if (const auto *other = As<TSQLExpressionAggregate1ParamWPrefix>(&source))
        ParamPrefix = other->ParamPrefix;
}

// Writes "name([Distinct |Unique ]argument)". Any other ParamPrefix value writes no keyword; for
// example, ppDistinct on Count gives "Count(Distinct x)".
void TSQLExpressionAggregate1ParamWPrefix::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildFunctionName(builder, format);
    builder->WriteSymbol(QStringLiteral("("));
    if (ParamPrefix == ppDistinct) {
        builder->WriteKeyword(QStringLiteral("Distinct"));
        builder->Space(3);
    } else if (ParamPrefix == ppUnique) {
        builder->WriteKeyword(QStringLiteral("Unique"));
        builder->Space(3);
    }
    BuildASTField(Argument.get(), builder, format, false);
    builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLExpressionAggregateWParams::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionAggregate::GetASTFields(list);
    // Arguments is one registered node that holds the whole argument list.
    list.Add(Arguments, TSQLExpressionAggregateWParams::StaticClassType());
}

// Writes the argument node as a whole between the brackets. Separating the arguments is left to
// that node.
void TSQLExpressionAggregateWParams::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildFunctionName(builder, format);
    builder->WriteSymbol(QStringLiteral("("));
    BuildASTField(Arguments.get(), builder, format, false);
    builder->WriteSymbol(QStringLiteral(")"));
}

// ---------------------------------------------------------------------------
// Operations

TSQLExpressionExpressionItem::TSQLExpressionExpressionItem(TnvBaseSyntaxProvider *provider,
                                                           TOwned<TSQLExpressionItem> operand)
    : TSQLExpressionItem(provider)
{
    // The single operand becomes Expression, which all operation subclasses print as their first
    // or only part.
    Expression.reset(std::move(operand));
}

void TSQLExpressionExpressionItem::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionItem::GetASTFields(list);
    list.Add(Expression, TSQLExpressionExpressionItem::StaticClassType());
}

// Prints only the operand. The subclasses add their keywords and symbols around it.
void TSQLExpressionExpressionItem::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildASTField(Expression.get(), builder, format, false);
}

// Every operation registered under this class counts as logical unless it overrides this.
bool TSQLExpressionLogicalOperation::IsLogical() const { return true; }

TSQLExpressionOperationExpression::TSQLExpressionOperationExpression(TnvBaseSyntaxProvider *provider,
                                                                     TOwned<TSQLExpressionItem> operand,
                                                                     TOwned<TSQLExpressionItem> second)
    : TSQLExpressionOperation(provider, std::move(operand))
{
    // The second operand is kept beside the inherited Expression, so it travels with the fields
    // like any other child.
    Expression2.reset(std::move(second));
}

void TSQLExpressionOperationExpression::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionOperation::GetASTFields(list);
    list.Add(Expression2, TSQLExpressionOperationExpression::StaticClassType());
}

void TSQLExpressionBrackets::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    builder->WriteSymbol(QStringLiteral("("));
    BuildASTField(Expression.get(), builder, format, false);
    builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLExpressionBrackets::BuildSQLCosmetic(TSQLBuilder *builder, TSQLBuilderSelectFormat *format,
                                              const TSQLBuilderConditionFormat *conditionFormat, int level) const
{
    builder->WriteSymbol(QStringLiteral("("));
    // A null condition format or a non-positive setting adds no indent, and then EndIndent is
    // skipped as well. This keeps AddIndent and EndIndent paired.
    const int indent = conditionFormat ? conditionFormat->IndentNestedConditions() : 0;
    if (indent > 0)
        builder->AddIndent(indent);
    // The level goes up by one inside the brackets. For example, with nlTopmostLogical, the AND in
    // "(a And b)" at the top is printed at level 1, so it gets no topmost line break.
    BuildCosmeticField(Expression.get(), builder, format, conditionFormat, level + 1);
    if (indent > 0)
        builder->EndIndent();
    builder->WriteSymbol(QStringLiteral(")"));
}

// NOT always yields a truth value, whatever its operand is.
bool TSQLExpressionNot::IsLogical() const { return true; }

// Writes "Not" and a space of weight 4, then the operand.
void TSQLExpressionNot::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    builder->WriteKeyword(QStringLiteral("Not"));
    builder->Space(4);
    BuildASTField(Expression.get(), builder, format, false);
}

void TSQLExpressionFieldSelection::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionExpressionItem::GetASTFields(list);
    list.Add(FieldName, TSQLExpressionFieldSelection::StaticClassType());
}

// Writes "expr.field". When no field name is set it writes "expr.*", the selection of all fields.
void TSQLExpressionFieldSelection::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildASTField(Expression.get(), builder, format, false);
    if (FieldName) {
        builder->WriteSymbol(QStringLiteral("."));
        BuildASTField(FieldName.get(), builder, format, false);
    } else {
        builder->WriteSymbol(QStringLiteral(".*"));
    }
}

void TSQLExpressionTypeCast::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionOperation::GetASTFields(list);
    // TargetType is shared by the CAST, "::" and CONVERT forms.
    list.Add(TargetType, TSQLExpressionTypeCast::StaticClassType());
}

// Writes "Cast(expr As type)", with a space of weight 3 around "As".
void TSQLExpressionCast::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    builder->WriteKeyword(QStringLiteral("Cast"));
    builder->WriteSymbol(QStringLiteral("("));
    BuildASTField(Expression.get(), builder, format, false);
    builder->Space(3);
    builder->WriteKeyword(QStringLiteral("As"));
    builder->Space(3);
    BuildASTField(TargetType.get(), builder, format, false);
    builder->WriteSymbol(QStringLiteral(")"));
}

// Writes "expr::type" with no spaces around the operator.
void TSQLExpressionCastOperator::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildASTField(Expression.get(), builder, format, false);
    builder->WriteSymbol(QStringLiteral("::"));
    BuildASTField(TargetType.get(), builder, format, false);
}

void TSQLExpressionConvert::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionTypeCast::GetASTFields(list);
    list.Add(Style, TSQLExpressionConvert::StaticClassType());
}

// Writes "Convert(type,expr[,style])". The target type comes before the expression, the reverse of
// CAST, and the style is added only when one is set.
void TSQLExpressionConvert::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    builder->WriteKeyword(QStringLiteral("Convert"));
    builder->WriteSymbol(QStringLiteral("("));
    BuildASTField(TargetType.get(), builder, format, false);
    builder->WriteSymbol(QStringLiteral(","));
    BuildASTField(Expression.get(), builder, format, false);
    if (Style) {
        builder->WriteSymbol(QStringLiteral(","));
        BuildASTField(Style.get(), builder, format, false);
    }
    builder->WriteSymbol(QStringLiteral(")"));
}

// The operator node just holds the operator's text, such as "+" or "=".
TSQLOperator::TSQLOperator(TnvBaseSyntaxProvider *provider, const QString &op) : TastNode(provider), Operator(op) {}

void TSQLOperator::AssignNode(const TastNodeBase &source)
{
    TastNode::AssignNode(source);
    if (const auto *other = As<TSQLOperator>(&source))
        Operator = other->Operator;
}

void TSQLOperator::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *) const
{
    // The text is always written as a symbol, including operators spelled as words.
    builder->WriteSymbol(Operator);
}

TSQLExpressionOperator::TSQLExpressionOperator(TnvBaseSyntaxProvider *provider) : TSQLExpressionOperation(provider) {}

TSQLExpressionOperator::TSQLExpressionOperator(TnvBaseSyntaxProvider *provider, TOwned<TSQLExpressionItem> operand)
    : TSQLExpressionOperation(provider, std::move(operand))
{
}

TSQLExpressionOperator::TSQLExpressionOperator(TnvBaseSyntaxProvider *provider, TOwned<TSQLExpressionItem> operand,
                                               TOwned<TSQLOperator> op)
    : TSQLExpressionOperation(provider, std::move(operand))
{
    Operator.reset(std::move(op));
}

// This constructor and the next one wrap the text in a new TSQLOperator node owned by this
// expression.
TSQLExpressionOperator::TSQLExpressionOperator(TnvBaseSyntaxProvider *provider, const QString &op)
    : TSQLExpressionOperation(provider)
{
    Operator.reset(Create<TSQLOperator>(provider, op));
}

TSQLExpressionOperator::TSQLExpressionOperator(TnvBaseSyntaxProvider *provider, TOwned<TSQLExpressionItem> operand,
                                               const QString &op)
    : TSQLExpressionOperation(provider, std::move(operand))
{
    Operator.reset(Create<TSQLOperator>(provider, op));
}

void TSQLExpressionOperator::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionOperation::GetASTFields(list);
    list.Add(Operator, TSQLExpressionOperator::StaticClassType());
}

// Returns an empty string when there is no operator node, so the callers never dereference a null
// operator.
QString TSQLExpressionOperator::OperatorText() const { return Operator ? Operator->Operator : QString(); }

void TSQLExpressionOperatorPrefix::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    // Without an operator node, only the operand is printed.
    if (Operator) {
        builder->Space(3);
        BuildASTField(Operator.get(), builder, format, false);
        // Written right before its operand, the operator must not read on
        // into it: "~" and a name or number would read back as one name.
        if (!Operator->Operator.isEmpty())
            builder->KeepNextApartFrom(Operator->Operator.back(), 3);
    }
    BuildASTField(Expression.get(), builder, format, false);
}

void TSQLExpressionOperatorPostfix::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    // The operand and the postfix operator are written back to back; this method writes no space
    // between them.
    BuildASTField(Expression.get(), builder, format, false);
    BuildASTField(Operator.get(), builder, format, false);
}

TSQLExpressionOperatorBinary::TSQLExpressionOperatorBinary(TnvBaseSyntaxProvider *provider,
                                                           TOwned<TSQLExpressionItem> left, TOwned<TSQLOperator> op,
                                                           TOwned<TSQLExpressionItem> right)
    : TSQLExpressionOperator(provider, std::move(left), std::move(op))
{
    // Right is the second operand. Expression holds the left one, as inherited.
    Right.reset(std::move(right));
}

TSQLExpressionOperatorBinary::TSQLExpressionOperatorBinary(TnvBaseSyntaxProvider *provider,
                                                           TOwned<TSQLExpressionItem> left, const QString &op,
                                                           TOwned<TSQLExpressionItem> right)
    : TSQLExpressionOperator(provider, std::move(left), op)
{
    Right.reset(std::move(right));
}

void TSQLExpressionOperatorBinary::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionOperator::GetASTFields(list);
    list.Add(Right, TSQLExpressionOperatorBinary::StaticClassType());
}

bool TSQLExpressionOperatorBinary::IsLogical() const
{
    // The comparison operators are the dialect's: a tree whose provider
    // went cannot tell.
    TnvBaseSyntaxProvider *provider = SyntaxProvider();
    if (!provider)
        throw EnvQueryBuilderError(nvQBMessage(nvQBNoSyntaxProvider));
    // The list is filled from the provider on every call, so changes to the provider's comparison
    // operators take effect right away.
    TWideStringList operators;
    provider->GetComparisonOperators(&operators);
    // The operator lists hold 8-bit texts: compare the operator as one.
    return operators.IndexOf(QString::fromLatin1(OperatorText().toLatin1())) >= 0;
}

void TSQLExpressionOperatorBinary::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    // a + b + c is ((a + b) + c): the left operands of a chain are printed
    // from the innermost one out, without recursing once per operand. Only
    // operands that would print exactly this way (this class, no extender)
    // are taken into the loop.
    QVarLengthArray<const TSQLExpressionOperatorBinary *, 16> chain;
    // chain[0] is this node, and each later entry is the left operand of the entry before it, so
    // the innermost operation comes last.
    chain.append(this);
    const TSQLExpressionItem *left = Expression.get();
    // The walk stops at a null operand, at any other class (a subclass included), and at a node
    // with an extender. Such an operand is then printed as a whole through BuildASTField.
    while (left && left->ClassType() == TSQLExpressionOperatorBinary::StaticClassType() && !left->Extender()) {
        const auto *inner = static_cast<const TSQLExpressionOperatorBinary *>(left);
        // The inner nodes bypass BuildASTField, so its check for a node being destroyed is
        // repeated here.
        Assert(!inner->IsDestroying(), "nvAST", "Printing a node being destroyed");
        chain.append(inner);
        left = inner->Expression.get();
    }
    BuildASTField(left, builder, format, false);
    // Printed from the innermost operation out. For "a + b + c", the chain is [(…)+c, a+b] and
    // left is a: the output is "a", then "+ b", then "+ c".
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
        const TSQLExpressionOperatorBinary *operation = chain[i];
        // A space of weight 3 goes before each operator and one of weight 2 after it.
        builder->Space(3);
        BuildASTField(operation->Operator.get(), builder, format, false);
        builder->Space(2);
        BuildASTField(operation->Right.get(), builder, format, false);
    }
}

// ---------------------------------------------------------------------------
// Predicates

void TSQLExpressionIs::AssignNode(const TastNodeBase &source)
{
    TSQLExpressionLogicalOperation::AssignNode(source);
    // Negated is plain data, so it is copied by hand.
    if (const auto *other = As<TSQLExpressionIs>(&source))
        Negated = other->Negated;
}

// Writes "expr Is [Not]". Each IS class below appends its own word after a further space.
void TSQLExpressionIs::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildASTField(Expression.get(), builder, format, false);
    builder->Space(3);
    builder->WriteKeyword(QStringLiteral("Is"));
    if (Negated) {
        builder->Space(3);
        builder->WriteKeyword(QStringLiteral("Not"));
    }
}

// Defines BuildSQLDirect for each IS class as the base text plus its word. For example, a negated
// TSQLExpressionIsNull gives "x Is Not Null".
#define NVQB_IMPLEMENT_IS_CLASS(Name, Word)                                                  \
    void Name::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const   \
    {                                                                                        \
        TSQLExpressionIs::BuildSQLDirect(builder, format);                                   \
        builder->Space(3);                                                                   \
        builder->WriteKeyword(QStringLiteral(Word));                                                              \
    }
NVQB_IMPLEMENT_IS_CLASS(TSQLExpressionIsNull, "Null")
NVQB_IMPLEMENT_IS_CLASS(TSQLExpressionIsTrue, "True")
NVQB_IMPLEMENT_IS_CLASS(TSQLExpressionIsFalse, "False")
NVQB_IMPLEMENT_IS_CLASS(TSQLExpressionIsUnknown, "Unknown")
#undef NVQB_IMPLEMENT_IS_CLASS

void TSQLExpressionIsNullOp::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    // The single-word postfix form "x IsNull", which is a different node from "x Is Null".
    BuildASTField(Expression.get(), builder, format, false);
    builder->Space(3);
    builder->WriteKeyword(QStringLiteral("IsNull"));
}

void TSQLExpressionNotNull::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    // The single-word postfix form "x NotNull".
    BuildASTField(Expression.get(), builder, format, false);
    builder->Space(3);
    builder->WriteKeyword(QStringLiteral("NotNull"));
}

void TSQLExpressionIn::AssignNode(const TastNodeBase &source)
{
    TSQLExpressionLogicalOperation::AssignNode(source);
    // Negated is plain data, so it is copied by hand.
    if (const auto *other = As<TSQLExpressionIn>(&source))
        Negated = other->Negated;
}

// Writes "expr [Not] In". The set or the sub-query is added by the subclasses.
void TSQLExpressionIn::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildASTField(Expression.get(), builder, format, false);
    if (Negated) {
        builder->Space(3);
        builder->WriteKeyword(QStringLiteral("Not"));
    }
    builder->Space(3);
    builder->WriteKeyword(QStringLiteral("In"));
}

void TSQLExpressionInSet::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionIn::GetASTFields(list);
    list.Add(Values, TSQLExpressionInSet::StaticClassType());
}

// Writes "x [Not] In (values)", with the value list between brackets.
void TSQLExpressionInSet::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    TSQLExpressionIn::BuildSQLDirect(builder, format);
    builder->Space(3);
    builder->WriteSymbol(QStringLiteral("("));
    BuildASTField(Values.get(), builder, format, false);
    builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLExpressionInSubQuery::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionIn::GetASTFields(list);
    list.Add(SubQuery, TSQLExpressionInSubQuery::StaticClassType());
}

// Writes "x [Not] In", a space, then the bracketed sub-query in the sub-query format.
void TSQLExpressionInSubQuery::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    TSQLExpressionIn::BuildSQLDirect(builder, format);
    builder->Space(3);
    BuildBracketedSubQuery(SubQuery.get(), builder);
}

void TSQLExpressionBetween::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionOperation::GetASTFields(list);
    // Low is registered before High, in printing order.
    list.Add(Low, TSQLExpressionBetween::StaticClassType());
    list.Add(High, TSQLExpressionBetween::StaticClassType());
}

void TSQLExpressionBetween::AssignNode(const TastNodeBase &source)
{
    TSQLExpressionOperation::AssignNode(source);
    // Negated is plain data, so it is copied by hand.
    if (const auto *other = As<TSQLExpressionBetween>(&source))
        Negated = other->Negated;
}

// Writes "x [Not] Between low And high", with spaces of weight 3 throughout.
void TSQLExpressionBetween::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildASTField(Expression.get(), builder, format, false);
    if (Negated) {
        builder->Space(3);
        builder->WriteKeyword(QStringLiteral("Not"));
    }
    builder->Space(3);
    builder->WriteKeyword(QStringLiteral("Between"));
    builder->Space(3);
    BuildASTField(Low.get(), builder, format, false);
    builder->Space(3);
    builder->WriteKeyword(QStringLiteral("And"));
    builder->Space(3);
    BuildASTField(High.get(), builder, format, false);
}

void TSQLExpressionLikeTemplate::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionLogicalOperation::GetASTFields(list);
    // Pattern comes before Escape. Escape stays empty when the predicate has no ESCAPE clause.
    list.Add(Pattern, TSQLExpressionLikeTemplate::StaticClassType());
    list.Add(Escape, TSQLExpressionLikeTemplate::StaticClassType());
}

void TSQLExpressionLikeTemplate::AssignNode(const TastNodeBase &source)
{
    TSQLExpressionLogicalOperation::AssignNode(source);
    // The keyword text is stored on the node, so a copy keeps the same LIKE-family word as the
    // original.
    if (const auto *other = As<TSQLExpressionLikeTemplate>(&source)) {
        Keyword = other->Keyword;
        Negated = other->Negated;
    }
}

// Writes "x [Not ]<Keyword> pattern [Escape e]". The word comes from Keyword, not from a fixed
// string.
void TSQLExpressionLikeTemplate::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildASTField(Expression.get(), builder, format, false);
    builder->Space(3);
    if (Negated) {
        builder->WriteKeyword(QStringLiteral("Not"));
        builder->Space(3);
    }
    builder->WriteKeyword(Keyword);
    builder->Space(3);
    BuildASTField(Pattern.get(), builder, format, false);
    // Without an escape node, nothing follows the pattern.
    if (Escape) {
        builder->Space(3);
        builder->WriteKeyword(QStringLiteral("Escape"));
        builder->Space(3);
        BuildASTField(Escape.get(), builder, format, false);
    }
}

void TSQLExpressionOverlaps::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionItem::GetASTFields(list);
    // The four values are the two bracketed pairs, in printing order.
    list.Add(Value1, TSQLExpressionOverlaps::StaticClassType());
    list.Add(Value2, TSQLExpressionOverlaps::StaticClassType());
    list.Add(Value3, TSQLExpressionOverlaps::StaticClassType());
    list.Add(Value4, TSQLExpressionOverlaps::StaticClassType());
}

// OVERLAPS yields a truth value, so the class counts as logical.
bool TSQLExpressionOverlaps::IsLogical() const { return true; }

// Writes "(v1,v2) Overlaps (v3,v4)", with no spaces inside the brackets.
void TSQLExpressionOverlaps::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    builder->WriteSymbol(QStringLiteral("("));
    BuildASTField(Value1.get(), builder, format, false);
    builder->WriteSymbol(QStringLiteral(","));
    BuildASTField(Value2.get(), builder, format, false);
    builder->WriteSymbol(QStringLiteral(")"));
    builder->Space(3);
    builder->WriteKeyword(QStringLiteral("Overlaps"));
    builder->Space(3);
    builder->WriteSymbol(QStringLiteral("("));
    BuildASTField(Value3.get(), builder, format, false);
    builder->WriteSymbol(QStringLiteral(","));
    BuildASTField(Value4.get(), builder, format, false);
    builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLExpressionSubQueryOperation::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionItem::GetASTFields(list);
    list.Add(SubQuery, TSQLExpressionSubQueryOperation::StaticClassType());
}

// EXISTS and SINGULAR yield truth values, so the class counts as logical.
bool TSQLExpressionSubQueryOperation::IsLogical() const { return true; }

// The keyword is followed directly by the bracket, with no space, giving "Exists(…)".
void TSQLExpressionSubQueryOperation::BuildWithKeyword(const QString &keyword, TSQLBuilder *builder) const
{
    builder->WriteKeyword(keyword);
    BuildBracketedSubQuery(SubQuery.get(), builder);
}

// The format is unused, because the sub-query is written in the builder's sub-query format.
void TSQLExpressionExists::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *) const
{
    BuildWithKeyword(QStringLiteral("Exists"), builder);
}

void TSQLExpressionSingular::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *) const
{
    BuildWithKeyword(QStringLiteral("Singular"), builder);
}

void TSQLExpressionCompWithSet::AssignNode(const TastNodeBase &source)
{
    TSQLExpressionOperator::AssignNode(source);
    // SetQuantifier is plain data, so it is copied by hand.
    if (const auto *other = As<TSQLExpressionCompWithSet>(&source))
        SetQuantifier = other->SetQuantifier;
}

// Writes "expr op " and then the quantifier word. A SetQuantifier outside the three cases writes
// no word. The subclasses follow directly with "(", giving for example "x > All(…)".
void TSQLExpressionCompWithSet::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildASTField(Expression.get(), builder, format, false);
    builder->Space(3);
    BuildASTField(Operator.get(), builder, format, false);
    // The space after the operator has weight 2, like the one after a binary operator.
    builder->Space(2);
    switch (SetQuantifier) {
    case cwsAll:
        builder->WriteKeyword(QStringLiteral("All"));
        break;
    case cwsSome:
        builder->WriteKeyword(QStringLiteral("Some"));
        break;
    case cwsAny:
        builder->WriteKeyword(QStringLiteral("Any"));
        break;
    }
}

void TSQLExpressionCompWithSubQuery::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionCompWithSet::GetASTFields(list);
    list.Add(SubQuery, TSQLExpressionCompWithSubQuery::StaticClassType());
}

// The bracketed sub-query comes right after the quantifier, in the sub-query format.
void TSQLExpressionCompWithSubQuery::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    TSQLExpressionCompWithSet::BuildSQLDirect(builder, format);
    BuildBracketedSubQuery(SubQuery.get(), builder);
}

void TSQLExpressionCompWithSetExpression::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionCompWithSet::GetASTFields(list);
    list.Add(SetExpression, TSQLExpressionCompWithSetExpression::StaticClassType());
}

// Here the bracket holds a single expression, written in the current format.
void TSQLExpressionCompWithSetExpression::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    TSQLExpressionCompWithSet::BuildSQLDirect(builder, format);
    builder->WriteSymbol(QStringLiteral("("));
    BuildASTField(SetExpression.get(), builder, format, false);
    builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLExpressionCompWithSetSetOfExpressions::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionCompWithSet::GetASTFields(list);
    list.Add(Values, TSQLExpressionCompWithSetSetOfExpressions::StaticClassType());
}

// Here the bracket holds a list of values, written in the current format.
void TSQLExpressionCompWithSetSetOfExpressions::BuildSQLDirect(TSQLBuilder *builder,
                                                               TSQLBuilderSelectFormat *format) const
{
    TSQLExpressionCompWithSet::BuildSQLDirect(builder, format);
    builder->WriteSymbol(QStringLiteral("("));
    BuildASTField(Values.get(), builder, format, false);
    builder->WriteSymbol(QStringLiteral(")"));
}

// ---------------------------------------------------------------------------
// AND / OR

bool TSQLExpressionLogicalCollection::IsLogical() const { return true; }

// Joins the operands with the keyword, surrounded by spaces of the given weight. Non-node items
// are skipped, and the keyword only goes between operands actually written, so [a, b, c] with
// "And" gives "a And b And c".
void TSQLExpressionLogicalCollection::BuildJoined(const QString &keyword, int weight, TSQLBuilder *builder,
                                                  TSQLBuilderSelectFormat *format) const
{
    bool first = true;
    for (qsizetype i = 0; i < GetCount(); ++i) {
        const TastNode *operand = As<TastNode>(TSQLExpressionItemWithList::GetItems(i));
        if (!operand)
            continue;
        if (!first) {
            builder->Space(weight);
            builder->WriteKeyword(keyword);
            builder->Space(weight);
        }
        BuildASTField(operand, builder, format, false);
        first = false;
    }
}

// Like BuildJoined, but each operand goes through its own cosmetic printing at level + 1. Only
// TSQLExpressionItem operands are printed, so a node that is not an expression item is skipped
// here even though BuildJoined would print it.
void TSQLExpressionLogicalCollection::BuildJoinedCosmetic(const QString &keyword, bool newLine, TSQLBuilder *builder,
                                                          TSQLBuilderSelectFormat *format,
                                                          const TSQLBuilderConditionFormat *conditionFormat,
                                                          int level) const
{
    bool first = true;
    for (qsizetype i = 0; i < GetCount(); ++i) {
        const auto *operand = As<TSQLExpressionItem>(TSQLExpressionItemWithList::GetItems(i));
        if (!operand)
            continue;
        // The optional line break comes after the keyword, so the keyword closes the line: "a And"
        // followed by "b" on the next line.
        if (!first) {
            builder->Space(1);
            builder->WriteKeyword(keyword);
            builder->NewLineOrSpace(newLine, 1);
        }
        BuildCosmeticField(operand, builder, format, conditionFormat, level + 1);
        first = false;
    }
}

void TSQLExpressionAnd::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    // AND is joined with spaces of weight 1 and OR with weight 0, so the two get different weights
    // at the same position.
    BuildJoined(QStringLiteral("And"), 1, builder, format);
}

void TSQLExpressionAnd::BuildSQLCosmetic(TSQLBuilder *builder, TSQLBuilderSelectFormat *format,
                                         const TSQLBuilderConditionFormat *conditionFormat, int level) const
{
    // A null condition format counts as nlNone and never breaks the line. For AND, nlAllLogical
    // always breaks, and nlTopmostLogical breaks only at level 0; nlTopmostOr never breaks an AND.
    const TSQLBuilderConditionFormatNL rule = conditionFormat ? conditionFormat->NewLineAfter() : nlNone;
    const bool newLine = rule == nlAllLogical || (rule == nlTopmostLogical && level == 0);
    BuildJoinedCosmetic(QStringLiteral("And"), newLine, builder, format, conditionFormat, level);
}

void TSQLExpressionOr::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildJoined(QStringLiteral("Or"), 0, builder, format);
}

void TSQLExpressionOr::BuildSQLCosmetic(TSQLBuilder *builder, TSQLBuilderSelectFormat *format,
                                        const TSQLBuilderConditionFormat *conditionFormat, int level) const
{
    // OR also breaks at level 0 under nlTopmostOr. For example, under nlTopmostOr, the top-level
    // OR in "a Or (b And c)" breaks after "Or", while the AND inside does not.
    const TSQLBuilderConditionFormatNL rule = conditionFormat ? conditionFormat->NewLineAfter() : nlNone;
    const bool newLine = rule == nlAllLogical || ((rule == nlTopmostOr || rule == nlTopmostLogical) && level == 0);
    BuildJoinedCosmetic(QStringLiteral("Or"), newLine, builder, format, conditionFormat, level);
}

// ---------------------------------------------------------------------------
// Lists and functions

TSQLExpressionsList::TSQLExpressionsList(TnvBaseSyntaxProvider *provider)
    : TastNodeWithList(provider, TSQLExpressionItem::StaticClassType())
{
}

// The items are written comma-separated, with no brackets around them.
void TSQLExpressionsList::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildCommaSeparated(this, builder, format);
}

void TSQLExpressionExpressionsList::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionItem::GetASTFields(list);
    list.Add(List, TSQLExpressionExpressionsList::StaticClassType());
}

// Writes the list between brackets, as in a row value "(a, b)".
void TSQLExpressionExpressionsList::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    builder->WriteSymbol(QStringLiteral("("));
    BuildASTField(List.get(), builder, format, false);
    builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLExpressionNodesList::GetASTFields(TastFieldsList &list)
{
    TSQLExpressionItem::GetASTFields(list);
    list.Add(List, TSQLExpressionNodesList::StaticClassType());
}

// Writes the list with no brackets of its own.
void TSQLExpressionNodesList::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildASTField(List.get(), builder, format, false);
}

void TSQLFunction::GetASTFields(TastFieldsList &list)
{
    TastNodeWithList::GetASTFields(list);
    // FunctionName is registered after the argument list's own fields.
    list.Add(FunctionName, TSQLFunction::StaticClassType());
}

void TSQLFunction::BuildFunctionName(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    const TSQLQualifiedName *name = FunctionName.get();
    // A one-part name spelled like an aggregate reads back bare as that
    // aggregate (or not at all): quoted, it stays this function.
    if (name && name->GetCount() == 1) {
        const TnvBaseSyntaxProvider *provider = SyntaxProvider();
        if (provider && (provider->IsNameOfPrefixedAggregate(name) || provider->IsNameOfAggregate(name) ||
                         provider->IsNameOfStarAggregate(name))) {
            // The name is quoted even if it would not otherwise need it, so it cannot be read back
            // as the aggregate of the same spelling.
            name->BuildQualifiedName(builder, format, icAll);
            return;
        }
    }
    // Any other name follows the plain rule: a single part is quoted only if needed, a qualified
    // name is written through BuildSQL.
    BuildFunctionNameOf(name, builder, format);
}

void TSQLFunction::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildFunctionName(builder, format);
    builder->WriteSymbol(QStringLiteral("("));
    BuildCommaSeparated(this, builder, format);
    builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLFunctionSubString::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    // SUBSTRING is a keyword, not a name: written as one (never quoted) and
    // with no blank before the closing bracket, its text parses again.
    builder->WriteKeyword(QStringLiteral("Substring"));
    builder->WriteSymbol(QStringLiteral("("));
    // The items are used by position: the string, then the start after "FROM", then the length
    // after "FOR" when there is a third item. Any further items are not printed.
    const qsizetype count = GetCount();
    if (count > 0)
        BuildASTField(As<TastNode>(GetItems(0)), builder, format, true);
    // The first item is passed true, and no Space call comes before "FROM".
    builder->WriteKeyword(QStringLiteral("FROM"));
    builder->Space(3);
    if (count > 1)
        BuildASTField(As<TastNode>(GetItems(1)), builder, format, false);
    if (count > 2) {
        builder->Space(3);
        builder->WriteKeyword(QStringLiteral("FOR"));
        builder->Space(3);
        BuildASTField(As<TastNode>(GetItems(2)), builder, format, false);
    }
    builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLFunctionKeyword::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    // The keyword in the builder's keyword case, from its first-upper form:
    // each word of the name capitalised (Upper, Char_Length).
    QString name;
    // Only the first part of the function name is used, lowercased. Without a name, the keyword
    // text is empty.
    if (FunctionName && FunctionName->GetCount() > 0)
        name = FunctionName->GetItems(0)->Text().toLower();
    bool wordStart = true;
    for (QChar &ch : name) {
        if (wordStart)
            ch = ch.toUpper();
        // The next character starts a new word only after an underscore. For example,
        // "CHAR_LENGTH" is lowered to "char_length" and written as "Char_Length".
        wordStart = ch == u'_';
    }
    builder->WriteKeyword(name);
    builder->WriteSymbol(QStringLiteral("("));
    BuildCommaSeparated(this, builder, format);
    builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLFunctionTrim::AssignNode(const TastNodeBase &source)
{
    TSQLFunction::AssignNode(source);
    if (const auto *other = As<TSQLFunctionTrim>(&source)) {
        // Side and FromWritten are plain data, so they are copied by hand.
        Side = other->Side;
        FromWritten = other->FromWritten;
    }
}

// Writes "Trim([Leading |Trailing |Both ][chars ][From ]source)". With two or more items, the
// first item is the characters to trim; the last item is always the source.
void TSQLFunctionTrim::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    builder->WriteKeyword(QStringLiteral("Trim"));
    builder->WriteSymbol(QStringLiteral("("));
    switch (Side) {
    case ttsLeading:
        builder->WriteKeywordAndSpace(QStringLiteral("Leading"), 3);
        break;
    case ttsTrailing:
        builder->WriteKeywordAndSpace(QStringLiteral("Trailing"), 3);
        break;
    case ttsBoth:
        builder->WriteKeywordAndSpace(QStringLiteral("Both"), 3);
        break;
    case ttsNone:
        break;
    }
    const qsizetype count = GetCount();
    // A single item is only the source, so nothing is written in the characters position.
    if (count > 1)
        BuildASTField(As<TastNode>(GetItems(0)), builder, format, true);
    // "From" is needed after a side word or trim characters, and is otherwise kept only when it
    // was written in the parsed text. For example, "Trim(x)" stays as it is, while Both with one
    // item gives "Trim(Both From x)".
    if (FromWritten || Side != ttsNone || count > 1)
        builder->WriteKeywordAndSpace(QStringLiteral("From"), 3);
    if (count > 0)
        BuildASTField(As<TastNode>(GetItems(count - 1)), builder, format, false);
    builder->WriteSymbol(QStringLiteral(")"));
}

// Writes "Position(a In b)" from the first two items. Missing items leave their positions empty.
void TSQLFunctionPosition::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    builder->WriteKeyword(QStringLiteral("Position"));
    builder->WriteSymbol(QStringLiteral("("));
    const qsizetype count = GetCount();
    if (count > 0)
        BuildASTField(As<TastNode>(GetItems(0)), builder, format, true);
    builder->WriteKeywordAndSpace(QStringLiteral("In"), 3);
    if (count > 1)
        BuildASTField(As<TastNode>(GetItems(1)), builder, format, false);
    builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLFunctionExtract::AssignNode(const TastNodeBase &source)
{
    TSQLFunction::AssignNode(source);
    // Field is plain data, so it is copied by hand.
    if (const auto *other = As<TSQLFunctionExtract>(&source))
        Field = other->Field;
}

void TSQLFunctionExtract::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    // The names are listed in the order of the Field values they are indexed by.
    static const char *const fields[] = {"Year",   "Month",  "Day",           "Hour",
                                         "Minute", "Second", "Timezone_Hour", "Timezone_Minute"};
    builder->WriteKeyword(QStringLiteral("Extract"));
    builder->WriteSymbol(QStringLiteral("("));
    // Field is clamped to the table's range 0 to 7, so a larger value prints "Timezone_Minute" and
    // a negative one prints "Year".
    builder->WriteKeywordAndSpace(QString::fromLatin1(fields[qBound(0, int(Field), 7)]), 3);
    builder->WriteKeywordAndSpace(QStringLiteral("From"), 3);
    // Writes "Extract(<field> From value)", taking the value from the first item.
    if (GetCount() > 0)
        BuildASTField(As<TastNode>(GetItems(0)), builder, format, false);
    builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLFunctionParamNamedExpression::GetASTFields(TastFieldsList &list)
{
    TastNode::GetASTFields(list);
    list.Add(ParamName, TSQLFunctionParamNamedExpression::StaticClassType());
    // ParamName is optional; Value is always printed.
    list.Add(Value, TSQLFunctionParamNamedExpression::StaticClassType());
}

// Writes "name=value" with no spaces around "=", or the value alone when the argument has no name.
void TSQLFunctionParamNamedExpression::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    if (ParamName) {
        BuildASTField(ParamName.get(), builder, format, false);
        builder->WriteSymbol(QStringLiteral("="));
    }
    BuildASTField(Value.get(), builder, format, false);
}

} // namespace nvqb
