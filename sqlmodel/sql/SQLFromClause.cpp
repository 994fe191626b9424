/*
 * Prints the FROM clause's sources and chains as SQL, copies them, and binds them so that each
 * source knows the columns it offers. Binding enters a chain through TSQLFromItem::EnterBinding,
 * which binds each source in order. Each source adds itself to the visible sources, binds its
 * parts, refills its fields list through CalcFieldsList, reports the change with
 * TSQLBindingSources::FieldsChanged, and only then binds its ON condition. The fields list comes
 * from a WITH item, a metadata object, a sub-query's first select block, or a probe query sent
 * through the metadata entries. A FROM object's reference to a WITH item is repointed to the
 * copied item when its tree is copied.
 */
#include "sqlmodel/sql/SQLFromClause.h"
#include "classlib/Assert.h"
#include "sqlmodel/metadata/MetadataFields.h"
#include "sqlmodel/sql/BindingSources.h"
#include "sqlmodel/sql/QueryBinding.h"
#include "sqlmodel/sql/SQLStatements.h"
#include "sqlmodel/providers/SyntaxProvider.h"

namespace nvqb {

// The pairs mirror the header's inheritance. TSQLFromClause derives from TSQLFromItem, which is
// itself a TSQLFromSource, so a chain can sit inside another chain as one of its sources.
NV_IMPLEMENT_AST_CLASS(TSQLAliasObjectAlias, TastNode)
NV_IMPLEMENT_AST_CLASS(TSQLAliasObjectAsAlias, TSQLAliasObjectAlias)
NV_IMPLEMENT_AST_CLASS(TSQLFromSource, TastNode)
NV_IMPLEMENT_AST_CLASS(TSQLFromObject, TSQLFromSource)
NV_IMPLEMENT_AST_CLASS(TSQLFromQuery, TSQLFromSource)
NV_IMPLEMENT_AST_CLASS(TSQLFromFunction, TSQLFromSource)
NV_IMPLEMENT_AST_CLASS(TSQLFromBuiltInFunction, TSQLFromFunction)
NV_IMPLEMENT_AST_CLASS(TSQLFromVariable, TSQLFromSource)
NV_IMPLEMENT_AST_CLASS(TSQLFromItem, TSQLFromSource)
NV_IMPLEMENT_AST_CLASS(TSQLFromClause, TSQLFromItem)

namespace {
QString ProbeQuery(const QString &sourceText)
{
    // The condition is false for every row, so the server returns no rows but still reports the
    // column list. For example, source text "Orders" gives "select * from Orders where 0<>0".
    return QStringLiteral("select * from ") + sourceText + QStringLiteral(" where 0<>0");
}
} // namespace

// ---------------------------------------------------------------------------
// Aliases

void TSQLAliasObjectAlias::GetASTFields(TastFieldsList &list)
{
    TastNode::GetASTFields(list);
    // Base fields register first; the alias adds only its identifier.
    list.Add(Identifier, TSQLAliasObjectAlias::StaticClassType());
}

void TSQLAliasObjectAlias::BuildAliasName(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    // Only the name is written, never AS, so a reference to the source and the alias itself print
    // the same identifier.
    BuildASTField(Identifier.get(), builder, format, false);
}

void TSQLAliasObjectAlias::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildAliasName(builder, format);
}

void TSQLAliasObjectAsAlias::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    // The AS form writes its keyword and then the same name as the plain alias.
    builder->WriteKeyword(QStringLiteral("As"));
    builder->Space(3);
    BuildAliasName(builder, format);
}

// ---------------------------------------------------------------------------
// TSQLFromSource

TSQLFromSource::TSQLFromSource(TnvBaseSyntaxProvider *provider) : TastNode(provider), FFieldsList(provider) {}

void TSQLFromSource::GetASTFields(TastFieldsList &list)
{
    TastNode::GetASTFields(list);
    // Subclasses call this first and then append their own fields, so JoinKind, JoinCondition and
    // Alias always precede ObjectName, Query, Function or Variable.
    list.Add(JoinKind, TSQLFromSource::StaticClassType());
    list.Add(JoinCondition, TSQLFromSource::StaticClassType());
    list.Add(Alias, TSQLFromSource::StaticClassType());
}

void TSQLFromSource::AssignNode(const TastNodeBase &source)
{
    TastNode::AssignNode(source);
    // Inside an unbound copy the copy starts with an empty list, which its own binding fills. A
    // source of a class that is not a TSQLFromSource takes neither branch, and the list stays as
    // it was.
    const auto *other = As<TSQLFromSource>(&source);
    if (other && !TastUnboundCopy::IsOpen())
        FFieldsList.AssignFrom(other->FieldsList());
    else if (other)
        FFieldsList.Clear();
}

void TSQLFromSource::DestroyOwned()
{
    // Names and columns bound to this source read nil from here on.
    ClearTrackedReferences();
    TastNode::DestroyOwned();
}

void TSQLFromSource::SetOwnSyntaxProvider(TnvBaseSyntaxProvider *provider)
{
    TastNode::SetOwnSyntaxProvider(provider);
    // The fields list keeps its own provider, so it must follow the node's provider whenever that
    // changes.
    FFieldsList.SetSyntaxProvider(provider);
}

void TSQLFromSource::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    // The expression comes first and then the alias after a space, for example "Orders o", or
    // "Orders As o" for an AS alias.
    BuildExpression(builder, format);
    if (Alias) {
        builder->Space(3);
        BuildASTField(Alias.get(), builder, format, false);
    }
}

void TSQLFromSource::BuildJoinOperator(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    // A nil JoinKind means a comma join.
    if (JoinKind)
        BuildASTField(JoinKind.get(), builder, format, false);
    else
        builder->WriteSymbol(QStringLiteral(","));
}

QString TSQLFromSource::GetSimpleExpression() const
{
    // The leased builder is shared, and the result must be read after EndBuild and before the
    // lease ends.
    TSQLBuilderFastLease builder;
    builder->BeginBuild();
    // Settings of the shared builder's last text must not leak into this one.
    builder->SetQuoteIdentifiers(icIfNeed);
    builder->SetObjectPrefixSkipping(opsSkipNone);
    builder->SetDefaultDatabaseName(nullptr);
    builder->SetDefaultSchemaNames(nullptr);
    BuildExpression(builder.Get(), builder->MainQueryFormat());
    builder->EndBuild();
    return builder->ResultSQL();
}

QString TSQLFromSource::FieldsProbeQuery() const
{
    // Uses the same settings that GetSimpleExpression sets (icIfNeed, opsSkipNone, no default
    // database or schemas), so the name is written out in full. Empty text yields an empty query,
    // which LoadFieldsByProbe then does not send.
    const QString text = SimpleSQL(icIfNeed, opsSkipNone, nullptr, nullptr);
    return text.isEmpty() ? QString() : ProbeQuery(text);
}

void TSQLFromSource::LoadFieldsByProbe(TnvMetadataContainer *container)
{
    const TnvMetadataEntries *entries = MetadataEntries();
    // Returns without touching the list when any of the list, the container, the entries or their
    // LoadFieldsForQuery hook is missing. CalcFieldsList has already cleared the list by then.
    if (!FieldsList() || !container || !entries || !entries->LoadFieldsForQuery)
        return;
    const QString query = FieldsProbeQuery();
    if (!query.isEmpty())
        entries->LoadFieldsForQuery(container, query, FieldsList());
}

void TSQLFromSource::CalcFieldsList(TastNodeRefList &, TastNodeRefList &, TnvMetadataContainer *container)
{
    // Clearing first means a skipped or failing probe leaves an empty list rather than the columns
    // from an earlier binding.
    FFieldsList.Clear();
    // A source the database cannot describe simply offers no columns; a
    // failing probe must not fail the binding of the whole statement.
    try {
        LoadFieldsByProbe(container);
    } catch (const std::exception &) {
        FFieldsList.Clear();
    }
}

void TSQLFromSource::PrepareAndFixup(TastNodeRefList &withItems, TastNodeRefList &fromSources,
                                     TnvMetadataContainer *container)
{
    CalcFieldsList(withItems, fromSources, container);
    // The notice must follow the recalculation, so that listeners read the new list.
    TSQLBindingSources::FieldsChanged(this);
}

// A source that has no fields list at all counts as not known.
bool TSQLFromSource::ColumnsKnown() const { return FieldsList() && FieldsList()->Loaded(); }

bool TSQLFromSource::EnterBinding(TastNodeRefList &withItems, TastNodeRefList &fromSources,
                                  TnvMetadataContainer *container)
{
    // The source is visible in fromSources while its own parts bind; TSQLFromQuery hides it again
    // for its sub-query.
    fromSources.append(this);
    // While its own parts bind, the source offers no columns: a list left
    // from an earlier binding would let a second binding differ from the first.
    FFieldsList.Clear();
    TSQLBindingSources::FieldsChanged(this);
    // The order is parts, then the source's own columns, then the ON condition. The condition can
    // name this source's columns only after PrepareAndFixup has filled them.
    BindParts(withItems, fromSources, container);
    PrepareAndFixup(withItems, fromSources, container);
    if (JoinCondition)
        JoinCondition->PrepareAndFixupRecursive(withItems, fromSources, container);
    return true;
}

void TSQLFromSource::BindParts(TastNodeRefList &withItems, TastNodeRefList &fromSources,
                               TnvMetadataContainer *container)
{
    TastNodesList children;
    GetMyChildren(children);
    // The ON condition is skipped here because EnterBinding binds it last.
    for (TastNodeBase *child : children)
        if (child != JoinCondition.get())
            child->PrepareAndFixupRecursive(withItems, fromSources, container);
}

// ---------------------------------------------------------------------------
// TSQLFromObject

void TSQLFromObject::GetASTFields(TastFieldsList &list)
{
    TSQLFromSource::GetASTFields(list);
    list.Add(ObjectName, TSQLFromObject::StaticClassType());
}

void TSQLFromObject::AssignNode(const TastNodeBase &source)
{
    TSQLFromSource::AssignNode(source);
    // What the source was bound to; a WITH item inside the copied tree
    // becomes the copy's own when the copy is complete.
    if (const auto *object = As<TSQLFromObject>(&source)) {
        FWithItem.CopyFrom(object->FWithItem);
        FMetadataObject.CopyFrom(object->FMetadataObject);
    } else {
        // A source of another class leaves the copy with no WITH item and no metadata object.
        FWithItem.reset();
        FMetadataObject.reset();
    }
}

void TSQLFromObject::RepointCopiedReferences(const TastNodeBase &source, const TastCopyMap &copies)
{
    TSQLFromSource::RepointCopiedReferences(source, copies);
    if (TastNodeBase *copy = copies.CopyOf(WithItem()))
        FWithItem.reset(static_cast<TSQLWithClauseItem *>(copy));
}

void TSQLFromObject::SetWithItem(TSQLWithClauseItem *item) { FWithItem.reset(item); }

void TSQLFromObject::SetMetadataObject(TnvMetadataObject *object, TnvRefTarget *target)
{
    // The check accepts a nil object with any target.
    Assert(!object || target != nullptr, "nvAST", "A metadata object without its tracking part");
    FMetadataObject.reset(object, target);
}

void TSQLFromObject::BuildExpression(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    Assert(ObjectName.get() != nullptr, "nvAST", "A FROM object without an object name");
    // Quoting follows the builder's own QuoteIdentifiers setting, so the icIfNeed setting made by
    // GetSimpleExpression applies here.
    ObjectName->BuildQualifiedName(builder, format, builder->QuoteIdentifiers());
}

void TSQLFromObject::CalcFieldsList(TastNodeRefList &withItems, TastNodeRefList &fromSources,
                                    TnvMetadataContainer *container)
{
    // The cases are tried in order: a WITH item, then a metadata object, then a probe. For
    // example, "from cte", bound to a WITH item named cte, never reaches the database.
    if (const TSQLWithClauseItem *item = WithItem()) {
        FieldsHolder().AssignFrom(item->ResultFields());
        return;
    }
    if (TnvMetadataObject *object = MetadataObject()) {
        // The list is cleared before copying, so columns from an earlier binding do not remain
        // next to the object's.
        FieldsHolder().Clear();
        const TnvMetadataEntries *entries = MetadataEntries();
        if (FieldsList() && entries && entries->CopyObjectFields)
            entries->CopyObjectFields(object, container, FieldsList());
        // Fields a host added by hand, never marked loaded, are the
        // object's columns all the same; an object without any is not
        // described yet.
        if (FieldsList() && FieldsList()->Count() > 0)
            FieldsList()->SetLoaded(true);
        return;
    }
    // Neither reference is bound, so the columns come from a probe query.
    TSQLFromSource::CalcFieldsList(withItems, fromSources, container);
}

void TSQLFromObject::PrepareAndFixup(TastNodeRefList &withItems, TastNodeRefList &fromSources,
                                     TnvMetadataContainer *container)
{
    // Both references are reset at the start, so a second binding never keeps the first binding's
    // targets.
    FWithItem.reset();
    TSQLDatabaseObject *name = ObjectName.get();
    TnvBaseSyntaxProvider *provider = SyntaxProvider();
    // Only a one-part name can name a WITH item. A two-part name such as "sales.cte" goes straight
    // to the metadata lookup.
    if (name && provider && name->GetCount() == 1) {
        if (const auto *identifier = As<TastTokenIdentifier>(name->GetItems(0))) {
            // The innermost WITH item of that name wins.
            for (qsizetype i = withItems.size() - 1; i >= 0; --i) {
                // withItems is searched from its end; with an outer and an inner WITH item both
                // named x, the inner one was appended later and is found first.
                auto *item = As<TSQLWithClauseItem>(withItems[i]);
                if (item && item->Name && provider->CompareIdentifiers(identifier, item->Name.get()) == 0) {
                    FWithItem.reset(item);
                    break;
                }
            }
        }
    }
    FMetadataObject.reset();
    // The metadata lookup runs only when no WITH item matched, and it needs both the
    // FindObjectByFullName and ObjectRefTarget hooks.
    if (!FWithItem && name && container) {
        const TnvMetadataEntries *entries = MetadataEntries();
        if (entries && entries->FindObjectByFullName && entries->ObjectRefTarget) {
            if (TnvMetadataObject *object = entries->FindObjectByFullName(container, name))
                FMetadataObject.reset(object, entries->ObjectRefTarget(object));
        }
    }
    // This repeats the base's two steps, fields and then the notice, and then also tells the name
    // which source it belongs to.
    CalcFieldsList(withItems, fromSources, container);
    TSQLBindingSources::FieldsChanged(this);
    if (name)
        name->SetDatasource(this);
}

// ---------------------------------------------------------------------------
// Derived tables, functions, variables

void TSQLFromQuery::GetASTFields(TastFieldsList &list)
{
    TSQLFromSource::GetASTFields(list);
    list.Add(Query, TSQLFromQuery::StaticClassType());
    list.Add(Extra, TSQLFromQuery::StaticClassType());
}

void TSQLFromQuery::BuildExpression(TSQLBuilder *builder, TSQLBuilderSelectFormat *) const
{
    builder->WriteSymbol(QStringLiteral("("));
    // The sub-query is always printed with the builder's FromSubQueryFormat, whatever format is
    // passed in.
    BuildASTField(Query.get(), builder, builder->FromSubQueryFormat(), false);
    builder->WriteSymbol(QStringLiteral(")"));
}

void TSQLFromQuery::BindParts(TastNodeRefList &withItems, TastNodeRefList &fromSources,
                              TnvMetadataContainer *container)
{
    if (Query) {
        // The hiding covers only the Query's binding. Extra and the alias bind afterwards, outside
        // that scope.
        const TastBlockHidden hidden(fromSources);
        Query->PrepareAndFixupRecursive(withItems, fromSources, container);
    }
    TastNodesList children;
    GetMyChildren(children);
    for (TastNodeBase *child : children)
        if (child != JoinCondition.get() && child != Query.get())
            child->PrepareAndFixupRecursive(withItems, fromSources, container);
}

void TSQLFromQuery::CalcFieldsList(TastNodeRefList &, TastNodeRefList &, TnvMetadataContainer *)
{
    // For a union, the columns come from the first select block. For example, "select a from t
    // union select b from u" gives column a. A nil Query, or no select block, assigns from
    // nullptr.
    const TSQLSubQuerySelectExpression *block = Query ? Query->FirstSelectBlock() : nullptr;
    FieldsHolder().AssignFrom(block ? block->ResultFields() : nullptr);
}

void TSQLFromFunction::GetASTFields(TastFieldsList &list)
{
    TSQLFromSource::GetASTFields(list);
    list.Add(Function, TSQLFromFunction::StaticClassType());
}

void TSQLFromFunction::BuildExpression(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildASTField(Function.get(), builder, format, false);
}

QString TSQLFromFunction::FunctionProbeQuery() const
{
    // The probe is built from a clone, so the tree's real arguments are left untouched.
    TOwned<TSQLFromFunction> copy = CloneAs<TSQLFromFunction>(this);
    if (TSQLFunction *function = copy->Function.get()) {
        // Same number of arguments, none of them evaluated.
        for (qsizetype i = 0; i < function->GetCount(); ++i) {
            TOwned<TSQLExpressionConstant> null = Create<TSQLExpressionConstant>(SyntaxProvider());
            null->AddKeyword(QStringLiteral("Null"));
            function->SetItems(i, std::move(null));
        }
    }
    return copy->FieldsProbeQuery();
}

void TSQLFromFunction::CalcFieldsList(TastNodeRefList &, TastNodeRefList &, TnvMetadataContainer *container)
{
    // Clearing first means every early return below leaves the list empty.
    FieldsHolder().Clear();
    const TnvMetadataEntries *entries = MetadataEntries();
    if (!FieldsList() || !container || !entries || !entries->LoadFieldsForQuery)
        return;
    // As for objects: a function the database cannot describe offers no
    // columns instead of failing the binding of the statement.
    try {
        const QString query = FunctionProbeQuery();
        if (!query.isEmpty())
            entries->LoadFieldsForQuery(container, query, FieldsList());
    } catch (const std::exception &) {
        FieldsHolder().Clear();
    }
}

void TSQLFromVariable::GetASTFields(TastFieldsList &list)
{
    TSQLFromSource::GetASTFields(list);
    list.Add(Variable, TSQLFromVariable::StaticClassType());
}

void TSQLFromVariable::BuildExpression(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildASTField(Variable.get(), builder, format, false);
}

// ---------------------------------------------------------------------------
// Chains

qsizetype TSQLFromItem::Add(TOwned<TSQLFromSource> source) { return FChain.Add(std::move(source)); }

TOwned<TSQLFromSource> TSQLFromItem::Extract(const TSQLFromSource *source)
{
    // The cast back to a source holds because Add is the only way into the chain, and it takes
    // TSQLFromSource objects.
    return TOwned<TSQLFromSource>(static_cast<TSQLFromSource *>(FChain.Extract(source).release()));
}

TOwned<TSQLFromSource> TSQLFromItem::Extract(qsizetype index)
{
    return TOwned<TSQLFromSource>(static_cast<TSQLFromSource *>(FChain.Extract(index).release()));
}

void TSQLFromItem::AssignNode(const TastNodeBase &source)
{
    TSQLFromSource::AssignNode(source);
    // The chain is cloned only from another TSQLFromItem; its sources are cloned with it.
    if (const auto *other = As<TSQLFromItem>(&source))
        FChain.CloneFrom(other->FChain);
}

void TSQLFromItem::DestroyOwned()
{
    // Given up after the registered fields, the chain is freed before them.
    TSQLFromSource::DestroyOwned();
    FChain.Clear();
}

void TSQLFromItem::GetMyChildren(TastNodesList &list) const
{
    TSQLFromSource::GetMyChildren(list);
    // The chain's sources follow the item's own children, so a generic walk also reaches the
    // nested sources.
    FChain.AppendTo(list);
}

void TSQLFromItem::MoveSubQueryInProxy(TObject *owner, TastProxyClass proxyClass)
{
    TSQLFromSource::MoveSubQueryInProxy(owner, proxyClass);
    // The chain's sources are replaced after the item's own fields.
    FChain.ReplaceByProxies(SyntaxProvider(), owner, proxyClass);
}

void TSQLFromItem::BuildExpression(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    // A chain nested as a source prints through the same path as a top-level chain. Its
    // BuildSQLDirect writes no alias of its own.
    BuildSQL(builder, format);
}

void TSQLFromItem::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    Assert(format != nullptr, "nvAST", "Printing a FROM chain without a format");
    const TSQLBuilderFromClauseFormat *from = format->FromClauseFormat();
    const int indentInPart = format->IndentInPart();
    bool first = true;
    // Nil entries are skipped without clearing first, so the first non-nil source gets no
    // operator. For example, [A, B with Left Join and ON A.id = B.id, C with no join] prints "A
    // Left Join B On A.id = B.id, C", with breaks as the format asks.
    for (qsizetype i = 0; i < FChain.Count(); ++i) {
        const auto *source = static_cast<const TSQLFromSource *>(FChain.At(i));
        if (!source)
            continue;
        if (!first) {
            // The first source's JoinKind is not written, even when it is set.
            if (source->JoinKind) {
                builder->NewLineOrSpace(from->NewLineAfterDatasource(), 1);
                BuildASTField(source->JoinKind.get(), builder, format, false);
                builder->NewLineOrSpace(from->NewLineAfterJoin(), 1);
            } else {
                builder->WriteSymbol(QStringLiteral(","));
                builder->NewLineOrSpace(from->NewLineAfterDatasource(), 1);
            }
        }
        first = false;
        const bool nested = source->Is<TSQLFromItem>();
        if (nested)
            builder->WriteSymbol(QStringLiteral("("));
        // A line break inside the source lands one step deeper than the
        // FROM part's contents.
        builder->AddIndent(indentInPart);
        BuildASTField(source, builder, format, false);
        builder->EndIndent();
        if (nested)
            builder->WriteSymbol(QStringLiteral(")"));
        // The ON condition comes after the source and its alias, in its own condition format and
        // indent.
        if (source->JoinCondition) {
            const TSQLBuilderConditionFormat *condition = from->JoinConditionFormat();
            builder->Space(3);
            builder->WriteKeyword(QStringLiteral("On"));
            builder->Space(3);
            builder->AddIndent(condition->IndentNestedConditions());
            BuildCosmeticField(source->JoinCondition.get(), builder, format, condition, 0);
            builder->EndIndent();
        }
    }
}

void TSQLFromItem::CalcFieldsList(TastNodeRefList &, TastNodeRefList &, TnvMetadataContainer *)
{
    // The item offers no columns of its own; the sources in its chain are the ones that offer
    // columns.
    FieldsHolder().Clear();
}

bool TSQLFromItem::EnterBinding(TastNodeRefList &withItems, TastNodeRefList &fromSources,
                                TnvMetadataContainer *container)
{
    // Sources bind in chain order, each adding itself to fromSources, so a later source's ON
    // condition sees the earlier sources.
    for (qsizetype i = 0; i < FChain.Count(); ++i)
        if (TastNodeBase *source = FChain.At(i))
            source->PrepareAndFixupRecursive(withItems, fromSources, container);
    TastNodesList children;
    // The base's children are taken here, because the item's own GetMyChildren also lists the
    // chain, which would bind it twice.
    TSQLFromSource::GetMyChildren(children);
    for (TastNodeBase *child : children)
        child->PrepareAndFixupRecursive(withItems, fromSources, container);
    // The base PrepareAndFixup clears the list through CalcFieldsList and then sends the
    // FieldsChanged notice.
    PrepareAndFixup(withItems, fromSources, container);
    return true;
}

} // namespace nvqb
