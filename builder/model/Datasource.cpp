/*
 * Models the elements of a query builder's FROM clause and ties each one to its SQL node.
 * TnvDatasourceBase owns the FROM node, sets the node's user reference back to itself, joins its
 * group after construction, and moves the loaded ON condition into FJoinCondition. LoadJoins later
 * splits that condition into links, and CreateResultAST rebuilds an ON condition from those links
 * in the order they load back. TnvDatasource adds the alias, the box bounds, the check marks taken
 * from the select list, the caption, the object type and icon, XML layout and a popup menu.
 * TnvDataSourceObject names database objects, and TnvDataSourceQuery keeps a derived table's
 * subquery and rebinds its columns from that subquery's current SELECT.
 */
#include "builder/model/Datasource.h"
#include "builder/model/ControlBounds.h"
#include "builder/model/ControlInterfaces.h"
#include "builder/model/DatasourceGroup.h"
#include "builder/model/Link.h"
#include "builder/model/MenuItemData.h"
#include "builder/model/QueryBuilderModel.h"
#include "builder/model/ScopeExit.h"
#include "builder/model/SelectItem.h"
#include "builder/model/SelectList.h"
#include "builder/model/SubQuery.h"
#include "builder/model/SubSelectStatementProxy.h"
#include "builder/model/UnionSubQuery.h"
#include "classlib/Assert.h"
#include "sqlmodel/ModelMessages.h"
#include "sqlmodel/metadata/MetadataContainer.h"
#include "sqlmodel/metadata/MetadataFields.h"
#include "sqlmodel/metadata/XmlText.h"
#include "sqlmodel/sql/ExpressionTransforms.h"
#include "sqlmodel/sql/SQLFromClause.h"
#include "sqlmodel/sql/SQLSelectItems.h"
#include "support/XmlRoutines.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QPainter>
#include <algorithm>

namespace nvqb {

namespace {
constexpr const char *Unit = "nvQBBase";
} // namespace

NV_IMPLEMENT_CLASS(TnvDatasourceBase, TnvQueryBuilderControlOwner)
NV_IMPLEMENT_CLASS(TnvDatasource, TnvDatasourceBase)
NV_IMPLEMENT_CLASS(TnvDataSourceObject, TnvDatasource)
NV_IMPLEMENT_CLASS(TnvDataSourceQuery, TnvDatasource)

TnvDatasource *DatasourceOfFromSource(const TastNodeBase *node)
{
    // Resolves a FROM node back to its model element through the user reference that
    // SetDatasourceAST sets. Any other node kind, or a node whose reference is not a
    // TnvDatasource, gives null.
    const auto *source = As<TSQLFromSource>(node);
    return source ? As<TnvDatasource>(source->UserReference()) : nullptr;
}

// ---------------------------------------------------------------------------
// TnvDatasourceBase

TnvDatasourceBase::TnvDatasourceBase(TnvQueryBuilderControlOwner *owner, TnvQueryBuilderControlOwner *parent,
                                     TnvQueryBuilderModel *queryBuilder)
    : TnvQueryBuilderControlOwner(owner, parent, queryBuilder)
{
    // When the owner is a union part, the element is that part's top-level FROM group and must
    // report to the same part. Otherwise the owner must be a root group, and the parent a group
    // under that root.
    if (auto *unionSubQuery = As<TnvUnionSubQuery>(owner)) {
        Assert(parent == owner, Unit, "A top-level FROM group reports to another node than its union part");
        FUnionSubQuery.reset(unionSubQuery);
        return;
    }
    auto *root = As<TnvDatasourceGroup>(owner);
    auto *group = As<TnvDatasourceGroup>(parent);
    Assert(root && group && root->IsRootGroup() && group->RootGroup() == root, Unit,
           "A FROM element made outside its root group");
    // Joining the group waits until AfterConstruction, so the group registers the fully built
    // object. The union part is taken from the parent group.
    FInitialGroup = group;
    FUnionSubQuery.reset(group->UnionSubQuery());
}

TnvDatasourceBase::~TnvDatasourceBase() = default;

void TnvDatasourceBase::AfterConstruction()
{
    TnvQueryBuilderControlOwner::AfterConstruction();
    if (FInitialGroup) {
        TnvDatasourceGroup *group = FInitialGroup;
        // The pending group is cleared before SetGroup, so registration happens at most once.
        FInitialGroup = nullptr;
        SetGroup(group);
    }
}

void TnvDatasourceBase::Destroy()
{
    // The element leaves its group before the base teardown. Afterwards the node's back-reference
    // is cleared, so DatasourceOfFromSource no longer resolves it to this element.
    SetGroup(nullptr);
    FJoinCondition.reset();
    TnvQueryBuilderControlOwner::Destroy();
    if (FDatasourceAST)
        FDatasourceAST->SetUserReference(nullptr);
    FDatasourceAST.reset();
}

void TnvDatasourceBase::SetGroup(TnvDatasourceGroup *group)
{
    TnvDatasourceGroup *old = FGroup.get();
    // The call is skipped only when the group is the same and it already lists this element. A
    // group that holds the pointer without listing it registers the element again.
    if (old == group && (!group || group->IndexOf(this) >= 0))
        return;
    if (old)
        old->UnregisterDatasourceBase(this);
    FGroup.reset(group);
    if (group)
        group->RegisterDatasourceBase(this);
    SetUpdateParent(group);
}

void TnvDatasourceBase::SetDatasourceAST(TOwned<TSQLFromSource> node)
{
    // The outgoing node stops pointing here before it is replaced, so only the current node
    // resolves to this element.
    if (FDatasourceAST)
        FDatasourceAST->SetUserReference(nullptr);
    FDatasourceAST = std::move(node);
    if (FDatasourceAST)
        FDatasourceAST->SetUserReference(this);
}

bool TnvDatasourceBase::TakeNode(TOwned<TSQLFromSource> node)
{
    SetDatasourceAST(std::move(node));
    FJoinCondition.reset();
    bool joinKind = false;
    if (FDatasourceAST) {
        // The ON condition is taken out of the node, so the owned node never carries it.
        // CreateResultAST adds it back on a copy. The result is true when the node has a join
        // kind, as in JOIN b ON …, and false for a first FROM item.
        FJoinCondition = FDatasourceAST->JoinCondition.release();
        joinKind = bool(FDatasourceAST->JoinKind);
    }
    NotifySQLUpdated();
    return joinKind;
}

bool TnvDatasourceBase::LoadFromAST(TOwned<TSQLFromSource> node) { return TakeNode(std::move(node)); }

TSQLJoinKind *TnvDatasourceBase::GetJoinKind() const
{
    return FDatasourceAST ? FDatasourceAST->JoinKind.get() : nullptr;
}

TastNodeClass TnvDatasourceBase::GetJoinKindClass() const
{
    const TSQLJoinKind *kind = GetJoinKind();
    return kind ? kind->NodeClassType() : nullptr;
}

void TnvDatasourceBase::SetJoinKind(TOwned<TSQLJoinKind> kind)
{
    {
        // The bracket's scope ends before InvalidateLinks, so lines repaint after the update has
        // closed.
        auto bracket = UpdateBracket(this);
        if (!FDatasourceAST)
            return;
        FDatasourceAST->JoinKind.reset(std::move(kind));
        NotifySQLUpdated();
        if (TnvDatasourceGroup *group = Group()) {
            const TSQLJoinKind *current = GetJoinKind();
            for (qsizetype i = 0; i < group->GetLinksCount(); ++i) {
                TnvLink *link = group->GetLink(i);
                if (link->OwnerDatasource() != this)
                    continue;
                // Each side of a link owned by this element follows the join kind. With LEFT JOIN,
                // left is outer and right is inner; with no kind, both are inner.
                TnvQueryBuilderLinkSideType left = current && current->IsLeftOuter() ? ltOuter : ltInner;
                TnvQueryBuilderLinkSideType right = current && current->IsRightOuter() ? ltOuter : ltInner;
                // For a simple link whose right end is not this element, the sides swap. In A LEFT
                // JOIN B, where B owns a link whose right end is A, the outer side then falls on
                // the link's right.
                if (link->IsSimple() && !ContainsDatasource(link->RightDatasource(), true))
                    std::swap(left, right);
                link->SetLeftType(left);
                link->SetRightType(right);
            }
        }
    }
    InvalidateLinks();
}

void TnvDatasourceBase::SetJoinKindClass(TastNodeClass kindClass)
{
    // A request for the current class changes nothing. A null class removes the join kind.
    if (kindClass == GetJoinKindClass())
        return;
    if (!kindClass) {
        SetJoinKind(nullptr);
        return;
    }
    // The query builder's dialect is preferred, and the element's own provider is used only
    // without a builder.
    TnvBaseSyntaxProvider *provider = QueryBuilder() ? QueryBuilder()->SyntaxProvider() : SyntaxProvider();
    TOwned<TastNodeBase> made = kindClass->Create(provider);
    Assert(made && made->Is<TSQLJoinKind>(), Unit, "A join kind of a class that is no join kind");
    TOwned<TSQLJoinKind> kind(static_cast<TSQLJoinKind *>(made.release()));
    const TSQLJoinKind *current = GetJoinKind();
    // Options of the current kind are copied into the new one, so a switch keeps what both kinds
    // share.
    if (current)
        kind->Assign(current);
    // A join that becomes outer writes the optional OUTER as the other
    // outer joins of its union part do, so one statement spells them alike.
    if (auto *outer = As<TSQLJoinKindOuter>(kind.get()); outer && !As<TSQLJoinKindOuter>(current))
        outer->Outer = OuterWordOfOtherJoins();
    SetJoinKind(std::move(kind));
}

bool TnvDatasourceBase::OuterWordOfOtherJoins() const
{
    // Searches the whole top-level FROM tree of the union part. The OUTER flag of the first other
    // element with an outer join wins. With no such element, or no part or group, the result is
    // false.
    TnvUnionSubQuery *part = UnionSubQuery();
    if (!part || !part->FromGroup())
        return false;
    QList<TnvDatasourceBase *> elements;
    part->FromGroup()->GetDatasourceByClass(TnvDatasourceBase::StaticClassType(), elements);
    for (const TnvDatasourceBase *element : std::as_const(elements))
        if (const auto *outer = As<TSQLJoinKindOuter>(element->GetJoinKind()); outer && element != this)
            return outer->Outer;
    return false;
}

void TnvDatasourceBase::SaveLayout(QDomDocument &, QDomElement &) {}

void TnvDatasourceBase::LoadLayout(const QDomElement &) {}

// The base name is the element's SQL text. TnvDatasource prefers its alias.
QString TnvDatasourceBase::GetDataSourceName() { return GetResultSQL(); }

void TnvDatasourceBase::LoadJoins()
{
    // FJoinCondition is moved into the split, so a second call finds nothing and creates no links.
    if (!FJoinCondition)
        return;
    TnvDatasourceGroup *group = Group();
    if (!group)
        return;
    // All links from one condition are created inside a single update of the group.
    auto bracket = UpdateBracket(group);
    auto addLink = [this, group](TOwned<TSQLExpressionItem> expression) {
        TnvLink *link = NewModelNode<TnvLink>(group, QueryBuilder());
        link->SetLinkParamsInternal(this, std::move(expression), lpFrom, false);
        // A link gets a control only when the element's controls already exist. Otherwise it waits
        // until controls are made.
        if (ControlsCreated() && link->CanCreateControls())
            link->CreateControl();
    };
    // Terms that CanLoadExpressionAsSimpleLink accepts become links of their own, and whatever
    // remains becomes one further link. For ON a.x = b.x AND a.y > 5, an accepted a.x = b.x gets
    // its own link and a.y > 5 gets another.
    TOwned<TSQLExpressionItem> rest = SplitJoinCondition(
        std::move(FJoinCondition),
        [this](TSQLExpressionItem *term) { return TnvLink::CanLoadExpressionAsSimpleLink(this, term); }, addLink);
    if (rest)
        addLink(std::move(rest));
}

void TnvDatasourceBase::UpdateChecks() {}

void TnvDatasourceBase::UpdateChecksFrom(const TnvSelectRowsByNode &) {}

TSQLFromSource *GetDatasourceSyntaxNode(TnvDatasourceBase *datasource)
{
    return datasource ? datasource->DatasourceAST() : nullptr;
}

void TnvDatasourceBase::GetDatasources(QList<TnvDatasource *> &) {}

void TnvDatasourceBase::GetDatasourceByClass(TClass elementClass, QList<TnvDatasourceBase *> &list)
{
    // At this level the only candidate is the element itself, matched by class inheritance.
    if (InheritsFrom(elementClass))
        list.append(this);
}

// The flag is ignored here: a plain element contains only itself.
bool TnvDatasourceBase::ContainsDatasource(const TnvDatasourceBase *item, bool) const { return item == this; }

void TnvDatasourceBase::InvalidateLinks()
{
    TnvDatasourceGroup *group = Group();
    if (!group)
        return;
    // Only lines with this element at either end are invalidated.
    for (qsizetype i = 0; i < group->GetLinksCount(); ++i) {
        TnvLink *link = group->GetLink(i);
        if (link->LeftDatasource() == this || link->RightDatasource() == this)
            if (InvLinkControl *line = link->GetILinkControl())
                line->InvalidateLink();
    }
}

namespace {
void RealignLinksOf(TnvDatasourceGroup *group, const TnvDatasourceBase *datasource)
{
    // Nested groups are walked first, then this group's links, so every line in the tree that
    // touches the element is aligned.
    for (qsizetype i = 0; i < group->GetCount(); ++i)
        if (auto *nested = As<TnvDatasourceGroup>(group->GetItems(i)))
            RealignLinksOf(nested, datasource);
    for (qsizetype i = 0; i < group->GetLinksCount(); ++i) {
        TnvLink *link = group->GetLink(i);
        if (link->LeftDatasource() == datasource || link->RightDatasource() == datasource) {
            // A line repaints itself when it moves; one that stays as it
            // was needs no repaint.
            if (InvLinkControl *line = link->GetILinkControl())
                line->AlignLink();
        }
    }
}
} // namespace

void TnvDatasourceBase::RealignLinks()
{
    TnvUnionSubQuery *unionSubQuery = UnionSubQuery();
    // A part making its controls aligns all its lines once they are made.
    if (!unionSubQuery || unionSubQuery->IsMakingControls())
        return;
    if (TnvDatasourceGroup *root = unionSubQuery->FromGroup())
        RealignLinksOf(root, this);
}

void TnvDatasourceBase::GetASTChildren(TastNodeRefList &list)
{
    TnvQueryBuilderControlOwner::GetASTChildren(list);
    // Both the node and a join condition not yet turned into links count as children of the
    // element.
    if (FDatasourceAST)
        list.append(FDatasourceAST.get());
    if (FJoinCondition)
        list.append(FJoinCondition.get());
}

TOwned<TastNodeBase> TnvDatasourceBase::CreateResultAST()
{
    if (!FDatasourceAST)
        return nullptr;
    // The result works on a copy, so the model's node keeps its ON condition detached.
    TOwned<TSQLFromSource> copy = CloneAs(FDatasourceAST.get());
    // Only the model's own nodes point back at their elements.
    copy->SetUserReference(nullptr);
    TOwned<TSQLExpressionAnd> conditions;
    // The AND node is created only for the first term, so an element with no conditions returns
    // the copy without an ON condition.
    auto add = [&](const TSQLExpressionItem *expression) {
        if (!conditions)
            conditions = Create<TSQLExpressionAnd>(copy->SyntaxProvider());
        conditions->Add(expression->Clone());
    };
    // An ON condition that was never turned into links (the dialect took
    // the joins from WHERE) is printed back as it was loaded.
    if (FJoinCondition)
        add(FJoinCondition.get());
    // Only FROM-placed links owned by this element and having an expression contribute. Links
    // placed elsewhere, or owned by the other side, are left out.
    if (TnvDatasourceGroup *group = Group()) {
        for (qsizetype i = 0; i < group->GetLinksCount(); ++i) {
            const TnvLink *link = group->GetLink(i);
            if (link->Place() == lpFrom && link->OwnerDatasource() == this && link->GetLinkExpression())
                add(link->GetLinkExpression());
        }
    }
    if (!conditions)
        return copy;
    TOwned<TSQLExpressionItem> condition = SimplifyLogicalExpression(std::move(conditions));
    if (condition && Group()) {
        // The terms that load back as links of their own come first, in the
        // order loading takes them, so the text loads back into the same
        // links and prints the same.
        TOwned<TSQLExpressionAnd> ordered = Create<TSQLExpressionAnd>(copy->SyntaxProvider());
        // The split applies the same test as LoadJoins. For a condition simplified to t.y > 1 AND
        // a.id = t.id, the accepted a.id = t.id comes first and t.y > 1 follows.
        TOwned<TSQLExpressionItem> rest = SplitJoinCondition(
            std::move(condition),
            [this](TSQLExpressionItem *term) { return TnvLink::CanLoadExpressionAsSimpleLink(this, term); },
            [&ordered](TOwned<TSQLExpressionItem> term) { ordered->Add(std::move(term)); });
        if (rest)
            ordered->Add(std::move(rest));
        condition = SimplifyLogicalExpression(std::move(ordered));
    }
    copy->JoinCondition.reset(std::move(condition));
    return copy;
}

// ---------------------------------------------------------------------------
// TnvDatasource

TnvDatasource::TnvDatasource(TnvDatasourceGroup *rootGroup, TnvDatasourceGroup *parentGroup,
                             TnvQueryBuilderModel *queryBuilder)
    : TnvDatasourceBase(rootGroup, parentGroup, queryBuilder)
{
}

TnvDatasource::~TnvDatasource() = default;

void TnvDatasource::Destroy()
{
    TnvUnionSubQuery *unionSubQuery = UnionSubQuery();
    // A union part that goes as a whole takes every node with it; otherwise
    // the nodes that cannot live without this data source go first.
    if (unionSubQuery && !unionSubQuery->IsDestroying()) {
        // The whole removal runs inside one update of the union part.
        auto bracket = UpdateBracket(unionSubQuery);
        TnvDatasourceGroup *group = Group();
        // A group that is already being destroyed is left alone: no reorder, no condition release
        // and no root update.
        if (group && group->IsDestroying())
            group = nullptr;
        // The join tree is rebuilt once, when this data source has left its
        // group: the top-level group's bracket closes after that.
        TnvDatasourceGroup *root = group ? group->RootGroup() : nullptr;
        if (root)
            root->BeginUpdate();
        // The scope guard ends the root's update even if a later step throws.
        TnvScopeExit close([root] {
            if (root)
                root->EndUpdate();
        });
        if (group) {
            group->NotifyReorderNeeded();
            // ON conditions kept as loaded (the dialect reads its joins from
            // WHERE) become links first, so that each loses only what needs
            // this data source.
            root->LoadJoins();
            group->ReleaseConditions(this);
        }
        unionSubQuery->NotifyDatasourceDestroying(this);
        SetGroup(nullptr);
        // Where joins are written in WHERE, a join term that stood beside
        // the criteria this data source took is a join again.
        if (root && !unionSubQuery->ANSIJoins() && root == unionSubQuery->FromGroup())
            root->ReadWhereJoinsFromCriteria();
        // Names this data source kept unbound (its columns were not known,
        // or it held them too) bind now where SQL reads them, as the text
        // read again binds them.
        unionSubQuery->SelectList()->BindAllUnboundNames();
    }
    // The checked marks are dropped before the base teardown, whether or not the union part is
    // going as a whole.
    FCheckedFields.clear();
    TnvDatasourceBase::Destroy();
}

QString TnvDatasource::GetAlias() const
{
    const TSQLFromSource *node = DatasourceAST();
    // With no node, no alias or no alias identifier, the alias is empty.
    if (!node || !node->Alias || !node->Alias->Identifier)
        return QString();
    return node->Alias->Identifier->Text();
}

void TnvDatasource::SetAlias(const QString &alias)
{
    TSQLFromSource *node = DatasourceAST();
    // A node is required. The call is skipped when the alias text is unchanged.
    Assert(node != nullptr, Unit, "An alias for a data source without a node");
    if (alias == GetAlias())
        return;
    // A text that is no name even quoted is refused before anything changes.
    if (TnvBaseSyntaxProvider *provider = node->SyntaxProvider(); provider && !alias.isEmpty())
        provider->ParseIdentifierQuoteIfNeedOrRaise(alias);
    auto bracket = UpdateBracket(this);
    // An empty text removes the alias clause. An existing identifier has its text replaced in
    // place, and otherwise a new alias node is built.
    if (alias.isEmpty()) {
        node->Alias.reset();
    } else if (node->Alias && node->Alias->Identifier) {
        node->Alias->Identifier->SetText(alias);
        // The replaced identifier is marked not case sensitive, like the one built in the branch
        // below.
        node->Alias->Identifier->SetCaseSensitive(false);
    } else {
        TnvBaseSyntaxProvider *provider = node->SyntaxProvider();
        TOwned<TSQLAliasObjectAlias> aliasNode = Create<TSQLAliasObjectAlias>(provider);
        aliasNode->Identifier.reset(Create<TastTokenIdentifier>(provider, alias, false));
        node->Alias.reset(std::move(aliasNode));
    }
    NotifySQLUpdated();
    // Every column prefix of the union part follows the alias.
    if (TnvUnionSubQuery *unionSubQuery = UnionSubQuery())
        unionSubQuery->NotifySQLUpdatedRecursive();
}

namespace {
// The largest extent of a widget. Places and sizes are held within it, so
// that a box's far edges (left + width, top + height) stay integers whatever
// a stored layout or a caller asks for.
constexpr int BoxExtentLimit = 16777215;
// Both helpers clamp to ±16777215, so a right edge of 16777215 + 16777215 = 33554430 still fits in
// an int.
int BoxCoordinate(int value) { return std::clamp(value, -BoxExtentLimit, BoxExtentLimit); }
// A box is never smaller than nothing.
int BoxSize(int value) { return std::clamp(value, 0, BoxExtentLimit); }
} // namespace

void TnvDatasource::StoreBounds()
{
    // Only a control that exposes bounds refreshes the stored values. Without one, the last stored
    // values stand.
    if (auto *box = dynamic_cast<InvControlBounds *>(GetDSControl()))
        SetStoredBounds(box->GetControlBounds());
}

void TnvDatasource::SetStoredBounds(const QRect &bounds)
{
    FLeft = bounds.left();
    FTop = bounds.top();
    FWidth = bounds.width();
    FHeight = bounds.height();
}

QRect TnvDatasource::GetBounds()
{
    // Each getter reads the box first, so it reports where the box is now rather than the last
    // value set.
    StoreBounds();
    return StoredBounds();
}

int TnvDatasource::GetLeft()
{
    StoreBounds();
    return FLeft;
}

int TnvDatasource::GetTop()
{
    StoreBounds();
    return FTop;
}

int TnvDatasource::GetWidth()
{
    StoreBounds();
    return FWidth;
}

int TnvDatasource::GetHeight()
{
    StoreBounds();
    return FHeight;
}

// With a box the box holds the bounds (and snaps them); without one the
// model keeps them until a box is made.
void TnvDatasource::SetBound(void (QRect::*change)(int), int &stored, int value)
{
    // After changing the box, the stored fields are read back from it, so they hold any adjustment
    // the box made. For example, SetWidth(-5) arrives here as 0 after clamping.
    if (auto *box = dynamic_cast<InvControlBounds *>(GetDSControl())) {
        QRect bounds = box->GetControlBounds();
        (bounds.*change)(value);
        box->SetControlBounds(bounds);
        StoreBounds();
    } else {
        // Without a box, only the one stored field changes, and StoreBounds leaves it as set.
        stored = value;
    }
}

void TnvDatasource::SetLeft(int value) { SetBound(&QRect::moveLeft, FLeft, BoxCoordinate(value)); }

void TnvDatasource::SetTop(int value) { SetBound(&QRect::moveTop, FTop, BoxCoordinate(value)); }

void TnvDatasource::SetWidth(int value) { SetBound(&QRect::setWidth, FWidth, BoxSize(value)); }

void TnvDatasource::SetHeight(int value) { SetBound(&QRect::setHeight, FHeight, BoxSize(value)); }

TnvMetadataFieldsList *TnvDatasource::GetFields() const
{
    const TSQLFromSource *node = DatasourceAST();
    return node ? node->FieldsList() : nullptr;
}

InvDatasourceControl *TnvDatasource::GetIDSControl() { return GetControlInterface<InvDatasourceControl>(0); }

QRect TnvDatasource::CalcFieldRect(const TSQLQualifiedName *field)
{
    // Without a box there is no field rectangle, and an empty QRect comes back.
    if (InvDatasourceControl *box = GetIDSControl())
        return box->CalcFieldRect(field);
    return QRect();
}

void TnvDatasource::UpdateCaption()
{
    // A null entry in FCheckedFields stands for the all-fields row. With that row and two fields
    // checked, a count of 3 gives "(*2)". The row alone gives "(*)", two fields alone give "(2)",
    // and nothing checked gives no prefix.
    const qsizetype count = CheckedFieldsCount();
    bool star = false;
    for (const auto &field : FCheckedFields)
        star = star || !field;
    QString prefix;
    if (count > 0) {
        if (star)
            prefix = count == 1 ? QStringLiteral("(*)") : QStringLiteral("(*%1)").arg(count - 1);
        else
            prefix = QStringLiteral("(%1)").arg(count);
    }
    FCaption = prefix + GetDataSourceName();
    // The caption is kept in the model even without a box, so a box made later can be given it.
    if (InvDatasourceControl *box = GetIDSControl())
        box->SetCaption(FCaption);
}

void TnvDatasource::UpdateChecks()
{
    const TSQLFromSource *node = DatasourceAST();
    TnvUnionSubQuery *unionSubQuery = UnionSubQuery();
    // A part making its controls sets the marks of all its boxes when done.
    if (unionSubQuery && unionSubQuery->IsMakingControls())
        return;
    // Rows are taken in select-list order, keeping only those whose DatasourceNode is this
    // element's node.
    TnvSelectList *selectList = unionSubQuery ? unionSubQuery->SelectList() : nullptr;
    QList<const TnvSelectItem *> rows;
    if (node && selectList)
        for (qsizetype i = 0; i < selectList->Count(); ++i)
            if (const TnvSelectItem *row = selectList->Items(i); row->DatasourceNode() == node)
                rows.append(row);
    ApplyChecks(rows);
}

void TnvDatasource::UpdateChecksFrom(const TnvSelectRowsByNode &rows)
{
    // An element whose node has no entry receives an empty list, which clears its marks.
    ApplyChecks(rows.value(DatasourceAST()));
}

void TnvDatasource::ApplyChecks(const QList<const TnvSelectItem *> &ownRows)
{
    TSQLFromSource *node = DatasourceAST();
    if (!node)
        return;
    // The marks are rebuilt from scratch. Without a provider they stay empty, but the box and
    // caption are still updated.
    FCheckedFields.clear();
    TnvBaseSyntaxProvider *provider = SyntaxProvider();
    if (provider) {
        // The first row that stands for all fields, or for a field, of this
        // data source decides its check mark.
        // Each field is compared only with the rows that may name it: an
        // ASCII name equals another one only when both have the same part
        // count and the same upper-cased own name, so such rows are grouped
        // by that key. Rows whose own name is not ASCII (which may fold into
        // ASCII) are compared with every field, and a field whose own name
        // is not ASCII with every row; the first match in row order wins.
        struct TRow {
            const TnvSelectItem *Row;
            const TSQLObjectColumn *Field;
        };
        // For a two-part name t.Price the key is "2:PRICE". A missing own part or any character at
        // or above 0x80 gives no key. The shared key string is overwritten on each call.
        auto asciiKey = [](const TSQLQualifiedName *name, QString &key) {
            const TastToken *own = name ? name->GetItems(0) : nullptr;
            if (!own)
                return false;
            const QString &text = own->Text();
            for (QChar c : text)
                if (c.unicode() >= 0x80)
                    return false;
            key = QString::number(name->GetCount()) + u':' + text.toUpper();
            return true;
        };
        std::vector<TRow> rows;
        QHash<QString, std::vector<qsizetype>> groups;
        std::vector<qsizetype> ungrouped;
        QString key;
        for (const TnvSelectItem *row : ownRows) {
            const TSQLObjectColumn *field = row->FieldName();
            if (asciiKey(field, key))
                groups[key].push_back(qsizetype(rows.size()));
            else
                ungrouped.push_back(qsizetype(rows.size()));
            rows.push_back({row, field});
        }
        auto matches = [&](qsizetype index, const TSQLQualifiedName *fieldName) {
            const TSQLObjectColumn *field = rows[size_t(index)].Field;
            // A null field name matches only rows that have no field name. Otherwise the
            // provider's name comparison must give 0.
            return !fieldName ? !field : field && provider->CompareQualifiedNames(field, fieldName) == 0;
        };
        auto first = [&](const TSQLQualifiedName *fieldName) -> const TnvSelectItem * {
            if (!asciiKey(fieldName, key)) {
                for (qsizetype i = 0; i < qsizetype(rows.size()); ++i)
                    if (matches(i, fieldName))
                        return rows[size_t(i)].Row;
                return nullptr;
            }
            static const std::vector<qsizetype> none;
            // A key with no group uses the static empty list, so only the ungrouped rows are
            // walked.
            const auto group = groups.constFind(key);
            const std::vector<qsizetype> &grouped = group == groups.cend() ? none : *group;
            // Both lists are in row order: walk them together.
            size_t g = 0, u = 0;
            while (g < grouped.size() || u < ungrouped.size()) {
                // A merge by row index: grouped [1, 4] with ungrouped [2] are tried in the order
                // 1, 2, 4. The first row in select-list order still wins.
                const bool takeGrouped = u >= ungrouped.size() || (g < grouped.size() && grouped[g] < ungrouped[u]);
                const qsizetype index = takeGrouped ? grouped[g++] : ungrouped[u++];
                if (matches(index, fieldName))
                    return rows[size_t(index)].Row;
            }
            return nullptr;
        };
        if (provider->IsSupportAllTableFieldsSelection()) {
            // The first matching row decides the mark. If it is not selected, no mark is set even
            // when a later matching row is selected.
            if (const TnvSelectItem *row = first(nullptr); row && row->Select())
                FCheckedFields.emplace_back(nullptr);
        }
        if (const TnvMetadataFieldsList *fields = GetFields()) {
            for (qsizetype i = 0; i < fields->Count(); ++i) {
                const TSQLQualifiedName *name = fields->Items(i)->Name();
                if (!name)
                    continue;
                if (const TnvSelectItem *row = first(name); row && row->Select())
                    FCheckedFields.push_back(name->Clone());
            }
        }
    }
    if (InvDatasourceControl *box = GetIDSControl()) {
        // The box receives pointers into FCheckedFields, which stay valid until the marks are next
        // rebuilt.
        QList<const TSQLQualifiedName *> checked;
        for (const auto &field : FCheckedFields)
            checked.append(field.get());
        box->UpdateChecksOnFields(checked);
    }
    UpdateCaption();
}

void TnvDatasource::UpdateDatasourceType()
{
    try {
        // Object names are tried as a table, then a view, then a procedure. An empty name, or one
        // found nowhere, stays dtOther.
        TnvDatasourceType type = dtOther;
        const TSQLFromSource *node = DatasourceAST();
        const TnvMetadataContainer *container = QueryBuilder() ? QueryBuilder()->MetadataContainer() : nullptr;
        if (const auto *object = As<TSQLFromObject>(node)) {
            const TSQLDatabaseObject *name = object->ObjectName.get();
            if (container && !IsQualifiedNameEmpty(name)) {
                if (container->FindTableByFullName(name))
                    type = dtTable;
                else if (container->FindViewByFullName(name))
                    type = dtView;
                else if (container->FindProcedureByFullName(name))
                    type = dtStoredProc;
            }
        } else if (node && node->Is<TSQLFromQuery>()) {
            type = dtSubQuery;
        } else if (const auto *function = As<TSQLFromFunction>(node)) {
            const TSQLQualifiedName *name = function->Function ? function->Function->FunctionName.get() : nullptr;
            // A function counts only when its name has one part and the metadata finds it as a
            // procedure.
            if (container && name && name->GetCount() == 1 && container->FindProcedureByFullName(name))
                type = dtFunction;
        }
        FDatasourceType = type;
    } catch (...) {
        // Any exception during the lookup falls back to the table type.
        FDatasourceType = dtTable;
    }
}

int TnvDatasource::GetIconIndex() const
{
    const TnvQueryBuilderModel *queryBuilder = QueryBuilder();
    // Without a query builder there is no image, -1. The table image serves dtTable, dtFunction
    // and dtOther.
    if (!queryBuilder)
        return -1;
    const TnvAddObjectFormOptions *options = queryBuilder->AddObjectFormOptions();
    switch (FDatasourceType) {
    case dtView:
        return options->ImageIndexViews();
    case dtStoredProc:
        return options->ImageIndexProcs();
    case dtSubQuery:
        return options->ImageIndexQueries();
    default:
        return options->ImageIndexTables();
    }
}

QIcon TnvDatasource::SmallIcon() const
{
    const int index = GetIconIndex();
    if (index < 0)
        return QIcon();
    const TnvImageList images = QueryBuilder()->AddObjectFormOptions()->ImageListSmall();
    // An index past the end of the small image list gives a null icon.
    return index < images.size() ? images.at(index) : QIcon();
}

int TnvDatasource::DrawSmallIcon(QPainter &canvas, int x, int y) const
{
    const QIcon icon = SmallIcon();
    // The return value is the width drawn: 0 when there is no icon, otherwise SmallImageSize, so a
    // caller can advance its x by it.
    if (icon.isNull())
        return 0;
    icon.paint(&canvas, QRect(x, y, SmallImageSize, SmallImageSize));
    return SmallImageSize;
}

void TnvDatasource::RefreshMetadata()
{
    TSQLFromSource *node = DatasourceAST();
    TnvQueryBuilderModel *queryBuilder = QueryBuilder();
    if (!node || !queryBuilder)
        return;
    // Binding goes through the dialect. Without one (its provider went) the
    // box still shows the fields anew, so it keeps no names made under the
    // provider that went.
    if (node->SyntaxProvider()) {
        TastNodeRefList withItems, fromSources;
        // The binding context is gathered from the model around this element before its node is
        // prepared against the builder's metadata.
        GatherPrepareAndFixupContext(withItems, fromSources, false);
        node->PrepareAndFixupRecursive(withItems, fromSources, queryBuilder->MetadataContainer());
    }
    if (InvDatasourceControl *box = GetIDSControl()) {
        box->ReloadFieldsList();
        box->SetOptimalHeight();
    }
}

void TnvDatasource::GatherPrepareAndFixupContext(TastNodeRefList &withItems, TastNodeRefList &fromSources, bool)
{
    // The call is forwarded with false whatever the last argument was.
    TnvDatasourceBase::GatherPrepareAndFixupContext(withItems, fromSources, false);
}

QString TnvDatasource::GetDataSourceName()
{
    const QString alias = GetAlias();
    return alias.isEmpty() ? TnvDatasourceBase::GetDataSourceName() : alias;
}

bool TnvDatasource::LoadFromAST(TOwned<TSQLFromSource> node)
{
    // Taking the node, loading its subqueries and setting the type all happen inside one update of
    // this element.
    auto bracket = UpdateBracket(this);
    const bool joinKind = TakeNode(std::move(node));
    LoadSubQueries(DatasourceAST());
    UpdateDatasourceType();
    return joinKind;
}

void TnvDatasource::GetDatasources(QList<TnvDatasource *> &list) { list.append(this); }

void TnvDatasource::SetSyntaxProvider(TnvBaseSyntaxProvider *provider)
{
    // Setting the same provider again does nothing. A new one rebinds the node and reloads the
    // box's fields.
    if (provider == SyntaxProvider())
        return;
    TnvDatasourceBase::SetSyntaxProvider(provider);
    RefreshMetadata();
}

TnvModelControl *TnvDatasource::CreateControlInternal(int index)
{
    // The element has a single data-source control, at index 0, and no other index makes one.
    return index == 0 ? CreateControlOfClass(ControlClass::DataSourceControl, index) : nullptr;
}

void TnvDatasource::DoAfterUpdated()
{
    TnvDatasourceBase::DoAfterUpdated();
    // The caption is not rebuilt while the element is being destroyed.
    if (!IsDestroying())
        UpdateCaption();
}

void TnvDatasource::SaveLayout(QDomDocument &document, QDomElement &element)
{
    // The layout entry is keyed by the element's SQL text. LoadLayout finds it only if the SQL
    // prints the same, and otherwise leaves the bounds as they are.
    QDomElement node = document.createElement(QStringLiteral("DataSource"));
    element.appendChild(node);
    node.setAttribute(QStringLiteral("SQL"), XMLSafeText(GetResultSQL()));
    node.setAttribute(QStringLiteral("X"), GetLeft());
    node.setAttribute(QStringLiteral("Y"), GetTop());
    node.setAttribute(QStringLiteral("Height"), GetHeight());
    node.setAttribute(QStringLiteral("Width"), GetWidth());
}

void TnvDatasource::LoadLayout(const QDomElement &element)
{
    const QDomElement node =
        FindChildByNameAndAttribute(QStringLiteral("DataSource"), QStringLiteral("SQL"), XMLSafeText(GetResultSQL()),
                                    element);
    if (node.isNull())
        return;
    // Each value is applied as soon as it is read; one that is no integer
    // ends the whole load there.
    auto read = [&node](const char *name) {
        const QString text = node.attribute(QString::fromLatin1(name));
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return value;
    };
    // The values are applied in the order X, Y, Height, Width. If Height is not an integer, X and
    // Y have already changed. Each setter clamps what it receives.
    SetLeft(read("X"));
    SetTop(read("Y"));
    SetHeight(read("Height"));
    SetWidth(read("Width"));
}

void TnvDatasource::AddPopupMenuItems()
{
    TnvQueryBuilderModel *qb = QueryBuilder();
    qb->PopupMenuAddItem(nullptr, nvQBMessage(nvQBRemove), 0, true, false, false,
                         TNotifyEvent::Bind<&TnvDatasource::RemoveEvent>(this), this);
    qb->PopupMenuAddItem(nullptr, nvQBMessage(nvQBEdit), 0, true, false, true,
                         TNotifyEvent::Bind<&TnvDatasource::EditPropsEvent>(this), this);
    qb->PopupMenuAddItem(nullptr, nvQBMessage(nvQBAftofitHeight), 0, true, false, false,
                         TNotifyEvent::Bind<&TnvDatasource::TuneHeightEvent>(this), this);
}

TnvMenuItemData *TnvDatasource::GetPopupMenu()
{
    // The menu is cleared and rebuilt on each request. Without a query builder there is no menu.
    TnvQueryBuilderModel *qb = QueryBuilder();
    if (!qb)
        return nullptr;
    qb->PopupMenuClear();
    AddPopupMenuItems();
    qb->PopupMenuCompleted();
    return qb->PopupMenu();
}

void TnvDatasource::TuneHeightEvent(TObject *)
{
    if (InvDatasourceControl *box = GetIDSControl())
        box->SetOptimalHeight();
}

// ---------------------------------------------------------------------------
// TnvDataSourceObject

TSQLDatabaseObject *TnvDataSourceObject::GetDatabaseObject() const
{
    // A source that is not a plain object, or has no node, has no database object.
    const auto *object = As<TSQLFromObject>(DatasourceAST());
    return object ? object->ObjectName.get() : nullptr;
}

namespace {
// Parts From (counted from part 0, the object's own name) up to the
// leftmost prefix, as written without quotes. The name is read part by part:
// printed whole, a name bound to its source prints the source's alias.
QString PartsWithoutQuotes(const TSQLQualifiedName *name, qsizetype from)
{
    // Parts are appended from the highest index down, so the text reads in written order. With
    // parts [Orders, sales, db], starting at 0 gives "db.sales.Orders" and starting at 1 gives
    // "db.sales".
    QStringList parts;
    for (qsizetype i = name->GetCount() - 1; i >= from; --i)
        parts.append(name->GetItems(i)->Text());
    return parts.join(u'.');
}
} // namespace

QString TnvDataSourceObject::GetDataSourceName()
{
    const TSQLDatabaseObject *name = GetDatabaseObject();
    // With no object name, the alias or the SQL text is used instead.
    if (IsQualifiedNameEmpty(name))
        return TnvDatasource::GetDataSourceName();
    const QString alias = GetAlias();
    // With the alias o on sales.Orders, the name is "o (sales.Orders)". Without an alias, Orders
    // alone gives "Orders", and sales.Orders gives "Orders (sales)".
    if (!alias.isEmpty())
        return alias + QStringLiteral(" (") + PartsWithoutQuotes(name, 0) + u')';
    if (name->GetCount() == 1)
        return PartsWithoutQuotes(name, 0);
    return name->GetItems(0)->Text() + QStringLiteral(" (") + PartsWithoutQuotes(name, 1) + u')';
}

// ---------------------------------------------------------------------------
// TnvDataSourceQuery

TnvDataSourceQuery::TnvDataSourceQuery(TnvDatasourceGroup *rootGroup, TnvDatasourceGroup *parentGroup,
                                       TnvQueryBuilderModel *queryBuilder)
    : TnvDatasource(rootGroup, parentGroup, queryBuilder)
{
}

bool TnvDataSourceQuery::LoadFromAST(TOwned<TSQLFromSource> node)
{
    // FLoading suppresses the rebinding in DoAfterUpdated while the node loads. The scope guard
    // clears it even if loading throws.
    FLoading = true;
    TnvScopeExit done([this] { FLoading = false; });
    const bool joinKind = TnvDatasource::LoadFromAST(std::move(node));
    // The subquery link is reset on each load. It is set again only when the node's query is a
    // proxy that holds a subquery.
    FSubQuery.reset();
    if (const auto *query = As<TSQLFromQuery>(DatasourceAST()))
        if (const auto *proxy = As<TnvSubSelectStatementProxy>(query->Query.get()))
            if (TnvSubQuery *subQuery = proxy->SubQuery())
                FSubQuery.reset(subQuery);
    if (TnvSubQuery *subQuery = FSubQuery.get())
        subQuery->SetCaption(GetAlias());
    return joinKind;
}

void TnvDataSourceQuery::SetAlias(const QString &alias)
{
    // A derived table cannot be written without a name: an empty one gives
    // it a free one.
    TnvUnionSubQuery *part = UnionSubQuery();
    // An empty alias asks the union part for a free name built from "Query", starting at 1, such
    // as "Query1", with this element passed to the call. Without a part the name is "Query1".
    if (alias.isEmpty())
        TnvDatasource::SetAlias(part ? part->FreeDatasourceName(QStringLiteral("Query"), 1, this)
                                     : QStringLiteral("Query1"));
    else
        TnvDatasource::SetAlias(alias);
    if (TnvSubQuery *subQuery = FSubQuery.get())
        subQuery->SetCaption(GetAlias());
}

void TnvDataSourceQuery::DoAfterUpdated()
{
    auto *query = As<TSQLFromQuery>(DatasourceAST());
    TnvSubQuery *subQuery = FSubQuery.get();
    TnvQueryBuilderModel *queryBuilder = QueryBuilder();
    // Columns are bound through the dialect: without one the derived table
    // keeps the columns it had.
    if (!FLoading && !IsDestroying() && query && subQuery && queryBuilder && query->Query &&
        queryBuilder->SyntaxProvider()) {
        TOwned<TastNodeBase> tree = subQuery->GetResultAST();
        if (tree && tree->Is<TSQLSubSelectStatement>()) {
            // The derived table's columns come from its SELECT as it now is:
            // the node is bound with that SELECT in place of its proxy.
            TOwned<TSQLSubSelectStatement> proxy = query->Query.release();
            // The node owns the built SELECT only while binding. The scope guard puts the proxy
            // back and drops the SELECT, even if binding throws.
            query->Query.reset(TOwned<TSQLSubSelectStatement>(static_cast<TSQLSubSelectStatement *>(tree.release())));
            TnvScopeExit restore([&] {
                TOwned<TSQLSubSelectStatement> bound = query->Query.release();
                query->Query.reset(std::move(proxy));
            });
            TastNodeRefList withItems, fromSources;
            GatherPrepareAndFixupContext(withItems, fromSources, false);
            query->PrepareAndFixupRecursive(withItems, fromSources, queryBuilder->MetadataContainer());
            if (InvDatasourceControl *box = GetIDSControl()) {
                box->ReloadFieldsList();
                box->SetOptimalHeight();
            }
            // The marks are refreshed against the columns just bound.
            UpdateChecks();
        }
        DestroyCachedResultASTs();
    }
    // The base update runs last, so the caption reflects the refreshed fields and marks.
    TnvDatasource::DoAfterUpdated();
}

TnvMenuItemData *TnvDataSourceQuery::GetPopupMenu()
{
    TnvQueryBuilderModel *qb = QueryBuilder();
    if (!qb)
        return nullptr;
    qb->PopupMenuClear();
    // The derived table's menu adds its own entry first, then the items shared by all data
    // sources.
    qb->PopupMenuAddItem(nullptr, nvQBMessage(nvQBSwitchToDerivedTable), 0, true, false, false,
                         TNotifyEvent::Bind<&TnvDataSourceQuery::SwitchToDerivedTableEvent>(this), this);
    AddPopupMenuItems();
    qb->PopupMenuCompleted();
    return qb->PopupMenu();
}

void TnvDataSourceQuery::SwitchToDerivedTableEvent(TObject *)
{
    // The switch needs both a subquery and a query builder, and otherwise does nothing.
    if (TnvSubQuery *subQuery = FSubQuery.get(); subQuery && QueryBuilder())
        QueryBuilder()->SetCurrentSubquery(subQuery);
}

} // namespace nvqb
