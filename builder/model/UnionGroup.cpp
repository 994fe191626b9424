/*
 * Models one bracketed level of a UNION: FMembers is an ordered list of single blocks and nested
 * groups, each carrying the operator text that stands before it. A member joins through
 * SetParentQuery and is then moved into place by PlaceMember. Add, Insert and Enclose make new
 * members after checking what the dialect supports. LoadFromAST splits an SQL group node into
 * members, and CreateResultAST joins their results back into a copy. Bracket moves shift members
 * between this group and its parent and fix up operators. A group left empty frees itself unless
 * FKeepWhenEmpty is raised. Changes run inside UpdateBracket and reorder scopes, then ask the root
 * statement to reorder or realign its navbar.
 */
#include "builder/model/UnionGroup.h"
#include "builder/model/ControlFactory.h"
#include "builder/model/MenuItemData.h"
#include "builder/model/QueryBuilderModel.h"
#include "builder/model/ScopeExit.h"
#include "builder/model/SubQuery.h"
#include "builder/model/UnionSubQuery.h"
#include "classlib/Assert.h"
#include "classlib/Exceptions.h"
#include "sqlmodel/ModelMessages.h"
#include "sqlmodel/sql/SQLFromClause.h"

namespace nvqb {

NV_IMPLEMENT_CLASS(TnvUnionGroup, TnvQueryBase)

TnvUnionGroup::TnvUnionGroup(TnvQueryBuilderControlOwner *parent, TnvQueryBuilderModel *queryBuilder)
    : TnvQueryBase(parent, queryBuilder)
{
}

// Calling removeOne after Free makes the loop end even for a member that did not take itself out
// of the list.
void TnvUnionGroup::Destroy()
{
    // The last first; each member takes itself out of the list.
    while (!FMembers.isEmpty()) {
        TnvQueryBase *member = FMembers.last();
        TObject::Free(member);
        FMembers.removeOne(member);
    }
    TnvQueryBase::Destroy();
}

TnvQueryBase *TnvUnionGroup::GetItems(qsizetype index) const
{
    if (index < 0 || index >= FMembers.size())
        ListIndexError(index);
    return FMembers[index];
}

// Members leave through SetParentQuery(nullptr) rather than by editing FMembers, the same path
// they join by. Out-of-range indexes go to ListIndexError through GetItems.
void TnvUnionGroup::Delete(qsizetype index) { GetItems(index)->SetParentQuery(nullptr); }

// A null member, or one of another group, is ignored.
void TnvUnionGroup::Remove(TnvQueryBase *member)
{
    if (member && member->ParentQuery() == this)
        member->SetParentQuery(nullptr);
}

// Operators belong to places, not to members. They are read before the move and put back after.
// For A, UNION B, UNION ALL C, moving 2 to 0 gives C, UNION A, UNION ALL B.
void TnvUnionGroup::Move(qsizetype from, qsizetype to)
{
    if (from < 0 || from >= FMembers.size())
        ListIndexError(from);
    if (to < 0 || to >= FMembers.size())
        ListIndexError(to);
    if (from == to)
        return;
    auto bracket = UpdateBracket(this);
    const QList<TnvUnionOperatorText> operators = OperatorsByPlace();
    FMembers.move(from, to);
    SetOperatorsByPlace(operators);
    NotifySQLUpdated();
    if (TnvSubQuery *subQuery = GetRootQuery())
        subQuery->UpdateUnionSubQueriesOrder();
}

QList<TnvUnionOperatorText> TnvUnionGroup::OperatorsByPlace() const
{
    QList<TnvUnionOperatorText> operators;
    operators.reserve(FMembers.size());
    for (const TnvQueryBase *member : FMembers)
        operators.append(member->UnionOperatorText());
    return operators;
}

void TnvUnionGroup::SetOperatorsByPlace(const QList<TnvUnionOperatorText> &operators)
{
    for (qsizetype i = 0; i < FMembers.size() && i < operators.size(); ++i)
        FMembers[i]->SetUnionOperatorText(operators[i]);
}

// The clamp lets an index past the end mean last place. With three members after the join, index 5
// becomes 2. The index must be taken after the join, since FMembers.size() - 1 counts the new
// member.
void TnvUnionGroup::PlaceMember(TnvQueryBase *member, qsizetype index)
{
    // The member joins at the end first.
    TnvSubQuery::TReorderScope reorder(GetRootQuery());
    member->SetParentQuery(this);
    const qsizetype at = FMembers.indexOf(member);
    index = std::clamp<qsizetype>(index, 0, FMembers.size() - 1);
    if (at != index) {
        FMembers.move(at, index);
        NotifySQLUpdated();
        if (TnvSubQuery *statement = GetRootQuery())
            statement->UpdateUnionSubQueriesOrder();
    }
}

// ---------------------------------------------------------------------------
// New members

void TnvUnionGroup::CheckCanAdd() const
{
    // The first member needs no union support. That is why nothing is checked with no root
    // statement or with no union sub-queries yet. After that, the main query and sub-queries have
    // separate dialect flags, and a missing one throws.
    TnvSubQuery *statement = GetRootQuery();
    if (!statement || statement->UnionSubQueriesCount() == 0)
        return;
    TnvBaseSyntaxProvider *provider = SyntaxProvider();
    if (!provider)
        return;
    if (statement->GetIsMainQuery()) {
        if (!provider->IsSupportUnions())
            throw Exception(nvQBMessage(nvQBDialectDontSupportUnions));
    } else if (!provider->IsSupportSubQueryUnions()) {
        throw Exception(nvQBMessage(nvQBDialectDontSupportUnionsInSubQueries));
    }
    statement->CheckOrderByOfUnion();
}

// Unlike CheckCanAdd, this checks even before any union member exists.
void TnvUnionGroup::CheckCanAddGroup() const
{
    TnvBaseSyntaxProvider *provider = SyntaxProvider();
    TnvSubQuery *statement = GetRootQuery();
    if (!provider || !statement)
        return;
    // Main query or sub-query is the statement's, whatever the depth of the
    // group the brackets go into.
    if (statement->GetIsMainQuery()) {
        if (!provider->IsSupportBracketsInUnions())
            throw Exception(nvQBMessage(nvQBDialectDontSupportUnionsBrackets));
    } else if (!provider->IsSupportSubQueryBracketsInUnions()) {
        throw Exception(nvQBMessage(nvQBDialectDontSupportUnionsBracketsInSubQuery));
    }
    statement->CheckOrderByOfUnion();
}

// Nested groups add their members' datasources in turn, so the list covers every block below this
// group in member order.
void TnvUnionGroup::GetDatasources(QList<TnvDatasource *> &list)
{
    for (TnvQueryBase *member : std::as_const(FMembers))
        member->GetDatasources(list);
}

// Returns null while the group is being destroyed. CheckCanAdd may throw before anything is made.
// The new block starts with an empty select list, FROM and GROUP BY. ANSI joins follow the
// provider, or are on when there is none.
TnvUnionSubQuery *TnvUnionGroup::Add()
{
    if (IsDestroying())
        return nullptr;
    CheckCanAdd();
    TnvBaseSyntaxProvider *provider = SyntaxProvider();
    TOwned<TSQLSubQuerySelectExpression> select = Create<TSQLSubQuerySelectExpression>(provider);
    select->SelectItems.reset(Create<TSQLSelectItems>(provider));
    select->FromClause.reset(Create<TSQLFromClause>(provider));
    select->GroupByClause.reset(Create<TSQLGroupByList>(provider));
    TnvUnionSubQuery *member = AddAST(std::move(select));
    member->SetANSIJoins(provider ? provider->IsSupportANSIJoins() : true);
    return member;
}

TnvUnionGroup *TnvUnionGroup::AddGroup()
{
    if (IsDestroying())
        return nullptr;
    CheckCanAddGroup();
    return AddGroupAST(Create<TSQLSubQueryExpressions>(SyntaxProvider()));
}

// The index may equal the member count, which appends. The group's bracket stays open across both
// making and placing the member.
TnvUnionSubQuery *TnvUnionGroup::Insert(qsizetype index)
{
    if (index < 0 || index > FMembers.size())
        ListIndexError(index);
    auto bracket = UpdateBracket(this);
    TnvUnionSubQuery *member = Add();
    if (member)
        PlaceFirstOrAt(member, index);
    return member;
}

TnvUnionGroup *TnvUnionGroup::InsertGroup(qsizetype index)
{
    if (index < 0 || index > FMembers.size())
        ListIndexError(index);
    auto bracket = UpdateBracket(this);
    TnvUnionGroup *group = AddGroup();
    if (group)
        PlaceFirstOrAt(group, index);
    return group;
}

// The new member carries whatever operator text Add gave it. At index 0, the old first member, now
// second, takes that text, so the operator shown between them is the new member's.
void TnvUnionGroup::PlaceFirstOrAt(TnvQueryBase *member, qsizetype index)
{
    PlaceMember(member, index);
    // The old first member hid its operator; a new one in front of it must
    // not bring that back.
    if (index == 0 && FMembers.size() > 1)
        FMembers[1]->SetUnionOperatorText(member->UnionOperatorText());
}

// Returns null for a member of another group or when no group could be made. The new group takes
// the member's operator and place, then the member moves inside it. The navbar is realigned only
// after both scopes have closed.
TnvUnionGroup *TnvUnionGroup::Enclose(TnvQueryBase *member)
{
    if (!member || member->ParentQuery() != this)
        return nullptr;
    TnvUnionGroup *brackets = nullptr;
    {
        auto bracket = UpdateBracket(this);
        TnvSubQuery::TReorderScope reorder(GetRootQuery());
        const qsizetype index = IndexOf(member);
        brackets = AddGroup();
        if (!brackets)
            return nullptr;
        brackets->SetUnionOperatorText(member->UnionOperatorText());
        PlaceMember(brackets, index);
        member->SetParentQuery(brackets);
    }
    if (TnvSubQuery *statement = GetRootQuery())
        statement->RequestAlignUnionNavbar();
    return brackets;
}

// The member is made under the root query, joined and loaded while both brackets are open.
// Controls follow once the brackets close. The navbar is realigned only if a union button exists.
TnvUnionSubQuery *TnvUnionGroup::AddAST(TOwned<TSQLSubQuerySelectExpression> select)
{
    TnvUnionSubQuery *member = nullptr;
    {
        auto bracket = UpdateBracket(this);
        member = NewModelNode<TnvUnionSubQuery>(GetRootQuery(), QueryBuilder());
        auto memberBracket = UpdateBracket(member);
        member->SetParentQuery(this);
        member->LoadFromAST(std::move(select));
    }
    if (member->CanCreateControls())
        member->CreateControl();
    if (member->GetUnionButton() && GetRootQuery())
        GetRootQuery()->RequestAlignUnionNavbar();
    return member;
}

// Mirrors AddAST for a nested group. Its left bracket control decides whether the navbar is
// realigned.
TnvUnionGroup *TnvUnionGroup::AddGroupAST(TOwned<TSQLSubQueryExpressions> expressions)
{
    TnvUnionGroup *group = nullptr;
    {
        auto bracket = UpdateBracket(this);
        group = NewModelNode<TnvUnionGroup>(GetRootQuery(), QueryBuilder());
        auto groupBracket = UpdateBracket(group);
        group->SetParentQuery(this);
        group->LoadFromAST(std::move(expressions));
    }
    if (group->CanCreateControls())
        group->CreateControl();
    if (group->GetLeftBracket() && GetRootQuery())
        GetRootQuery()->RequestAlignUnionNavbar();
    return group;
}

// The root statement's first control stops aligning until the end. FKeepWhenEmpty makes
// FreeIfEmpty refuse to free this group while its list empties. The scope exits run in reverse:
// the count drops first, then alignment is enabled again.
void TnvUnionGroup::Clear()
{
    auto bracket = UpdateBracket(this);
    TnvModelControl *page = nullptr;
    if (TnvSubQuery *statement = GetRootQuery(); statement && statement->ControlsCreated())
        page = statement->GetControls(0);
    if (page)
        page->DisableAlign();
    TnvScopeExit enable([page] {
        if (page)
            page->EnableAlign();
    });
    ++FKeepWhenEmpty;
    TnvScopeExit cleared([this] { --FKeepWhenEmpty; });
    while (!FMembers.isEmpty()) {
        TnvQueryBase *member = FMembers.last();
        TObject::Free(member);
        FMembers.removeOne(member);
    }
}

// ---------------------------------------------------------------------------
// Loading and printing

TSQLSubQueryExpressions *TnvUnionGroup::GroupNode() const { return As<TSQLSubQueryExpressions>(UnionNode()); }

// Operands are taken out before the base class keeps the node, so the stored group node stays
// empty and CreateResultAST rebuilds it from the members. Operands of any other class are dropped.
// The SQL is announced once, after all members exist.
void TnvUnionGroup::LoadFromAST(TOwned<TSQLSubQueryExpression> node)
{
    Assert(node && node->Is<TSQLSubQueryExpressions>(), "nvQBBase", "A union group loaded from a single block");
    auto *expressions = static_cast<TSQLSubQueryExpressions *>(node.get());
    // The model owns the operands from now on; the group keeps the emptied node.
    std::vector<TOwned<TSQLSubQueryExpression>> operands;
    operands.reserve(size_t(expressions->GetCount()));
    while (expressions->GetCount() > 0)
        operands.push_back(expressions->Extract(qsizetype(0)));
    TnvQueryBase::LoadFromAST(std::move(node));
    auto bracket = UpdateBracket(this);
    for (TOwned<TSQLSubQueryExpression> &operand : operands) {
        if (operand && operand->Is<TSQLSubQuerySelectExpression>())
            AddAST(TOwned<TSQLSubQuerySelectExpression>(static_cast<TSQLSubQuerySelectExpression *>(operand.release())));
        else if (operand && operand->Is<TSQLSubQueryExpressions>())
            AddGroupAST(TOwned<TSQLSubQueryExpressions>(static_cast<TSQLSubQueryExpressions *>(operand.release())));
    }
    NotifySQLUpdated();
}

// Returns null when no group node is held. Otherwise each member's result is added to an empty
// clone in member order, and results that are not sub-query expressions are skipped.
TOwned<TastNodeBase> TnvUnionGroup::CreateResultAST()
{
    const TSQLSubQueryExpressions *node = GroupNode();
    if (!node)
        return nullptr;
    TOwned<TSQLSubQueryExpressions> copy = CloneAs(node);
    for (TnvQueryBase *member : std::as_const(FMembers)) {
        TOwned<TastNodeBase> operand = member->GetResultASTUncached();
        if (operand && operand->Is<TSQLSubQueryExpression>())
            copy->Add(TOwned<TSQLSubQueryExpression>(static_cast<TSQLSubQueryExpression *>(operand.release())));
    }
    return copy;
}

// ---------------------------------------------------------------------------
// Brackets

void TnvUnionGroup::AddToBegin(TnvQueryBase *member)
{
    // The member must be a sibling before this group. For [A, UNION B, UNION ALL G(C, D)],
    // AddToBegin(A) moves B and then A to the front, giving G(A, UNION B, UNION ALL C, D). G takes
    // A's operator and C takes G's UNION ALL. Siblings before the group keep their indexes as
    // later ones leave.
    TnvUnionGroup *parent = ParentQuery();
    Assert(parent != nullptr, "nvQBBase", "Brackets moved on a group without brackets");
    const qsizetype group = parent->IndexOf(this);
    const qsizetype first = parent->IndexOf(member);
    Assert(first >= 0 && first < group, "nvQBBase", "A bracket moved to a member that is not before it");
    {
        auto bracket = UpdateBracket(parent);
        TnvSubQuery::TReorderScope reorder(GetRootQuery());
        // The left bracket moves to before the member: the group takes the
        // operator that stood there, and the one that stood before the
        // bracket now joins the old first member to the parts that came in.
        const TnvUnionOperatorText before = member->UnionOperatorText();
        const TnvUnionOperatorText bracketOperator = UnionOperatorText();
        TnvQueryBase *oldFirst = FMembers.isEmpty() ? nullptr : FMembers.first();
        // From just before the group back to the member, each to the front.
        for (qsizetype i = group - 1; i >= first; --i)
            PlaceMember(parent->GetItems(i), 0);
        if (oldFirst)
            oldFirst->SetUnionOperatorText(bracketOperator);
        SetUnionOperatorText(before);
    }
    if (TnvSubQuery *statement = GetRootQuery())
        statement->UpdateUnionSubQueriesOrder();
}

// Each pass takes the sibling now just after the group, at group + 1, and appends it. GetCount()
// is clamped to last place by PlaceMember. For [G(A), B, C], AddToEnd(C) takes B and then C,
// giving G(A, B, C). Operators are kept.
void TnvUnionGroup::AddToEnd(TnvQueryBase *member)
{
    TnvUnionGroup *parent = ParentQuery();
    Assert(parent != nullptr, "nvQBBase", "Brackets moved on a group without brackets");
    const qsizetype group = parent->IndexOf(this);
    const qsizetype last = parent->IndexOf(member);
    Assert(last > group, "nvQBBase", "A bracket moved to a member that is not after it");
    {
        auto bracket = UpdateBracket(parent);
        TnvSubQuery::TReorderScope reorder(GetRootQuery());
        for (qsizetype n = last - group; n > 0; --n)
            PlaceMember(parent->GetItems(group + 1), GetCount());
    }
    if (TnvSubQuery *statement = GetRootQuery())
        statement->UpdateUnionSubQueriesOrder();
}

// This group may be freed here, so callers must not use it afterwards.
void TnvUnionGroup::RemoveFromBegin(TnvQueryBase *member)
{
    LetOutFromBegin(member);
    FreeIfEmpty();
}

void TnvUnionGroup::RemoveFromEnd(TnvQueryBase *member)
{
    LetOutFromEnd(member);
    FreeIfEmpty();
}

// Members 0 to last move to just before the group, which shifts right each pass, so IndexOf is
// read again every time. For [X, UNION G(A, UNION B, UNION ALL C)], letting out A gives [X, UNION
// A, UNION G(B, UNION ALL C)].
void TnvUnionGroup::LetOutFromBegin(TnvQueryBase *member)
{
    TnvUnionGroup *parent = ParentQuery();
    Assert(parent != nullptr, "nvQBBase", "Brackets moved on a group without brackets");
    const qsizetype last = IndexOf(member);
    Assert(last >= 0, "nvQBBase", "A bracket moved to a member outside the group");
    {
        auto bracket = UpdateBracket(parent);
        TnvSubQuery::TReorderScope reorder(GetRootQuery());
        // The left bracket moves to after the member: the first part out
        // takes the operator that stood before the bracket, and the group
        // the one that stood before the part that is now its first.
        const TnvUnionOperatorText bracketOperator = UnionOperatorText();
        TnvQueryBase *firstOut = GetItems(0);
        // Each goes just before the group, so their order is kept.
        for (qsizetype n = last + 1; n > 0; --n)
            parent->PlaceMember(GetItems(0), parent->IndexOf(this));
        firstOut->SetUnionOperatorText(bracketOperator);
        if (!FMembers.isEmpty())
            SetUnionOperatorText(FMembers.first()->UnionOperatorText());
    }
    if (TnvSubQuery *statement = GetRootQuery())
        statement->UpdateUnionSubQueriesOrder();
}

// Members from first to the end go to places just after the group, in order. For [G(A, B, C), Y],
// letting out B gives [G(A), B, C, Y]. With first 0 the group empties, and the first part takes
// the group's operator.
void TnvUnionGroup::LetOutFromEnd(TnvQueryBase *member)
{
    TnvUnionGroup *parent = ParentQuery();
    Assert(parent != nullptr, "nvQBBase", "Brackets moved on a group without brackets");
    const qsizetype first = IndexOf(member);
    Assert(first >= 0, "nvQBBase", "A bracket moved to a member outside the group");
    {
        auto bracket = UpdateBracket(parent);
        TnvSubQuery::TReorderScope reorder(GetRootQuery());
        // The parts keep their operators; only a first part that goes out
        // with all the others stands after the empty brackets in their place
        // and takes the operator that stood before them.
        const TnvUnionOperatorText bracketOperator = UnionOperatorText();
        TnvQueryBase *firstOut = GetItems(first);
        for (qsizetype n = 1, count = GetCount() - first; n <= count; ++n)
            parent->PlaceMember(GetItems(first), parent->IndexOf(this) + n);
        if (first == 0)
            firstOut->SetUnionOperatorText(bracketOperator);
    }
    if (TnvSubQuery *statement = GetRootQuery())
        statement->UpdateUnionSubQueriesOrder();
}

// The statement is read before this group is freed. All members leave before the group, keeping
// their order. The raised count keeps the parent alive through the bracket, and afterwards the
// parent may free itself if it was left empty.
void TnvUnionGroup::RemoveBrackets()
{
    TnvUnionGroup *parent = ParentQuery();
    if (!parent)
        return;
    TnvSubQuery *statement = GetRootQuery();
    {
        // The parent is in a bracket here; were this group its only member
        // and empty, it must outlive the bracket before it may go too.
        ++parent->FKeepWhenEmpty;
        TnvScopeExit keep([parent] { --parent->FKeepWhenEmpty; });
        auto bracket = UpdateBracket(parent);
        TnvSubQuery::TReorderScope reorder(GetRootQuery());
        if (!FMembers.isEmpty())
            LetOutFromBegin(FMembers.last());
        TObject::Free(this);
    }
    if (!parent->FreeIfEmpty() && statement)
        statement->RequestAlignUnionNavbar();
}

// Returns true only when it freed this group, and the caller must then not use it. A group with
// members, the top group with no parent, one being destroyed, or one held by FKeepWhenEmpty is
// kept.
bool TnvUnionGroup::FreeIfEmpty()
{
    if (!FMembers.isEmpty() || !ParentQuery() || IsDestroying() || FKeepWhenEmpty > 0)
        return false;
    TnvSubQuery *statement = GetRootQuery();
    // A statement on its way out frees its nodes itself.
    if (statement && statement->IsDestroying())
        return false;
    TObject::Free(this);
    if (statement)
        statement->RequestAlignUnionNavbar();
    return true;
}

// ---------------------------------------------------------------------------
// Controls and menus

int TnvUnionGroup::GetControlsCount() { return 3; }

// Indexes 0 to 2 match GetControlsCount and the three getters below.
TnvModelControl *TnvUnionGroup::CreateControlInternal(int index)
{
    switch (index) {
    case 0:
        return CreateControlOfClass(ControlClass::LeftBracket, index);
    case 1:
        return CreateControlOfClass(ControlClass::RightBracket, index);
    case 2:
        return CreateControlOfClass(ControlClass::UnionOperator, index);
    default:
        return nullptr;
    }
}

TnvModelControl *TnvUnionGroup::GetLeftBracket() { return GetControls(0); }

TnvModelControl *TnvUnionGroup::GetRightBracket() { return GetControls(1); }

TnvModelControl *TnvUnionGroup::GetUnionOperator() { return GetControls(2); }

// The left bracket can take in a sibling only when one stands before the group.
bool TnvUnionGroup::CanLeftBracketMoveBackward() const
{
    return ParentQuery() && ParentQuery()->IndexOf(this) > 0;
}

// The right bracket can take in a sibling only when one stands after the group.
bool TnvUnionGroup::CanRightBracketMoveBackward() const
{
    return ParentQuery() && ParentQuery()->IndexOf(this) < ParentQuery()->GetCount() - 1;
}

TnvMenuItemData *TnvUnionGroup::GetPopupMenu()
{
    TnvQueryBuilderModel *qb = QueryBuilder();
    if (!qb)
        return nullptr;
    qb->PopupMenuClear();
    qb->PopupMenuAddItem(nullptr, nvQBMessage(nvQBRemoveBrackets), 0, true, false, false,
                         TNotifyEvent::Bind<&TnvUnionGroup::RemoveBracketsEvent>(this), this);
    qb->PopupMenuCompleted();
    return qb->PopupMenu();
}

TnvMenuItemData *TnvUnionGroup::LeftBracketPopupMenu()
{
    TnvQueryBuilderModel *qb = QueryBuilder();
    if (!qb)
        return nullptr;
    qb->PopupMenuClear();
    qb->PopupMenuAddItem(nullptr, nvQBMessage(nvMoveBackward), 0, CanLeftBracketMoveBackward(), false, false,
                         TNotifyEvent::Bind<&TnvUnionGroup::LeftBracketMoveBackwardEvent>(this), this);
    qb->PopupMenuAddItem(nullptr, nvQBMessage(nvMoveForward), 0, ParentQuery() && CanBracketMoveForward(), false,
                         false, TNotifyEvent::Bind<&TnvUnionGroup::LeftBracketMoveForwardEvent>(this), this);
    qb->PopupMenuAddItem(nullptr, QStringLiteral("-"), 0, true, false, false, nullptr, nullptr);
    qb->PopupMenuAddItem(nullptr, nvQBMessage(nvQBRemoveBrackets), 0, true, false, false,
                         TNotifyEvent::Bind<&TnvUnionGroup::RemoveBracketsEvent>(this), this);
    qb->PopupMenuCompleted();
    return qb->PopupMenu();
}

TnvMenuItemData *TnvUnionGroup::RightBracketPopupMenu()
{
    TnvQueryBuilderModel *qb = QueryBuilder();
    if (!qb)
        return nullptr;
    qb->PopupMenuClear();
    qb->PopupMenuAddItem(nullptr, nvQBMessage(nvMoveBackward), 0, CanRightBracketMoveBackward(), false, false,
                         TNotifyEvent::Bind<&TnvUnionGroup::RightBracketMoveBackwardEvent>(this), this);
    qb->PopupMenuAddItem(nullptr, nvQBMessage(nvMoveForward), 0, ParentQuery() && CanBracketMoveForward(), false,
                         false, TNotifyEvent::Bind<&TnvUnionGroup::RightBracketMoveForwardEvent>(this), this);
    qb->PopupMenuAddItem(nullptr, QStringLiteral("-"), 0, true, false, false, nullptr, nullptr);
    qb->PopupMenuAddItem(nullptr, nvQBMessage(nvQBRemoveBrackets), 0, true, false, false,
                         TNotifyEvent::Bind<&TnvUnionGroup::RemoveBracketsEvent>(this), this);
    qb->PopupMenuCompleted();
    return qb->PopupMenu();
}

// Takes the sibling just before the group into it.
void TnvUnionGroup::LeftBracketMoveBackwardEvent(TObject *)
{
    if (!CanLeftBracketMoveBackward())
        return;
    AddToBegin(ParentQuery()->GetItems(ParentQuery()->IndexOf(this) - 1));
    if (TnvSubQuery *statement = GetRootQuery())
        statement->RequestAlignUnionNavbar();
}

// Lets the first member out, which may free this group, so the statement is read first.
void TnvUnionGroup::LeftBracketMoveForwardEvent(TObject *)
{
    if (!ParentQuery() || !CanBracketMoveForward())
        return;
    // The move may free this group with its last member let out.
    TnvSubQuery *statement = GetRootQuery();
    RemoveFromBegin(FMembers.first());
    if (statement)
        statement->RequestAlignUnionNavbar();
}

// Takes the sibling just after the group into it.
void TnvUnionGroup::RightBracketMoveBackwardEvent(TObject *)
{
    if (!CanRightBracketMoveBackward())
        return;
    AddToEnd(ParentQuery()->GetItems(ParentQuery()->IndexOf(this) + 1));
    if (TnvSubQuery *statement = GetRootQuery())
        statement->RequestAlignUnionNavbar();
}

// Lets the last member out, which may free this group, so the statement is read first.
void TnvUnionGroup::RightBracketMoveForwardEvent(TObject *)
{
    if (!ParentQuery() || !CanBracketMoveForward())
        return;
    // The move may free this group with its last member let out.
    TnvSubQuery *statement = GetRootQuery();
    RemoveFromEnd(FMembers.last());
    if (statement)
        statement->RequestAlignUnionNavbar();
}

void TnvUnionGroup::RemoveBracketsEvent(TObject *) { RemoveBrackets(); }

} // namespace nvqb
