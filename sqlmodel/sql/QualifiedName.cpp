/*
 * Implements qualified names as token lists stored rightmost part first: index 0 is the object's
 * own name and higher indices hold its prefixes, so AddName inserts at the front and AddPrefix
 * appends. A TSQLDatabaseObject can also be bound to a FROM source; when bound, it prints that
 * source's alias or object name instead of its stored text. A TSQLObjectColumn prints itself
 * behind its source and can carry an Oracle outer-join mark. Name lists either own their names or
 * not, hand their syntax provider to each name added, and compare names through that provider. XML
 * stores each part as an element with name and case_sens attributes.
 */
#include "sqlmodel/sql/QualifiedName.h"
#include "classlib/Assert.h"
#include "classlib/Exceptions.h"
#include "sqlmodel/ModelMessages.h"
#include "sqlmodel/sql/SQLFromClause.h"
#include "sqlmodel/providers/SyntaxProvider.h"
#include "sqlmodel/metadata/XmlText.h"
#include "support/XmlGuard.h"

#include <QXmlStreamWriter>
#include <algorithm>

namespace nvqb {

NV_IMPLEMENT_AST_CLASS(TSQLQualifiedName, TastTokenList)
NV_IMPLEMENT_AST_CLASS(TSQLDatabaseObject, TSQLQualifiedName)
NV_IMPLEMENT_AST_CLASS(TSQLObjectColumn, TSQLDatabaseObject)
NV_IMPLEMENT_CLASS(TSQLQualifiedNamesList, TObject)
NV_IMPLEMENT_CLASS(TnvFieldsList, TSQLQualifiedNamesList)
NV_IMPLEMENT_CLASS(TSQLDatabaseObjectsList, TSQLQualifiedNamesList)
NV_IMPLEMENT_CLASS(TSQLObjectColumnsList, TSQLQualifiedNamesList)
NV_IMPLEMENT_CLASS(TSQLMetadataRelation, TObject)

namespace {
// Used wherever a text parses to no name at all, so the caller gets an exception with the model's
// bad-object-name message rather than an empty name.
[[noreturn]] void RaiseBadObjectName() { throw Exception(nvQBMessage(nvQBBadObjectName)); }
} // namespace

// ---------------------------------------------------------------------------
// TSQLQualifiedName

TSQLQualifiedName::TSQLQualifiedName(TnvBaseSyntaxProvider *provider) : TastTokenList(provider) {}

// Turns the text of one part into an identifier token through the provider, which quotes the text
// when it needs quoting; the text overloads of AddName and AddPrefix both rely on it.
TOwned<TastTokenIdentifier> TSQLQualifiedName::ParsePart(const QString &text) const
{
    TnvBaseSyntaxProvider *provider = SyntaxProvider();
    Assert(provider != nullptr, "nvAST", "A name parsed from text needs a syntax provider");
    // A text that is no name even quoted is refused with the parser's
    // message: it may have been typed.
    return provider->ParseIdentifierQuoteIfNeedOrRaise(text);
}

// The token goes to index 0 and becomes the new rightmost part, so adding c to a.b gives a.b.c.
void TSQLQualifiedName::AddName(TOwned<TastToken> token)
{
    Assert(token != nullptr, "nvAST", "AddName of nil");
    Insert(0, std::move(token));
}

void TSQLQualifiedName::AddName(const QString &text) { Insert(0, ParsePart(text)); }

// The text becomes one identifier exactly as given, with the given case sensitivity; it is neither
// parsed nor quoted.
void TSQLQualifiedName::AddName(const QString &text, bool caseSensitive)
{
    Insert(0, Create<TastTokenIdentifier>(SyntaxProvider(), text, caseSensitive));
}

void TSQLQualifiedName::AddName(const TSQLQualifiedName *name)
{
    Assert(name != nullptr, "nvAST", "AddName of nil");
    // Counted before inserting: Name may be this name, which grows meanwhile.
    const qsizetype count = name->GetCount();
    // The parts are inserted from the source's leftmost to its rightmost, so they keep their order
    // and end up rightmost: a.b with x.y added is stored [y, x, b, a] and reads a.b.x.y. Appending
    // a.b to itself gives a.b.a.b.
    for (qsizetype i = count - 1; i >= 0; --i) {
        // After k insertions at the front the source's part i sits at i + k
        // when the source is this name.
        const qsizetype at = name == this ? i + (count - 1 - i) : i;
        const TastToken *part = name->GetItems(at);
        // A nil part is copied as nil.
        Insert(0, part ? part->Clone() : nullptr);
    }
}

// Appending makes the token the new leftmost part, so prefixing t with dbo gives dbo.t.
void TSQLQualifiedName::AddPrefix(TOwned<TastToken> token)
{
    Assert(token != nullptr, "nvAST", "AddPrefix of nil");
    Add(std::move(token));
}

void TSQLQualifiedName::AddPrefix(const QString &text) { Add(ParsePart(text)); }

void TSQLQualifiedName::AddPrefix(const QString &text, bool caseSensitive)
{
    Add(Create<TastTokenIdentifier>(SyntaxProvider(), text, caseSensitive));
}

void TSQLQualifiedName::AddPrefix(const TSQLQualifiedName *name)
{
    Assert(name != nullptr, "nvAST", "AddPrefix of nil");
    // Counted before appending: Name may be this name.
    const qsizetype count = name->GetCount();
    // The loop reads only the first Count parts, and every part appended lies beyond them. So a.b
    // prefixed with itself becomes [b, a, b, a].
    for (qsizetype i = 0; i < count; ++i) {
        const TastToken *part = name->GetItems(i);
        Add(part ? part->Clone() : nullptr);
    }
}

// Takes out the rightmost part (index 0); nil when the name is empty.
TOwned<TastToken> TSQLQualifiedName::ExtractName() { return GetCount() > 0 ? Extract(qsizetype(0)) : nullptr; }

TOwned<TastToken> TSQLQualifiedName::ExtractPrefix()
{
    // The leftmost part is the one at the highest index.
    return GetCount() > 0 ? Extract(GetCount() - 1) : nullptr;
}

void TSQLQualifiedName::RemoveLastName()
{
    Assert(GetCount() > 0, "nvAST", "RemoveLastName of an empty name");
    Delete(0);
}

void TSQLQualifiedName::RemoveFirstPrefix()
{
    Assert(GetCount() > 0, "nvAST", "RemoveFirstPrefix of an empty name");
    Delete(GetCount() - 1);
}

// Drops Count rightmost parts from a clone and stops once the clone is empty. So a.b.c without one
// name gives a.b, and a count of zero, a negative count or a count too large gives an unchanged
// clone or an empty one.
TOwned<TSQLQualifiedName> TSQLQualifiedName::GetNameWithoutNames(qsizetype count) const
{
    TOwned<TSQLQualifiedName> result = Clone();
    for (qsizetype i = 0; i < count && result->GetCount() > 0; ++i)
        result->Delete(0);
    return result;
}

TOwned<TSQLQualifiedName> TSQLQualifiedName::GetNameWithoutPrefixes(qsizetype count) const
{
    TOwned<TSQLQualifiedName> result = Clone();
    // Drops leftmost parts instead: a.b.c without one prefix gives b.c.
    for (qsizetype i = 0; i < count && result->GetCount() > 0; ++i)
        result->Delete(result->GetCount() - 1);
    return result;
}

// Compares from the leftmost part, so db.dbo.t starts with db and with db.dbo but not with dbo. A
// nil Other, or one longer than this name, gives false; an empty Other gives true.
bool TSQLQualifiedName::StartsWith(const TSQLQualifiedName *other) const
{
    if (!other || other->GetCount() > GetCount())
        return false;
    TnvBaseSyntaxProvider *provider = SyntaxProvider();
    Assert(provider != nullptr, "nvAST", "Name comparison without a syntax provider");
    // The leftmost parts are the last stored ones.
    for (qsizetype k = 0; k < other->GetCount(); ++k) {
        const TastToken *mine = GetItems(GetCount() - 1 - k);
        const TastToken *theirs = other->GetItems(other->GetCount() - 1 - k);
        // Two nil parts in the same place count as equal; a nil part against a present one does
        // not.
        if (!mine || !theirs) {
            if (mine != theirs)
                return false;
            continue;
        }
        if (provider->CompareTokens(mine, theirs) != 0)
            return false;
    }
    return true;
}

// Writes from the highest index down, leftmost first, with a dot between parts. Nil parts are
// skipped together with their dot, so [c, nil, a] prints a.c.
void TSQLQualifiedName::BuildQualifiedName(TSQLBuilder *builder, TSQLBuilderSelectFormat *format,
                                           TnvIdentQuotation quotation) const
{
    bool written = false;
    for (qsizetype i = GetCount() - 1; i >= 0; --i) {
        const TastToken *part = GetItems(i);
        if (!part)
            continue;
        if (written)
            builder->WriteSymbol(QStringLiteral("."));
        // Only identifiers take the requested quotation; other tokens print their own SQL.
        if (const auto *identifier = As<TastTokenIdentifier>(part))
            identifier->BuildIdentifier(builder, format, quotation);
        else
            part->BuildSQL(builder, format);
        written = true;
    }
}

void TSQLQualifiedName::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    BuildQualifiedName(builder, format, builder->QuoteIdentifiers());
}

// The whole dotted text is parsed by the provider.
void TSQLQualifiedName::SetQualifiedName(const QString &text)
{
    TnvBaseSyntaxProvider *provider = SyntaxProvider();
    Assert(provider != nullptr, "nvAST", "SetQualifiedName without a syntax provider");
    TOwned<TSQLQualifiedName> parsed = provider->ParseQualifiedNameQuoteIfNeed(text);
    if (!parsed)
        RaiseBadObjectName();
    // The name is cleared only after the text has parsed, so a bad text raises and leaves the name
    // as it was.
    Clear();
    Assign(parsed.get());
}

// The three getters differ only in quotation (as needed, none, all), and each asks SimpleSQL to
// skip prefixes as far as it can.
QString TSQLQualifiedName::GetQualifiedName() const { return SimpleSQL(icIfNeed, opsSkipAll, nullptr, nullptr); }

QString TSQLQualifiedName::GetQualifiedNameWithoutQuotes() const
{
    return SimpleSQL(icNone, opsSkipAll, nullptr, nullptr);
}

QString TSQLQualifiedName::GetQualifiedNameWithQuotes() const
{
    return SimpleSQL(icAll, opsSkipAll, nullptr, nullptr);
}

// Prints every part in the given quotation through a leased builder and returns the builder's text
// after EndBuild.
QString TSQLQualifiedName::SimpleSQLFullName(TnvIdentQuotation quotation) const
{
    TSQLBuilderFastLease builder;
    builder->BeginBuild();
    builder->SetQuoteIdentifiers(quotation);
    // The shared builder keeps the settings of its last text: a full name
    // must not lose a prefix to a default database or schema left there.
    builder->SetObjectPrefixSkipping(opsSkipNone);
    builder->SetDefaultDatabaseName(nullptr);
    builder->SetDefaultSchemaNames(nullptr);
    BuildQualifiedName(builder.Get(), builder->MainQueryFormat(), quotation);
    builder->EndBuild();
    return builder->ResultSQL();
}

// The text goes through XMLSafeText, and case sensitivity is written as "1" or "0", the same
// attributes WriteIdentifierXMLNode writes, so either writer's output can be read back here.
QDomElement IdentifierToXMLNode(const TastTokenIdentifier *identifier, QDomDocument &document, const QString &tag)
{
    QDomElement element = document.createElement(tag);
    element.setAttribute(QStringLiteral("name"), XMLSafeText(identifier->Text()));
    element.setAttribute(QStringLiteral("case_sens"), identifier->CaseSensitive() ? QStringLiteral("1")
                                                                                  : QStringLiteral("0"));
    return element;
}

void IdentifierFromXMLNode(TastTokenIdentifier *identifier, const QDomElement &element)
{
    // An attribute that is absent leaves that property of the identifier unchanged.
    if (element.hasAttribute(QStringLiteral("name")))
        identifier->SetText(element.attribute(QStringLiteral("name")));
    if (element.hasAttribute(QStringLiteral("case_sens")))
        identifier->SetCaseSensitive(XMLCaseSensitiveFlag(element.attribute(QStringLiteral("case_sens"))));
}

bool XMLCaseSensitiveFlag(QStringView text)
{
    // After trimming, "1", "-1" and "true" in any case are true; anything else, including "0",
    // "yes" and an empty text, is false. For example, " TRUE " gives true.
    const QStringView flag = text.trimmed();
    return flag == u"1" || flag == u"-1" || flag.compare(u"true", Qt::CaseInsensitive) == 0;
}

// The streaming counterpart of IdentifierToXMLNode, with the same element and attributes.
void WriteIdentifierXMLNode(QXmlStreamWriter &writer, const QString &tag, const TastTokenIdentifier *identifier)
{
    writer.writeStartElement(tag);
    writer.writeAttribute(QStringLiteral("name"), XMLSafeText(identifier->Text()));
    writer.writeAttribute(QStringLiteral("case_sens"),
                          identifier->CaseSensitive() ? QStringLiteral("1") : QStringLiteral("0"));
    writer.writeEndElement();
}

void TSQLQualifiedName::WriteXMLNode(QXmlStreamWriter &writer, const QString &tag, const QString &itemName) const
{
    writer.writeStartElement(tag);
    // Parts are written in stored order, rightmost first (a.b writes b, then a); LoadFromXMLNode
    // adds them back in document order, which restores the same order.
    for (qsizetype i = 0; i < GetCount(); ++i) {
        const auto *identifier = As<TastTokenIdentifier>(GetItems(i));
        // Only identifiers carry a text and a case flag, so any other part stops the write here.
        Assert(identifier != nullptr, "nvAST", "Only identifier parts can be written as XML");
        WriteIdentifierXMLNode(writer, itemName, identifier);
    }
    writer.writeEndElement();
}

QDomElement TSQLQualifiedName::GetXMLNode(QDomDocument &document, const QString &tag, const QString &itemName) const
{
    QDomElement element = document.createElement(tag);
    for (qsizetype i = 0; i < GetCount(); ++i) {
        const auto *identifier = As<TastTokenIdentifier>(GetItems(i));
        Assert(identifier != nullptr, "nvAST", "Only identifier parts can be written as XML");
        element.appendChild(IdentifierToXMLNode(identifier, document, itemName));
    }
    return element;
}

void TSQLQualifiedName::LoadFromXMLNode(const QDomElement &element, const QString &itemName)
{
    // Only child elements named ItemName are read, one identifier each; other children are
    // ignored.
    Clear();
    for (QDomElement child = element.firstChildElement(itemName); !child.isNull();
         child = child.nextSiblingElement(itemName)) {
        TOwned<TastTokenIdentifier> identifier = Create<TastTokenIdentifier>(SyntaxProvider());
        IdentifierFromXMLNode(identifier.get(), child);
        Add(std::move(identifier));
    }
}

// A nil name counts as empty.
bool IsQualifiedNameEmpty(const TSQLQualifiedName *name) { return !name || name->GetCount() == 0; }

// Gives nil when the text is empty or does not parse even after quoting.
TOwned<TSQLDatabaseObject> ParseDatabaseObjectName(const TnvBaseSyntaxProvider *provider, const QString &text)
{
    Assert(provider != nullptr, "nvAST", "Parsing a name without a syntax provider");
    // The dialect's dotted-name entry, then the text in the dialect's quotes.
    TOwned<TSQLQualifiedName> parsed = provider->ParseQualifiedNameQuoteIfNeed(text);
    if (IsQualifiedNameEmpty(parsed.get()))
        return nullptr;
    // A result that is already a database object is handed back as it is; otherwise its parts are
    // copied into a new object that carries the provider.
    if (parsed->Is<TSQLDatabaseObject>())
        return TOwned<TSQLDatabaseObject>(static_cast<TSQLDatabaseObject *>(parsed.release()));
    TOwned<TSQLDatabaseObject> object = Create<TSQLDatabaseObject>(const_cast<TnvBaseSyntaxProvider *>(provider));
    object->Assign(parsed.get());
    return object;
}

// ---------------------------------------------------------------------------
// TSQLDatabaseObject

void TSQLDatabaseObject::SetDatasource(TSQLFromSource *source) { FDatasource.reset(source); }

// The copy is bound to the same source as the original; RepointCopiedReferences later moves it to
// that source's copy when the source was copied as well.
void TSQLDatabaseObject::AssignNode(const TastNodeBase &source)
{
    TSQLQualifiedName::AssignNode(source);
    if (const auto *object = As<TSQLDatabaseObject>(&source))
        FDatasource.CopyFrom(object->FDatasource);
}

// An unbound name is left alone. A name whose source was copied in the same operation is rebound
// to that copy; otherwise it stays bound to the original source.
void TSQLDatabaseObject::RepointCopiedReferences(const TastNodeBase &source, const TastCopyMap &copies)
{
    TSQLQualifiedName::RepointCopiedReferences(source, copies);
    TSQLFromSource *target = Datasource();
    if (!target)
        return;
    if (TastNodeBase *copy = copies.CopyOf(target)) {
        FDatasource.reset(static_cast<TSQLFromSource *>(copy));
        return;
    }
    // The object name of a FROM object, copied without that object: bound to
    // the original it would print the original's name, whatever it holds.
    const auto *object = As<TSQLFromObject>(target);
    if (object && object->ObjectName.get() == &source)
        FDatasource.reset();
}

void TSQLDatabaseObject::DestroyOwned()
{
    // The binding is released before the base destroys the parts.
    FDatasource.reset();
    TSQLQualifiedName::DestroyOwned();
}

void TSQLDatabaseObject::GetReferencedDatasources(TastNodeRefList &list)
{
    // Lists the bound source once; an unbound name adds nothing.
    if (TSQLFromSource *source = Datasource(); source && !list.contains(source))
        list.append(source);
}

void TSQLDatabaseObject::RemoveReferencesToFromSource(TastNodeBase *source)
{
    // Unbinds only from exactly this source; a nil Source changes nothing.
    if (source && static_cast<TastNodeBase *>(Datasource()) == source)
        FDatasource.reset();
}

// A bound name prints its source's alias, or else the name of a FROM object. A bound source that
// has neither prints nothing, and an unbound name prints its own parts.
void TSQLDatabaseObject::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    const TSQLFromSource *source = Datasource();
    if (!source) {
        BuildQualifiedName(builder, format, builder->QuoteIdentifiers());
        return;
    }
    if (source->Alias) {
        source->Alias->BuildAliasName(builder, format);
        return;
    }
    if (const auto *object = As<TSQLFromObject>(source); object && object->ObjectName)
        object->ObjectName->BuildQualifiedName(builder, format, builder->QuoteIdentifiers());
}

// Unlike BuildSQLDirect, a FROM object is printed by its object name even when it has an alias;
// only other kinds of source print their alias.
void TSQLDatabaseObject::BuildQualifiedName(TSQLBuilder *builder, TSQLBuilderSelectFormat *format,
                                            TnvIdentQuotation quotation) const
{
    const TSQLFromSource *source = Datasource();
    if (source) {
        const auto *object = As<TSQLFromObject>(source);
        if (!object) {
            if (source->Alias)
                source->Alias->BuildAliasName(builder, format);
            else
                TSQLQualifiedName::BuildQualifiedName(builder, format, quotation);
            return;
        }
        // When this name is the FROM object's own ObjectName, calling it would land back in this
        // same branch with the same state and recurse without end, so it prints its own parts
        // instead.
        if (object->ObjectName && object->ObjectName.get() != this) {
            object->ObjectName->BuildQualifiedName(builder, format, quotation);
            return;
        }
    }
    BuildSkippingPrefixes(builder, format, quotation);
}

// Parts are the object at 0, the schema at 1 when the dialect has schemas, and the database at
// every index above. A name with no database part, such as dbo.t under schemas, is printed whole.
void TSQLDatabaseObject::BuildSkippingPrefixes(TSQLBuilder *builder, TSQLBuilderSelectFormat *format,
                                               TnvIdentQuotation quotation) const
{
    TnvBaseSyntaxProvider *provider = SyntaxProvider();
    const bool schemas = provider ? provider->IsSupportSchemas() : true;
    const qsizetype count = GetCount();
    // Under schemas, db.dbo.t has a database and dbo.t has none; without schemas, db.t already has
    // one.
    const bool hasDatabase = schemas ? count >= 3 : count >= 2;
    if (!hasDatabase || !provider) {
        TSQLQualifiedName::BuildQualifiedName(builder, format, quotation);
        return;
    }
    // Parts: 0 the object, 1 the schema when the dialect has schemas, the rest
    // the database, compared against the builder's defaults without copying.
    const qsizetype firstDatabasePart = schemas ? 2 : 1;
    const TnvObjectPrefixSkipping skipping = builder->ObjectPrefixSkipping();
    bool databaseLeftOut = false;
    if (skipping != opsSkipNone) {
        // Only a database known to be the default one may go: without a
        // default, db.dbo.t printed as dbo.t would name another table.
        const TSQLQualifiedName *defaultDatabase = builder->DefaultDatabaseName();
        // The default database must have as many parts as the name's database part: for
        // srv.db.dbo.t the database is srv.db and the default must have two parts. The parts are
        // compared one by one through the provider, and a nil part on either side keeps the
        // database in.
        if (!IsQualifiedNameEmpty(defaultDatabase) && defaultDatabase->GetCount() == count - firstDatabasePart) {
            databaseLeftOut = true;
            for (qsizetype i = 0; i < defaultDatabase->GetCount() && databaseLeftOut; ++i) {
                const TastToken *mine = GetItems(firstDatabasePart + i);
                const TastToken *theirs = defaultDatabase->GetItems(i);
                databaseLeftOut = mine && theirs && provider->CompareTokens(mine, theirs) == 0;
            }
        }
    }
    if (!databaseLeftOut) {
        // Each database part is printed leftmost first and followed by a dot, so the schema or the
        // object comes right after.
        for (qsizetype i = count - 1; i >= firstDatabasePart; --i) {
            const TastToken *part = GetItems(i);
            if (const auto *identifier = As<TastTokenIdentifier>(part))
                identifier->BuildIdentifier(builder, format, quotation);
            else if (part)
                part->BuildSQL(builder, format);
            builder->WriteSymbol(QStringLiteral("."));
        }
    }
    if (schemas) {
        const TastToken *schema = GetItems(1);
        bool schemaLeftOut = false;
        const TSQLIdentifiersCollection *defaultSchemas = builder->DefaultSchemaNames();
        // A default schema is left out only under opsSkipAll and only when the database was left
        // out too. So db2.dbo.t keeps dbo even if dbo is a default schema, while db.dbo.t with
        // default database db prints as t.
        if (skipping == opsSkipAll && databaseLeftOut && defaultSchemas && defaultSchemas->GetCount() > 0) {
            if (const auto *identifier = As<TastTokenIdentifier>(schema)) {
                // The builder's copies carry no provider: compare under ours.
                for (qsizetype i = 0; i < defaultSchemas->GetCount() && !schemaLeftOut; ++i)
                    schemaLeftOut = provider->CompareIdentifiers(identifier, defaultSchemas->GetItems(i)) == 0;
            }
        }
        if (!schemaLeftOut) {
            if (const auto *identifier = As<TastTokenIdentifier>(schema))
                identifier->BuildIdentifier(builder, format, quotation);
            else if (schema)
                schema->BuildSQL(builder, format);
            builder->WriteSymbol(QStringLiteral("."));
        }
    }
    // The object's own part is always written.
    if (const TastToken *name = GetItems(0))
        name->BuildSQL(builder, format);
}

// ---------------------------------------------------------------------------
// TSQLObjectColumn

void TSQLObjectColumn::AssignNode(const TastNodeBase &source)
{
    // From another column, the outer-join flag and a clone of the removed prefix are copied. From
    // any other node, the removed prefix is dropped and the flag keeps its current value.
    TSQLDatabaseObject::AssignNode(source);
    if (const auto *column = As<TSQLObjectColumn>(&source)) {
        FOracleOuterJoin = column->FOracleOuterJoin;
        FRemovedPrefix = column->FRemovedPrefix ? column->FRemovedPrefix->Clone() : nullptr;
    } else {
        FRemovedPrefix.reset();
    }
}

void TSQLObjectColumn::SetOwnSyntaxProvider(TnvBaseSyntaxProvider *provider)
{
    TSQLDatabaseObject::SetOwnSyntaxProvider(provider);
    // The removed prefix is held apart from the parts and is given the same provider here.
    if (FRemovedPrefix)
        FRemovedPrefix->SetSyntaxProvider(provider);
}

void TSQLObjectColumn::GetReferencedColumns(TastNodeRefList &list)
{
    // Lists itself once, however often it is asked.
    if (!list.contains(this))
        list.append(this);
}

void TSQLObjectColumn::BuildSQLDirect(TSQLBuilder *builder, TSQLBuilderSelectFormat *format) const
{
    Assert(!IsDestroying(), "nvAST", "Printing a column being destroyed");
    const TSQLFromSource *source = Datasource();
    if (source) {
        Assert(!source->IsDestroying(), "nvAST", "Printing a column whose source is being destroyed");
        bool prefixed = false;
        // The alias wins over the object name. A bound source with neither gives no prefix and no
        // dot, just the column's parts.
        if (source->Alias) {
            source->Alias->BuildAliasName(builder, format);
            prefixed = true;
        } else if (const auto *object = As<TSQLFromObject>(source); object && object->ObjectName) {
            object->ObjectName->BuildQualifiedName(builder, format, builder->QuoteIdentifiers());
            prefixed = true;
        }
        if (prefixed)
            builder->WriteSymbol(QStringLiteral("."));
        bool written = false;
        // Every stored part follows the source's name, leftmost first, with nil parts skipped: a
        // column with the one part id, bound to a source aliased o, prints o.id.
        for (qsizetype i = GetCount() - 1; i >= 0; --i) {
            const TastToken *part = GetItems(i);
            if (!part)
                continue;
            if (written)
                builder->WriteSymbol(QStringLiteral("."));
            part->BuildSQL(builder, format);
            written = true;
        }
    } else {
        // An unbound column prints its own parts, with the database and schema left out where the
        // builder's defaults allow.
        TSQLDatabaseObject::BuildQualifiedName(builder, format, builder->QuoteIdentifiers());
    }
    // The outer-join mark is added whether or not the column is bound.
    if (FOracleOuterJoin)
        builder->WriteSymbol(QStringLiteral("(+)"));
}

// ---------------------------------------------------------------------------
// TSQLQualifiedNamesList

TSQLQualifiedNamesList::TSQLQualifiedNamesList(TnvBaseSyntaxProvider *provider, bool ownsObjects)
    : FSyntaxProvider(provider), FOwnsObjects(ownsObjects)
{
}

// Names are freed only when the list owns them.
TSQLQualifiedNamesList::~TSQLQualifiedNamesList() { Clear(); }

void TSQLQualifiedNamesList::FreeItem(TSQLQualifiedName *name) const
{
    if (FOwnsObjects)
        TObject::Free(name);
}

void TSQLQualifiedNamesList::SetSyntaxProvider(TnvBaseSyntaxProvider *provider)
{
    // Nothing is done when the provider is unchanged; otherwise every non-nil name is given the
    // new one.
    if (provider == FSyntaxProvider)
        return;
    FSyntaxProvider = provider;
    for (TSQLQualifiedName *name : FItems)
        if (name)
            name->SetSyntaxProvider(provider);
}

qsizetype TSQLQualifiedNamesList::Add(TSQLQualifiedName *name)
{
    Assert(name != nullptr, "nvAST", "Adding nil to a names list");
    // Each name added takes the list's provider and loses its own, so all names in the list
    // compare under one provider.
    name->SetSyntaxProvider(FSyntaxProvider);
    FItems.push_back(name);
    return GetCount() - 1;
}

qsizetype TSQLQualifiedNamesList::Add(TOwned<TSQLQualifiedName> name)
{
    // Only an owning list may take ownership, since a list that does not own its names would never
    // free this one.
    Assert(FOwnsObjects, "nvAST", "Handing an owned name to a list that does not own its names");
    return Add(name.release());
}

qsizetype TSQLQualifiedNamesList::Add(const QString &text)
{
    Assert(FSyntaxProvider != nullptr, "nvAST", "Parsing a name without a syntax provider");
    // The text is parsed as a dotted name, so a.b becomes one name of two parts.
    TOwned<TSQLDatabaseObject> name = ParseDatabaseObjectName(FSyntaxProvider, text);
    // Neither the text nor the quoted text is a name: refuse it rather than
    // add nothing and report an index.
    if (!name)
        RaiseBadObjectName();
    return Add(name.release());
}

qsizetype TSQLQualifiedNamesList::AddIdentifier(const QString &text, bool caseSensitive)
{
    // NewName decides the kind of name, so a column list adds a column here; the text becomes one
    // part, neither parsed nor quoted.
    TOwned<TSQLQualifiedName> name = NewName();
    name->AddName(text, caseSensitive);
    return Add(name.release());
}

void TSQLQualifiedNamesList::Insert(qsizetype index, TSQLQualifiedName *name)
{
    Assert(name != nullptr, "nvAST", "Inserting nil into a names list");
    // Index may equal Count, which appends; anything outside 0 to Count goes to ListIndexError.
    if (index < 0 || index > GetCount())
        ListIndexError(index);
    name->SetSyntaxProvider(FSyntaxProvider);
    FItems.insert(FItems.begin() + index, name);
}

TSQLQualifiedName *TSQLQualifiedNamesList::Extract(TSQLQualifiedName *name)
{
    // Found by pointer identity; a name not in the list gives nil. An extracted name is no longer
    // freed by the list.
    qsizetype index = IndexOf(name);
    if (index < 0)
        return nullptr;
    FItems.erase(FItems.begin() + index);
    return name;
}

qsizetype TSQLQualifiedNamesList::Remove(TSQLQualifiedName *name)
{
    // Returns the index the name had, or -1 when it was absent; the name is freed only when the
    // list owns it.
    qsizetype index = IndexOf(name);
    if (index >= 0)
        Delete(index);
    return index;
}

void TSQLQualifiedNamesList::Delete(qsizetype index)
{
    // GetItems checks the index first, so a bad index reaches ListIndexError before anything is
    // erased.
    TSQLQualifiedName *name = GetItems(index);
    FItems.erase(FItems.begin() + index);
    FreeItem(name);
}

void TSQLQualifiedNamesList::Clear()
{
    // The list is already empty while its former names are being freed.
    std::vector<TSQLQualifiedName *> items;
    items.swap(FItems);
    for (TSQLQualifiedName *name : items)
        FreeItem(name);
}

TSQLQualifiedName *TSQLQualifiedNamesList::GetItems(qsizetype index) const
{
    if (index < 0 || index >= GetCount())
        ListIndexError(index);
    return FItems[size_t(index)];
}

// Matches the pointer, not the name's text.
qsizetype TSQLQualifiedNamesList::IndexOf(const TSQLQualifiedName *name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] == name)
            return qsizetype(i);
    return -1;
}

void TSQLQualifiedNamesList::Assign(const TSQLQualifiedNamesList *other)
{
    // Assigning a list to itself does nothing, and a nil Other just empties the list.
    if (other == this)
        return;
    Clear();
    if (!other)
        return;
    for (const TSQLQualifiedName *name : other->FItems) {
        // Each clone takes this list's provider through Add.
        TOwned<TSQLQualifiedName> copy = name->Clone();
        Add(copy.release());
    }
}

// Returns the first name the provider finds equal, searching in list order, or -1 when none is.
qsizetype TSQLQualifiedNamesList::FindByName(const TSQLQualifiedName *name) const
{
    Assert(FSyntaxProvider != nullptr, "nvAST", "Name comparison without a syntax provider");
    for (qsizetype i = 0; i < GetCount(); ++i)
        if (FSyntaxProvider->CompareQualifiedNames(FItems[size_t(i)], name) == 0)
            return i;
    return -1;
}

void TSQLQualifiedNamesList::SortByNames()
{
    Assert(FSyntaxProvider != nullptr, "nvAST", "Sorting names without a syntax provider");
    // A stable sort keeps names that compare equal in their earlier order. Each comparison goes
    // through the provider of the left-hand name.
    std::stable_sort(FItems.begin(), FItems.end(), [](const TSQLQualifiedName *a, const TSQLQualifiedName *b) {
        TnvBaseSyntaxProvider *provider = a->SyntaxProvider();
        Assert(provider != nullptr, "nvAST", "Sorting names without a syntax provider");
        return provider->CompareQualifiedNames(a, b) < 0;
    });
}

// Plain names here; a column list overrides this, so AddIdentifier and LoadFromXMLNode create
// columns there.
TOwned<TSQLQualifiedName> TSQLQualifiedNamesList::NewName() const
{
    return Create<TSQLQualifiedName>(FSyntaxProvider);
}

QDomElement TSQLQualifiedNamesList::GetXMLNode(QDomDocument &document, const QString &tag,
                                               const QString &itemName) const
{
    QDomElement element = document.createElement(tag);
    for (const TSQLQualifiedName *name : FItems)
        element.appendChild(name->GetXMLNode(document, itemName));
    return element;
}

void TSQLQualifiedNamesList::LoadFromXMLNode(const QDomElement &element, const QString &itemName)
{
    Clear();
    for (QDomElement child = element.firstChildElement(itemName); !child.isNull();
         child = child.nextSiblingElement(itemName)) {
        TOwned<TSQLQualifiedName> name = NewName();
        name->LoadFromXMLNode(child);
        Add(name.release());
    }
}

// An indent of -1 makes QDomDocument write the XML with no added whitespace.
QString TSQLQualifiedNamesList::GetXML(const QString &rootName, const QString &itemName) const
{
    QDomDocument document;
    document.appendChild(GetXMLNode(document, rootName, itemName));
    return document.toString(-1);
}

void TSQLQualifiedNamesList::SetXML(const QString &text, const QString &itemName)
{
    // Root, names, their parts: three levels. The DOM takes time quadratic in
    // the depth of a tree and in the attributes of an element, so text that
    // goes beyond what such a document holds is refused before it is parsed.
    if (const QString refused = XmlShapeError(text, TXmlShapeLimits{3, 64}); !refused.isEmpty())
        throw Exception(QStringLiteral("Invalid XML: %1").arg(refused));
    QDomDocument document;
    // A text that fails to parse raises before LoadFromXMLNode clears the list, so the list keeps
    // its names.
    if (!document.setContent(text))
        throw Exception(QStringLiteral("Invalid XML"));
    LoadFromXMLNode(document.documentElement(), itemName);
}

// Adds an empty TSQLQualifiedName carrying the list's provider and returns it, while the list
// keeps holding it.
TSQLQualifiedName *TSQLDatabaseObjectsList::CreateSQLDatabaseObject()
{
    TOwned<TSQLQualifiedName> name = Create<TSQLQualifiedName>(SyntaxProvider());
    TSQLQualifiedName *result = name.get();
    Add(name.release());
    return result;
}

TOwned<TSQLQualifiedName> TSQLObjectColumnsList::NewName() const
{
    // Lists of columns create columns, so names loaded or added by text here have a source binding
    // and an outer-join flag.
    return Create<TSQLObjectColumn>(SyntaxProvider());
}

namespace {
// The name of the object a source stands for: a table's name, a function's
// name; nil for other sources.
const TSQLQualifiedName *SourceObjectName(const TSQLFromSource *source)
{
    if (const auto *object = As<TSQLFromObject>(source))
        return object->ObjectName.get();
    if (const auto *function = As<TSQLFromFunction>(source))
        return function->Function ? function->Function->FunctionName.get() : nullptr;
    return nullptr;
}
} // namespace

// A candidate must have a name equal to the column's. It then matches when both are bound to the
// same source, both are unbound, or both sources stand for equal object names: two columns id
// bound to separate FROM entries of the table orders match. A bound column never matches an
// unbound one.
qsizetype TSQLObjectColumnsList::FindByNameAndDatasource(const TSQLObjectColumn *column) const
{
    TnvBaseSyntaxProvider *provider = SyntaxProvider();
    Assert(provider != nullptr, "nvAST", "Name comparison without a syntax provider");
    for (qsizetype i = 0; i < GetCount(); ++i) {
        const TSQLObjectColumn *candidate = GetItems(i);
        if (!provider->IsQualifiedNamesEqual(candidate, column))
            continue;
        if (candidate->Datasource() == column->Datasource())
            return i;
        if (!candidate->Datasource() || !column->Datasource())
            continue;
        const TSQLQualifiedName *mine = SourceObjectName(candidate->Datasource());
        const TSQLQualifiedName *theirs = SourceObjectName(column->Datasource());
        if (mine && theirs && provider->IsQualifiedNamesEqual(mine, theirs))
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// TSQLMetadataRelation

TSQLMetadataRelation::TSQLMetadataRelation(TnvBaseSyntaxProvider *provider)
    : FSyntaxProvider(provider), FPrimaryFields(Create<TnvFieldsList>(provider)),
      FChildFields(Create<TnvFieldsList>(provider))
{
}

TSQLMetadataRelation::~TSQLMetadataRelation() = default;

} // namespace nvqb

namespace nvqb {

qsizetype TnvFieldsList::AddField(const QString &name, bool caseSensitive)
{
    // A one-part name whose text is neither parsed nor quoted.
    return AddIdentifier(name, caseSensitive);
}

qsizetype TnvFieldsList::AddFieldId(const TastTokenIdentifier *identifier)
{
    TOwned<TSQLQualifiedName> name = Create<TSQLQualifiedName>(SyntaxProvider());
    // A nil identifier adds an empty name; otherwise a clone of it becomes the only part.
    if (identifier)
        name->AddName(TOwned<TastToken>(identifier->Clone().release()));
    return Add(std::move(name));
}

// Only one-part names are compared, and the comparison upper-cases both texts with QString rather
// than going through the provider, so it ignores case even for case-sensitive identifiers; the
// first match wins, and -1 means none.
qsizetype TnvFieldsList::FindFieldByName(const QString &name) const
{
    const QString key = name.toUpper();
    for (qsizetype i = 0; i < GetCount(); ++i) {
        const TSQLQualifiedName *item = GetItems(i);
        if (item->GetCount() == 1 && item->GetItems(0)->Text().toUpper() == key)
            return i;
    }
    return -1;
}

} // namespace nvqb
