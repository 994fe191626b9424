/*
 * Builds the SQLite test database from a script, reads its metadata once into XML, and runs
 * statements, giving back rows or an error. Tables, ForeignKeys and FindTable give the generator
 * and the oracles the fixed schema as static lists. The constructor opens the connection, executes
 * each script statement in order, then loads the metadata through the ODBC metadata provider into
 * a container and keeps only its XML. MetadataXML with tables left out rebuilds from that XML and
 * caches each list it is asked for. Run turns integers that arrive as text into numbers, so rows
 * compare alike.
 */
#include "MeaningDatabase.h"

#include "adoprovider/ADOMetadataProvider.h"
#include "adoprovider/OdbcConnection.h"
#include "adoprovider/OdbcDataset.h"
#include "builder/model/ErrorReport.h"
#include "sql92/SQL92SyntaxProvider.h"
#include "sqlmodel/metadata/MetadataContainer.h"
#include "sqlmodel/metadata/MetadataFilter.h"
#include "sqlmodel/metadata/MetadataObjects.h"

#include <stdexcept>

namespace nvqb::meaning {

const QList<TTableDef> &Tables()
{
    // Built on the first call and kept for the whole program, so FindTable can hand out pointers
    // into it.
    static const QList<TTableDef> tables = {
        {QStringLiteral("p"), {QStringLiteral("id"), QStringLiteral("v")}},
        {QStringLiteral("q"), {QStringLiteral("id"), QStringLiteral("v"), QStringLiteral("p_id")}},
        {QStringLiteral("r"), {QStringLiteral("id"), QStringLiteral("v"), QStringLiteral("q_id")}},
        {QStringLiteral("s"), {QStringLiteral("id"), QStringLiteral("p_id"), QStringLiteral("r_id")}},
    };
    return tables;
}

const QList<TForeignKey> &ForeignKeys()
{
    // Each entry is one single-column key in child, child column, parent, parent column order: the
    // first reads q.p_id references p.id.
    static const QList<TForeignKey> keys = {
        {QStringLiteral("q"), QStringLiteral("p_id"), QStringLiteral("p"), QStringLiteral("id")},
        {QStringLiteral("r"), QStringLiteral("q_id"), QStringLiteral("q"), QStringLiteral("id")},
        {QStringLiteral("s"), QStringLiteral("p_id"), QStringLiteral("p"), QStringLiteral("id")},
        {QStringLiteral("s"), QStringLiteral("r_id"), QStringLiteral("r"), QStringLiteral("id")},
    };
    return keys;
}

const TTableDef *FindTable(const QString &name)
{
    // Names match without regard to case, so "Q" finds q; the first match wins, and the pointer
    // stays valid because the list is static and const.
    for (const TTableDef &table : Tables())
        if (table.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

namespace {

// Rows chosen so that every key matches once, several times or not at all,
// and every column holds a null somewhere (ids of p, q and r are keys).
const char *const DefaultScript[] = {
    "create table p (id integer not null primary key, v integer)",
    "create table q (id integer not null primary key, v integer, p_id integer,"
    " constraint q_p foreign key (p_id) references p (id))",
    "create table r (id integer not null primary key, v integer, q_id integer,"
    " constraint r_q foreign key (q_id) references q (id))",
    "create table s (id integer, p_id integer, r_id integer,"
    " constraint s_p foreign key (p_id) references p (id),"
    " constraint s_r foreign key (r_id) references r (id))",
    "insert into p (id, v) values (1, 1), (2, 2), (3, null), (4, 1), (5, 3)",
    "insert into q (id, v, p_id) values (1, 1, 1), (2, 2, 1), (3, null, 2), (4, 1, null), (5, 1, 9), (6, 3, 4)",
    "insert into r (id, v, q_id) values (1, 1, 1), (2, null, 1), (3, 2, 3), (4, 2, 7), (6, 1, null)",
    "insert into s (id, p_id, r_id) values (1, 1, 1), (1, 2, null), (2, null, 3), (null, 4, 2), (3, 9, 6)",
};

// Integers the driver hands over as text read as numbers, so that a column
// and an expression over it compare alike.
QVariant Normalized(const QVariant &value)
{
    // Nulls and values that are not strings pass through unchanged.
    if (value.isNull() || value.typeId() != QMetaType::QString)
        return value;
    bool ok = false;
    const qint64 number = value.toString().toLongLong(&ok);
    // The round trip keeps text that only looks numeric as text: "42" becomes 42, but "007" parses
    // to 7 and prints "7", so it stays a string; a number too large for qint64 fails to parse and
    // stays text as well.
    if (ok && QString::number(number) == value.toString())
        return number;
    return value;
}

} // namespace

namespace {
QStringList DefaultStatements()
{
    QStringList statements;
    for (const char *sql : DefaultScript)
        statements.append(QString::fromLatin1(sql));
    return statements;
}
} // namespace

TMeaningDatabase::TMeaningDatabase() : TMeaningDatabase(DefaultStatements()) {}

TMeaningDatabase::TMeaningDatabase(const QStringList &script)
{
    // The SQLite file lives in this folder, so without it the constructor raises before any
    // connection is tried.
    if (!FDir.isValid())
        throw std::runtime_error("no temporary folder for the SQLite file");
    FConnection = Create<TADOConnection>(nullptr);
    FConnection->SetConnectionString(QStringLiteral("Driver=SQLite3;Database=%1").arg(FileName()));
    FConnection->SetConnectionTimeout(5);
    FConnection->Open();
    // Statements run in script order, so the create statements must come before the inserts that
    // fill them.
    for (const QString &sql : script)
        FConnection->Execute(sql);

    // The container is destroyed before these two stack objects it was given, and the provider's
    // connection is cleared afterwards.
    TnvSQL92SyntaxProvider syntax;
    TnvADOMetadataProvider provider;
    provider.SetConnection(FConnection.get());
    TOwned<TnvMetadataContainer> container = Create<TnvMetadataContainer>(nullptr);
    container->SetSyntaxProvider(&syntax);
    container->SetMetadataProvider(&provider);
    TnvMetadataFilter filter;
    container->LoadMetadataByFilter(&filter, nullptr);
    // Fields are loaded only after the objects the filter selected.
    container->LoadFields();
    // Only this XML is kept; every later model and every partial variant starts from it.
    FMetadataXML = container->GetXML();
    container.reset();
    provider.SetConnection(nullptr);
}

TMeaningDatabase::~TMeaningDatabase() = default;

const QString &TMeaningDatabase::MetadataXML(const QStringList &leftOut) const
{
    if (leftOut.isEmpty())
        return FMetadataXML;
    // The key is the names joined in the given order and lower-cased, so {"P","q"} and {"p","Q"}
    // share "p,q", while {"q","p"} is built and cached separately.
    const QString key = leftOut.join(u',').toLower();
    auto found = FPartialXML.find(key);
    // FPartialXML is mutable, so this const method can fill it; each list of names is built only
    // once.
    if (found != FPartialXML.end())
        return *found;
    TnvSQL92SyntaxProvider syntax;
    TOwned<TnvMetadataContainer> container = Create<TnvMetadataContainer>(nullptr);
    container->SetSyntaxProvider(&syntax);
    container->SetXML(FMetadataXML);
    // Each named table found by its full name is extracted before the XML is taken; a name that is
    // not found is skipped.
    for (const QString &table : leftOut)
        if (TnvMetadataObject *object = container->FindObjectByFullName(table))
            container->Extract(object);
    return *FPartialXML.insert(key, container->GetXML());
}

QString TMeaningDatabase::FileName() const { return FDir.filePath(QStringLiteral("meaning.db")); }

TQueryResult TMeaningDatabase::Run(const QString &sql) const
{
    TQueryResult result;
    try {
        TOwned<TADODataSet> dataSet = Create<TADODataSet>(nullptr);
        dataSet->SetConnection(FConnection.get());
        dataSet->SetCommandText(sql);
        dataSet->Open();
        // Columns is set before any row is read, so a failure part way through leaves the columns
        // and the rows already read in the result, together with Error.
        result.Columns = int(dataSet->FieldCount());
        for (; !dataSet->Eof(); dataSet->Next()) {
            QVariantList row;
            row.reserve(result.Columns);
            for (int i = 0; i < result.Columns; ++i)
                row.append(Normalized(dataSet->Fields(i)->AsVariant()));
            result.Rows.append(std::move(row));
        }
        // Ok is set only after every row has been read; any exception skips it and becomes the
        // message in Error.
        result.Ok = true;
    } catch (...) {
        result.Error = CurrentExceptionMessage();
    }
    return result;
}

} // namespace nvqb::meaning
