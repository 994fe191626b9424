/*
 * Implements one SELECT block of a union statement. AfterConstruction makes the block's select
 * list and FROM group and registers it with the statement. LoadFromAST splits a select node's
 * clauses between those two children, and CreateResultAST builds a copy of the node with each
 * clause rebuilt from them. The union-button moves are carried out by the parent group's bracket
 * and move operations. Two fields are filled only for the length of one call: FUnreadSources while
 * the select list loads, and FPlacedBoxes during the outermost CreateControl.
 */
#include "builder/model/UnionSubQuery.h"
#include "builder/model/ControlInterfaces.h"
#include "builder/model/DatasourceGroup.h"
#include "builder/model/Link.h"
#include "builder/model/MenuItemData.h"
#include "builder/model/QueryBuilderModel.h"
#include "builder/model/ScopeExit.h"
#include "builder/model/SelectItem.h"
#include "builder/model/SelectList.h"
#include "builder/model/SubQuery.h"
#include "classlib/Assert.h"
#include "sqlmodel/ModelMessages.h"
#include "sqlmodel/sql/QueryBinding.h"
#include "sqlmodel/sql/SQLFromClause.h"

namespace nvqb {

NV_IMPLEMENT_CLASS(TnvUnionSubQuery, TnvQueryBase)

TnvUnionSubQuery::TnvUnionSubQuery(TnvSubQuery *subQuery, TnvQueryBuilderModel *queryBuilder)
    : TnvQueryBase(subQuery, queryBuilder)
{
    // FANSIJoins keeps its default of true when there is no provider yet; otherwise it follows the
    // dialect's ANSI join support.
    if (TnvBaseSyntaxProvider *provider = SyntaxProvider())
        FANSIJoins = provider->IsSupportANSIJoins();
}

void TnvUnionSubQuery::AfterConstruction()
{
    // The base runs first, so this part is fully set up before it becomes the parent of the select
    // list and the FROM group.
    TnvQueryBase::AfterConstruction();
    FSelectList = NewModelNode<TnvSelectList>(this, QueryBuilder());
    FFromGroup = NewModelNode<TnvDatasourceGroup>(this, QueryBuilder());
    // Only the first registered part becomes current on its own; later parts leave the current one
    // alone.
    if (TnvSubQuery *statement = GetRootQuery()) {
        statement->RegisterUnionSubQuery(this);
        if (!statement->CurrentUnionSubQuery())
            statement->SetCurrentUnionSubquery(this);
    }
}

// Picks the next current part while this one is still registered, because IndexOfUnionSubQuery
// needs it. With parts A, B, C: destroying B (index 1) makes C current, and destroying C (index 2)
// makes B current. A sole part (index 0, count 1) leaves none current.
void TnvUnionSubQuery::Destroy()
{
    TnvSubQuery *statement = GetRootQuery();
    if (statement && !statement->IsDestroying()) {
        // The part after this one in textual order becomes current, or the
        // one before it when this was the last, whichever was current.
        const qsizetype index = statement->IndexOfUnionSubQuery(this);
        TnvUnionSubQuery *next = nullptr;
        if (index >= 0 && index + 1 < statement->UnionSubQueriesCount())
            next = statement->UnionSubQueries(index + 1);
        else if (index > 0)
            next = statement->UnionSubQueries(index - 1);
        statement->SetCurrentUnionSubquery(next);
    }
    // Unregistering happens even while the statement itself is going, so its list never keeps a
    // freed part.
    if (statement)
        statement->UnregisterUnionSubQuery(this);
    // The children go with the base; they are not reached through these.
    FSelectList = nullptr;
    FFromGroup = nullptr;
    TnvQueryBase::Destroy();
    // The navigation bar is realigned only after the base has taken the part's controls away, and
    // never during the statement's own destruction.
    if (statement && !statement->IsDestroying())
        statement->RequestAlignUnionNavbar();
}

TSQLSubQuerySelectExpression *TnvUnionSubQuery::SelectNode() const
{
    return As<TSQLSubQuerySelectExpression>(UnionNode());
}

void TnvUnionSubQuery::SetSyntaxProvider(TnvBaseSyntaxProvider *provider)
{
    // Returning early for the same provider avoids moving the joins back and forth for nothing.
    if (provider == SyntaxProvider())
        return;
    // The guard lives until the method returns, so the provider change and the join moves fall
    // inside one update bracket.
    auto bracket = UpdateBracket(this);
    TnvQueryBase::SetSyntaxProvider(provider);
    // Clearing the provider falls back to ANSI joins and moves no links.
    FANSIJoins = provider ? provider->IsSupportANSIJoins() : true;
    // The joins are written as the new dialect writes them.
    if (provider && FFromGroup) {
        if (FANSIJoins)
            FFromGroup->MoveJoinsToFrom();
        else
            FFromGroup->MoveJoinsToWhere();
    }
}

// ---------------------------------------------------------------------------
// Loading and printing

void TnvUnionSubQuery::GetDatasources(QList<TnvDatasource *> &list)
{
    if (FFromGroup)
        FFromGroup->GetDatasources(list);
}

void TnvUnionSubQuery::LoadFromAST(TOwned<TSQLSubQueryExpression> node)
{
    // Only a select block fits here; a bracketed group node is loaded by TnvUnionGroup.
    Assert(node && node->Is<TSQLSubQuerySelectExpression>(), "nvQBBase", "A union part loaded from a group");
    // The base takes the node over; SelectNode then reads it back through UnionNode.
    TnvQueryBase::LoadFromAST(std::move(node));
    TSQLSubQuerySelectExpression *select = SelectNode();
    auto bracket = UpdateBracket(this);
    // The sub-queries of the select list are read before the FROM clause:
    // what they name of its sources binds once it is read.
    {
        // The placeholder is made only when a FROM clause exists. The scope exit drops it even if
        // the select list throws, so it never outlives this load.
        if (select->FromClause)
            FUnreadSources = Create<TSQLFromObject>(SyntaxProvider());
        TnvScopeExit read([this] { FUnreadSources.reset(); });
        // release() hands each clause out of the node, which leaves the block node holding only
        // what the children do not keep.
        FSelectList->LoadSelectListFromAST(select->SelectItems.release());
    }
    // WHERE is taken out before FROM is read because LoadWhereJoins may take join conditions out
    // of it and hand back the rest.
    TOwned<TSQLExpressionItem> where = select->WhereClause.release();
    if (select->FromClause) {
        // With ANSI support and a true result, the joins are read from FROM. Otherwise, with
        // Oracle joins or without ANSI, join conditions are looked for in WHERE, and ANSI holds
        // only when none are found. With ANSI support, a false result and no Oracle joins,
        // FANSIJoins keeps its earlier value.
        const bool joinKinds = FFromGroup->LoadFromAST(select->FromClause.release());
        if (TnvBaseSyntaxProvider *provider = SyntaxProvider()) {
            if (provider->IsSupportANSIJoins() && joinKinds) {
                FFromGroup->LoadJoins();
                FANSIJoins = true;
            } else if (provider->IsSupportOracleJoins() || !provider->IsSupportANSIJoins()) {
                bool found = false;
                where = FFromGroup->LoadWhereJoins(std::move(where), found);
                FANSIJoins = provider->IsSupportANSIJoins() && !found;
            }
        } else {
            FANSIJoins = true;
        }
        // Sub-query names in the select list bind only once the real FROM sources exist.
        FSelectList->BindNamesOfSubQueries();
    }
    // WHERE can be null here when every one of its conditions became a join.
    if (where)
        FSelectList->LoadConditionFromAST(std::move(where), gtWhere);
    FSelectList->LoadGroupByListFromAST(select->GroupByClause.release());
    if (TOwned<TSQLExpressionItem> having = select->HavingClause.release())
        FSelectList->LoadConditionFromAST(std::move(having), gtHaving);
    NotifySQLUpdated();
}

// Works on a copy, so the cached block node keeps no printed clauses; without a select node there
// is no tree.
TOwned<TastNodeBase> TnvUnionSubQuery::CreateResultAST()
{
    const TSQLSubQuerySelectExpression *node = SelectNode();
    if (!node)
        return nullptr;
    TOwned<TSQLSubQuerySelectExpression> copy = CloneAs(node);
    // The parts are built for this tree alone: a copy of a cached part would
    // cost one more copy of it, and the block is rebuilt whenever a part changes.
    TOwned<TastNodeBase> items = FSelectList->CreateResultAST();
    Assert(!items || items->Is<TSQLSelectItems>(), "nvQBBase", "A select list that builds no select items");
    // The static_cast relies on the type check just above; an empty result leaves the clause
    // unset.
    copy->SelectItems.reset(TOwned<TSQLSelectItems>(static_cast<TSQLSelectItems *>(items.release())));
    TOwned<TastNodeBase> from = FFromGroup->CreateResultAST();
    Assert(!from || from->Is<TSQLFromClause>(), "nvQBBase", "A FROM group that builds no FROM clause");
    copy->FromClause.reset(TOwned<TSQLFromClause>(static_cast<TSQLFromClause *>(from.release())));
    // The FROM group adds its WHERE-style join conditions to the select list's WHERE tree, so
    // links without ANSI joins print in WHERE.
    copy->WhereClause.reset(FFromGroup->AddWhereJoinConditions(FSelectList->GetConditionTree(WhereGroupByTypes)));
    copy->GroupByClause.reset(FSelectList->GetGroupByTree());
    copy->HavingClause.reset(FSelectList->GetConditionTree(HavingGroupByTypes));
    return copy;
}

TOwned<TSQLSubQuerySelectExpression> TnvUnionSubQuery::GetResultQueryAST()
{
    // A null result tree passes through as null rather than being cast.
    TOwned<TastNodeBase> tree = GetResultAST();
    if (!tree)
        return nullptr;
    Assert(tree->Is<TSQLSubQuerySelectExpression>(), "nvQBBase", "A union part that builds no select block");
    return TOwned<TSQLSubQuerySelectExpression>(static_cast<TSQLSubQuerySelectExpression *>(tree.release()));
}

void TnvUnionSubQuery::GatherPrepareAndFixupContext(TastNodeRefList &withItems, TastNodeRefList &fromSources,
                                                    bool addDatasources)
{
    // The part's block opens even when its sources are not to be seen: a
    // derived table's body sees the blocks around it, and its search for a
    // name ends where theirs start.
    TastNodeRefList sources;
    // The block opens even when addDatasources is false; see the header.
    OpenBindingBlock(sources);
    if (addDatasources) {
        // Only rows marked for selection add their alias as an output name.
        for (qsizetype i = 0; i < FSelectList->Count(); ++i)
            if (TnvSelectItem *row = FSelectList->Items(i); row->Select())
                AddBindingOutputName(sources, row->AliasNode());
        if (FUnreadSources)
            sources.append(FUnreadSources.get());
        if (FFromGroup)
            FFromGroup->GetFromSources(sources);
    }
    // Prepending puts this block's names ahead of those of the outer blocks already in the list.
    fromSources = sources + fromSources;
    // Passes true so that every outer block adds its own sources.
    TnvQueryBase::GatherPrepareAndFixupContext(withItems, fromSources, true);
}

// ---------------------------------------------------------------------------
// Controls

namespace {
// Walks nested groups recursively, so lines inside bracketed join groups are aligned too.
void AlignLinesOf(TnvDatasourceGroup *group)
{
    for (qsizetype i = 0; i < group->GetLinksCount(); ++i)
        if (InvLinkControl *line = group->GetLink(i)->GetILinkControl())
            line->AlignLink();
    for (qsizetype i = 0; i < group->GetCount(); ++i)
        if (auto *nested = As<TnvDatasourceGroup>(group->GetItems(i)))
            AlignLinesOf(nested);
}
} // namespace

void TnvUnionSubQuery::CreateControl()
{
    // created records whether this call is the one that makes the controls; placing records
    // whether it is the outermost call, which owns the placement cache.
    const bool created = !ControlsCreated();
    const bool placing = !FPlacedBoxes;
    if (placing)
        FPlacedBoxes.emplace();
    {
        // The scope exit clears the cache even when making controls throws; a nested call leaves
        // it for the outer call to clear.
        TnvScopeExit placed([this, placing] {
            if (placing)
                FPlacedBoxes.reset();
        });
        TnvQueryBase::CreateControl();
    }
    // One pass over the select list for all boxes, and each line aligned
    // once, rather than for each box made.
    if (placing && FFromGroup && ControlsCreated()) {
        // Check marks and line alignment run once, after every box is made, rather than once for
        // each box.
        FFromGroup->UpdateChecks();
        AlignLinesOf(FFromGroup);
    }
    // A part that has just become visible as current refreshes the statement's current-part
    // controls.
    if (created && ControlsCreated())
        if (TnvSubQuery *statement = GetRootQuery(); statement && statement->CurrentUnionSubQuery() == this)
            statement->UpdateCurrentUnionSubQueryControls();
}

TnvModelControl *TnvUnionSubQuery::CreateControlInternal(int index)
{
    // Indices 0 to 2 match GetControlsCount; 0 is the page, which MakeVisible leaves hidden.
    switch (index) {
    case 0:
        return CreateControlOfClass(ControlClass::UnionSubQueryTabSheet, index);
    case 1:
        return CreateControlOfClass(ControlClass::UnionButton, index);
    case 2:
        return CreateControlOfClass(ControlClass::UnionOperator, index);
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Member moves

bool TnvUnionSubQuery::IsInNestedGroup() const { return ParentQuery() && ParentQuery()->ParentQuery(); }

// Inside a nested group the last member can still move forward by leaving the group. At the top
// level, member 2 of 3 cannot move forward.
bool TnvUnionSubQuery::CanMoveForward() const
{
    const TnvUnionGroup *group = ParentQuery();
    return group && (IsInNestedGroup() || group->IndexOf(this) < group->GetCount() - 1);
}

bool TnvUnionSubQuery::CanMoveBackward() const
{
    const TnvUnionGroup *group = ParentQuery();
    return group && (IsInNestedGroup() || group->IndexOf(this) > 0);
}

void TnvUnionSubQuery::MoveForward()
{
    if (!CanMoveForward())
        return;
    TnvUnionGroup *group = ParentQuery();
    const qsizetype index = group->IndexOf(this);
    // RemoveFromEnd may free an emptied group, so group is not used after this branch.
    if (index == group->GetCount() - 1) {
        // The last member of a nested group leaves it.
        group->RemoveFromEnd(this);
    } else {
        TnvQueryBase *next = group->GetItems(index + 1);
        // A group next in line is entered at its front rather than swapped with.
        if (auto *nextGroup = As<TnvUnionGroup>(next))
            nextGroup->AddToBegin(this);
        else
            group->Move(index, index + 1);
    }
    // Every move reorders the parts' pages, so the navigation bar is realigned; the root is still
    // reachable because this part survives the move.
    if (TnvSubQuery *statement = GetRootQuery())
        statement->RequestAlignUnionNavbar();
}

void TnvUnionSubQuery::MoveBackward()
{
    if (!CanMoveBackward())
        return;
    TnvUnionGroup *group = ParentQuery();
    const qsizetype index = group->IndexOf(this);
    // The first member of a nested group steps out before it; the group may free itself.
    if (index == 0) {
        group->RemoveFromBegin(this);
    } else {
        TnvQueryBase *previous = group->GetItems(index - 1);
        // A group just before this part is entered at its end.
        if (auto *previousGroup = As<TnvUnionGroup>(previous))
            previousGroup->AddToEnd(this);
        else
            group->Move(index, index - 1);
    }
    if (TnvSubQuery *statement = GetRootQuery())
        statement->RequestAlignUnionNavbar();
}

void TnvUnionSubQuery::EncloseInBrackets()
{
    if (TnvUnionGroup *group = ParentQuery())
        group->Enclose(this);
}

TnvUnionSubQuery *TnvUnionSubQuery::NewUnionSubQuery()
{
    TnvUnionGroup *group = ParentQuery();
    if (!group)
        return nullptr;
    TnvUnionSubQuery *member = nullptr;
    {
        // The bracket covers both the addition and the change of the current part, so both land in
        // one update.
        auto bracket = UpdateBracket(group);
        // Add appends after the group's last member and raises when the dialect refuses a new
        // member.
        member = group->Add();
        if (member && GetRootQuery())
            GetRootQuery()->SetCurrentUnionSubquery(member);
    }
    return member;
}

// ---------------------------------------------------------------------------
// Menus

TnvMenuItemData *TnvUnionSubQuery::GetPopupMenu()
{
    TnvQueryBuilderModel *qb = QueryBuilder();
    if (!qb)
        return nullptr;
    qb->PopupMenuClear();
    qb->PopupMenuAddItem(nullptr, nvQBMessage(nvMoveBackward), 0, CanMoveBackward(), false, false,
                         TNotifyEvent::Bind<&TnvUnionSubQuery::MoveBackwardEvent>(this), this);
    qb->PopupMenuAddItem(nullptr, nvQBMessage(nvMoveForward), 0, CanMoveForward(), false, false,
                         TNotifyEvent::Bind<&TnvUnionSubQuery::MoveForwardEvent>(this), this);
    // A "-" caption with no handler makes a separator between the moves and the union items.
    qb->PopupMenuAddItem(nullptr, QStringLiteral("-"), 0, true, false, false, nullptr, nullptr);
    CreateUnionPopupMenu(nullptr);
    qb->PopupMenuCompleted();
    return qb->PopupMenu();
}

void TnvUnionSubQuery::CreateUnionPopupMenu(TnvMenuItemData *parent)
{
    TnvQueryBuilderModel *qb = QueryBuilder();
    if (!qb)
        return;
    const TnvBaseSyntaxProvider *provider = SyntaxProvider();
    const TnvSubQuery *statement = GetRootQuery();
    // The main statement and sub-queries check different dialect flags for unions and brackets.
    const bool main = statement && statement->GetIsMainQuery();
    const bool canUnion = provider && (main ? provider->IsSupportUnions() : provider->IsSupportSubQueryUnions());
    const bool canBracket =
        provider && (main ? provider->IsSupportBracketsInUnions() : provider->IsSupportSubQueryBracketsInUnions());
    qb->PopupMenuAddItem(parent, nvQBMessage(nvQBNewUnionSubQuery), 0, canUnion, false, false,
                         TNotifyEvent::Bind<&TnvUnionSubQuery::NewUnionSubQueryEvent>(this), this);
    qb->PopupMenuAddItem(parent, nvQBMessage(nvQBEncloseInBrackets), 0, canBracket, false, false,
                         TNotifyEvent::Bind<&TnvUnionSubQuery::EncloseInBracketsEvent>(this), this);
    // Remove is offered only while the statement has more than one part, so the last part cannot
    // be removed.
    qb->PopupMenuAddItem(parent, nvQBMessage(nvQBRemove), 0, statement && statement->UnionSubQueriesCount() > 1,
                         false, false, TNotifyEvent::Bind<&TnvUnionSubQuery::RemoveEvent>(this), this);
}

void TnvUnionSubQuery::MoveForwardEvent(TObject *) { MoveForward(); }

void TnvUnionSubQuery::MoveBackwardEvent(TObject *) { MoveBackward(); }

void TnvUnionSubQuery::EncloseInBracketsEvent(TObject *) { EncloseInBrackets(); }

void TnvUnionSubQuery::NewUnionSubQueryEvent(TObject *) { NewUnionSubQuery(); }

} // namespace nvqb
