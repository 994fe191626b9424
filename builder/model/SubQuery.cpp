/*
 * Keeps one SELECT statement of the model together. On construction it links itself into the
 * nearest enclosing sub-query and the query builder, and Destroy undoes both links. It loads the
 * statement node with its WITH clause and moves the statement's ORDER BY into the select list of
 * the first union part. It lists every union part in textual order and hands the ORDER BY on, as
 * captured keys, whenever another part becomes first; while a TReorderScope is open, that
 * hand-over waits until the multi-step move ends. It also shows the current part's page and
 * button, and gives the tab page its caption after every update.
 */
#include "builder/model/SubQuery.h"
#include "builder/model/ControlInterfaces.h"
#include "builder/model/ErrorReport.h"
#include "builder/model/QueryBuilderModel.h"
#include "builder/model/ScopeExit.h"
#include "builder/model/SelectList.h"
#include "builder/model/UnionSubQuery.h"
#include "classlib/Assert.h"
#include "classlib/Exceptions.h"
#include "sqlmodel/ModelMessages.h"

namespace nvqb {

NV_IMPLEMENT_CLASS(TnvSubQuery, TnvUnionGroup)

TnvSubQuery::TnvSubQuery(TnvQueryBuilderControlOwner *parent, TnvQueryBuilderModel *queryBuilder)
    : TnvUnionGroup(parent, queryBuilder)
{
    // The search starts at the parent, not at this, so FParentSubQuery is the nearest enclosing
    // statement; a root query keeps nil.
    SetOwningSubQuery(this);
    for (TnvQueryBuilderControlOwner *p = parent; p; p = p->Parent()) {
        if (auto *subQuery = As<TnvSubQuery>(p)) {
            FParentSubQuery = subQuery;
            break;
        }
    }
}

void TnvSubQuery::AfterConstruction()
{
    TnvUnionGroup::AfterConstruction();
    // The parent's list and the query builder's registration are joined only after the base step
    // has run; Destroy leaves both again.
    if (FParentSubQuery)
        FParentSubQuery->FSubQueries.append(this);
    if (TnvQueryBuilderModel *qb = QueryBuilder())
        qb->RegisterSubQuery(this);
}

void TnvSubQuery::Destroy()
{
    if (FParentSubQuery) {
        FParentSubQuery->FSubQueries.removeOne(this);
        FParentSubQuery = nullptr;
    }
    // Child sub-queries stay alive but lose their link, so none keeps pointing at this query once
    // it is freed.
    for (TnvSubQuery *child : std::as_const(FSubQueries))
        child->FParentSubQuery = nullptr;
    FSubQueries.clear();
    if (TnvQueryBuilderModel *qb = QueryBuilder())
        qb->UnregisterSubQuery(this);
    // Clearing the current part also drops its free notification and hides its page.
    SetCurrentUnionSubquery(nullptr);
    TnvUnionGroup::Destroy();
}

void TnvSubQuery::Notification(TComponent *component, TOperation operation)
{
    TnvUnionGroup::Notification(component, operation);
    if (operation == opRemove && component == FCurrentUnionSubQuery)
        FCurrentUnionSubQuery = nullptr;
}

// ---------------------------------------------------------------------------
// Loading and printing

TSQLSubSelectStatement *TnvSubQuery::GetASTSubQuery() const { return As<TSQLSubSelectStatement>(UnionNode()); }

TOwned<TSQLSubSelectStatement> TnvSubQuery::NewStatementNode() const
{
    return Create<TSQLSubSelectStatement>(SyntaxProvider());
}

void TnvSubQuery::LoadFromAST(TOwned<TSQLSubQueryExpression> statement)
{
    Assert(statement && statement->Is<TSQLSubSelectStatement>(), "nvQBBase", "A sub-query loaded from a non-statement");
    auto bracket = UpdateBracket(this);
    TnvUnionGroup::LoadFromAST(std::move(statement));
    TSQLSubSelectStatement *node = GetASTSubQuery();
    // The WITH items are sub-queries of the statement and are loaded after the members.
    if (node->WithClause)
        LoadSubQueries(node->WithClause.get());
    if (node->OrderByClause) {
        // The ORDER BY of the statement is held by its first part. Without
        // one (the statement starts with an empty group) the statement keeps
        // it, so it is still printed.
        if (TnvUnionSubQuery *first = FirstSelect()) {
            first->SelectList()->LoadOrderByListFromAST(node->OrderByClause.get());
            // After reading, the clause is dropped from the node, so from here on the first part's
            // sort rows stand for it and it is not printed twice.
            node->OrderByClause.reset();
        }
    }
}

TOwned<TastNodeBase> TnvSubQuery::CreateResultAST()
{
    TOwned<TastNodeBase> tree = TnvUnionGroup::CreateResultAST();
    auto *statement = As<TSQLSubSelectStatement>(tree.get());
    if (!statement)
        return tree;
    if (TnvUnionSubQuery *first = FirstSelect()) {
        TnvSelectList *list = first->SelectList();
        // A single SELECT prints its own sort rows; otherwise ResultOrderByClause makes the clause
        // from the first part's list. A nil clause leaves the tree's clause as it is.
        TOwned<TSQLOrderByClause> orderBy = IsSingleSelect() ? list->GetOrderByClause() : ResultOrderByClause(list);
        if (orderBy)
            statement->OrderByClause.reset(std::move(orderBy));
    }
    return tree;
}

// E.g. a statement whose one member is a bracketed group is not single, even when that group holds
// one SELECT.
bool TnvSubQuery::IsSingleSelect() const { return GetCount() == 1 && GetItems(0)->Is<TnvUnionSubQuery>(); }

void TnvSubQuery::CheckOrderByOfUnion() const
{
    // This check covers the single SELECT that is about to be put into a union or brackets;
    // CheckOrderByOfResult covers a statement that already is one.
    if (IsSingleSelect())
        RefuseSortKeyOutsideResult(static_cast<TnvUnionSubQuery *>(GetItems(0))->SelectList());
}

void TnvSubQuery::CheckOrderByOfResult() const
{
    if (const TnvUnionSubQuery *first = FirstSelect(); first && !IsSingleSelect())
        RefuseSortKeyOutsideResult(first->SelectList());
}

void TnvSubQuery::RefuseSortKeyOutsideResult(const TnvSelectList *list) const
{
    if (const TnvSelectItem *row = SortKeyOutsideResult(list))
        throw Exception(nvQBFormatMessage("nvQBOrderByNotOutput",
                                          QStringLiteral("The query is sorted by %s: a union or brackets can sort only "
                                                         "by output columns, by their aliases or positions."),
                                          {TnvSelectItem::NodeText(QueryBuilder(), row->ExpressionNode())}));
}

TnvUnionSubQuery *TnvSubQuery::FirstSelect() const
{
    // Walks down the first member of each group: e.g. for ((SELECT a) UNION SELECT b) it returns
    // the part of SELECT a. A first member that is neither a part nor a group ends the loop with
    // nil.
    const TnvUnionGroup *group = this;
    while (group) {
        if (group->GetCount() == 0)
            return nullptr;
        TnvQueryBase *first = group->GetItems(0);
        if (auto *select = As<TnvUnionSubQuery>(first))
            return select;
        group = As<TnvUnionGroup>(first);
    }
    return nullptr;
}

void TnvSubQuery::Clear()
{
    auto bracket = UpdateBracket(this);
    TnvUnionGroup::Clear();
    // An emptied query prints nothing of what it held: a WITH clause or a
    // kept ORDER BY goes with the members.
    if (const TSQLSubSelectStatement *node = GetASTSubQuery(); node && (node->WithClause || node->OrderByClause)) {
        // The node is replaced rather than edited. The fresh node keeps only the union operator
        // and the ALL flag, and it is loaded through TnvQueryBase::LoadFromAST, which skips this
        // class's and TnvUnionGroup's loading.
        TOwned<TSQLSubSelectStatement> fresh = NewStatementNode();
        fresh->UnionOperator = node->UnionOperator;
        fresh->UnionAll = node->UnionAll;
        TnvQueryBase::LoadFromAST(std::move(fresh));
        NotifySQLUpdated();
    }
}

// ---------------------------------------------------------------------------
// Union parts

void TnvSubQuery::RegisterUnionSubQuery(TnvUnionSubQuery *member)
{
    // A part registered twice stays listed once.
    if (!FUnionSubQueries.contains(member))
        FUnionSubQueries.append(member);
}

void TnvSubQuery::UnregisterUnionSubQuery(TnvUnionSubQuery *member)
{
    FUnionSubQueries.removeOne(member);
    if (member != FOrderByHolder)
        return;
    // The holder goes: its keys wait for the part that becomes first. The
    // last part takes them along: the parts that come next load or make an
    // ORDER BY of their own.
    FOrderByHolder = nullptr;
    // Once the statement is being destroyed or has no part left, nobody can take the keys.
    // Otherwise they are captured from the leaving part's select list, and FollowFirstSelect gives
    // them to the next first part.
    if (IsDestroying() || FUnionSubQueries.isEmpty())
        FOrderByInTransit.reset();
    else
        FOrderByInTransit = TnvOrderByKeys::Of(member->SelectList());
}

namespace {
// Depth-first over the members, so the parts come in textual order at any bracket depth.
void CollectUnionSubQueries(const TnvUnionGroup *group, QList<TnvUnionSubQuery *> &list)
{
    for (qsizetype i = 0; i < group->GetCount(); ++i) {
        TnvQueryBase *member = group->GetItems(i);
        if (auto *select = As<TnvUnionSubQuery>(member))
            list.append(select);
        else if (auto *nested = As<TnvUnionGroup>(member))
            CollectUnionSubQueries(nested, list);
    }
}
} // namespace

void TnvSubQuery::UpdateUnionSubQueriesOrder()
{
    QList<TnvUnionSubQuery *> ordered;
    ordered.reserve(FUnionSubQueries.size());
    CollectUnionSubQueries(this, ordered);
    // Parts outside every group (being made or taken out) keep their place
    // after the others.
    for (TnvUnionSubQuery *member : std::as_const(FUnionSubQueries))
        if (!member->ParentQuery())
            ordered.append(member);
    // The new order is taken only when it counts as many parts as are registered; otherwise the
    // old order stays.
    if (ordered.size() == FUnionSubQueries.size())
        FUnionSubQueries = std::move(ordered);
    FollowFirstSelect();
}

void TnvSubQuery::FollowFirstSelect()
{
    // While a reorder scope is open, the hand-over waits for the last scope to close; during
    // destruction there is no new holder to hand to.
    if (FReorderScopes > 0 || IsDestroying())
        return;
    TnvUnionSubQuery *first = FirstSelect();
    if (!first || first == FOrderByHolder)
        return;
    auto bracket = UpdateBracket(this);
    // The part that is no longer first keeps its rows: they print nothing
    // now, and should it become first again, they are the ORDER BY still.
    // Sorts of the new first part that printed nothing so far give way to
    // the statement's.
    if (TnvUnionSubQuery *holder = std::exchange(FOrderByHolder, first))
        FOrderByInTransit = TnvOrderByKeys::Of(holder->SelectList());
    if (FOrderByInTransit) {
        FOrderByInTransit->SortBy(first->SelectList());
        FOrderByInTransit.reset();
    }
}

TnvSubQuery::TReorderScope::TReorderScope(TnvSubQuery *statement) : FStatement(statement)
{
    if (FStatement)
        ++FStatement->FReorderScopes;
}

TnvSubQuery::TReorderScope::~TReorderScope()
{
    if (!FStatement)
        return;
    // Only the outermost scope hands the ORDER BY on. The call goes through nvQBCatchAll because
    // an exception leaving a destructor, noexcept by default, would end the program.
    if (--FStatement->FReorderScopes == 0)
        nvQBCatchAll([this] { FStatement->FollowFirstSelect(); });
}

void TnvSubQuery::SetCurrentUnionSubquery(TnvUnionSubQuery *member)
{
    // Setting the same part again does nothing, not even reshowing its page.
    if (member == FCurrentUnionSubQuery)
        return;
    if (member && member->ControlsCreated())
        if (TnvModelControl *page = member->GetUnionPage())
            page->SetControlVisible(true);
    if (TnvUnionSubQuery *old = FCurrentUnionSubQuery) {
        RemoveFreeNotification(old);
        if (old->ControlsCreated())
            if (TnvModelControl *page = old->GetUnionPage())
                page->SetControlVisible(false);
    }
    FCurrentUnionSubQuery = member;
    if (member) {
        // The free notification makes Notification clear FCurrentUnionSubQuery when this part is
        // removed, so the pointer does not dangle.
        FreeNotification(member);
        UpdateCurrentUnionSubQueryControls();
    }
}

void TnvSubQuery::UpdateCurrentUnionSubQueryControls()
{
    TnvUnionSubQuery *member = FCurrentUnionSubQuery;
    if (!member || !member->ControlsCreated())
        return;
    if (auto *button = dynamic_cast<InvUnionSubQueryNavButtonControl *>(member->GetUnionButton()))
        button->SetDown(true);
    if (TnvModelControl *page = member->GetUnionPage()) {
        page->SetControlVisible(true);
        page->BringToFront();
    }
}

void TnvSubQuery::RequestAlignUnionNavbar()
{
    if (!ControlsCreated())
        return;
    if (TnvModelControl *page = GetControls(0))
        page->Realign();
}

// ---------------------------------------------------------------------------
// Caption

QString TnvSubQuery::GetCaption()
{
    // Precedence is a set caption, then the main query's message, then the abbreviated SQL. Only
    // the last changes with the query's text, which is why DoAfterUpdated refreshes the caption.
    if (!FCaption.isEmpty())
        return FCaption;
    if (GetIsMainQuery())
        return nvQBMessage(nvQBMainQuery);
    return AbbreviateSQLCaption(GetResultSQL());
}

void TnvSubQuery::SetCaption(const QString &caption)
{
    FCaption = caption;
    UpdateCaption();
}

void TnvSubQuery::UpdateCaption()
{
    if (!ControlsCreated())
        return;
    auto *page = GetControlInterface<InvSubQueryControl>(0);
    if (!page)
        return;
    QString caption = GetCaption();
    // The query builder's hook gets the caption before the page does.
    if (TnvQueryBuilderModel *qb = QueryBuilder())
        qb->DoGetTabHeaderText(this, caption);
    page->SetCaption(caption);
}

void TnvSubQuery::DoAfterUpdated()
{
    TnvUnionGroup::DoAfterUpdated();
    UpdateCaption();
}

// ---------------------------------------------------------------------------
// Controls and binding

bool TnvSubQuery::CanCreateControls()
{
    // A sub-query can make its page whenever the query builder already has controls; otherwise the
    // base decides.
    if (TnvQueryBuilderModel *qb = QueryBuilder(); qb && qb->ControlsCreated())
        return true;
    return TnvUnionGroup::CanCreateControls();
}

void TnvSubQuery::CreateControl()
{
    // True only when no controls existed before, so the caption is set just when this call made
    // them.
    const bool created = !ControlsCreated();
    TnvUnionGroup::CreateControl();
    if (created && ControlsCreated())
        UpdateCaption();
}

TnvModelControl *TnvSubQuery::CreateControlInternal(int index)
{
    // Index 0 is the only one (see GetControlsCount): the query's tab sheet.
    return index == 0 ? CreateControlOfClass(ControlClass::QueryTabSheet, index) : nullptr;
}

void TnvSubQuery::GatherPrepareAndFixupContext(TastNodeRefList &withItems, TastNodeRefList &fromSources,
                                               bool addDatasources)
{
    if (const TSQLSubSelectStatement *node = GetASTSubQuery(); node && node->WithClause) {
        const TSQLWithClause *with = node->WithClause.get();
        TastNodeRefList items;
        for (qsizetype i = 0; i < with->GetCount(); ++i)
            if (TSQLWithClauseItem *item = with->GetItems(i))
                items.append(item);
        // The statement's own WITH items go in front of those gathered so far, and nil items are
        // skipped; the base then gathers further.
        withItems = items + withItems;
    }
    TnvUnionGroup::GatherPrepareAndFixupContext(withItems, fromSources, addDatasources);
}

} // namespace nvqb
