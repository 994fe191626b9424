// What the user adds to one union part: data sources of every kind, links
// between them, the place of a new box, and the diagram's menu.
#include "builder/model/ControlInterfaces.h"
#include "builder/model/Datasource.h"
#include "builder/model/DatasourceGroup.h"
#include "builder/model/Link.h"
#include "builder/model/MenuItemData.h"
#include "builder/model/QueryBuilderModel.h"
#include "builder/model/ScopeExit.h"
#include "builder/model/SelectList.h"
#include "builder/model/SubQuery.h"
#include "builder/model/UnionSubQuery.h"
#include "classlib/Assert.h"
#include "classlib/Exceptions.h"
#include "sqlmodel/ModelMessages.h"
#include "sqlmodel/metadata/MetadataContainer.h"
#include "sqlmodel/metadata/MetadataObjects.h"
#include "sqlmodel/metadata/MetadataRelations.h"
#include "sqlmodel/sql/SQLExpressions.h"
#include "sqlmodel/sql/SQLFromClause.h"
#include "sqlmodel/sql/SQLStatements.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <algorithm>
#include <climits>

namespace nvqb {

namespace {
constexpr int FirstColumnX = 10;
constexpr int FirstRowY = 10;
constexpr int ColumnGap = 60;
constexpr int RowGap = 20;
// Used when neither the page, its diagram nor the query builder reports a width.
constexpr int FallbackDiagramWidth = 800;
// Widths below this are treated as NarrowDiagramReplacement: a reported 250 becomes 500.
constexpr int NarrowDiagramWidth = 300;
constexpr int NarrowDiagramReplacement = 500;

// The width of a widget seen only as a QObject (the model links no widget
// library): its "width" property; -1 when there is no such object.
int WidthOf(QObject *object)
{
    // A missing object or a missing "width" property gives -1, so the caller tries the next
    // candidate; a real width of 0 is kept and later becomes 500.
    if (!object)
        return -1;
    const QVariant width = object->property("width");
    return width.isValid() ? width.toInt() : -1;
}

// A column reference to the field, bound to the data source's FROM source,
// so that it prints with that source's alias or name as prefix.
TOwned<TSQLExpressionItem> FieldOf(TnvBaseSyntaxProvider *provider, TnvDatasource *datasource,
                                   const TSQLQualifiedName *field)
{
    // The column carries the field's name and is bound to the data source's FROM node.
    auto column = Create<TSQLObjectColumn>(provider);
    column->AddName(field);
    column->SetDatasource(datasource->DatasourceAST());
    auto expression = Create<TSQLExpressionColumn>(provider);
    expression->Column.reset(std::move(column));
    return expression;
}
} // namespace

TnvBaseSyntaxProvider *TnvUnionSubQuery::RequireSyntaxProvider() const
{
    TnvBaseSyntaxProvider *provider = QueryBuilder() ? QueryBuilder()->SyntaxProvider() : nullptr;
    // Throwing here also guarantees a non-null QueryBuilder to every caller that passed this
    // check.
    if (!provider)
        throw Exception(nvQBMessage(nvQBNoSyntaxProvider));
    return provider;
}

// ---------------------------------------------------------------------------
// Data sources

template <class T> T *TnvUnionSubQuery::AddDatasource(TOwned<TSQLFromSource> source, const QPoint &point)
{
    TnvDatasourceGroup *group = FFromGroup;
    Assert(group != nullptr, "nvQBBase", "A data source added to a union part without a FROM group");
    // The name is checked before the node exists, so the new source is not compared with itself; a
    // taken name gets a numbered alias.
    MakeNameFree(source.get());
    T *datasource = nullptr;
    {
        // The bracket closes before controls are made, so the controls see the finished node.
        auto bracket = UpdateBracket(group);
        datasource = NewModelNode<T>(group, group, QueryBuilder());
        try {
            datasource->LoadFromAST(std::move(source));
            datasource->RefreshMetadata();
            datasource->SetLeft(point.x());
            datasource->SetTop(point.y());
            // Names in the select list that nothing matched before may now bind to the new source.
            FSelectList->BindUnboundNames();
            // The join tree takes the new item in as reading the text back
            // would: one more item may lay out the others otherwise.
            group->NotifyReorderNeeded();
        } catch (...) {
            // A failed load frees the half-made node and rethrows, leaving the FROM group as it
            // was.
            TObject::Free(datasource);
            throw;
        }
    }
    // A box made at (0, 0) with no size finds its own place (FindPos).
    if (datasource->CanCreateControls())
        datasource->CreateControl();
    return datasource;
}

TnvDataSourceObject *TnvUnionSubQuery::AddObject(const QString &name, const QString &alias)
{
    // The point (0, 0) tells the new box to find its own place.
    return AddObjectAt(name, QPoint(0, 0), alias);
}

TnvDataSourceObject *TnvUnionSubQuery::AddObjectAt(const QString &name, const QPoint &point, const QString &alias)
{
    TnvBaseSyntaxProvider *provider = RequireSyntaxProvider();
    return AddDatasource<TnvDataSourceObject>(provider->CreateSQLFromObject(name, alias), point);
}

TnvDataSourceObject *TnvUnionSubQuery::AddObject(const TSQLQualifiedName *name, const TastTokenIdentifier *alias)
{
    return AddObjectAt(name, QPoint(0, 0), alias);
}

TnvDataSourceObject *TnvUnionSubQuery::AddObjectAt(const TSQLQualifiedName *name, const QPoint &point,
                                                   const TastTokenIdentifier *alias)
{
    TnvBaseSyntaxProvider *provider = RequireSyntaxProvider();
    // An empty qualified name is refused before any node is built.
    if (IsQualifiedNameEmpty(name))
        throw Exception(nvQBMessage(nvQBBadObjectName));
    return AddDatasource<TnvDataSourceObject>(provider->CreateSQLFromObject(name, alias), point);
}

TnvDataSourceObject *TnvUnionSubQuery::AddObjectWithFK(const QString &name, const QString &alias)
{
    return AddObjectWithFKAt(name, QPoint(0, 0), alias);
}

TnvDataSourceObject *TnvUnionSubQuery::AddObjectWithFKAt(const QString &name, const QPoint &point,
                                                         const QString &alias)
{
    // Links are added only after the box exists; the count of links is not returned.
    TnvDataSourceObject *datasource = AddObjectAt(name, point, alias);
    AddFKLinksForObject(datasource);
    return datasource;
}

TnvDataSourceObject *TnvUnionSubQuery::AddObjectWithFK(const TSQLQualifiedName *name,
                                                       const TastTokenIdentifier *alias)
{
    return AddObjectWithFKAt(name, QPoint(0, 0), alias);
}

TnvDataSourceObject *TnvUnionSubQuery::AddObjectWithFKAt(const TSQLQualifiedName *name, const QPoint &point,
                                                         const TastTokenIdentifier *alias)
{
    TnvDataSourceObject *datasource = AddObjectAt(name, point, alias);
    AddFKLinksForObject(datasource);
    return datasource;
}

TnvDatasource *TnvUnionSubQuery::AddStoredProc(const QString &name, const QString &alias)
{
    return AddStoredProcAt(name, QPoint(0, 0), alias);
}

TnvDatasource *TnvUnionSubQuery::AddStoredProcAt(const QString &name, const QPoint &point, const QString &alias)
{
    TnvBaseSyntaxProvider *provider = RequireSyntaxProvider();
    // A name that does not parse raises the same message as an empty one.
    TOwned<TSQLQualifiedName> parsed = provider->ParseQualifiedNameQuoteIfNeed(name);
    if (!parsed)
        throw Exception(nvQBMessage(nvQBBadObjectName));
    return AddStoredProcAt(parsed.get(), point, alias);
}

TnvDatasource *TnvUnionSubQuery::AddStoredProc(const TSQLQualifiedName *name, const QString &alias)
{
    return AddStoredProcAt(name, QPoint(0, 0), alias);
}

// The point is unused: the expression goes through AddFromExpression, which places the box itself.
TnvDatasource *TnvUnionSubQuery::AddStoredProcAt(const TSQLQualifiedName *name, const QPoint &, const QString &alias)
{
    RequireSyntaxProvider();
    if (IsQualifiedNameEmpty(name))
        throw Exception(nvQBMessage(nvQBBadObjectName));
    QString expression;
    // Returns nil when the dialog reports no expression; QueryBuilder is non-null here because
    // RequireSyntaxProvider did not throw.
    if (!QueryBuilder()->GetControlFactory()->ShowProcedureParamsDialog(name->GetQualifiedName(), expression))
        return nullptr;
    return AddFromExpression(expression, alias);
}

TnvDatasource *TnvUnionSubQuery::AddFromExpression(const QString &text, const QString &alias)
{
    return AddFromExpressionAt(text, QPoint(0, 0), alias);
}

TnvDatasource *TnvUnionSubQuery::AddFromExpressionAt(const QString &text, const QPoint &, const QString &alias)
{
    TnvBaseSyntaxProvider *provider = RequireSyntaxProvider();
    // A text that does not parse raises the parser's error, which names the
    // unexpected token.
    TOwned<TSQLFromSource> source = provider->ParseDatasource(text);
    // A null parse result raises a generic bad-expression message.
    if (!source)
        throw Exception(nvQBMessage(nvQBBadFromObjectExpression));
    TOwned<TastTokenIdentifier> aliasId;
    // An empty alias adds none; any other alias must parse as an identifier or raise.
    if (!alias.isEmpty())
        aliasId = provider->ParseIdentifierQuoteIfNeedOrRaise(alias);
    // Passes (0, 0) whatever point was given, so the box places itself.
    return AddFromExpressionAt(std::move(source), QPoint(0, 0), aliasId.get());
}

TnvDatasource *TnvUnionSubQuery::AddFromExpressionAt(TOwned<TSQLFromSource> source, const QPoint &point,
                                                     const TastTokenIdentifier *alias)
{
    TnvBaseSyntaxProvider *provider = RequireSyntaxProvider();
    if (!source)
        throw Exception(nvQBMessage(nvQBBadFromObjectExpression));
    // A given alias replaces any alias the source has, making the alias node when it is missing.
    // The identifier is cloned, so the caller keeps its own.
    if (alias) {
        if (!source->Alias)
            source->Alias.reset(Create<TSQLAliasObjectAlias>(provider));
        source->Alias->Identifier.reset(CloneAs<TastTokenIdentifier>(alias));
    }
    return AddDatasource<TnvDatasource>(std::move(source), point);
}

TnvDataSourceQuery *TnvUnionSubQuery::AddDerivedTable()
{
    TnvBaseSyntaxProvider *provider = RequireSyntaxProvider();
    TnvDatasourceGroup *group = FFromGroup;
    Assert(group != nullptr, "nvQBBase", "A derived table added to a union part without a FROM group");
    // Builds an empty select block (empty select items and FROM clause) inside a sub-select
    // statement, wrapped in a FROM query.
    auto select = Create<TSQLSubQuerySelectExpression>(provider);
    select->SelectItems.reset(Create<TSQLSelectItems>(provider));
    select->FromClause.reset(Create<TSQLFromClause>(provider));
    auto statement = Create<TSQLSubSelectStatement>(provider);
    statement->Add(std::move(select));
    auto source = Create<TSQLFromQuery>(provider);
    source->Query.reset(std::move(statement));
    auto alias = Create<TSQLAliasObjectAlias>(provider);
    // With Query1 taken, the alias is Query2. The alias is already free, so MakeNameFree is not
    // needed.
    alias->Identifier.reset(Create<TastTokenIdentifier>(provider, FreeDatasourceName(QStringLiteral("Query")), false));
    source->Alias.reset(std::move(alias));
    TnvDataSourceQuery *datasource = nullptr;
    {
        auto bracket = UpdateBracket(group);
        datasource = NewModelNode<TnvDataSourceQuery>(group, group, QueryBuilder());
        try {
            datasource->LoadFromAST(std::move(source));
        } catch (...) {
            // A failed load frees the node and rethrows.
            TObject::Free(datasource);
            throw;
        }
    }
    // Unlike AddDatasource, controls are made here only when the group already has its own
    // controls.
    if (group->ControlsCreated() && datasource->CanCreateControls())
        datasource->CreateControl();
    return datasource;
}

// ---------------------------------------------------------------------------
// Names

const TastTokenIdentifier *TnvUnionSubQuery::ShownName(const TSQLFromSource *source)
{
    if (!source)
        return nullptr;
    // An alias with an empty identifier is skipped in favour of the object's name.
    if (source->Alias && source->Alias->Identifier && !source->Alias->Identifier->IsEmpty())
        return source->Alias->Identifier.get();
    // Takes the item at index 0 of the object's name; a source that is neither aliased nor a named
    // object has no shown name.
    if (const auto *object = As<TSQLFromObject>(source); object && !IsQualifiedNameEmpty(object->ObjectName.get()))
        return As<TastTokenIdentifier>(object->ObjectName->GetItems(0));
    return nullptr;
}

bool TnvUnionSubQuery::IsDatasourceNameTaken(const TastTokenIdentifier *name, const TnvDatasource *except) const
{
    const TnvBaseSyntaxProvider *provider = SyntaxProvider();
    // Without a name, a provider or a FROM group, nothing counts as taken.
    if (!name || !provider || !FFromGroup)
        return false;
    const TSQLFromSource *own = except ? except->DatasourceAST() : nullptr;
    TastNodeRefList sources;
    FFromGroup->GetFromSources(sources);
    for (TastNodeBase *node : std::as_const(sources)) {
        // The source of Except is skipped, so a data source does not collide with its own name.
        if (node == own)
            continue;
        const TastTokenIdentifier *shown = ShownName(As<TSQLFromSource>(node));
        // Names are compared by the dialect's identifier comparison, not as plain strings.
        if (shown && provider->CompareIdentifiers(shown, name) == 0)
            return true;
    }
    return false;
}

QString TnvUnionSubQuery::FreeDatasourceName(const QString &text, int first, const TnvDatasource *except) const
{
    TnvBaseSyntaxProvider *provider = SyntaxProvider();
    // Counts upward from First until a name is free: with b1 and b2 taken and First 1, it returns
    // b3. The loop ends because only finitely many sources can hold names.
    for (int n = first;; ++n) {
        const QString name = text + QString::number(n);
        const TOwned<TastTokenIdentifier> candidate = Create<TastTokenIdentifier>(provider, name, false);
        if (!IsDatasourceNameTaken(candidate.get(), except))
            return name;
    }
}

void TnvUnionSubQuery::MakeNameFree(TSQLFromSource *source) const
{
    const TastTokenIdentifier *name = ShownName(source);
    // A source with no shown name, or with a free one, keeps its name unchanged.
    if (!name || !IsDatasourceNameTaken(name))
        return;
    TnvBaseSyntaxProvider *provider = source->SyntaxProvider();
    // A new "b" next to an existing "b" gets the alias b1, or the next free number.
    const QString alias = FreeDatasourceName(name->Text());
    if (!source->Alias)
        source->Alias.reset(Create<TSQLAliasObjectAlias>(provider));
    source->Alias->Identifier.reset(Create<TastTokenIdentifier>(provider, alias, false));
}

// ---------------------------------------------------------------------------
// Links

TnvLink *TnvUnionSubQuery::AddLink(TnvDatasource *leftDatasource, const QString &leftField,
                                   TnvDatasource *rightDatasource, const QString &rightField)
{
    TnvBaseSyntaxProvider *provider = RequireSyntaxProvider();
    // A field that does not parse raises a message that names its text.
    auto parse = [provider](const QString &text) {
        TOwned<TSQLQualifiedName> name = provider->ParseQualifiedNameQuoteIfNeed(text);
        if (!name)
            throw Exception(nvQBFormatMessage(nvQBBadFieldName, {text}));
        return name;
    };
    TOwned<TSQLQualifiedName> left = parse(leftField);
    TOwned<TSQLQualifiedName> right = parse(rightField);
    return AddLink(leftDatasource, left.get(), rightDatasource, right.get());
}

TnvLink *TnvUnionSubQuery::AddLink(TnvDatasource *leftDatasource, const TSQLQualifiedName *leftField,
                                   TnvDatasource *rightDatasource, const TSQLQualifiedName *rightField)
{
    TnvBaseSyntaxProvider *provider = RequireSyntaxProvider();
    // A link needs two distinct data sources of this part, both with FROM nodes.
    Assert(leftDatasource && rightDatasource && leftDatasource->DatasourceAST() && rightDatasource->DatasourceAST(),
           "nvQBBase", "A link added without both of its data sources");
    Assert(leftDatasource->UnionSubQuery() == this && rightDatasource->UnionSubQuery() == this, "nvQBBase",
           "A link added between data sources of another union part");
    Assert(leftDatasource != rightDatasource, "nvQBBase", "A link added between fields of one data source");
    // An empty field name raises the bad-field message with empty text.
    if (IsQualifiedNameEmpty(leftField))
        throw Exception(nvQBFormatMessage(nvQBBadFieldName, {QString()}));
    if (IsQualifiedNameEmpty(rightField))
        throw Exception(nvQBFormatMessage(nvQBBadFieldName, {QString()}));
    TOwned<TSQLExpressionItem> expression = Create<TSQLExpressionOperatorBinary>(
        provider, FieldOf(provider, leftDatasource, leftField), QStringLiteral("="),
        FieldOf(provider, rightDatasource, rightField));
    // The link goes into ON when the part writes ANSI joins, and into WHERE otherwise.
    TnvLink *link = FFromGroup->AddLinkAST(nullptr, std::move(expression), FANSIJoins ? lpFrom : lpWhere, true);
    // Controls are made only when the link has none yet, and the line is aligned right away.
    if (!link->ControlsCreated() && link->CanCreateControls())
        link->CreateControl();
    if (InvLinkControl *line = link->GetILinkControl())
        line->AlignLink();
    return link;
}

int TnvUnionSubQuery::AddFKLinksForPair(TnvDataSourceObject *left, TnvDataSourceObject *right)
{
    TnvBaseSyntaxProvider *provider = RequireSyntaxProvider();
    TnvMetadataContainer *container = QueryBuilder()->MetadataContainer();
    const TSQLDatabaseObject *leftName = left->GetDatabaseObject();
    const TSQLDatabaseObject *rightName = right->GetDatabaseObject();
    // Without metadata or with an unnamed object there is nothing to match, so the result is 0.
    if (!container || IsQualifiedNameEmpty(leftName) || IsQualifiedNameEmpty(rightName))
        return 0;
    const TnvMetadataObject *object = container->FindObjectByFullName(leftName);
    const TnvMetadataRelationsList *relations = object ? object->GetRelations() : nullptr;
    if (!relations)
        return 0;
    int count = 0;
    // Only relations of the left object whose child is the right object count.
    for (qsizetype i = 0; i < relations->Count(); ++i) {
        const TnvMetadataRelation *relation = relations->Items(i);
        if (!provider->IsQualifiedNamesEqual(relation->ChildFullName(), rightName))
            continue;
        // Each matching relation counts 1, plus 1 for each link: one relation with two key pairs
        // gives 3.
        ++count;
        const TnvMetadataFieldNamesList *keys = relation->KeyFields();
        const TnvMetadataFieldNamesList *children = relation->ChildFields();
        // Unequal key and child lists pair up only as far as the shorter one.
        const qsizetype pairs = keys && children ? qMin(keys->Count(), children->Count()) : 0;
        for (qsizetype j = 0; j < pairs; ++j) {
            AddLink(left, keys->Items(j), right, children->Items(j));
            ++count;
        }
    }
    return count;
}

int TnvUnionSubQuery::AddFKLinksForObject(TnvDatasource *datasource)
{
    auto *object = As<TnvDataSourceObject>(datasource);
    // Only database-object sources have foreign keys; any other source gives 0.
    if (!object || !FFromGroup)
        return 0;
    RequireSyntaxProvider();
    // The bracket spans every link added, so they land as one update.
    auto bracket = UpdateBracket(object);
    QList<TnvDatasourceBase *> others;
    FFromGroup->GetDatasourceByClass(TnvDataSourceObject::StaticClassType(), others);
    others.removeAll(object);
    int count = 0;
    // The first pass links keys of the new object to the others; the second links keys of the
    // others to it.
    for (TnvDatasourceBase *other : std::as_const(others))
        count += AddFKLinksForPair(object, static_cast<TnvDataSourceObject *>(other));
    for (TnvDatasourceBase *other : std::as_const(others))
        count += AddFKLinksForPair(static_cast<TnvDataSourceObject *>(other), object);
    return count;
}

TnvLink *TnvUnionSubQuery::FindLink(const TnvDatasource *leftDatasource, const TSQLQualifiedName *leftField,
                                    const TnvDatasource *rightDatasource, const TSQLQualifiedName *rightField) const
{
    return FFromGroup ? FFromGroup->FindLink(leftDatasource, leftField, rightDatasource, rightField) : nullptr;
}

void TnvUnionSubQuery::FindTablesByDBName(const TSQLQualifiedName *name, QList<TnvDatasourceBase *> &list)
{
    // The list is emptied first, so a part without a FROM group reports nothing.
    list.clear();
    if (FFromGroup)
        FFromGroup->FindTablesByDBName(name, list);
}

// ---------------------------------------------------------------------------
// Placing a new box

int TnvUnionSubQuery::DiagramWidth()
{
    // The diagram of the page, else the page, else the query builder: the
    // first of them that exists.
    int width = -1;
    if (TnvModelControl *page = GetUnionPage()) {
        if (auto *pageControl = dynamic_cast<InvUnionSubQueryControl *>(page))
            width = WidthOf(pageControl->GetDatasourcesParent());
        if (width < 0)
            width = WidthOf(dynamic_cast<QObject *>(page));
    }
    if (width < 0)
        width = WidthOf(dynamic_cast<QObject *>(QueryBuilder()));
    if (width < 0)
        width = FallbackDiagramWidth;
    // With no reported width this gives 800; a reported 250 becomes 500.
    return width < NarrowDiagramWidth ? NarrowDiagramReplacement : width;
}

void TnvUnionSubQuery::FindPos(TnvDatasource *datasource, QPoint &point)
{
    const TnvQueryBuilderModel *qb = QueryBuilder();
    const qint64 width = DiagramWidth();
    // A step below 1 would never leave the first column.
    const qint64 step = qMax<qint64>(1, qint64(qb ? qb->DefaultTableWidth() : 80) + ColumnGap);
    // Grid snapping applies only when the query builder asks for it; a negative grid size counts
    // as 0.
    const qint64 grid = qb && qb->SnapToGrid() ? qMax(0, qb->GridSize()) : 0;
    QList<TnvDatasource *> boxes;
    if (FFromGroup)
        FFromGroup->GetDatasources(boxes);
    // The height of the first box at each corner: the search below asks for
    // the box at a corner once per row of each column, so a diagram filled
    // box by box costs a look-up there, not a pass over every box. While the
    // part makes its controls, each box made is read once and its corner
    // kept; the others are read each time (a box yet to be made may still
    // move).
    using TCorners = QHash<QPair<qint64, qint64>, QPair<qsizetype, qint64>>;
    TCorners corners;
    // At each corner, the box earliest in the data-source list wins, since a later box replaces
    // the entry only when its position is lower.
    auto file = [](TCorners &into, const QRect &rect, qsizetype position) {
        const QPair<qint64, qint64> corner(rect.left(), rect.top());
        const auto found = into.constFind(corner);
        if (found == into.cend() || found->first > position)
            into.insert(corner, {position, rect.height()});
    };
    // While controls are being made, a box's kept rectangle is used in place of its current
    // bounds.
    auto boundsOf = [this](TnvDatasource *box) {
        if (FPlacedBoxes)
            if (const auto known = FPlacedBoxes->Known.constFind(box); known != FPlacedBoxes->Known.cend())
                return *known;
        return box->GetBounds();
    };
    qsizetype others = 0;
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        TnvDatasource *box = boxes[i];
        if (box == datasource)
            continue;
        ++others;
        // Boxes that already have a control are read once per CreateControl and kept; boxes
        // without one are read again on every call.
        if (FPlacedBoxes && box->GetDSControl()) {
            if (!FPlacedBoxes->Known.contains(box)) {
                const QRect rect = box->GetBounds();
                FPlacedBoxes->Known.insert(box, rect);
                file(FPlacedBoxes->Corners, rect, i);
            }
            continue;
        }
        file(corners, box->GetBounds(), i);
    }
    // When both tables hold a box at this corner, the height comes from the one earlier in the
    // list.
    auto heightAt = [&](qint64 x, qint64 y, qint64 &height) {
        const QPair<qint64, qint64> corner(x, y);
        const auto here = corners.constFind(corner);
        const TCorners::const_iterator kept =
            FPlacedBoxes ? FPlacedBoxes->Corners.constFind(corner) : TCorners::const_iterator();
        const bool inKept = FPlacedBoxes && kept != FPlacedBoxes->Corners.cend();
        if (here == corners.cend() && !inKept)
            return false;
        height = here == corners.cend() || (inKept && kept->first < here->first) ? kept->second : here->second;
        return true;
    };
    // With no data source, the box width is taken as 0.
    const qint64 boxWidth = datasource ? datasource->GetWidth() : 0;

    qint64 bestX = INT_MAX, bestY = INT_MAX;
    // A column is tried only when the box ends left of the diagram's width. Width 800, step 140
    // and box width 100 give the columns 10, 150, 290, 430 and 570.
    for (qint64 x = FirstColumnX; x + boxWidth < width; x += step) {
        qint64 y = FirstRowY;
        // Walks down the column while a box's top-left corner stands exactly at (x, y). A box at
        // (10, 10) of height 50 sends the walk to y = 80; with a grid of 16, a 40-high box gives
        // 70, which snaps to 64.
        for (;;) {
            qint64 height = 0;
            if (!heightAt(x, y, height))
                break;
            qint64 next = y + height + RowGap;
            if (grid > 0)
                next = next / grid * grid;
            // Rounding down to a coarse grid (or a box of no height) could
            // bring the search back to the row it stands on; it goes on at
            // the next row below instead, so every box is passed at most once.
            if (next <= y)
                next = grid > 0 ? (y / grid + 1) * grid : y + 1;
            // With a grid of 100, y = 10 and a height of 50, next rounds to 0, so the walk goes on
            // at 100 instead.
            y = next;
        }
        // The strict comparison keeps the leftmost column on ties. An empty second column (y = 10)
        // beats the first column at y = 80.
        if (y < bestY) {
            bestX = x;
            bestY = y;
        }
    }
    // No column fits when even 10 plus the box width reaches the diagram's width.
    if (bestX == INT_MAX) {
        // Not even the first column is wide enough: the box goes to the left
        // edge below every other box.
        bestX = FirstColumnX;
        bestY = FirstRowY;
        if (others > 0) {
            // The lowest edge over all the other boxes: tops of 10 and 100 with heights 50 and 70
            // give 170, so y = 190, which a grid of 16 rounds up to 192.
            qint64 bottom = LLONG_MIN;
            for (TnvDatasource *box : std::as_const(boxes))
                if (box != datasource) {
                    const QRect rect = boundsOf(box);
                    bottom = qMax(bottom, qint64(rect.top()) + rect.height());
                }
            bestY = bottom + RowGap;
            // Snapping truncates: a box on the next grid line stays below.
            if (grid > 0)
                bestY = bestY >= 0 ? (bestY + grid - 1) / grid * grid : bestY / grid * grid;
        }
    }
    // The 64-bit values are clamped into int range for the QPoint.
    point = QPoint(int(std::min<qint64>(bestX, INT_MAX)), int(std::clamp<qint64>(bestY, INT_MIN, INT_MAX)));
}

// ---------------------------------------------------------------------------
// The diagram's menu

TnvMenuItemData *TnvUnionSubQuery::GetPopupMenuWA()
{
    TnvQueryBuilderModel *qb = QueryBuilder();
    if (!qb)
        return nullptr;
    const TnvBaseSyntaxProvider *provider = qb->SyntaxProvider();
    const TnvSubQuery *statement = GetRootQuery();
    const bool main = statement && statement->GetIsMainQuery();
    // Derived tables are checked against the main statement's flag or the sub-query's flag, as for
    // the union items.
    const bool canDerive =
        provider && (main ? provider->IsSupportDerivedTables() : provider->IsSupportSubQueryDerivedTables());
    // Edit is enabled only when the dialect has a properties form for this part.
    const bool canEdit = provider && provider->GetEditPropsFormClass(this) != nullptr;
    qb->PopupMenuClear();
    qb->PopupMenuAddItem(nullptr, nvQBMessage(nvAddObject), 0, true, false, false,
                         TNotifyEvent::Bind<&TnvUnionSubQuery::AddObjectEvent>(this), this);
    qb->PopupMenuAddItem(nullptr, nvQBMessage(nvAddSubQuery), 0, canDerive, false, false,
                         TNotifyEvent::Bind<&TnvUnionSubQuery::AddDerivedTableEvent>(this), this);
    // The Union item has no handler; it only holds the union items made under it.
    TnvMenuItemData *unionMenu =
        qb->PopupMenuAddItem(nullptr, nvQBMessage(nvUnionSubMenu), 0, true, false, false, nullptr, this);
    CreateUnionPopupMenu(unionMenu);
    qb->PopupMenuAddItem(nullptr, nvQBMessage(nvQBEdit), 0, canEdit, false, true,
                         TNotifyEvent::Bind<&TnvUnionSubQuery::EditPropsEvent>(this), this);
    qb->PopupMenuCompleted();
    return qb->PopupMenu();
}

void TnvUnionSubQuery::AddObjectEvent(TObject *)
{
    // Opens the query builder's add-object form; any object added comes through it, not through
    // this handler.
    if (TnvQueryBuilderModel *qb = QueryBuilder())
        qb->ShowAddObjectForm();
}

void TnvUnionSubQuery::AddDerivedTableEvent(TObject *) { AddDerivedTable(); }

} // namespace nvqb
