/*
 * Replaces each sub-select in a loaded tree with a proxy, which hands the statement to a new
 * sub-query of the model and from then on answers with that sub-query's current result. ProxyClass
 * registers MakeProxy for the replacing walk, which passes a TInternalSubqueriesLoader as owner.
 * The constructor takes the loader's root, query builder and model node, and registers with that
 * node. AfterConstruction then makes the sub-query and moves the held statement into it. The free
 * functions walk a tree's FROM sources, looking inside proxies' current results, to tell whether a
 * source is used or read. DestroyOwned unregisters the proxy and frees the sub-query.
 */
#include "builder/model/SubSelectStatementProxy.h"
#include "builder/model/QueryBuilderControlOwner.h"
#include "builder/model/QueryBuilderModel.h"
#include "builder/model/SubQuery.h"
#include "classlib/Assert.h"
#include "sqlmodel/sql/QueryBinding.h"
#include "sqlmodel/sql/SQLFromClause.h"

namespace nvqb {

NV_IMPLEMENT_CLASS(TInternalSubqueriesLoader, TObject)
NV_IMPLEMENT_AST_CLASS(TnvSubSelectStatementProxy, TSQLSubSelectStatementProxy)

namespace {
// The owner must be a TInternalSubqueriesLoader. The static cast of subject relies on the walk
// calling this factory only for the class named beside it in ProxyClass.
TastNodeBase *MakeProxy(TnvBaseSyntaxProvider *provider, TOwned<TastNodeBase> subject, TObject *owner)
{
    auto *loader = As<TInternalSubqueriesLoader>(owner);
    Assert(loader != nullptr, "nvQBBase", "Sub-selects replaced without a loader");
    TOwned<TSQLSubSelectStatement> statement(static_cast<TSQLSubSelectStatement *>(subject.release()));
    return new TnvSubSelectStatementProxy(provider, std::move(statement), loader);
}
} // namespace

TnvSubSelectStatementProxy::TnvSubSelectStatementProxy(TnvBaseSyntaxProvider *provider)
    : TSQLSubSelectStatementProxy(provider)
{
}

// FModelNode is set only when the loader has a model node. Without one, AfterConstruction makes no
// sub-query, and the proxy keeps the statement in FSubject for GetASTTree to clone.
TnvSubSelectStatementProxy::TnvSubSelectStatementProxy(TnvBaseSyntaxProvider *provider,
                                                       TOwned<TSQLSubSelectStatement> subject,
                                                       TInternalSubqueriesLoader *loader)
    : TSQLSubSelectStatementProxy(provider), FRootNode(loader->RootNode()), FQueryBuilder(loader->QueryBuilder()),
      FSubject(std::move(subject))
{
    if (TnvQueryBuilderControlOwner *node = loader->ModelNode()) {
        FModelNode.reset(node);
        node->RegisterProxy(this);
    }
}

TastProxyClass TnvSubSelectStatementProxy::ProxyClass()
{
    static const TastProxyClassInfo info{TnvSubSelectStatementProxy::StaticClassType(),
                                         TSQLSubSelectStatement::StaticClassType(), &MakeProxy};
    return &info;
}

// LoadFromAST moves FSubject into the new sub-query, so FSubject is empty from then on and
// GetASTTree reads the sub-query instead. Controls are made only if the node already has its own
// and the sub-query allows them.
void TnvSubSelectStatementProxy::AfterConstruction()
{
    TSQLSubSelectStatementProxy::AfterConstruction();
    TnvQueryBuilderControlOwner *node = FModelNode.get();
    if (!FSubject || !node)
        return;
    TnvSubQuery *subQuery = TnvQueryBuilderControlOwner::NewModelNode<TnvSubQuery>(node, FQueryBuilder);
    FSubQuery.reset(subQuery);
    subQuery->LoadFromAST(std::move(FSubject));
    if (node->ControlsCreated() && subQuery->CanCreateControls())
        subQuery->CreateControl();
}

// Cases are tried in order. A live sub-query gives its result, which must be a sub-select. A proxy
// without one clones the statement it still holds. Otherwise, as for the one-argument constructor,
// an empty statement of the proxy's provider is returned.
TOwned<TSQLSubSelectStatement> TnvSubSelectStatementProxy::GetASTTree() const
{
    if (TnvSubQuery *subQuery = FSubQuery.get()) {
        TOwned<TastNodeBase> tree = subQuery->GetResultAST();
        Assert(tree && tree->Is<TSQLSubSelectStatement>(), "nvQBBase", "A sub-query without a statement");
        return TOwned<TSQLSubSelectStatement>(static_cast<TSQLSubSelectStatement *>(tree.release()));
    }
    if (FSubject)
        return FSubject->Clone();
    return Create<TSQLSubSelectStatement>(SyntaxProvider());
}

bool VisitSourcesNamed(TastNodeBase *node, const std::function<bool(TastNodeBase *source)> &visit)
{
    if (!node)
        return false;
    auto named = [&visit](TastNodeBase *tree) {
        TastNodeRefList sources;
        tree->GetReferencedDatasourcesRecursive(sources);
        for (TastNodeBase *source : std::as_const(sources))
            if (visit(source))
                return true;
        return false;
    };
    if (named(node))
        return true;
    // A sub-query's trees live in its model nodes, the proxy holds none: what
    // the sub-query prints is asked (a copy of its result, which holds the
    // results of the sub-queries inside it). A row of its grid that prints
    // nothing (no output, no criterion) gives the sub-query no meaning.
    TastNodesList nodes;
    // The node itself is put first, so a proxy passed as node is looked into as well as the
    // proxies below it.
    nodes.append(node);
    node->GetMyChildrenRecursive(nodes);
    for (TastNodeBase *child : std::as_const(nodes)) {
        const auto *proxy = As<TnvSubSelectStatementProxy>(child);
        if (!proxy || !proxy->SubQuery())
            continue;
        // The result copy lives only for this if statement, so a source handed to visit from it
        // must not be kept.
        if (TOwned<TSQLSubSelectStatement> tree = proxy->GetASTTree(); tree && named(tree.get()))
            return true;
    }
    return false;
}

// Sources are compared by identity. A null source gives false without walking the tree.
bool UsesFromSource(TastNodeBase *node, const TastNodeBase *source)
{
    return source && VisitSourcesNamed(node, [source](TastNodeBase *named) { return named == source; });
}

// A direct use settles it. Otherwise a missing argument, or a source whose columns are known,
// gives false. This leaves only unknown-column sources, whose unprefixed names are bound again
// below.
bool ReadsFromSource(TastNodeBase *node, const TSQLFromSource *source, TnvQueryBuilderControlOwner *owner)
{
    if (UsesFromSource(node, source))
        return true;
    // A source whose columns are known holds only the names it lists, which
    // bind to it where it is the only one that may hold them.
    if (!node || !source || !owner || source->ColumnsKnown())
        return false;
    // These are the WITH items and FROM sources the owner sees, so the copies below bind the way
    // the owner's own names do.
    TastNodeRefList withItems, fromSources;
    owner->GatherPrepareAndFixupContext(withItems, fromSources, true);
    TnvQueryBuilderModel *qb = owner->QueryBuilder();
    TnvMetadataContainer *container = qb ? qb->MetadataContainer() : nullptr;
    // Copies of the names left unbound, and of the sub-queries, bound as if
    // the source listed every name it may hold.
    const TastSourceAssumed assumed(source);
    TastNodesList nodes;
    nodes.append(node);
    node->GetMyChildrenRecursive(nodes);
    for (TastNodeBase *child : std::as_const(nodes)) {
        // Only columns that have no datasource yet and a GetCount of 1 are retried. The binding
        // runs on a clone, so the tree itself is left unbound.
        if (const auto *column = As<TSQLObjectColumn>(child)) {
            if (column->Datasource() || column->GetCount() != 1)
                continue;
            TOwned<TSQLObjectColumn> copy = column->Clone();
            copy->PrepareAndFixup(withItems, fromSources, container);
            if (copy->Datasource() == source)
                return true;
        } else if (const auto *proxy = As<TnvSubSelectStatementProxy>(child); proxy && proxy->SubQuery()) {
            // The copy gets the owner's provider and its column prefixes restored before it is
            // bound. Binding against copies of the gathered lists keeps whatever it adds from
            // reaching the next child.
            TOwned<TSQLSubSelectStatement> tree = proxy->GetASTTree();
            tree->SetSyntaxProvider(owner->SyntaxProvider());
            tree->RestoreColumnPrefixRecursive();
            TastNodeRefList visibleWithItems = withItems, visibleSources = fromSources;
            tree->PrepareAndFixupRecursive(visibleWithItems, visibleSources, container);
            if (UsesFromSource(tree.get(), source))
                return true;
        }
    }
    return false;
}

// The proxy leaves the node's proxy list before the node reference is dropped. FSubQuery is
// cleared before the sub-query is freed. Any statement still held goes before the base class runs.
void TnvSubSelectStatementProxy::DestroyOwned()
{
    if (TnvQueryBuilderControlOwner *node = FModelNode.get())
        node->UnregisterProxy(this);
    FModelNode.reset();
    TnvSubQuery *subQuery = FSubQuery.get();
    FSubQuery.reset();
    TObject::Free(subQuery);
    FSubject.reset();
    TSQLSubSelectStatementProxy::DestroyOwned();
}

} // namespace nvqb
