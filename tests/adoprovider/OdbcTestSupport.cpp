/*
 * Sets up a database connection for each parameterised ODBC test, against either an SQLite file in
 * a temporary directory or a PostgreSQL server named by environment variables. SetUp builds the
 * connection string, gives each PostgreSQL test a schema of its own, opens Connection and runs
 * SchemaStatements in it. TearDown drops that schema and those made by AddSchema through a
 * separate connection. FSchema is only set for PostgreSQL, so an empty FSchema is what makes
 * TearDown skip the drops for SQLite.
 */
#include "OdbcTestSupport.h"

#include <QCoreApplication>
#include <atomic>

namespace nvqb::test {

std::string BackendName(const ::testing::TestParamInfo<Backend> &info)
{
    // Gives each parameter a readable suffix for the test name; any value other than SQLite is
    // named PostgreSQL.
    return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

QString PostgresConnectionString()
{
    // An unset port means no server is available, and the empty result below makes SetUp skip the
    // test instead of failing it.
    const QString port = qEnvironmentVariable("NVQB_PG_PORT");
    if (port.isEmpty())
        return QString();
    // Host, database and user fall back to defaults; the password has none and stays empty when
    // unset.
    const QString host = qEnvironmentVariable("NVQB_PG_HOST", QStringLiteral("127.0.0.1"));
    return QStringLiteral("Driver=PostgreSQL Unicode;Servername=%1;Port=%2;Database=%3;UID=%4;PWD=%5")
        .arg(host, port, qEnvironmentVariable("NVQB_PG_DATABASE", QStringLiteral("nvqb_test")),
             qEnvironmentVariable("NVQB_PG_USER", QStringLiteral("nvqb_test")),
             qEnvironmentVariable("NVQB_PG_PASSWORD"));
}

void OdbcDatabaseTest::SetUp()
{
    if (IsPostgres()) {
        FConnectionString = PostgresConnectionString();
        if (FConnectionString.isEmpty())
            GTEST_SKIP() << "NVQB_PG_PORT is not set; start a server with "
                            "eval \"$(bash scripts/pgserver.sh start)\" to run the PostgreSQL tests";
    } else {
        // The directory must be usable before the database file path inside it is built.
        ASSERT_TRUE(FDir.isValid());
        FConnectionString = QStringLiteral("Driver=SQLite3;Database=%1").arg(FDir.filePath(QStringLiteral("t.db")));
    }
    if (IsPostgres()) {
        // The counter is shared by every test of the process, so with pid 4200 the first test gets
        // nvqb_t4200_1 and the next nvqb_t4200_2, and concurrent runs differ by pid.
        static std::atomic<int> counter{0};
        FSchema = QStringLiteral("nvqb_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        auto creator = Create<TADOConnection>(nullptr);
        creator->SetConnectionString(FConnectionString);
        // A schema left behind by an earlier process with the same pid is dropped first, so the
        // create cannot fail on it.
        creator->Execute(QStringLiteral("drop schema if exists %1 cascade").arg(FSchema));
        creator->Execute(QStringLiteral("create schema %1").arg(FSchema));
        // Every session of the test, also after a reconnect, works in the schema.
        FConnectionString += QStringLiteral(";ConnSettings={set search_path to %1}").arg(FSchema);
    }
    Connection = Create<TADOConnection>(nullptr);
    Connection->SetConnectionString(FConnectionString);
    Connection->SetConnectionTimeout(5);
    // A catalogue query takes as long as a busy machine makes it; a hang is
    // the test runner's to end, not a statement limit's.
    Connection->SetCommandTimeout(0);
    // The schema statements run after opening; on PostgreSQL they land in the test schema through
    // the search_path setting added above.
    Connection->Open();
    for (const QString &sql : SchemaStatements())
        Connection->Execute(sql);
}

// The same statements run on both backends: parents has a two-column primary key and a second
// unique key, and children references each of those keys through its own named foreign key.
QStringList OdbcDatabaseTest::SchemaStatements()
{
    return {
        "create table parents (a integer not null, b integer not null, c integer not null, name varchar(30),"
        " primary key (a, b), unique (a, c))",
        "create table children (id integer not null primary key, pa integer, pb integer, qa integer, qc integer,"
        " note varchar(200),"
        " constraint children_p foreign key (pa, pb) references parents (a, b),"
        " constraint children_q foreign key (qa, qc) references parents (a, c))",
        "create table items (id integer not null primary key, child_id integer, label varchar(20) not null,"
        " amount numeric(10, 2), placed date, flag integer,"
        " constraint items_child foreign key (child_id) references children (id))",
        "create view children_view as select id, note from children",
    };
}

QString OdbcDatabaseTest::AddSchema(const QString &suffix)
{
    // Extra schemas are named after the test's schema, so the suffix "_b" gives nvqb_t4200_1_b;
    // with SQLite FSchema is empty and only the suffix remains.
    const QString name = FSchema + suffix;
    Connection->Execute(QStringLiteral("drop schema if exists %1 cascade").arg(name));
    Connection->Execute(QStringLiteral("create schema %1").arg(name));
    // Remembered so that TearDown drops it.
    FExtraSchemas.append(name);
    return name;
}

void OdbcDatabaseTest::TearDown()
{
    // The test's connection is released before any schema is dropped.
    Connection.reset();
    if (!FSchema.isEmpty()) {
        // A session of its own: the test may have closed or re-pointed its connection.
        auto cleaner = Create<TADOConnection>(nullptr);
        cleaner->SetConnectionString(FConnectionString);
        // The extra schemas are dropped before the main one; cascade removes the objects inside
        // them.
        for (const QString &schema : FExtraSchemas)
            cleaner->Execute(QStringLiteral("drop schema if exists %1 cascade").arg(schema));
        cleaner->Execute(QStringLiteral("drop schema if exists %1 cascade").arg(FSchema));
    }
}

} // namespace nvqb::test
