/*
 * Keeps metadata objects (tables, views, procedures, synonyms) in an owned list, with a name index
 * alongside it that groups them into buckets by a hash of the upper-cased object name. Notify
 * keeps the two in step: each added item is indexed, and an item leaving the list is dropped from
 * its bucket. A lookup by full name hashes only the name part and scans that one bucket. It tries
 * the name as written, then fills in the default schemas and the default database when the syntax
 * provider supports them. Overloads that take text parse the names through the syntax provider
 * before they delegate. Loading hands a metadata provider and a filter to the syntax provider, and
 * FLoaded, FObjectsUpdated and the default names form shared state that several of these methods
 * change.
 */
#include "sqlmodel/metadata/MetadataContainer.h"
#include "classlib/Assert.h"
#include "sqlmodel/metadata/MetadataFilter.h"
#include "sqlmodel/metadata/MetadataNames.h"
#include "sqlmodel/providers/MetadataProvider.h"
#include "sqlmodel/ModelMessages.h"
#include "sqlmodel/QueryBuilderError.h"
#include "sqlmodel/providers/SyntaxProvider.h"

#include <QVarLengthArray>
#include <algorithm>

namespace nvqb {

NV_IMPLEMENT_METADATA_CLASS(TnvMetadataContainer, TnvMetadataListBase)

// ---------------------------------------------------------------------------
// The name index

void TnvMetadataObjectHashBucket::Add(TnvMetadataObject *object)
{
    // An object sits in at most one bucket at a time. Its FHashBucket back pointer is what Remove
    // checks and what the container's Notify tests.
    Assert(object->FHashBucket == nullptr, "nvQBBase", "A metadata object indexed twice");
    FObjects.append(object);
    object->FHashBucket = this;
}

void TnvMetadataObjectHashBucket::Remove(TnvMetadataObject *object)
{
    // If the object is somehow missing from the list, nothing is removed, but the back pointer is
    // still cleared below.
    Assert(object->FHashBucket == this, "nvQBBase", "A metadata object removed from a bucket it is not in");
    // Most removals take the objects out in the reverse order of their coming.
    const qsizetype index = FObjects.lastIndexOf(object);
    if (index >= 0)
        FObjects.removeAt(index);
    object->FHashBucket = nullptr;
}

void TnvMetadataObjectHashBucket::Clear()
{
    // Buckets do not own their objects. Clearing only empties the list and resets each back
    // pointer, so the objects no longer count as indexed.
    for (TnvMetadataObject *object : std::as_const(FObjects))
        object->FHashBucket = nullptr;
    FObjects.clear();
}

TnvMetadataObjectHash::TnvMetadataObjectHash(int bucketCount)
{
    // The bucket count is fixed for the life of the index, and every hash is reduced modulo it.
    // Buckets are created only on first use.
    Assert(bucketCount > 0, "nvQBBase", "A name index without buckets");
    FBuckets.resize(size_t(bucketCount));
}

// Resetting the back pointers here keeps objects that outlive the index from pointing at freed
// buckets.
TnvMetadataObjectHash::~TnvMetadataObjectHash() { Clear(); }

// Builds the case-blind key. Any character at or above 0x80 sends the whole text through toUpper.
// Otherwise only a to z are shifted down by 32, so "dbo_Orders" becomes "DBO_ORDERS".
QString TnvMetadataObjectHash::NameKeyOf(const QString &text)
{
    // Most names are ASCII: upper-cased here without the full Unicode tables.
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return text.toUpper();
    QString key = text;
    // QString::data() detaches the copy, so the caller's text is left untouched.
    char16_t *data = reinterpret_cast<char16_t *>(key.data());
    for (qsizetype i = 0; i < key.size(); ++i)
        if (data[i] >= u'a' && data[i] <= u'z')
            data[i] = char16_t(data[i] - 32);
    return key;
}

quint32 TnvMetadataObjectHash::HashOfString(const QString &text) { return HashOfKey(NameKeyOf(text)); }

quint32 TnvMetadataObjectHash::HashOfKey(QStringView key)
{
    // Rotates the hash left by 2 and XORs in each character. For "AB": 0 gives 0x41, then 0x104 ^
    // 0x42 = 0x146. TLookupKey repeats this loop inline, so the two must stay identical.
    quint32 hash = 0;
    for (QChar c : key)
        hash = ((hash << 2) | (hash >> 30)) ^ quint32(c.unicode());
    return hash;
}

quint32 TnvMetadataObjectHash::HashOfFullName(const TSQLQualifiedName *fullName) const
{
    // An empty full name goes to the last bucket. Otherwise only part 0, the object name, decides
    // the bucket.
    if (IsQualifiedNameEmpty(fullName))
        return quint32(BucketCount() - 1);
    return HashOfString(fullName->GetItems(0)->Text());
}

quint32 TnvMetadataObjectHash::HashOfName(const TSQLQualifiedName *, const TastTokenIdentifier *,
                                          const TastTokenIdentifier *name) const
{
    // Schema and database are ignored, so this gives the same bucket as HashOfFullName for the
    // same name. A missing or empty name goes to the last bucket.
    if (!name || name->IsEmpty())
        return quint32(BucketCount() - 1);
    return HashOfString(name->Text());
}

TnvMetadataObjectHashBucket *TnvMetadataObjectHash::GetBucketByHash(quint32 hash)
{
    // Creates the bucket on first use. FindBucket never creates one and returns null for a bucket
    // not yet used.
    std::unique_ptr<TnvMetadataObjectHashBucket> &bucket = FBuckets[hash % quint32(FBuckets.size())];
    if (!bucket)
        bucket = std::make_unique<TnvMetadataObjectHashBucket>(this);
    return bucket.get();
}

TnvMetadataObjectHashBucket *TnvMetadataObjectHash::FindBucket(quint32 hash) const
{
    return FBuckets[hash % quint32(FBuckets.size())].get();
}

TnvMetadataObjectHashBucket *TnvMetadataObjectHash::FindBucketByFullName(const TSQLQualifiedName *fullName) const
{
    return FindBucket(HashOfFullName(fullName));
}

TnvMetadataObjectHashBucket *TnvMetadataObjectHash::FindBucketByName(const TSQLQualifiedName *database,
                                                                     const TastTokenIdentifier *schema,
                                                                     const TastTokenIdentifier *name) const
{
    return FindBucket(HashOfName(database, schema, name));
}

// Indexes by the object's current NameHash, so the object must be named first. After a rename,
// ReHash must be called, or later lookups scan the wrong bucket.
void TnvMetadataObjectHash::Add(TnvMetadataObject *object) { GetBucketByHash(object->NameHash())->Add(object); }

void TnvMetadataObjectHash::Remove(TnvMetadataObject *object)
{
    // The object must already be indexed here. Removing an unindexed object fails this Assert.
    Assert(object->HashBucket() != nullptr && object->HashBucket()->Hash() == this, "nvQBBase",
           "A metadata object removed from an index it is not in");
    object->HashBucket()->Remove(object);
}

// Moves an indexed object to the bucket of its current NameHash.
void TnvMetadataObjectHash::ReHash(TnvMetadataObject *object)
{
    Remove(object);
    Add(object);
}

void TnvMetadataObjectHash::Clear()
{
    // Empties the buckets but keeps them allocated for reuse.
    for (std::unique_ptr<TnvMetadataObjectHashBucket> &bucket : FBuckets)
        if (bucket)
            bucket->Clear();
}

TnvMetadataObject *TnvMetadataObjectHash::FindByFullName(const TSQLQualifiedName *fullName) const
{
    return FindByFullNameAndClass(fullName, TnvMetadataObject::StaticClassType());
}

TnvMetadataObject *TnvMetadataObjectHash::FindByFullNameAndClass(const TSQLQualifiedName *fullName,
                                                                 TClass objectClass) const
{
    // Returns the first object, in bucket (insertion) order, that inherits from the class and
    // whose full name is equal.
    const TnvMetadataObjectHashBucket *bucket = FindBucketByFullName(fullName);
    if (!bucket)
        return nullptr;
    for (qsizetype i = 0; i < bucket->Count(); ++i) {
        TnvMetadataObject *object = bucket->Items(i);
        if (object->InheritsFrom(objectClass) && object->IsFullNameEqual(fullName))
            return object;
    }
    return nullptr;
}

TnvMetadataObject *TnvMetadataObjectHash::FindByName(const TastTokenIdentifier *name, const TastTokenIdentifier *schema,
                                                     const TSQLQualifiedName *database) const
{
    return FindByNameAndClass(name, schema, database, TnvMetadataObject::StaticClassType());
}

TnvMetadataObject *TnvMetadataObjectHash::FindByNameAndClass(const TastTokenIdentifier *name,
                                                             const TastTokenIdentifier *schema,
                                                             const TSQLQualifiedName *database,
                                                             TClass objectClass) const
{
    // Same scan as above, but it matches by name, schema and database through IsNameEqual.
    const TnvMetadataObjectHashBucket *bucket = FindBucketByName(database, schema, name);
    if (!bucket)
        return nullptr;
    for (qsizetype i = 0; i < bucket->Count(); ++i) {
        TnvMetadataObject *object = bucket->Items(i);
        if (object->InheritsFrom(objectClass) && object->IsNameEqual(name, schema, database))
            return object;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// TnvMetadataContainer

TnvMetadataContainer::TnvMetadataContainer(TnvMetadataBase *owner)
    : TnvMetadataListBase(owner),
      FDefaultDatabaseName(Create<TSQLQualifiedName>(SyntaxProvider())),
      FDefaultSchemaNames(Create<TSQLIdentifiersCollection>(SyntaxProvider())),
      FHash(NameHashBuckets)
{
    // When the watched provider is freed, the container and its two default-name lists drop it
    // through SetSyntaxProvider(nullptr).
    FSyntaxProviderWatch.SetOnFreed([this] { SetSyntaxProvider(nullptr); });
    // A provider taken from the owner is watched as one set later is.
    FSyntaxProviderWatch.reset(SyntaxProvider());
}

TnvMetadataContainer::~TnvMetadataContainer()
{
    // Normally emptied in BeforeDestruction; objects still held must not
    // reach for the index while it goes.
    FHash.Clear();
    FreeItemsSilently();
}

void TnvMetadataContainer::BeforeDestruction()
{
    {
        // The scope closes at the brace, before the base class's BeforeDestruction runs.
        TnvUpdateScope scope(this);
        Clear();
    }
    TnvMetadataListBase::BeforeDestruction();
}

// Any action other than lnAdded unindexes the item, but only if it is still in a bucket, so a
// repeated removal notice passes without tripping Remove's Assert. Every notice sets
// FObjectsUpdated, and DoUpdated resets it.
void TnvMetadataContainer::Notify(TnvMetadataBase *item, TnvMetadataListNotification action)
{
    auto *object = static_cast<TnvMetadataObject *>(item);
    if (action == lnAdded) {
        Assert(item->Is<TnvMetadataObject>(), "nvQBBase", "A container item that is not a metadata object");
        FHash.Add(object);
        // Any added object marks the container as loaded, whether it came from a load or from
        // AddObject.
        FLoaded = true;
    } else if (object->HashBucket()) {
        FHash.Remove(object);
    }
    FObjectsUpdated = true;
}

void TnvMetadataContainer::DoUpdated()
{
    // The base runs first, so the flag is still set while it handles the update.
    TnvMetadataListBase::DoUpdated();
    FObjectsUpdated = false;
}

TOwned<TnvMetadataObject> TnvMetadataContainer::Extract(TnvMetadataObject *object)
{
    // Ownership passes to the caller. The pointer is the same object, cast back to its metadata
    // type.
    return TOwned<TnvMetadataObject>(static_cast<TnvMetadataObject *>(TnvMetadataListBase::Extract(object).release()));
}

TnvMetadataObject *TnvMetadataContainer::AddObject(const TastTokenIdentifier *schema, const TastTokenIdentifier *name,
                                                   TnvMetadataClass objectClass, bool system,
                                                   const TSQLQualifiedName *database)
{
    // objectClass must be a metadata object class, and the static_cast below rests on this Assert.
    Assert(objectClass != nullptr && objectClass->InheritsFrom(TnvMetadataObject::StaticClassType()), "nvQBBase",
           "AddObject of a class that is not a metadata object class");
    TnvUpdateScope scope(this);
    FLoaded = true;
    // Created with the container as owner.
    TOwned<TnvMetadataObject> object(static_cast<TnvMetadataObject *>(CreateOf(objectClass, this).release()));
    // Named before it is listed, so it is indexed once.
    object->SetSchema(schema);
    object->SetName(name);
    object->SetDatabase(database);
    object->SetSystem(system);
    // The container owns the object after Add; the caller gets a borrowed pointer.
    TnvMetadataObject *raw = object.get();
    Add(std::move(object));
    return raw;
}

TnvMetadataObject *TnvMetadataContainer::AddTable(const TastTokenIdentifier *schema, const TastTokenIdentifier *name,
                                                  bool system, const TSQLQualifiedName *database)
{
    return AddObject(schema, name, TnvMetadataTable::StaticClassType(), system, database);
}

TnvMetadataObject *TnvMetadataContainer::AddView(const TastTokenIdentifier *schema, const TastTokenIdentifier *name,
                                                 bool system, const TSQLQualifiedName *database)
{
    return AddObject(schema, name, TnvMetadataView::StaticClassType(), system, database);
}

TnvMetadataObject *TnvMetadataContainer::AddProcedure(const TastTokenIdentifier *schema,
                                                      const TastTokenIdentifier *name, bool system,
                                                      const TSQLQualifiedName *database)
{
    return AddObject(schema, name, TnvMetadataProcedure::StaticClassType(), system, database);
}

TnvMetadataSynonym *TnvMetadataContainer::AddSynonym(const TastTokenIdentifier *schema,
                                                     const TastTokenIdentifier *name, bool system,
                                                     const TSQLQualifiedName *database)
{
    // The cast holds because the class passed is the synonym class.
    return static_cast<TnvMetadataSynonym *>(
        AddObject(schema, name, TnvMetadataSynonym::StaticClassType(), system, database));
}

void TnvMetadataContainer::ParseObjectNames(const QString &name, const QString &schema, const QString &database,
                                            TOwned<TastTokenIdentifier> &nameOut,
                                            TOwned<TastTokenIdentifier> &schemaOut,
                                            TOwned<TSQLQualifiedName> &databaseOut) const
{
    // An empty name or schema becomes an empty identifier without needing a provider. A non-empty
    // one needs a provider (nvQBNoSyntaxProvider otherwise) and must parse, or nvQBBadObjectName
    // is thrown.
    auto parseIdentifier = [this](const QString &text) {
        if (text.isEmpty())
            return Create<TastTokenIdentifier>(SyntaxProvider());
        CheckSyntaxProvider();
        TOwned<TastTokenIdentifier> identifier = SyntaxProvider()->ParseIdentifierQuoteIfNeed(text);
        if (!identifier)
            throw EnvQueryBuilderError(nvQBMessage(nvQBBadObjectName));
        return identifier;
    };
    // The name is parsed first, so a bad name throws before the schema is looked at.
    nameOut = parseIdentifier(name);
    schemaOut = parseIdentifier(schema);
    // A provider is demanded only for a non-empty database text.
    if (!database.isEmpty())
        CheckSyntaxProvider();
    databaseOut = ParseMetadataName(SyntaxProvider(), database);
    // A null parse result is replaced by an empty qualified name, so none of the three outputs is
    // ever null.
    if (!databaseOut)
        databaseOut = Create<TSQLQualifiedName>(SyntaxProvider());
}

TnvMetadataObject *TnvMetadataContainer::AddObject(const QString &schema, const QString &name,
                                                   TnvMetadataClass objectClass, bool system,
                                                   const QString &database)
{
    TOwned<TastTokenIdentifier> nameId, schemaId;
    TOwned<TSQLQualifiedName> databaseName;
    // The parsed tokens are owned here and live only until this call returns.
    ParseObjectNames(name, schema, database, nameId, schemaId, databaseName);
    return AddObject(schemaId.get(), nameId.get(), objectClass, system, databaseName.get());
}

TnvMetadataObject *TnvMetadataContainer::AddTable(const QString &schema, const QString &name, bool system,
                                                  const QString &database)
{
    return AddObject(schema, name, TnvMetadataTable::StaticClassType(), system, database);
}

TnvMetadataObject *TnvMetadataContainer::AddView(const QString &schema, const QString &name, bool system,
                                                 const QString &database)
{
    return AddObject(schema, name, TnvMetadataView::StaticClassType(), system, database);
}

TnvMetadataObject *TnvMetadataContainer::AddProcedure(const QString &schema, const QString &name, bool system,
                                                      const QString &database)
{
    return AddObject(schema, name, TnvMetadataProcedure::StaticClassType(), system, database);
}

void TnvMetadataContainer::Clear()
{
    TnvUpdateScope scope(this);
    // Marks the container unloaded and empties both default-name lists before the items are
    // removed, each removal going through Notify.
    FLoaded = false;
    if (FDefaultDatabaseName->GetCount() > 0)
        FDefaultDatabaseName->Clear();
    if (FDefaultSchemaNames->GetCount() > 0)
        FDefaultSchemaNames->Clear();
    TnvMetadataListBase::Clear();
    NotifyUpdated();
}

void TnvMetadataContainer::SortItems(bool (*less)(const TnvMetadataObject *a, const TnvMetadataObject *b))
{
    // A stable sort keeps the relative order of objects the comparator finds equal. Only list
    // positions change; the index is keyed by name, so it needs no rebuild.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [less](const TOwned<TnvMetadataBase> &a, const TOwned<TnvMetadataBase> &b) {
                         return less(static_cast<const TnvMetadataObject *>(a.get()),
                                     static_cast<const TnvMetadataObject *>(b.get()));
                     });
    NotifyUpdated();
}

void TnvMetadataContainer::SortByNames()
{
    // Needs a provider; throws without one. Objects are ordered by database, then schema, then
    // name, each compared by the provider.
    CheckSyntaxProvider();
    const TnvBaseSyntaxProvider *provider = SyntaxProvider();
    std::stable_sort(FItems.begin(), FItems.end(),
                     [provider](const TOwned<TnvMetadataBase> &x, const TOwned<TnvMetadataBase> &y) {
                         const auto *a = static_cast<const TnvMetadataObject *>(x.get());
                         const auto *b = static_cast<const TnvMetadataObject *>(y.get());
                         int c = provider->CompareQualifiedNames(a->Database(), b->Database());
                         if (c == 0)
                             c = provider->CompareIdentifiers(a->Schema(), b->Schema());
                         if (c == 0)
                             c = provider->CompareIdentifiers(a->Name(), b->Name());
                         return c < 0;
                     });
    NotifyUpdated();
}

void TnvMetadataContainer::RebuildNamesHash()
{
    // Clearing first resets every back pointer, so the Assert in the bucket's Add holds as each
    // item is indexed again under its current NameHash.
    FHash.Clear();
    for (const TOwned<TnvMetadataBase> &item : FItems)
        FHash.Add(static_cast<TnvMetadataObject *>(item.get()));
}

// ---------------------------------------------------------------------------
// Name resolution

namespace {

using TokenParts = QVarLengthArray<const TastToken *, 8>;

// Whether the object's full name equals the parts (stored order, part 0 the
// name). The name part is tested first: it is the one that usually differs.
bool FullNameMatches(const TnvBaseSyntaxProvider *provider, const TnvMetadataObject *object, const TokenParts &parts)
{
    const TSQLQualifiedName *full = object->FullName();
    // Part counts must agree before any part is compared, so "Orders" never matches "Orders.dbo".
    if (full->GetCount() != parts.size())
        return false;
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (provider->CompareTokens(full->GetItems(i), parts[i]) != 0)
            return false;
    return true;
}

// The upper-cased form of the name looked for, made without building a
// string when the name is ASCII (the usual case).
struct TLookupKey {
    // Holds the lookup name's hash and key in the same form the index uses. For non-ASCII text,
    // Key is the toUpper copy and Hash comes from HashOfKey. For ASCII text, Key stays empty and
    // Hash is computed inline while upper-casing each character.
    explicit TLookupKey(const QString &text) : Text(text)
    {
        Ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (!Ascii) {
            Key = text.toUpper();
            Hash = TnvMetadataObjectHash::HashOfKey(Key);
            return;
        }
        for (QChar c : text) {
            char16_t u = c.unicode();
            if (u >= u'a' && u <= u'z')
                u = char16_t(u - 32);
            Hash = ((Hash << 2) | (Hash >> 30)) ^ quint32(u);
        }
    }
    bool Matches(const QString &objectKey) const
    {
        // Compares against the object's stored upper-cased key. For ASCII, "Orders" matches
        // "ORDERS": the sizes are equal, then each character is compared after shifting a to z.
        if (!Ascii)
            return objectKey == Key;
        if (objectKey.size() != Text.size())
            return false;
        for (qsizetype i = 0; i < Text.size(); ++i) {
            char16_t u = Text[i].unicode();
            if (u >= u'a' && u <= u'z')
                u = char16_t(u - 32);
            if (objectKey[i].unicode() != u)
                return false;
        }
        return true;
    }

    // A reference to the caller's string, so a key must not outlive the text it was built from.
    const QString &Text;
    QString Key;
    quint32 Hash = 0;
    bool Ascii = true;
};

TnvMetadataObject *ScanBucket(const TnvBaseSyntaxProvider *provider, const TnvMetadataObjectHashBucket *bucket,
                              const TLookupKey &key, TClass objectClass, const TokenParts &parts)
{
    // Tests run cheapest first: hash, then key, then class, then the provider's part-by-part
    // comparison. The first hit in bucket order wins.
    for (qsizetype i = 0; i < bucket->Count(); ++i) {
        TnvMetadataObject *object = bucket->Items(i);
        // Names the provider finds equal have equal upper-cased texts (the
        // index rests on it), so a different key rules the object out
        // before the provider is asked.
        if (object->NameHash() == key.Hash && key.Matches(object->NameKey()) && object->InheritsFrom(objectClass) &&
            FullNameMatches(provider, object, parts))
            return object;
    }
    return nullptr;
}

} // namespace

TnvMetadataObject *TnvMetadataContainer::FindByFullNameAndClass(const TSQLQualifiedName *fullName,
                                                                TClass objectClass) const
{
    // The name must be non-empty. Without a syntax provider no object is found.
    Assert(!IsQualifiedNameEmpty(fullName), "nvQBBase", "Finding a metadata object by an empty name");
    const TnvBaseSyntaxProvider *provider = SyntaxProvider();
    if (!provider)
        return nullptr;
    const TastToken *name = fullName->GetItems(0);
    const TLookupKey key(name->Text());
    const quint32 nameHash = key.Hash;
    // Every candidate keeps the written object name, so all of them live in
    // the one bucket of that name.
    const TnvMetadataObjectHashBucket *bucket = FHash.FindBucket(nameHash);
    // A bucket never used, or emptied, means no object has that name.
    if (!bucket || bucket->Count() == 0)
        return nullptr;

    // Parts are in stored order, name first. The first try takes the full name exactly as given.
    const qsizetype count = fullName->GetCount();
    TokenParts candidate;
    for (qsizetype i = 0; i < count; ++i)
        candidate.append(fullName->GetItems(i));
    if (TnvMetadataObject *hit = ScanBucket(provider, bucket, key, objectClass, candidate))
        return hit;
    // Without schema support, only the exact form counts.
    if (!provider->IsSupportSchemas())
        return nullptr;

    // Part 1, when present, is the schema. Any parts after it form the database prefix.
    const TastToken *schema = count > 1 ? fullName->GetItems(1) : nullptr;
    TokenParts prefix;
    for (qsizetype i = count > 1 ? 2 : 1; i < count; ++i)
        prefix.append(fullName->GetItems(i));
    // A database given as one empty part counts as none, so the default database can fill in.
    if (prefix.size() == 1 && prefix[0]->IsEmpty())
        prefix.clear();
    // The default database is used only when no database part was given and the provider supports
    // databases. An empty default leaves the prefix empty.
    if (prefix.isEmpty() && provider->IsSupportDatabases())
        for (qsizetype i = 0; i < FDefaultDatabaseName->GetCount(); ++i)
            prefix.append(FDefaultDatabaseName->GetItems(i));

    // Reuses candidate, rebuilding it as name, schema, prefix. For ["Orders"] with default schemas
    // dbo and sales and default database Shop, it tries ["Orders","dbo","Shop"], then
    // ["Orders","sales","Shop"].
    auto tryWithSchema = [&](const TastToken *schemaPart) -> TnvMetadataObject * {
        candidate.clear();
        candidate.append(name);
        candidate.append(schemaPart);
        candidate.append(prefix.constData(), prefix.size());
        return ScanBucket(provider, bucket, key, objectClass, candidate);
    };
    // An explicit schema is tried alone; the default schemas never replace it.
    if (schema && !schema->IsEmpty())
        return tryWithSchema(schema);
    for (qsizetype i = 0; i < FDefaultSchemaNames->GetCount(); ++i)
        if (TnvMetadataObject *hit = tryWithSchema(FDefaultSchemaNames->GetItems(i)))
            return hit;
    return nullptr;
}

TnvMetadataObject *TnvMetadataContainer::FindObjectByFullName(const TSQLQualifiedName *fullName) const
{
    return FindByFullNameAndClass(fullName, TnvMetadataObject::StaticClassType());
}

TnvMetadataObject *TnvMetadataContainer::FindTableByFullName(const TSQLQualifiedName *fullName) const
{
    return FindByFullNameAndClass(fullName, TnvMetadataTable::StaticClassType());
}

TnvMetadataObject *TnvMetadataContainer::FindViewByFullName(const TSQLQualifiedName *fullName) const
{
    return FindByFullNameAndClass(fullName, TnvMetadataView::StaticClassType());
}

TnvMetadataObject *TnvMetadataContainer::FindProcedureByFullName(const TSQLQualifiedName *fullName) const
{
    return FindByFullNameAndClass(fullName, TnvMetadataProcedure::StaticClassType());
}

TnvMetadataSynonym *TnvMetadataContainer::FindSynonymByFullName(const TSQLQualifiedName *fullName) const
{
    return static_cast<TnvMetadataSynonym *>(FindByFullNameAndClass(fullName, TnvMetadataSynonym::StaticClassType()));
}

namespace {
TOwned<TSQLQualifiedName> ParseForFind(const TnvBaseSyntaxProvider *provider, const QString &text)
{
    // Empty text, a missing provider or an empty parse result all give null, so the text finders
    // return null instead of asserting on an empty name.
    if (text.isEmpty() || !provider)
        return nullptr;
    TOwned<TSQLQualifiedName> name = provider->ParseQualifiedNameQuoteIfNeed(text);
    return IsQualifiedNameEmpty(name.get()) ? nullptr : std::move(name);
}
} // namespace

// Each text overload parses the whole dotted name, then calls the pointer overload of the same
// name.
#define NVQB_FIND_BY_TEXT(Method, Result)                                                  \
    Result *TnvMetadataContainer::Method(const QString &text) const                       \
    {                                                                                      \
        TOwned<TSQLQualifiedName> name = ParseForFind(SyntaxProvider(), text);             \
        return name ? Method(name.get()) : nullptr;                                        \
    }
NVQB_FIND_BY_TEXT(FindObjectByFullName, TnvMetadataObject)
NVQB_FIND_BY_TEXT(FindTableByFullName, TnvMetadataObject)
NVQB_FIND_BY_TEXT(FindViewByFullName, TnvMetadataObject)
NVQB_FIND_BY_TEXT(FindProcedureByFullName, TnvMetadataObject)
NVQB_FIND_BY_TEXT(FindSynonymByFullName, TnvMetadataSynonym)
#undef NVQB_FIND_BY_TEXT

TnvMetadataObject *TnvMetadataContainer::FindByNameAndClass(const TastTokenIdentifier *name,
                                                            const TastTokenIdentifier *schema,
                                                            const TSQLQualifiedName *database,
                                                            TClass objectClass) const
{
    // Unlike the full-name path, this uses the index's scan alone, with no default schema or
    // database filled in.
    return FHash.FindByNameAndClass(name, schema, database, objectClass);
}

// The text overload turns any Exception from parsing, such as no provider or a bad name, into a
// null result. Empty schema or database texts become empty names.
#define NVQB_FIND_BY_NAME(Method, Class, Result)                                                        \
    Result *TnvMetadataContainer::Method(const TastTokenIdentifier *name, const TastTokenIdentifier *schema, \
                                         const TSQLQualifiedName *database) const                      \
    {                                                                                                   \
        return static_cast<Result *>(FindByNameAndClass(name, schema, database, Class::StaticClassType())); \
    }                                                                                                   \
    Result *TnvMetadataContainer::Method(const QString &name, const QString &schema,                    \
                                         const QString &database) const                                 \
    {                                                                                                   \
        TOwned<TastTokenIdentifier> nameId, schemaId;                                                   \
        TOwned<TSQLQualifiedName> databaseName;                                                         \
        try {                                                                                           \
            ParseObjectNames(name, schema, database, nameId, schemaId, databaseName);                   \
        } catch (const Exception &) {                                                                   \
            return nullptr;                                                                             \
        }                                                                                               \
        return Method(nameId.get(), schemaId.get(), databaseName.get());                                \
    }
NVQB_FIND_BY_NAME(FindObjectByName, TnvMetadataObject, TnvMetadataObject)
NVQB_FIND_BY_NAME(FindTableByName, TnvMetadataTable, TnvMetadataObject)
NVQB_FIND_BY_NAME(FindViewByName, TnvMetadataView, TnvMetadataObject)
NVQB_FIND_BY_NAME(FindProcedureByName, TnvMetadataProcedure, TnvMetadataObject)
NVQB_FIND_BY_NAME(FindSynonymByName, TnvMetadataSynonym, TnvMetadataSynonym)
#undef NVQB_FIND_BY_NAME

// ---------------------------------------------------------------------------
// Loading

TnvBaseMetadataProvider *TnvMetadataContainer::MetadataProvider() const { return FMetadataProvider.get(); }

void TnvMetadataContainer::SetMetadataProvider(TnvBaseMetadataProvider *provider) { FMetadataProvider.reset(provider); }

void TnvMetadataContainer::CheckSyntaxProvider() const
{
    // Throws instead of returning, so the callers below can assume a provider.
    if (!SyntaxProvider())
        throw EnvQueryBuilderError(nvQBMessage(nvQBNoSyntaxProvider));
}

void TnvMetadataContainer::CheckMetadataProvider() const
{
    if (!FMetadataProvider)
        throw EnvQueryBuilderError(nvQBMessage(nvQBNoMetadataProvider));
}

// Both providers are checked before FLoaded is set, so a refused load leaves the flag as it was.
// The connection is announced before the scope opens, and objects are loaded before relations,
// within the same scope.
void TnvMetadataContainer::LoadMetadataByFilter(TnvMetadataFilter *filter, const TSQLQualifiedName *database)
{
    // A load refused for want of a provider does not count as loaded.
    CheckSyntaxProvider();
    CheckMetadataProvider();
    FLoaded = true;
    // Names are made by the dialect's case rule, which may follow the server's.
    TnvBaseMetadataProvider *metadataProvider = FMetadataProvider.get();
    SyntaxProvider()->ConnectionChanged(metadataProvider);
    TnvUpdateScope scope(this);
    SyntaxProvider()->LoadMetadataObjects(metadataProvider, filter, this, database);
    SyntaxProvider()->LoadMetadataRelations(metadataProvider, filter, this, database);
}

namespace {
TOwned<TnvMetadataFilter> MaskFilter(const QString &objectMask, const QString &schemaMask)
{
    // The filter has no owner and holds one item with both masks; it is freed when the caller's
    // pointer goes.
    TOwned<TnvMetadataFilter> filter = Create<TnvMetadataFilter>(nullptr);
    TnvMetadataFilterItem *item = filter->Add();
    item->ObjectMask = objectMask;
    item->SchemaMask = schemaMask;
    return filter;
}
} // namespace

void TnvMetadataContainer::LoadMetadataByMask(const QString &objectMask, const QString &schemaMask,
                                              const TSQLQualifiedName *database)
{
    TOwned<TnvMetadataFilter> filter = MaskFilter(objectMask, schemaMask);
    LoadMetadataByFilter(filter.get(), database);
}

void TnvMetadataContainer::LoadMetadataByMask(const QString &objectMask, const QString &schemaMask,
                                              const QString &database)
{
    // A provider is required even for an empty database text, since the load itself needs one.
    CheckSyntaxProvider();
    TOwned<TSQLQualifiedName> name = ParseMetadataName(SyntaxProvider(), database);
    LoadMetadataByMask(objectMask, schemaMask, name.get());
}

void TnvMetadataContainer::ClearMetadataByMask(const QString &objectMask, const QString &schemaMask,
                                               const TSQLQualifiedName *database)
{
    TOwned<TnvMetadataFilter> filter = MaskFilter(objectMask, schemaMask);
    const TnvBaseSyntaxProvider *provider = SyntaxProvider();
    // Deletes every object in the given database that passes the mask filter. FLoaded is left
    // unchanged.
    DeleteWhere([&](TnvMetadataBase *item) {
        const auto *object = static_cast<const TnvMetadataObject *>(item);
        return MetadataNamesEqual(provider, object->Database(), database) && filter->FilterMetadataObject(object);
    });
}

void TnvMetadataContainer::ClearMetadataByMask(const QString &objectMask, const QString &schemaMask,
                                               const QString &database)
{
    TOwned<TSQLQualifiedName> name;
    // The provider is checked only for a non-empty database text. An empty text passes a null
    // database.
    if (!database.isEmpty()) {
        CheckSyntaxProvider();
        name = ParseMetadataName(SyntaxProvider(), database);
    }
    ClearMetadataByMask(objectMask, schemaMask, name.get());
}

void TnvMetadataContainer::LoadFields()
{
    TnvUpdateScope scope(this);
    for (qsizetype i = 0; i < Count(); ++i) {
        TnvMetadataObject *object = Items(i);
        // Only objects whose fields are not yet loaded are loaded, all inside one update scope.
        if (!object->GetFields()->Loaded())
            object->LoadFields();
    }
}

void TnvMetadataContainer::LoadFieldsForQuery(const QString &sql, TnvMetadataFieldsList *fields)
{
    // Skipped when working offline or without a metadata provider; fields is then left as it was.
    if (!FWorkOffline && FMetadataProvider)
        FMetadataProvider->LoadFieldsForQuery(SyntaxProvider(), sql, fields);
}

// ---------------------------------------------------------------------------
// Defaults and visibility

void TnvMetadataContainer::SetDefaultDatabaseName(const TSQLQualifiedName *name)
{
    // Passing the container's own list would copy it onto itself, so that case returns early.
    if (name == FDefaultDatabaseName.get())
        return;
    CopyMetadataName(FDefaultDatabaseName.get(), name, SyntaxProvider());
    NotifyUpdated();
}

QString TnvMetadataContainer::GetDefaultDatabaseNameStr() const { return MetadataNameStr(FDefaultDatabaseName.get()); }

void TnvMetadataContainer::SetDefaultDatabaseNameStr(const QString &text)
{
    // An unchanged text, compared in its string form, sends no update.
    if (text == GetDefaultDatabaseNameStr())
        return;
    TOwned<TSQLQualifiedName> name = ParseMetadataName(SyntaxProvider(), text);
    CopyMetadataName(FDefaultDatabaseName.get(), name.get(), SyntaxProvider());
    NotifyUpdated();
}

void TnvMetadataContainer::SetDefaultSchemaNames(const TSQLIdentifiersCollection *names)
{
    // A null list clears the defaults. The provider is set after the copy, so the copied names use
    // the container's provider.
    if (names == FDefaultSchemaNames.get())
        return;
    if (names)
        FDefaultSchemaNames->Assign(names);
    else
        FDefaultSchemaNames->Clear();
    FDefaultSchemaNames->SetSyntaxProvider(SyntaxProvider());
    NotifyUpdated();
}

QString TnvMetadataContainer::GetDefaultSchemaNamesStr() const
{
    QString result;
    for (qsizetype i = 0; i < FDefaultSchemaNames->GetCount(); ++i) {
        // Parts are joined by ';'; schemas dbo and sales give "dbo;sales".
        // SetDefaultSchemaNamesStr reads this form back.
        if (i > 0)
            result += u';';
        result += MetadataIdentifierStr(FDefaultSchemaNames->GetItems(i));
    }
    return result;
}

void TnvMetadataContainer::SetDefaultSchemaNamesStr(const QString &text)
{
    if (text == GetDefaultSchemaNamesStr())
        return;
    TnvBaseSyntaxProvider *provider = SyntaxProvider();
    // Without a provider, a double quote delimits quoted parts.
    const QString quoteBegin = provider ? provider->GetQuoteBegin() : QStringLiteral("\"");
    const QString quoteEnd = provider ? provider->GetQuoteEnd() : QStringLiteral("\"");
    QStringList pieces;
    qsizetype start = 0;
    // Splits on ';' outside quotes. The pass at i == size emits the last piece, and start = ++i
    // then ends the loop. For `dbo; "a;b"` the pieces are "dbo" and "\"a;b\"".
    for (qsizetype i = 0; i <= text.size();) {
        if (i == text.size() || text[i] == u';') {
            pieces << text.mid(start, i - start).trimmed();
            start = ++i;
            continue;
        }
        // An empty quoteBegin turns quote handling off. An unclosed quote runs to the end of the
        // text.
        if (!quoteBegin.isEmpty() && QStringView(text).mid(i).startsWith(quoteBegin)) {
            // A quoted part runs to its closing quote; a doubled closing
            // quote stands for one inside the name.
            i += quoteBegin.size();
            while (i < text.size()) {
                if (QStringView(text).mid(i).startsWith(quoteEnd)) {
                    i += quoteEnd.size();
                    // For `"a""b"`, the doubled quote keeps the scan inside the quoted part.
                    if (QStringView(text).mid(i).startsWith(quoteEnd)) {
                        i += quoteEnd.size();
                        continue;
                    }
                    break;
                }
                ++i;
            }
            continue;
        }
        ++i;
    }
    TOwned<TSQLIdentifiersCollection> names = Create<TSQLIdentifiersCollection>(provider);
    for (const QString &piece : std::as_const(pieces)) {
        // Empty pieces, from empty text or a trailing ';', are skipped; all-empty text clears the
        // defaults.
        if (piece.isEmpty())
            continue;
        // With a provider, each piece is handed to AddIdentifier. Without one, it is stored as
        // plain text.
        if (provider)
            names->AddIdentifier(piece);
        else
            names->Add()->SetText(piece);
    }
    SetDefaultSchemaNames(names.get());
}

bool TnvMetadataContainer::IsMetadataObjectVisible(TnvMetadataObject *object)
{
    // An object is visible unless the handler, when one is set, turns the flag off.
    bool visible = true;
    if (GetMetadataObjectVisible)
        GetMetadataObjectVisible(this, object, visible);
    return visible;
}

void TnvMetadataContainer::Assign(const TPersistent *source)
{
    // Self-assignment is a no-op.
    if (source == this)
        return;
    const auto *other = As<TnvMetadataContainer>(static_cast<const TObject *>(source));
    TnvUpdateScope scope(this);
    TnvMetadataListBase::Assign(source);
    // The index is rebuilt after the base copy even when the source is not a container. The flags
    // and default names are copied only from a container.
    RebuildNamesHash();
    if (!other)
        return;
    FLoaded = other->FLoaded;
    CopyMetadataName(FDefaultDatabaseName.get(), other->FDefaultDatabaseName.get(), SyntaxProvider());
    FDefaultSchemaNames->Assign(other->FDefaultSchemaNames.get());
    FDefaultSchemaNames->SetSyntaxProvider(SyntaxProvider());
    FObjectsUpdated = true;
    NotifyUpdated();
}

void TnvMetadataContainer::SetSyntaxProvider(TnvBaseSyntaxProvider *provider)
{
    // The new provider is watched, so its freeing resets the container and both default-name
    // lists.
    FSyntaxProviderWatch.reset(provider);
    TnvMetadataListBase::SetSyntaxProvider(provider);
    FDefaultDatabaseName->SetSyntaxProvider(provider);
    FDefaultSchemaNames->SetSyntaxProvider(provider);
}

} // namespace nvqb
