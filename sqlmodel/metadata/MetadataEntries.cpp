/*
 * Builds a table of functions that hands field-list handling, query column loading, copying of an
 * object's columns and lookup by full name to the metadata container and its objects. Each entry
 * is a thin wrapper over a container, object or list call. InitializeMetadataEntries passes the
 * table to SetMetadataEntries, and FinalizeMetadataEntries withdraws it.
 */
#include "sqlmodel/metadata/MetadataEntries.h"
#include "sqlmodel/metadata/MetadataContainer.h"
#include "sqlmodel/sql/QueryStatistics.h"

namespace nvqb {

namespace {

TnvMetadataFieldsList *CreateFieldsList(TnvBaseSyntaxProvider *provider)
{
    // Made without an owner; release passes the list to the caller, which frees it through
    // FreeFieldsList.
    TOwned<TnvMetadataFieldsList> list = Create<TnvMetadataFieldsList>(nullptr);
    list->SetSyntaxProvider(provider);
    return list.release();
}

void FreeFieldsList(TnvMetadataFieldsList *list) { TObject::Free(list); }

void AssignFieldsList(TnvMetadataFieldsList *dest, const TnvMetadataFieldsList *source)
{
    // Read before Assign so the list is bound again to its own provider, not to whatever Assign
    // leaves.
    TnvBaseSyntaxProvider *provider = dest->SyntaxProvider();
    dest->Assign(source);
    // The copy stays bound to the node that holds it.
    dest->SetSyntaxProvider(provider);
}

void ClearFieldsList(TnvMetadataFieldsList *list)
{
    list->Clear();
    // An empty list names no column of the node that holds it.
    list->SetLoaded(false);
}

void SetFieldsListProvider(TnvMetadataFieldsList *list, TnvBaseSyntaxProvider *provider)
{
    list->SetSyntaxProvider(provider);
}

void LoadFieldsForQuery(TnvMetadataContainer *container, const QString &sql, TnvMetadataFieldsList *dest)
{
    container->LoadFieldsForQuery(sql, dest);
}

void CopyObjectFields(TnvMetadataObject *object, TnvMetadataContainer *container, TnvMetadataFieldsList *dest)
{
    TnvMetadataFieldsList *fields = object->GetFields();
    // Loading is tried only for unloaded columns with a container that is online and has a
    // metadata provider; otherwise the columns as they stand are copied.
    if (!fields->Loaded() && container && !container->WorkOffline() && container->MetadataProvider()) {
        // An object the database cannot describe offers the columns it has.
        try {
            object->LoadFields();
        } catch (const std::exception &) {
        }
        // Fetched again so the copy and the loop below use the list as it is after the load.
        fields = object->GetFields();
    }
    AssignFieldsList(dest, fields);
    // Each copy remembers where it comes from, for the query's statistics;
    // one copy of the object's name serves all of them.
    if (IsQualifiedNameEmpty(object->FullName()))
        return;
    TnvStatsName objectName;
    // Copies pair with originals by index, up to the shorter list: with 5 copies and 3 originals,
    // only 3 get statistics.
    for (qsizetype i = 0; i < dest->Count() && i < fields->Count(); ++i) {
        TnvMetadataField *copy = dest->Items(i);
        TnvMetadataField *original = fields->Items(i);
        if (IsQualifiedNameEmpty(original->Name()))
            continue;
        // Built on the first named column, so an object without named columns builds no name.
        if (!objectName)
            objectName = MakeStatsName(copy->StatsObjects()->SyntaxProvider(), object->FullName());
        copy->StatsObjects()->AddObject(object, objectName);
        copy->StatsColumns()->AddColumn(object, objectName, original,
                                        MakeStatsName(copy->StatsColumns()->SyntaxProvider(), original->Name()));
    }
}

TnvMetadataObject *FindObjectByFullName(TnvMetadataContainer *container, const TSQLQualifiedName *name)
{
    // The container's lookup needs a non-empty name, so an empty one gives nil here.
    if (!container || IsQualifiedNameEmpty(name))
        return nullptr;
    return container->FindObjectByFullName(name);
}

TnvRefTarget *ObjectRefTarget(TnvMetadataObject *object) { return object; }

// Positional initialisation: the order must match the members of TnvMetadataEntries.
constexpr TnvMetadataEntries Entries{
    &CreateFieldsList, &FreeFieldsList,     &AssignFieldsList,     &ClearFieldsList, &SetFieldsListProvider,
    &LoadFieldsForQuery, &CopyObjectFields, &FindObjectByFullName, &ObjectRefTarget,
};

} // namespace

const TnvMetadataEntries *MetadataModelEntries() { return &Entries; }

void InitializeMetadataEntries() { SetMetadataEntries(&Entries); }

void FinalizeMetadataEntries()
{
    // Cleared only while this table is the current one, so a table set since is left in place.
    if (MetadataEntries() == &Entries)
        SetMetadataEntries(nullptr);
}

} // namespace nvqb
