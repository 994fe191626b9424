/*
 * The central model of the query builder. It owns the query tree, the metadata container and
 * filter, the tree and dialog options, the query statistics, the parameters and the popup menu,
 * and it ties them to one syntax provider and one metadata provider. SQL text is parsed and
 * prepared into a pending statement, which is loaded into the query either at once or from a
 * posted Qt event, so several quick assignments load only once. Edits to the query reach
 * SQLUpdated, which marks the result statement stale and, when SQL-text components are linked,
 * rebuilds it with its statistics and parameters and then tells each component. The model finishes
 * building itself lazily in EnsureConstructed on first use, and DestroyModel tears it down once,
 * freeing what depends on a part before that part.
 */
#include "builder/model/QueryBuilderModel.h"
#include "builder/model/BusyCursor.h"
#include "builder/model/ControlInterfaces.h"
#include "builder/model/ErrorReport.h"
#include "builder/model/FirstFailure.h"
#include "builder/model/LinkPainter.h"
#include "builder/model/Layout.h"
#include "builder/model/MenuItemData.h"
#include "builder/model/Parameters.h"
#include "builder/model/Query.h"
#include "builder/model/QueryStatistics.h"
#include "builder/model/SQLTextBuilder.h"
#include "builder/model/ScopeExit.h"
#include "builder/model/UnionSubQuery.h"
#include "classlib/Assert.h"
#include "sqlmodel/ModelMessages.h"
#include "sqlmodel/QueryBuilderError.h"
#include "sqlmodel/metadata/MetadataContainer.h"
#include "sqlmodel/metadata/MetadataFilter.h"
#include "sqlmodel/metadata/MetadataObjects.h"
#include "sqlmodel/parse/SQLError.h"
#include "sqlmodel/providers/MetadataProvider.h"
#include "sqlmodel/sql/QualifiedName.h"
#include "sqlmodel/sql/SQLFromClause.h"
#include "sqlmodel/sql/SQLSelectItems.h"
#include "sqlmodel/sql/SQLStatements.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <algorithm>

namespace nvqb {

NV_IMPLEMENT_CLASS(TnvQueryBuilderModel, TComponent)

namespace {

// The event that loads pending SQL, posted to the model's own receiver so
// that the text assigned last before the event loop runs is the one loaded.
QEvent::Type SQLLoadEventType()
{
    // The event id is registered on the first call only, and the static keeps every later call
    // returning that same type, so the posted event and the receiver's check agree.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Turns the posted load event into a call of SetSQLMsg on the model. The model creates this
// receiver in its constructor and deletes it in DestroyModel.
class TnvSQLLoadReceiver : public QObject {
public:
    explicit TnvSQLLoadReceiver(TnvQueryBuilderModel *model) : FModel(model) {}
    // Events of other types go to QObject. The load event is always consumed, so it returns true
    // even when loading failed.
    bool event(QEvent *event) override
    {
        if (event->type() != SQLLoadEventType())
            return QObject::event(event);
        // Nothing raised while loading may cross the event loop.
        nvQBCatchAll([this] { FModel->SetSQLMsg(); });
        return true;
    }

private:
    TnvQueryBuilderModel *FModel;
};

} // namespace

// Every owned part is created here except the query. EnsureConstructed creates the query later,
// once the model is fully built or first used.
TnvQueryBuilderModel::TnvQueryBuilderModel(TComponent *owner)
    : TComponent(owner), FMetadataContainer(Create<TnvMetadataContainer>(nullptr)),
      FMetadataFilter(Create<TnvMetadataFilter>(nullptr)),
      FAddObjectFormOptions(Create<TnvAddObjectFormOptions>()), FTreeOptions(Create<TnvTreeOptions>()),
      FTreeOptionsMetadata(Create<TnvMetadataTreeOptions>()), FPopupMenu(Create<TnvMenuItemData>()),
      FQueryStatistics(Create<TnvQueryStatistics>(nullptr)), FParameters(Create<TnvParametersList>())
{
    // The container asks the model whether each metadata object is visible.
    // GetMetadataObjectVisible then routes tables, views and procedures to their filter events.
    FMetadataContainer->GetMetadataObjectVisible =
        TnvMetadataObjectVisibleEvent::Bind<&TnvQueryBuilderModel::GetMetadataObjectVisible>(this);
    // A raw pointer that the model owns. DestroyModel deletes it and sets it to null, and
    // PostSQLLoad then refuses to post.
    FSQLLoadReceiver = new TnvSQLLoadReceiver(this);
    // Either tree's options change what the panels show.
    FTreeOptions->RegisterUpdateNotification(TNotifyEvent::Bind<&TnvQueryBuilderModel::TreeOptionsUpdated>(this));
    FTreeOptionsMetadata->RegisterUpdateNotification(
        TNotifyEvent::Bind<&TnvQueryBuilderModel::TreeOptionsUpdated>(this));
    // No painter class has an empty name: this is the Access-style painter.
    FLinkPainter = QueryBuilderLinkPainters()->CreateByName(QString(), this);
}

TnvQueryBuilderModel::~TnvQueryBuilderModel()
{
    // Deleted without Free: the model still goes, only the notifications of
    // the overrides of a derived class are lost at this stage.
    DestroyModel();
}

void TnvQueryBuilderModel::AfterConstruction()
{
    TComponent::AfterConstruction();
    // Runs after the framework's own construction steps, so the query is built while any overrides
    // of a derived class are already in place.
    EnsureConstructed();
}

void TnvQueryBuilderModel::EnsureConstructed() const
{
    // Returns at once when the model is already built, is being torn down, or was torn down. That
    // keeps the call cheap from every entry point, and a destroyed model is never rebuilt.
    if (FModelConstructed || FModelDestroyed || IsDestroying())
        return;
    // A model made as a plain C++ object completes itself here, from a
    // member called on it, so a const one changes too.
    auto *self = const_cast<TnvQueryBuilderModel *>(this);
    // Set first: the nodes made below reach the model's members.
    self->FModelConstructed = true;
    // The root query node is created through the model and owned by FQuery. Its creation can reach
    // back into the model, which is why the flag above is already set.
    self->FQuery.reset(TnvQueryBuilderControlOwner::NewModelNode<TnvQuery>(self));
    // Holds the model in an update bracket for the rest of this function, so the empty load and
    // the added union member are filled in as one update.
    auto bracket = UpdateBracket(self);
    // An empty select statement gives the query a tree to start from, read under the current
    // syntax provider, which may still be null.
    TOwned<TSQLSelectStatement> empty = Create<TSQLSelectStatement>(FSyntaxProvider);
    FQuery->LoadFromAST(std::move(empty));
    // The root query stays the current subquery until SetCurrentSubquery selects a nested one.
    self->FCurrentSubquery = FQuery.get();
    // Add may return null; in that case no union member is made current.
    if (TnvUnionSubQuery *member = FQuery->Add())
        FQuery->SetCurrentUnionSubquery(member);
}

void TnvQueryBuilderModel::BeforeDestruction()
{
    // BeforeDestruction runs while a derived class still exists, so its notifications are heard
    // here. The destructor's later call then returns at once because FModelDestroyed is set.
    DestroyModel();
    TComponent::BeforeDestruction();
}

void TnvQueryBuilderModel::DestroyModel()
{
    if (FModelDestroyed)
        return;
    // Set before any step below, so that calls made back from the notifications return at the
    // check above. SQLUpdated, AddSQLBuilder and CreateControls also refuse work once it is set.
    FModelDestroyed = true;
    // Marks the component as going, so that later steps see IsDestroying: Clear adds no new
    // member, and Notification does not reselect the root query.
    Destroying();
    // The dialog unhooks itself from the options, which go later.
    FAddObjectForm.reset();
    FPendingTree.reset();
    // Drops a load event still posted together with its receiver.
    delete FSQLLoadReceiver;
    FSQLLoadReceiver = nullptr;
    // The components are told that the model is freed and are dropped from the list before the
    // query is cleared, so none of them is called again.
    DetachSQLBuilders();
    if (FQuery) {
        // The query is emptied and its controls destroyed while it still exists. Because the model
        // is destroying, Clear leaves the query with no member.
        Clear();
        DestroyControls();
    }
    // Going through the setters also removes the free notifications and the subscription, and
    // passes null to the container, statistics, result and query.
    SetSyntaxProvider(nullptr);
    SetMetadataProvider(nullptr);
    // The current subquery may point into the query, so it is dropped before the query is freed.
    FCurrentSubquery = nullptr;
    FQuery.reset();
    FPopupMenu->Clear();
    FLinkPainter.reset();
    // The visibility callback is bound to this model; it is cleared before the container is freed,
    // so nothing calls into a half-destroyed model.
    if (FMetadataContainer)
        FMetadataContainer->GetMetadataObjectVisible = TnvMetadataObjectVisibleEvent();
    FResultStale = false;
    FResultStatement.reset();
    FParameters->Clear();
    // The statistics drop any reference to the result statement that was freed just above.
    FQueryStatistics->ReloadStatistics(nullptr);
    FMetadataContainer.reset();
    FMetadataFilter.reset();
    // Must use the same binding that the constructor registered, and must run before the options
    // it unhooks from are freed.
    FTreeOptions->UnregisterUpdateNotification(TNotifyEvent::Bind<&TnvQueryBuilderModel::TreeOptionsUpdated>(this));
    FTreeOptionsMetadata->UnregisterUpdateNotification(
        TNotifyEvent::Bind<&TnvQueryBuilderModel::TreeOptionsUpdated>(this));
    FTreeOptions.reset();
    FTreeOptionsMetadata.reset();
    FAddObjectFormOptions.reset();
}

// ---------------------------------------------------------------------------
// Providers

void TnvQueryBuilderModel::SetSyntaxProvider(TnvBaseSyntaxProvider *provider)
{
    // Setting the same provider again does nothing, so no subscription is doubled.
    if (provider == FSyntaxProvider)
        return;
    // The query takes the new dialect as one made with Create<> does.
    if (provider)
        EnsureConstructed();
    // The old provider's free notification and subscription are removed, so its later destruction
    // no longer reaches this model.
    if (FSyntaxProvider) {
        RemoveFreeNotification(FSyntaxProvider);
        FSyntaxProvider->UnsubscribeFromNotifications(this);
    }
    FSyntaxProvider = provider;
    if (provider) {
        // FreeNotification makes Notification(opRemove) arrive when the provider is freed. The
        // subscription brings SyntaxProviderDestroying and SyntaxProviderPropsChanged.
        FreeNotification(provider);
        provider->SubscribeForNotifications(this);
    }
    PassSyntaxProvider(provider);
}

// Checks each holder for null, because it also runs from DestroyModel and Notification when some
// parts are already gone.
void TnvQueryBuilderModel::PassSyntaxProvider(TnvBaseSyntaxProvider *provider)
{
    if (FMetadataContainer)
        FMetadataContainer->SetSyntaxProvider(provider);
    SetResultSyntaxProvider(provider);
    // A statement still waiting for its load is read under the new dialect.
    if (FPendingTree)
        FPendingTree->SetSyntaxProvider(provider);
    if (FQuery)
        FQuery->SetSyntaxProvider(provider);
}

// Unlike the syntax provider, the metadata provider is only watched with a free notification;
// there is no subscription.
void TnvQueryBuilderModel::SetMetadataProvider(TnvBaseMetadataProvider *provider)
{
    if (provider == FMetadataProvider)
        return;
    if (FMetadataProvider)
        RemoveFreeNotification(FMetadataProvider);
    FMetadataProvider = provider;
    if (FMetadataContainer)
        FMetadataContainer->SetMetadataProvider(provider);
    if (provider)
        FreeNotification(provider);
}

// Empty hook: no change to a provider's properties needs work in this model.
void TnvQueryBuilderModel::SyntaxProviderPropsChanged(TnvBaseSyntaxProvider *) {}

void TnvQueryBuilderModel::SyntaxProviderDestroying()
{
    // Told from the provider's destruction, where nothing may be raised:
    // what the components' handlers raise on the change is shown instead.
    nvQBCatchAll([this] { SetSyntaxProvider(nullptr); });
}

void TnvQueryBuilderModel::Notification(TComponent *component, TOperation operation)
{
    // Only removals are handled. Each reference is compared on its own, so one freed component
    // clears every field that points to it.
    TComponent::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == FSyntaxProvider) {
        // The provider may be past its own destruction steps here: the
        // reference is dropped without calling it.
        FSyntaxProvider = nullptr;
        nvQBCatchAll([this] { PassSyntaxProvider(nullptr); });
    }
    // A freed SQL-text component is taken out of the list, so SQLUpdated never calls it.
    if (auto *builder = As<TnvBaseSQLBuilder>(component))
        FSQLBuilders.removeAll(builder);
    if (component == FMetadataProvider) {
        FMetadataProvider = nullptr;
        if (FMetadataContainer)
            FMetadataContainer->SetMetadataProvider(nullptr);
    }
    // When the current nested subquery is freed, the root query becomes current again, except
    // while the model itself is going.
    if (component == FCurrentSubquery) {
        FCurrentSubquery = nullptr;
        if (FQuery && !IsDestroying())
            SetCurrentSubquery(FQuery.get());
    }
}

// ---------------------------------------------------------------------------
// Options

void TnvQueryBuilderModel::SetQuoteAllIdentifiers(bool value)
{
    // Quoting, prefix skipping and datasource reordering all end in Clear when changed, which
    // leaves the query empty with one fresh union member. An unchanged value keeps the query.
    if (value == FQuoteAllIdentifiers)
        return;
    FQuoteAllIdentifiers = value;
    Clear();
}

void TnvQueryBuilderModel::SetObjectPrefixSkipping(TnvObjectPrefixSkipping value)
{
    if (value == FObjectPrefixSkipping)
        return;
    FObjectPrefixSkipping = value;
    Clear();
}

void TnvQueryBuilderModel::SetCanReorderDatasources(bool value)
{
    if (value == FCanReorderDatasources)
        return;
    FCanReorderDatasources = value;
    Clear();
}

// Shared setter for visual options. An unchanged value does nothing; a new one is stored and
// pushed to the controls if they exist.
template <class T> void TnvQueryBuilderModel::SetVisual(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    DoUpdateControlParams();
}

void TnvQueryBuilderModel::SetSnapToGrid(bool value) { SetVisual(FSnapToGrid, value); }

// The grid size is kept within 0..100: 150 stores 100 and -5 stores 0, and an equal result after
// clamping updates nothing.
void TnvQueryBuilderModel::SetGridSize(int value) { SetVisual(FGridSize, std::clamp(value, 0, 100)); }

void TnvQueryBuilderModel::SetUnionNavBarPos(TnvUnionNavBarPosition value) { SetVisual(FUnionNavBarPos, value); }

void TnvQueryBuilderModel::SetColumnsPaneVisible(bool value) { SetVisual(FColumnsPaneVisible, value); }

// A negative width is stored as 0, as with the other sizes below that use std::max.
void TnvQueryBuilderModel::SetBorderWidth(int value) { SetVisual(FBorderWidth, std::max(value, 0)); }

void TnvQueryBuilderModel::SetBorderStyle(TnvBorderStyle value) { SetVisual(FBorderStyle, value); }

void TnvQueryBuilderModel::SetBorderColor(const QColor &value) { SetVisual(FBorderColor, value); }

void TnvQueryBuilderModel::SetSplitterHeight(int value) { SetVisual(FSplitterHeight, std::max(value, 0)); }

void TnvQueryBuilderModel::SetTreeSplitterWidth(int value) { SetVisual(FTreeSplitterWidth, std::max(value, 0)); }

void TnvQueryBuilderModel::SetTableColor(const QColor &value) { SetVisual(FTableColor, value); }

void TnvQueryBuilderModel::SetTableFont(const QFont &value) { SetVisual(FTableFont, value); }

void TnvQueryBuilderModel::SetBkImage(const QImage &value)
{
    // Images compare by content; a new image always updates the controls.
    FBkImage = value;
    DoUpdateControlParams();
}

void TnvQueryBuilderModel::SetBkImagePos(TnvBkImagePos value) { SetVisual(FBkImagePos, value); }

void TnvQueryBuilderModel::SetBkImageDarkness(TnvBkImageDarkness value) { SetVisual(FBkImageDarkness, value); }

void TnvQueryBuilderModel::SetBkColor(const QColor &value) { SetVisual(FBkColor, value); }

void TnvQueryBuilderModel::SetTreeFont(const QFont &value) { SetVisual(FTreeFont, value); }

void TnvQueryBuilderModel::SetGridFont(const QFont &value) { SetVisual(FGridFont, value); }

void TnvQueryBuilderModel::SetTabHotTrack(bool value) { SetVisual(FTabHotTrack, value); }

void TnvQueryBuilderModel::SetTabStyle(TnvTabStyle value) { SetVisual(FTabStyle, value); }

void TnvQueryBuilderModel::SetDefColumnsPaneHeight(int value)
{
    // Heights under 60 become 0, and the height is capped at three quarters of the control's
    // height. With ControlHeight 400, a value of 350 becomes 300 and 50 becomes 0. Both the
    // default height and the current height take the result.
    if (value < 60)
        value = 0;
    const int most = ControlHeight() * 6 / 8;
    if (value > most)
        value = most;
    if (value == FDefColumnsPaneHeight)
        return;
    FDefColumnsPaneHeight = value;
    FColumnsPaneHeight = value;
    DoUpdateControlParams();
}

void TnvQueryBuilderModel::SetColumnWidthExpression(int value) { SetVisual(FColumnWidthExpression, std::max(value, 0)); }

void TnvQueryBuilderModel::SetUseTableIcons(bool value) { SetVisual(FUseTableIcons, value); }

void TnvQueryBuilderModel::SetDefaultTableWidth(int value) { SetVisual(FDefaultTableWidth, std::max(value, 0)); }

// Stored without updating the controls, unlike the visual setters.
void TnvQueryBuilderModel::SetMaxTableHeight(int value) { FMaxTableHeight = std::max(value, 0); }

void TnvQueryBuilderModel::TreeOptionsUpdated(TObject *) { DoUpdateControlParams(); }

void TnvQueryBuilderModel::DoUpdateControlParams()
{
    // Until the controls are created there is nothing to refresh; the stored values are read when
    // they are made.
    if (FControlsCreated && FQuery)
        FQuery->DoUpdateContolParams();
}

// ---------------------------------------------------------------------------
// Link painter

void TnvQueryBuilderModel::SetLinkPainter(TnvQueryBuilderLinkPainter *painter)
{
    // Freeing the painter we already hold and keeping it would leave a
    // dangling painter.
    if (painter == FLinkPainter.get())
        return;
    // The model takes ownership of the new painter and frees the old one. A null painter is
    // allowed and leaves no painter.
    FLinkPainter.reset(painter);
    DoUpdateControlParams();
}

QString TnvQueryBuilderModel::LinkPainterClassName() const
{
    // Returns an empty name when there is no painter.
    return FLinkPainter ? FLinkPainter->ClassName() : QString();
}

void TnvQueryBuilderModel::SetLinkPainterClassName(const QString &className)
{
    // The old painter goes first, as a painter may hold resources per builder.
    FLinkPainter.reset();
    // release hands ownership to SetLinkPainter. If creation returns null, the held painter is
    // already null and the equality check returns early, so the controls are not updated.
    SetLinkPainter(QueryBuilderLinkPainters()->CreateByName(className, this).release());
}

void TnvQueryBuilderModel::SetLinkPainterClass(TClass painterClass)
{
    FLinkPainter.reset();
    SetLinkPainter(QueryBuilderLinkPainters()->CreateByType(painterClass, this).release());
}

// ---------------------------------------------------------------------------
// SQL in

TOwned<TSQLSelectStatement> TnvQueryBuilderModel::ParseSQL(const QString &text)
{
    // Parsing and preparing both need a dialect, so without a syntax provider nothing is read and
    // an exception is thrown.
    if (!FSyntaxProvider)
        throw Exception(nvQBMessage(nvQBNoSyntaxProvider));
    TOwned<TSQLSelectStatement> tree;
    // Blank or whitespace-only text is not parsed. It becomes a statement with one block whose
    // select list and from clause are empty.
    if (text.trimmed().isEmpty()) {
        tree = Create<TSQLSelectStatement>(FSyntaxProvider);
        auto block = Create<TSQLSubQuerySelectExpression>(FSyntaxProvider);
        block->SelectItems.reset(Create<TSQLSelectItems>(FSyntaxProvider));
        block->FromClause.reset(Create<TSQLFromClause>(FSyntaxProvider));
        tree->Add(std::move(block));
    } else {
        try {
            tree = FSyntaxProvider->ParseSelect(text);
        } catch (const EnvSQLError &e) {
            // Without an OnSQLError handler the parse error reaches the caller unchanged.
            if (!OnSQLError)
                throw;
            // A text that fails to parse also cancels a load still pending,
            // so the query stays what the host saw before both texts.
            FPendingTree.reset();
            // The handler gets the text, the message, the offending token and its line and column.
            // Returning null makes AssignSQL stop without touching the query.
            OnSQLError(this, text, e.Message(), e.TokenText(), TnvPos{e.TokenLine(), e.TokenColumn()});
            return nullptr;
        }
    }
    // Both paths end here, so every statement returned is simplified and bound to the metadata.
    PrepareStatement(tree.get());
    return tree;
}

void TnvQueryBuilderModel::SetSQL(const QString &text) { AssignSQL(text, false); }

void TnvQueryBuilderModel::SetSyncSQL(const QString &text) { AssignSQL(text, true); }

void TnvQueryBuilderModel::AssignSQL(const QString &text, bool sync)
{
    // The tree is null when a parse error was passed to OnSQLError.
    TOwned<TSQLSelectStatement> tree = ParseSQL(text);
    if (!tree)
        return;
    // Kept as the pending tree. A later assignment replaces it before the posted event arrives, so
    // only the newest text is loaded.
    FPendingTree = std::move(tree);
    const TnvMetadataContainer *container = FMetadataContainer.get();
    // Rendered with the model's quotation and prefix-skipping settings and the container's default
    // database and schemas. When the result equals the query's current SQL, the load is dropped
    // and the query is left untouched.
    const QString newSQL =
        FPendingTree->SimpleSQL(IdentQuotation(), FObjectPrefixSkipping, container ? container->DefaultDatabaseName() : nullptr,
                                container ? container->DefaultSchemaNames() : nullptr);
    if (newSQL == GetSQL()) {
        FPendingTree.reset();
        return;
    }
    // The sync path loads at once, so errors from loading reach the caller. The other path posts
    // an event and returns.
    if (sync)
        SetSQLMsg();
    else
        PostSQLLoad();
}

void TnvQueryBuilderModel::PostSQLLoad()
{
    // One event loads whatever is pending when it arrives; more would find
    // nothing to do.
    if (FSQLLoadPosted || !FSQLLoadReceiver)
        return;
    // SetSQLMsg clears this flag as its first step, so an assignment made after the event was
    // handled posts a new one.
    FSQLLoadPosted = true;
    // Qt takes ownership of the posted event. Deleting the receiver drops it if it has not yet
    // been delivered.
    QCoreApplication::postEvent(FSQLLoadReceiver, new QEvent(SQLLoadEventType()));
}

void TnvQueryBuilderModel::SetSQLMsg()
{
    // Cleared first, so a text assigned during this load posts its own event instead of being
    // lost.
    FSQLLoadPosted = false;
    if (!FPendingTree)
        return;
    // The provider went after the text was read: there is no dialect to
    // load it under.
    if (!FSyntaxProvider) {
        FPendingTree.reset();
        throw Exception(nvQBMessage(nvQBNoSyntaxProvider));
    }
    // Moving the tree empties FPendingTree, so a second event or call finds nothing to load.
    LoadStatement(std::move(FPendingTree));
}

// ---------------------------------------------------------------------------
// The query

void TnvQueryBuilderModel::BeginUpdate()
{
    EnsureConstructed();
    // Updates nest by count; each level is passed on to the query.
    ++FUpdateCount;
    if (FQuery)
        FQuery->BeginUpdate();
}

void TnvQueryBuilderModel::EndUpdate()
{
    // Every EndUpdate must match an earlier BeginUpdate; the count never goes below zero.
    Assert(FUpdateCount > 0, "nvQBBase", "EndUpdate without BeginUpdate");
    --FUpdateCount;
    if (FQuery)
        FQuery->EndUpdate();
}

void TnvQueryBuilderModel::Clear()
{
    EnsureConstructed();
    if (!FQuery)
        return;
    // The bracket makes clearing and adding the new member one update.
    auto bracket = UpdateBracket(this);
    FQuery->Clear();
    // While destroying, the query stays empty; otherwise it gets one fresh union member to edit.
    if (!IsDestroying())
        FQuery->Add();
}

void TnvQueryBuilderModel::PrepareStatement(TSQLSelectStatement *statement)
{
    if (!statement)
        return;
    // The tree is simplified first, then its names are bound to the metadata. The two lists only
    // gather WITH items and FROM sources during that walk and are discarded afterwards.
    statement->SimplifyTreeRecursive();
    TastNodeRefList withItems, fromSources;
    statement->PrepareAndFixupRecursive(withItems, fromSources, FMetadataContainer.get());
}

void TnvQueryBuilderModel::LoadStatement(TOwned<TSQLSelectStatement> statement)
{
    EnsureConstructed();
    if (!statement || !FQuery)
        return;
    auto bracket = UpdateBracket(this);
    // Only the union-group part of the query is cleared before the new tree is loaded into it.
    FQuery->TnvUnionGroup::Clear();
    FQuery->LoadFromAST(std::move(statement));
}

QString TnvQueryBuilderModel::GetSQL()
{
    EnsureConstructed();
    // Returns an empty string when there is no query.
    return FQuery ? FQuery->GetResultSQL() : QString();
}

// ---------------------------------------------------------------------------
// SQL out: the result statement, its statistics and parameters, and the
// SQL-text components

void TnvQueryBuilderModel::SQLUpdated()
{
    // No result is built for a model that is going or has no query.
    if (FModelDestroyed || IsDestroying() || !FQuery)
        return;
    // Binding and counting a copy of a large query costs more than the edit
    // itself: without a listener it waits until someone reads the result.
    FResultStale = true;
    // ResultWanted is true only while at least one SQL-text component is linked.
    if (!ResultWanted())
        return;
    UpdateResult();
    // Past MaxFollowUpRounds the result is still rebuilt, but the components are not told again.
    if (FFollowUpRound > MaxFollowUpRounds)
        return;
    // With no result statement the reported text is empty, so the components are still told once
    // that there is nothing to print.
    const QString sql = FResultStatement ? GetSQL() : QString();
    // A follow-up round whose SQL equals what was last reported tells nobody.
    if (FFollowUpRound > 0 && sql == FReportedSQL)
        return;
    FReportedSQL = sql;
    // Every component hears of the change even when one before it fails;
    // the first failure then goes on to the editing caller.
    TnvFirstFailure failure;
    // Walks a copy of the list, since a handler may add or remove components while it runs.
    const QList<TnvBaseSQLBuilder *> builders = FSQLBuilders;
    for (TnvBaseSQLBuilder *builder : builders) {
        // A handler may unlink or free a later component.
        if (!FSQLBuilders.contains(builder))
            continue;
        failure.Run([builder] { builder->SQLUpdated(); });
        // The handler edited the query: the result read from here on would
        // be the old one. The next round tells everyone of the new query.
        if (FQuery && FQuery->IsChanged())
            break;
    }
    failure.Rethrow();
}

void TnvQueryBuilderModel::UpdateResult()
{
    // Cleared first, so a read of the result made during the rebuild does not start it again.
    FResultStale = false;
    FResultStatement.reset();
    if (FQuery && !FModelDestroyed) {
        // The query's tree made for the result alone (the query keeps none
        // unless it was asked for one): a copy of a whole large statement
        // costs more than making it.
        TOwned<TastNodeBase> tree;
        if (FSyntaxProvider) {
            tree = FQuery->GetResultASTUncached();
        } else {
            // Without a dialect (never set, or gone) a query whose tree needs
            // one has no result, and the SQL-text components print nothing:
            // the change that took the dialect away raises nothing.
            try {
                tree = FQuery->GetResultASTUncached();
            } catch (const EnvQueryBuilderError &) {
            }
        }
        // Only a select statement becomes the result. Any other node kind is freed with the tree,
        // leaving no result.
        if (As<TSQLSelectStatement>(tree.get()))
            FResultStatement.reset(static_cast<TSQLSelectStatement *>(tree.release()));
    }
    if (TSQLSelectStatement *statement = FResultStatement.get()) {
        // Bound to the current dialect, which may be null, so the result never keeps a provider
        // that the model no longer holds.
        statement->SetSyntaxProvider(FSyntaxProvider);
        // Names compare only through a dialect: without one the copy is
        // neither bound nor counted.
        if (FSyntaxProvider) {
            statement->RestoreColumnPrefixRecursive();
            TastNodeRefList withItems, fromSources;
            statement->PrepareAndFixupRecursive(withItems, fromSources, FMetadataContainer.get());
            statement->PrepareCalcStatisticsRecursive();
            // Each round adds only entries that are new, so the walk ends.
            while (statement->CalcStatisticsRecursive() > 0) {
            }
        }
    }
    // Statistics and parameters are reloaded even when there is no result, so they are emptied
    // too.
    ReloadQueryStatistics();
    ReloadParameters();
    UpdateQueryStructure();
}

// Lets const readers get a current result on demand. With no component linked, edits only set the
// stale flag, and the first call of QueryStatistics or Parameters rebuilds everything.
void TnvQueryBuilderModel::EnsureResult() const
{
    EnsureConstructed();
    if (FResultStale)
        const_cast<TnvQueryBuilderModel *>(this)->UpdateResult();
}

TSQLSelectStatement *TnvQueryBuilderModel::ResultStatement() const
{
    EnsureResult();
    return FResultStatement.get();
}

TnvQueryStatistics *TnvQueryBuilderModel::QueryStatistics() const
{
    EnsureResult();
    return FQueryStatistics.get();
}

TnvParametersList *TnvQueryBuilderModel::Parameters() const
{
    EnsureResult();
    return FParameters.get();
}

bool TnvQueryBuilderModel::ResultWanted() const { return !FSQLBuilders.isEmpty(); }

void TnvQueryBuilderModel::ReloadQueryStatistics()
{
    // Without a dialect the statistics are reloaded from nothing, matching an unbound result.
    if (FQueryStatistics)
        FQueryStatistics->ReloadStatistics(FSyntaxProvider ? FResultStatement.get() : nullptr);
}

void TnvQueryBuilderModel::ReloadParameters()
{
    if (FParameters)
        FParameters->ReloadParametersListFromAST(FResultStatement.get());
}

// Empty hooks; the model itself has no query-structure or tree view to update.
void TnvQueryBuilderModel::UpdateQueryStructure() {}

void TnvQueryBuilderModel::UpdateTreePosition(TnvQueryBuilderControlOwner *) {}

void TnvQueryBuilderModel::AddSQLBuilder(TnvBaseSQLBuilder *builder)
{
    // The component hears of the first query once, when it is linked.
    EnsureConstructed();
    // Null pointers, duplicates and links made after teardown are ignored.
    if (builder && !FModelDestroyed && !FSQLBuilders.contains(builder))
        FSQLBuilders.append(builder);
}

void TnvQueryBuilderModel::RemoveSQLBuilder(TnvBaseSQLBuilder *builder) { FSQLBuilders.removeAll(builder); }

void TnvQueryBuilderModel::DetachSQLBuilders()
{
    // The list is emptied before any component hears that the model is freed, so a handler that
    // calls RemoveSQLBuilder finds nothing to remove.
    const QList<TnvBaseSQLBuilder *> builders = FSQLBuilders;
    FSQLBuilders.clear();
    for (TnvBaseSQLBuilder *builder : builders)
        builder->QueryBuilderFreed();
}

void TnvQueryBuilderModel::SetResultSyntaxProvider(TnvBaseSyntaxProvider *provider)
{
    if (FQueryStatistics)
        FQueryStatistics->SetSyntaxProvider(provider);
    // The result keeps no reference to a provider that is going.
    if (FResultStatement)
        FResultStatement->SetSyntaxProvider(provider);
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Metadata

bool TnvQueryBuilderModel::WorkOffline() const { return FMetadataContainer && FMetadataContainer->WorkOffline(); }

void TnvQueryBuilderModel::SetWorkOffline(bool value)
{
    if (FMetadataContainer)
        FMetadataContainer->SetWorkOffline(value);
}

void TnvQueryBuilderModel::SetMetadataFilter(const TnvMetadataFilter *filter)
{
    // Copies the given filter's contents into the model's own filter object. Assigning the model's
    // own filter to itself is skipped.
    if (FMetadataFilter && filter != FMetadataFilter.get())
        FMetadataFilter->Assign(filter);
}

QString TnvQueryBuilderModel::GetMetadataXML() const
{
    return FMetadataContainer ? FMetadataContainer->GetXML() : QString();
}

void TnvQueryBuilderModel::SetMetadataXML(const QString &xml)
{
    if (FMetadataContainer)
        FMetadataContainer->SetXML(xml);
}

bool TnvQueryBuilderModel::IsMetadataStored() const { return FMetadataContainer && FMetadataContainer->Loaded(); }

void TnvQueryBuilderModel::RefreshMetadata()
{
    if (!FMetadataContainer)
        return;
    // The busy cursor and the container's update bracket last for the whole refresh, and both are
    // released if one of the checks below throws.
    TnvBusyCursor busy;
    TnvMetadataContainer *container = FMetadataContainer.get();
    auto bracket = UpdateBracket(container);
    if (!FSyntaxProvider)
        throw Exception(nvQBMessage(nvQBNoSyntaxProvider));
    if (!FMetadataProvider)
        throw Exception(nvQBMessage(nvQBNoMetadataProvider));
    // All loaded metadata is dropped and then reloaded through the model's filter, with no
    // database given.
    container->Clear();
    container->LoadMetadataByFilter(FMetadataFilter.get(), nullptr);
}

void TnvQueryBuilderModel::LoadMetadata(const TSQLQualifiedName *database)
{
    // Loads only when nothing is loaded yet; use RefreshMetadata to reload.
    if (FMetadataContainer && !FMetadataContainer->Loaded())
        FMetadataContainer->LoadMetadataByFilter(FMetadataFilter.get(), database);
}

void TnvQueryBuilderModel::LoadMetadataByFilter(TnvMetadataFilter *filter, const TSQLQualifiedName *database)
{
    if (FMetadataContainer)
        FMetadataContainer->LoadMetadataByFilter(filter, database);
}

void TnvQueryBuilderModel::LoadMetadataByMask(const QString &schemaMask, const QString &objectMask,
                                              const TSQLQualifiedName *database)
{
    if (FMetadataContainer)
        FMetadataContainer->LoadMetadataByMask(objectMask, schemaMask, database);
}

void TnvQueryBuilderModel::ClearMetadataByMask(const QString &schemaMask, const QString &objectMask,
                                               const TSQLQualifiedName *database)
{
    if (FMetadataContainer)
        FMetadataContainer->ClearMetadataByMask(objectMask, schemaMask, database);
}

void TnvQueryBuilderModel::GetDatabasesList(TSQLQualifiedNamesList *list)
{
    if (!list)
        return;
    // The list is always emptied. It is filled only when working online with a syntax provider.
    list->Clear();
    if (!WorkOffline() && FSyntaxProvider)
        FSyntaxProvider->GetDatabasesList(FMetadataProvider, list);
}

void TnvQueryBuilderModel::GetObjectNames(TClass objectClass, QStringList &names, bool system,
                                          QList<TSQLQualifiedName *> *fullNames)
{
    // Both outputs are emptied first and filled in step, so the index of a name matches the index
    // of its full name.
    names.clear();
    if (fullNames)
        fullNames->clear();
    if (!FMetadataContainer)
        return;
    for (qsizetype i = 0; i < FMetadataContainer->Count(); ++i) {
        TnvMetadataObject *object = FMetadataContainer->Items(i);
        // Keeps objects of the given class or a subclass that are visible and whose system flag
        // equals the one asked for.
        if (!object->InheritsFrom(objectClass) || !object->Visible() || object->System() != system)
            continue;
        names.append(object->GetNameStrNotQuoted());
        if (fullNames)
            fullNames->append(object->FullName());
    }
}

void TnvQueryBuilderModel::GetTableNames(QStringList &names, bool system, QList<TSQLQualifiedName *> *fullNames)
{
    GetObjectNames(TnvMetadataTable::StaticClassType(), names, system, fullNames);
}

void TnvQueryBuilderModel::GetViewNames(QStringList &names, bool system, QList<TSQLQualifiedName *> *fullNames)
{
    GetObjectNames(TnvMetadataView::StaticClassType(), names, system, fullNames);
}

void TnvQueryBuilderModel::GetProcedureNames(QStringList &names, bool system, QList<TSQLQualifiedName *> *fullNames)
{
    GetObjectNames(TnvMetadataProcedure::StaticClassType(), names, system, fullNames);
}

void TnvQueryBuilderModel::GetSynonymNames(QStringList &names, bool system, QList<TSQLQualifiedName *> *fullNames)
{
    GetObjectNames(TnvMetadataSynonym::StaticClassType(), names, system, fullNames);
}

bool TnvQueryBuilderModel::IsNameOfTable(const QString &name) const
{
    return FMetadataContainer && FMetadataContainer->FindTableByFullName(name);
}

bool TnvQueryBuilderModel::IsNameOfView(const QString &name) const
{
    return FMetadataContainer && FMetadataContainer->FindViewByFullName(name);
}

bool TnvQueryBuilderModel::IsNameOfProcedure(const QString &name) const
{
    return FMetadataContainer && FMetadataContainer->FindProcedureByFullName(name);
}

void TnvQueryBuilderModel::GetMetadataObjectVisible(TnvMetadataContainer *, TnvMetadataObject *object, bool &visible)
{
    // Objects are visible by default. Tables, views and procedures each have their own filter
    // event, which may set visible to false; other kinds, such as synonyms, are always shown.
    visible = true;
    if (!object)
        return;
    const TnvFilterDatabaseObjectEvent *event = nullptr;
    if (object->Is<TnvMetadataTable>())
        event = &OnFilterTable;
    else if (object->Is<TnvMetadataView>())
        event = &OnFilterView;
    else if (object->Is<TnvMetadataProcedure>())
        event = &OnFilterProcedure;
    if (event && *event)
        (*event)(this, object->GetFullNameStr(), visible);
}

// ---------------------------------------------------------------------------
// Layout

QString TnvQueryBuilderModel::GetLayout() { return SaveQueryBuilderLayout(this); }

// Reading and writing the layout are both handed to the layout functions, which take the whole
// model.
void TnvQueryBuilderModel::SetLayout(const QString &text) { LoadQueryBuilderLayout(this, text); }

// --- end of layout --------------------------------------------------------------

// ---------------------------------------------------------------------------
// Add Object dialog

void TnvQueryBuilderModel::ShowAddObjectForm()
{
    // The dialog is created on first use and reused afterwards. If the factory returns null,
    // nothing is shown.
    if (!FAddObjectForm)
        FAddObjectForm = GetControlFactory()->CreateAddObjectForm(this);
    if (FAddObjectForm)
        FAddObjectForm->ShowModal();
}

void TnvQueryBuilderModel::DestroyAddObjectForm() { FAddObjectForm.reset(); }

// ---------------------------------------------------------------------------
// Sub-queries

void TnvQueryBuilderModel::SetCurrentSubquery(TnvSubQuery *subQuery)
{
    // Selecting the current subquery again does nothing.
    if (subQuery == FCurrentSubquery)
        return;
    // Only nested subqueries are watched with free notifications; the root query is owned by the
    // model and is never registered.
    if (FCurrentSubquery && FCurrentSubquery != FQuery.get())
        RemoveFreeNotification(FCurrentSubquery);
    FCurrentSubquery = subQuery;
    // Null is allowed and leaves no current subquery, with no controls touched.
    if (!subQuery)
        return;
    // Controls are activated only once they exist; before that the choice is just stored.
    if (FControlsCreated) {
        if (auto *page = subQuery->GetControlInterface<InvSubQueryControl>(0))
            page->Activate();
        subQuery->UpdateCurrentUnionSubQueryControls();
    }
    if (subQuery != FQuery.get())
        FreeNotification(subQuery);
    UpdateTreePosition(subQuery);
}

void TnvQueryBuilderModel::RegisterSubQuery(TnvSubQuery *subQuery)
{
    // Registering the same subquery twice keeps one entry.
    if (!FSubQueries.contains(subQuery))
        FSubQueries.append(subQuery);
}

void TnvQueryBuilderModel::UnregisterSubQuery(TnvSubQuery *subQuery) { FSubQueries.removeOne(subQuery); }

void TnvQueryBuilderModel::DoGetTabHeaderText(TnvSubQuery *subQuery, QString &caption)
{
    if (OnGetTabHeaderText)
        OnGetTabHeaderText(this, subQuery, caption);
}

// ---------------------------------------------------------------------------
// Drag and drop

bool TnvQueryBuilderModel::DoDragOver(QObject *source, int x, int y, TDragState state)
{
    // Without a handler or a current subquery nothing is accepted. The current union member is
    // what the handler sees.
    if (!OnDragOver || !FCurrentSubquery)
        return false;
    bool accept = true;
    // A handler that throws is caught here and the drop is refused; otherwise its answer stands,
    // which defaults to true.
    if (!nvQBCatchAll([&] { OnDragOver(FCurrentSubquery->CurrentUnionSubQuery(), source, x, y, state, accept); }))
        return false;
    return accept;
}

void TnvQueryBuilderModel::DoDragDrop(QObject *source, int x, int y)
{
    if (!OnDragDrop || !FCurrentSubquery)
        return;
    // Exceptions from the drop handler are caught here rather than passed to the caller.
    nvQBCatchAll([&] { OnDragDrop(FCurrentSubquery->CurrentUnionSubQuery(), source, x, y); });
}

// ---------------------------------------------------------------------------
// Controls

void TnvQueryBuilderModel::CreateControls()
{
    EnsureConstructed();
    // Controls are created once, only for a built model that is not torn down.
    if (FControlsCreated || !FQuery || FModelDestroyed)
        return;
    // Set before creating, so DoUpdateControlParams and SetCurrentSubquery treat the controls as
    // present while they are being made.
    FControlsCreated = true;
    FQuery->CreateControl();
    if (FCurrentSubquery)
        if (auto *page = FCurrentSubquery->GetControlInterface<InvSubQueryControl>(0))
            page->Activate();
}

void TnvQueryBuilderModel::DestroyControls()
{
    // Without created controls there is nothing to destroy; clearing the flag first stops updates
    // to controls that are going.
    if (!FControlsCreated)
        return;
    FControlsCreated = false;
    if (FQuery)
        FQuery->DestroyControl();
}

TnvControlFactory *TnvQueryBuilderModel::GetControlFactory() const
{
    // The factory set on this model wins; otherwise the global ControlFactory() is used.
    return FControlFactory ? FControlFactory : ControlFactory();
}

// ---------------------------------------------------------------------------
// The popup menu

void TnvQueryBuilderModel::PopupMenuClear() { FPopupMenu->Clear(); }

TnvMenuItemData *TnvQueryBuilderModel::PopupMenuAddItem(TnvMenuItemData *parent, const QString &caption, int data,
                                                        bool enabled, bool checked, bool isDefault,
                                                        TNotifyEvent handler, TObject *sender)
{
    // A null parent adds the item to the top level of the model's own menu.
    return (parent ? parent : FPopupMenu.get())->Add(caption, data, enabled, checked, isDefault, std::move(handler),
                                                     sender);
}

void TnvQueryBuilderModel::PopupMenuCompleted()
{
    // A "-" item is added as a separator, followed by the About item bound to AboutEvent.
    FPopupMenu->Add(QStringLiteral("-"), 0, true, false, false, nullptr, nullptr);
    FPopupMenu->Add(nvQBMessage(nvQBAbout), 0, true, false, false,
                    TNotifyEvent::Bind<&TnvQueryBuilderModel::AboutEvent>(this), this);
}

void TnvQueryBuilderModel::PopupMenuPopup(const QPoint &point) { DoPopupMenu(point); }

// Empty hook for showing the menu; PopupMenuPopup always goes through it.
void TnvQueryBuilderModel::DoPopupMenu(const QPoint &) {}

void TnvQueryBuilderModel::ClickMenuItem(TnvMenuItemData *item)
{
    // A null item does nothing, and exceptions from its click handler are caught.
    if (item)
        nvQBCatchAll([item] { item->Click(); });
}

void TnvQueryBuilderModel::AboutEvent(TObject *) { GetControlFactory()->ShowAboutDialog(this); }

} // namespace nvqb
