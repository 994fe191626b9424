/*
 * Backs the join tests with a SQLite file in a temporary directory, opened over ODBC and filled by
 * a script of statements. Rows turns any statement's result into a sorted list of text lines, so
 * two statements compare as multisets of rows. PQRJoinTest creates one such database in
 * SetUpTestSuite, shares it across the suite and deletes it after the last test. Each test's
 * metadata gets matching tables p, q and r, so the model can load statements over them.
 * ExpectSameRows compares a statement's rows with those of the model's print of it.
 */
#include "JoinMeaningSupport.h"
#include "adoprovider/OdbcConnection.h"
#include "adoprovider/OdbcDataset.h"
#include "classlib/Exceptions.h"
#include "sqlmodel/metadata/MetadataContainer.h"
#include "sqlmodel/metadata/MetadataFields.h"
#include "sqlmodel/metadata/MetadataObjects.h"

namespace nvqb::test {

TSQLiteTables::TSQLiteTables()
    // p (1, 0), q (1, 1) and an empty match in r are the rows of the first
    // fault; the others repeat, miss and hold NULLs.
    : TSQLiteTables({
          QStringLiteral("create table p (id integer, v integer)"),
          QStringLiteral("create table q (id integer, v integer)"),
          QStringLiteral("create table r (id integer, v integer)"),
          QStringLiteral("insert into p values (1, 0), (2, 1), (2, 1), (3, null), (null, 2)"),
          QStringLiteral("insert into q values (1, 1), (2, 2), (4, 1), (null, 1)"),
          QStringLiteral("insert into r values (2, 0), (5, 2), (5, 2), (null, null)"),
      })
{
}

TSQLiteTables::TSQLiteTables(const QStringList &script)
{
    FConnection = Create<TADOConnection>(nullptr);
    // FDir is declared before FConnection, so the directory exists before the connection opens and
    // is removed only after the connection is destroyed.
    FConnection->SetConnectionString(
        QStringLiteral("Driver=SQLite3;Database=%1").arg(FDir.filePath(QStringLiteral("tables.db"))));
    FConnection->Open();
    // Statements run in script order, so tables are created before the inserts that fill them.
    for (const QString &sql : script)
        FConnection->Execute(sql);
}

TSQLiteTables::~TSQLiteTables() = default;

QStringList TSQLiteTables::Rows(const QString &sql) const
{
    QStringList rows;
    try {
        auto dataset = Create<TADODataSet>(nullptr);
        dataset->SetConnection(FConnection.get());
        dataset->SetCommandText(sql);
        dataset->Open();
        for (; !dataset->Eof(); dataset->Next()) {
            QStringList values;
            for (qsizetype i = 0; i < dataset->FieldCount(); ++i) {
                const TField *field = dataset->Fields(i);
                // A null prints as NULL, so a text value "NULL" in a column would compare equal to
                // a null.
                values.append(field->IsNull() ? QStringLiteral("NULL") : field->AsWideString());
            }
            rows.append(values.join(u'|'));
        }
    } catch (const Exception &e) {
        return {QStringLiteral("error: ") + e.Message()};
    }
    // Sorting ignores the order rows come back in: lines "2|1" then "1|0" become "1|0", "2|1".
    rows.sort();
    return rows;
}

TSQLiteTables *PQRJoinTest::FTables = nullptr;

void PQRJoinTest::SetUpTestSuite() { FTables = new TSQLiteTables; }

void PQRJoinTest::TearDownTestSuite()
{
    delete FTables;
    FTables = nullptr;
}

void PQRJoinTest::SetUp()
{
    JoinTest::SetUp();
    TnvMetadataContainer *container = qb->MetadataContainer();
    for (const char *name : {"p", "q", "r"}) {
        TnvMetadataObject *object = container->AddTable(QString(), QString::fromLatin1(name));
        for (const char *field : {"id", "v"}) {
            TOwned<TSQLQualifiedName> fieldName = Create<TSQLQualifiedName>(p);
            fieldName->AddName(QString::fromLatin1(field), false);
            object->GetFields()->AddField(fieldName.get(), ftInteger, 0, true, false);
        }
        object->GetFields()->SetLoaded(true);
    }
}

void PQRJoinTest::ExpectSameRows(const QString &sql, QString *printed)
{
    const QStringList before = Rows(sql);
    // The assertion stops the test here, so a statement that does not run is never compared with
    // the model's print.
    ASSERT_FALSE(before.value(0).startsWith(QStringLiteral("error: "))) << before.value(0).toStdString();
    const QString after = Load(sql);
    EXPECT_SQL(Rows(after), before) << sql.toStdString() << "\nprinted: " << after.toStdString();
    if (printed)
        *printed = after;
}

} // namespace nvqb::test
