/*
 * Keeps, for the binding walk in progress, an index over each node list the walk binds columns
 * against, so a column name reaches only the entries that may hold it. For finds or makes the
 * thread's index for a list, brings it level with the list's current contents and returns it;
 * FieldsChanged refiles a source whose fields changed. Each entry is filed by kind: a nil node as
 * an opening marker, an alias expression by its output name, and a FROM source by its leftmost
 * name and the fold keys of its fields. LastTaking and VisitMayHold merge the position lists a
 * lookup needs and visit them newest first.
 */
#include "sqlmodel/sql/BindingSources.h"
#include "sqlmodel/metadata/MetadataFields.h"
#include "sqlmodel/sql/NameFoldKeys.h"
#include "sqlmodel/sql/QualifiedName.h"
#include "sqlmodel/sql/SQLFromClause.h"
#include "sqlmodel/sql/SQLSelectItems.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace nvqb {

namespace {

// The indexes of the walk in progress: one per list the walk binds against
// (a walk may bind parts of a tree against lists of their own).
struct TBindingIndexes {
    // The walk serial the indexes were built in; any other serial clears them all before use.
    quint64 Serial = 0;
    // Indexes, Lists and Lookups are parallel: entry i holds the index of the list at address
    // Lists[i] (nil until made) and the lookups counted on it so far.
    std::vector<std::unique_ptr<TSQLBindingSources>> Indexes;
    std::vector<const TastNodeRefList *> Lists;
    std::vector<int> Lookups;
};

// A list beyond this count evicts the earliest added one together with its index.
constexpr size_t MaxLists = 4;
// A walk that binds a few columns (an expression typed into the grid) asks
// every source: making the index would cost more than it saves.
constexpr int LookupsBeforeIndex = 4;

TBindingIndexes &Indexes()
{
    // Each thread keeps its own indexes and walk serial.
    static thread_local TBindingIndexes indexes;
    return indexes;
}

// Keeps positions ascending without duplicates; appending past the last is the common case, since
// the walk grows its list at the end.
void InsertSorted(std::vector<qsizetype> &positions, qsizetype position)
{
    if (positions.empty() || positions.back() < position) {
        positions.push_back(position);
        return;
    }
    const auto at = std::lower_bound(positions.begin(), positions.end(), position);
    if (at == positions.end() || *at != position)
        positions.insert(at, position);
}

// The last position is tried first because Pop always removes the newest entry.
void EraseSorted(std::vector<qsizetype> &positions, qsizetype position)
{
    if (!positions.empty() && positions.back() == position) {
        positions.pop_back();
        return;
    }
    const auto at = std::lower_bound(positions.begin(), positions.end(), position);
    if (at != positions.end() && *at == position)
        positions.erase(at);
}

// A key whose list becomes empty is removed, so the hash never holds an empty list.
void EraseFiled(QHash<size_t, std::vector<qsizetype>> &filed, size_t key, qsizetype position)
{
    const auto found = filed.find(key);
    if (found == filed.end())
        return;
    EraseSorted(*found, position);
    if (found->empty())
        filed.erase(found);
}

} // namespace

TSQLBindingSources *TSQLBindingSources::For(const TastNodeRefList &fromSources)
{
    const quint64 serial = TastNodeBase::BindingWalkSerial();
    // Serial 0 means no walk is running; a nil result leaves the caller to ask every source
    // itself.
    if (serial == 0)
        return nullptr;
    TBindingIndexes &all = Indexes();
    if (all.Serial != serial) {
        all.Indexes.clear();
        all.Lists.clear();
        all.Lookups.clear();
        all.Serial = serial;
    }
    size_t at = 0;
    // Lists are matched by address, not by contents.
    while (at < all.Lists.size() && all.Lists[at] != &fromSources)
        ++at;
    if (at == all.Lists.size()) {
        if (all.Lists.size() >= MaxLists) {
            all.Lists.erase(all.Lists.begin());
            all.Indexes.erase(all.Indexes.begin());
            all.Lookups.erase(all.Lookups.begin());
            // Here at equals MaxLists; after the erase it is the slot the push below creates.
            --at;
        }
        all.Indexes.push_back(nullptr);
        all.Lists.push_back(&fromSources);
        all.Lookups.push_back(0);
    }
    if (!all.Indexes[at]) {
        // Example: lookups one to four on a list return nil, the fifth makes the index, and every
        // later lookup reuses it.
        if (++all.Lookups[at] <= LookupsBeforeIndex)
            return nullptr;
        all.Indexes[at] = std::make_unique<TSQLBindingSources>();
    }
    TSQLBindingSources *index = all.Indexes[at].get();
    // The list may have grown or shrunk since the last lookup, so the index is synced on every
    // call.
    index->Sync(fromSources);
    return index;
}

void TSQLBindingSources::FieldsChanged(const TSQLFromSource *source)
{
    TBindingIndexes &all = Indexes();
    // Outside the walk that built the indexes there is nothing filed to refresh.
    if (all.Serial == 0 || all.Serial != TastNodeBase::BindingWalkSerial())
        return;
    for (const auto &index : all.Indexes) {
        if (!index)
            continue;
        const auto found = index->FPositions.constFind(source);
        if (found == index->FPositions.cend())
            continue;
        // A node may stand at several positions; each one is unfiled and filed again from its
        // current fields.
        for (const qsizetype position : *found) {
            index->UnfileFields(position);
            index->FileFields(position);
        }
    }
}

void TSQLBindingSources::Sync(const TastNodeRefList &list)
{
    // The walk appends sources and cuts them back: what the list still
    // shares with the index from its start stays filed.
    const size_t count = size_t(list.size());
    const size_t common = std::min(count, FNodes.size());
    size_t same = common;
    // memcmp compares the pointer arrays in one step; only when they differ is the first differing
    // position searched. Example: index A B C, list A B D E gives same 2, so C is popped and D and
    // E appended.
    if (common && std::memcmp(list.constData(), FNodes.data(), common * sizeof(const TastNodeBase *)) != 0)
        same = size_t(std::mismatch(FNodes.begin(), FNodes.begin() + qsizetype(common), list.cbegin()).first -
                       FNodes.begin());
    while (FNodes.size() > same)
        Pop();
    for (size_t i = same; i < count; ++i)
        Append(list[qsizetype(i)]);
}

void TSQLBindingSources::Append(const TastNodeBase *node)
{
    const qsizetype position = qsizetype(FNodes.size());
    TEntry entry;
    if (!node) {
        // A nil node is filed only as an opening, never by name or fields.
        entry.Opens = true;
        FOpenings.push_back(position);
        FNodes.push_back(node);
        FEntries.push_back(std::move(entry));
        return;
    }
    if (const auto *output = As<TSQLAliasExpression>(node)) {
        entry.Output = true;
        // An alias without a one-part key goes to FOutputUnkeyed, so it is still visited for any
        // name; output entries are absent from FPositions, so FieldsChanged never refiles them.
        entry.OutputKeyed = output->Identifier && OnePartNameFoldKey(output->Identifier->Text(), entry.OutputKey);
        if (entry.OutputKeyed)
            FByOutputName[entry.OutputKey].push_back(position);
        else
            FOutputUnkeyed.push_back(position);
        FNodes.push_back(node);
        FEntries.push_back(std::move(entry));
        return;
    }
    if (const auto *source = As<TSQLFromSource>(node)) {
        // A source is asked for a column's leftmost part through its alias,
        // or through its object name when it has none.
        const TastToken *leftmost = nullptr;
        if (source->Alias && source->Alias->Identifier)
            leftmost = source->Alias->Identifier.get();
        else if (const auto *object = As<TSQLFromObject>(source); object && !IsQualifiedNameEmpty(object->ObjectName.get()))
            leftmost = object->ObjectName->GetItems(object->ObjectName->GetCount() - 1);
        if (leftmost) {
            entry.ByName = true;
            // A leftmost name without a key is kept in FNameUnkeyed, so a lookup under any
            // leftmost key still visits it.
            entry.NameKeyed = TextFoldKey(leftmost->Text(), entry.NameKey);
            if (entry.NameKeyed)
                FByName[entry.NameKey].push_back(position);
            else
                FNameUnkeyed.push_back(position);
        }
    }
    FNodes.push_back(node);
    FEntries.push_back(std::move(entry));
    // FPositions maps each node to all its positions, for FieldsChanged and for Pop.
    FPositions[node].append(position);
    FileFields(position);
}

void TSQLBindingSources::Pop()
{
    const qsizetype position = qsizetype(FNodes.size()) - 1;
    // Opening and output entries are filed only in their own lists, so there are no fields to
    // unfile.
    if (FEntries.back().Opens || FEntries.back().Output) {
        const TEntry &entry = FEntries.back();
        if (entry.Opens)
            EraseSorted(FOpenings, position);
        else if (entry.OutputKeyed)
            EraseFiled(FByOutputName, entry.OutputKey, position);
        else
            EraseSorted(FOutputUnkeyed, position);
        FNodes.pop_back();
        FEntries.pop_back();
        return;
    }
    UnfileFields(position);
    const TEntry &entry = FEntries.back();
    if (entry.ByName) {
        if (entry.NameKeyed)
            EraseFiled(FByName, entry.NameKey, position);
        else
            EraseSorted(FNameUnkeyed, position);
    }
    const auto found = FPositions.find(FNodes.back());
    if (found != FPositions.end()) {
        found->removeAll(position);
        if (found->isEmpty())
            FPositions.erase(found);
    }
    FNodes.pop_back();
    FEntries.pop_back();
}

void TSQLBindingSources::FileFields(qsizetype position)
{
    TEntry &entry = FEntries[size_t(position)];
    const auto *source = As<TSQLFromSource>(FNodes[size_t(position)]);
    // A source whose columns are not known is filed in FUnknown, so VisitMayHold visits it for any
    // name; a node that is no FROM source files nothing here.
    if (source && !source->ColumnsKnown()) {
        entry.Unknown = true;
        InsertSorted(FUnknown, position);
    }
    const TnvMetadataFieldsList *fields = source ? source->FieldsList() : nullptr;
    if (!fields)
        return;
    for (qsizetype i = 0; i < fields->Count(); ++i) {
        const TSQLQualifiedName *name = fields->Items(i)->Name();
        // A field without a name matches no column.
        if (IsQualifiedNameEmpty(name))
            continue;
        size_t key = 0;
        // A field whose name yields no key marks the whole source, which is then filed once in
        // FFieldUnkeyed.
        if (!NameFoldKey(name, key)) {
            entry.FieldUnkeyed = true;
            continue;
        }
        // FieldKeys records each key filed once, so two fields with one key file the position once
        // and UnfileFields undoes exactly what was filed.
        if (std::find(entry.FieldKeys.begin(), entry.FieldKeys.end(), key) == entry.FieldKeys.end()) {
            entry.FieldKeys.push_back(key);
            InsertSorted(FByField[key], position);
        }
    }
    if (entry.FieldUnkeyed)
        InsertSorted(FFieldUnkeyed, position);
}

void TSQLBindingSources::UnfileFields(qsizetype position)
{
    TEntry &entry = FEntries[size_t(position)];
    for (const size_t key : entry.FieldKeys)
        EraseFiled(FByField, key, position);
    entry.FieldKeys.clear();
    if (entry.FieldUnkeyed)
        EraseSorted(FFieldUnkeyed, position);
    entry.FieldUnkeyed = false;
    if (entry.Unknown)
        EraseSorted(FUnknown, position);
    entry.Unknown = false;
}

qsizetype TSQLBindingSources::VisitMerged(const std::vector<qsizetype> *const *lists, size_t count,
                                          const std::function<bool(qsizetype)> &visit)
{
    // Callers pass four or six lists; left holds how many entries of each remain unvisited.
    constexpr size_t MaxMerged = 6;
    size_t left[MaxMerged];
    for (size_t i = 0; i < count; ++i)
        left[i] = lists[i]->size();
    qsizetype previous = -1;
    // Each step takes the largest remaining position and steps past it in every list ending with
    // it, so a position in several lists is visited once. Example: lists {1,3} and {3,5} visit 5,
    // 3, 1; the first position visit accepts is returned, -1 once all are spent.
    for (;;) {
        qsizetype next = -1;
        for (size_t i = 0; i < count; ++i)
            if (left[i])
                next = std::max(next, (*lists[i])[left[i] - 1]);
        if (next < 0)
            return -1;
        for (size_t i = 0; i < count; ++i)
            if (left[i] && (*lists[i])[left[i] - 1] == next)
                --left[i];
        if (next != previous && visit(next))
            return next;
        previous = next;
    }
}

namespace {
const std::vector<qsizetype> &Filed(const QHash<size_t, std::vector<qsizetype>> &hash, size_t key)
{
    // An absent key reads as this empty list.
    static const std::vector<qsizetype> none;
    const auto found = hash.constFind(key);
    return found == hash.cend() ? none : *found;
}
} // namespace

qsizetype TSQLBindingSources::LastTaking(const size_t *leftmostKey, size_t nameKey,
                                         const std::function<bool(qsizetype)> &take) const
{
    static const std::vector<qsizetype> none;
    // Without a leftmost key only sources by field are candidates; with one, sources named by it
    // or with unkeyed names join them. The newest position take accepts is returned.
    const std::vector<qsizetype> *lists[] = {
        leftmostKey ? &Filed(FByName, *leftmostKey) : &none,
        leftmostKey ? &FNameUnkeyed : &none,
        &Filed(FByField, nameKey),
        &FFieldUnkeyed,
    };
    return VisitMerged(lists, std::size(lists), take);
}

void TSQLBindingSources::VisitMayHold(size_t nameKey, const std::function<bool(qsizetype)> &visit) const
{
    // Candidates for a column name: sources with a matching or unkeyed field, sources with unknown
    // columns, opening markers, and matching or unkeyed output names; visit returns true to stop.
    const std::vector<qsizetype> *lists[] = {&Filed(FByField, nameKey), &FFieldUnkeyed,        &FUnknown,
                                             &FOpenings, &Filed(FByOutputName, nameKey), &FOutputUnkeyed};
    VisitMerged(lists, std::size(lists), visit);
}

} // namespace nvqb
