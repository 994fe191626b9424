/*
 * Links a component to a query builder model and prints that model's result statement as SQL text,
 * using a text builder of the kind the derived class makes. The builder is created lazily on first
 * use. Its OnUpdated event, like every query change the model reports, ends in SQLUpdated, which
 * raises OnSQLUpdated. SQL() rebuilds the text from the model's current statement on each call.
 */
#include "builder/model/SQLTextBuilder.h"
#include "builder/model/QueryBuilderModel.h"
#include "builder/model/ScopeExit.h"
#include "sqlmodel/metadata/MetadataContainer.h"
#include "sqlmodel/sql/SQLStatements.h"
#include "sqlmodel/text/SQLBuilderPiped.h"

namespace nvqb {

NV_IMPLEMENT_CLASS(TnvBaseSQLBuilder, TComponent)
NV_IMPLEMENT_CLASS(TnvSQLBuilderPlainText, TnvBaseSQLBuilder)

TnvBaseSQLBuilder::TnvBaseSQLBuilder(TComponent *owner) : TComponent(owner) {}

TnvBaseSQLBuilder::~TnvBaseSQLBuilder()
{
    // Deleted without Free: the query builder must not keep calling it.
    if (FQueryBuilder)
        SetQueryBuilder(nullptr);
}

void TnvBaseSQLBuilder::AfterConstruction()
{
    TComponent::AfterConstruction();
    // Made here so a component built with Create<> has its text builder before any property is
    // set.
    Builder();
}

TSQLBuilder *TnvBaseSQLBuilder::Builder() const
{
    // The derived class names the kind, so the builder cannot be made in
    // the constructor.
    if (!FBuilder) {
        FBuilder = CreateSQLBuilder();
        FBuilder->OnUpdated =
            TNotifyEvent::Bind<&TnvBaseSQLBuilder::FormatUpdated>(const_cast<TnvBaseSQLBuilder *>(this));
    }
    return FBuilder.get();
}

void TnvBaseSQLBuilder::BeforeDestruction()
{
    // Unlinks while the object is still whole, so the model drops it from its list before
    // destruction goes on.
    SetQueryBuilder(nullptr);
    TComponent::BeforeDestruction();
}

void TnvBaseSQLBuilder::SetQueryBuilder(TnvQueryBuilderModel *queryBuilder)
{
    if (queryBuilder == FQueryBuilder)
        return;
    if (FQueryBuilder) {
        // The old model is released on both sides before the new one is linked.
        RemoveFreeNotification(FQueryBuilder);
        FQueryBuilder->RemoveSQLBuilder(this);
    }
    FQueryBuilder = queryBuilder;
    if (queryBuilder) {
        FreeNotification(queryBuilder);
        queryBuilder->AddSQLBuilder(this);
        SQLUpdated();
    }
}

void TnvBaseSQLBuilder::QueryBuilderFreed()
{
    if (!FQueryBuilder)
        return;
    RemoveFreeNotification(FQueryBuilder);
    FQueryBuilder = nullptr;
}

void TnvBaseSQLBuilder::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The model is going, so only the pointer is cleared; calling RemoveSQLBuilder on it would
    // reach a freed object.
    if (operation == opRemove && component && component == FQueryBuilder)
        FQueryBuilder = nullptr;
}

QString TnvBaseSQLBuilder::SQL() const
{
    const TSQLSelectStatement *statement = FQueryBuilder ? FQueryBuilder->ResultStatement() : nullptr;
    if (!statement)
        return QString();
    const TnvMetadataContainer *container = FQueryBuilder->MetadataContainer();
    TSQLBuilder *builder = Builder();
    builder->BeginBuild();
    // Names in the default database and schemas print without the prefix
    // that the prefix skipping leaves out.
    builder->SetDefaultDatabaseName(container ? container->DefaultDatabaseName() : nullptr);
    builder->SetDefaultSchemaNames(container ? container->DefaultSchemaNames() : nullptr);
    // Must run between BeginBuild and EndBuild so that ResultSQL returns this statement's text.
    statement->BuildSQL(builder, builder->MainQueryFormat());
    builder->EndBuild();
    return builder->ResultSQL();
}

void TnvBaseSQLBuilder::SQLUpdated()
{
    if (!OnSQLUpdated)
        return;
    // A nested call only sets the flag; the loop below raises the event again after the running
    // handler returns.
    if (FRaising) {
        FRaiseAgain = true;
        return;
    }
    FRaising = true;
    // Both flags are reset even when the handler throws, so later updates are not swallowed.
    TnvScopeExit done([this] { FRaising = FRaiseAgain = false; });
    // With MaxFollowUpRounds at 2, a handler that edits every time is called at most 3 times, for
    // rounds 0, 1 and 2.
    for (int round = 0; round <= TnvQueryBuilderModel::MaxFollowUpRounds; ++round) {
        FRaiseAgain = false;
        OnSQLUpdated(this);
        if (!FRaiseAgain || !OnSQLUpdated)
            break;
    }
}

void TnvBaseSQLBuilder::Loaded()
{
    SetLoading(false);
    SQLUpdated();
}

void TnvBaseSQLBuilder::FormatUpdated(TObject *)
{
    // Changes made while loading are held back; Loaded raises the event once instead.
    if (!IsLoading())
        SQLUpdated();
}

TOwned<TSQLBuilder> TnvSQLBuilderPlainText::CreateSQLBuilder() const { return Create<TSQLBuilderPiped>(); }

} // namespace nvqb
