// The components a host links to one another (the query builder, headless
// or the widget; syntax and metadata providers; SQL-text components; a
// connection) are C++ objects whose scopes end in any order. Each holder
// learns of the end of what it links to and drops it; a query left without
// its dialect says so when asked and touches nothing that went. The address
// sanitizer build turns every touch of a freed component into a failure.
#include "BuilderTestSupport.h"

#include "MeaningDatabase.h"
#include "StatementGenerator.h"
#include "adoprovider/ADOMetadataProvider.h"
#include "adoprovider/OdbcConnection.h"
#include "builder/controls/QueryBuilder.h"
#include "builder/model/ErrorReport.h"
#include "builder/model/SQLTextBuilder.h"
#include "common/ErrorMessage.h"
#include "sqlmodel/metadata/MetadataContainer.h"
#include "sqlmodel/providers/EventMetadataProvider.h"

#include <QCoreApplication>
#include <QFile>
#include <QPixmap>
#include <QRandomGenerator>
#include <optional>

namespace nvqb::test {
namespace {

const QString DerivedSQL = QStringLiteral("Select q.id From (Select a.id From a Where a.x = 1) q");
const QString SubQuerySQL = QStringLiteral("Select a.id From a Where a.x In (Select b.a_id From b Where b.y > 0)");
const QString JoinSQL = QStringLiteral(
    "Select a.id, b.y + 1 As y1 From a Inner Join b On a.id = b.a_id Left Join c On c.b_id = b.id Where a.x > 1");
// Its criteria print only through the dialect.
const QString CriteriaSQL = QStringLiteral("Select a.id From a, b Where a.x < a.id And (a.x + 1 > 0 Or b.y < 1)");
const QString NoSyntaxProvider = QStringLiteral("Syntax provider is not specified");

// How a host ends a component: deleted (new/delete), freed (TObject::Free),
// its scope left (a member or local object), or with the component that
// owns it.
enum class TEnd { Delete, Free, Scope, Owner };

std::string Name(TEnd end)
{
    switch (end) {
    case TEnd::Delete: return "Delete";
    case TEnd::Free: return "Free";
    case TEnd::Scope: return "Scope";
    case TEnd::Owner: return "Owner";
    }
    return {};
}
void PrintTo(TEnd end, std::ostream *out) { *out << Name(end); }

// A component made as a host makes it for the end it will meet, completed
// as Create<> completes it.
template <class T> class THosted {
public:
    explicit THosted(TEnd end) : FEnd(end)
    {
        T *component = nullptr;
        if (end == TEnd::Scope) {
            FLocal.emplace(nullptr);
            component = &*FLocal;
        } else {
            if (end == TEnd::Owner)
                FOwner = Create<TComponent>(nullptr);
            FHeap = new T(FOwner.get());
            component = FHeap;
        }
        component->AfterConstruction();
    }
    THosted(const THosted &) = delete;
    THosted &operator=(const THosted &) = delete;
    ~THosted() { End(); }

    T *get() { return FLocal ? &*FLocal : FHeap; }
    T *operator->() { return get(); }
    void End()
    {
        switch (FEnd) {
        case TEnd::Delete: delete std::exchange(FHeap, nullptr); break;
        case TEnd::Free: TObject::Free(std::exchange(FHeap, nullptr)); break;
        case TEnd::Scope: FLocal.reset(); break;
        case TEnd::Owner:
            FOwner.reset();
            FHeap = nullptr;
            break;
        }
    }

private:
    TEnd FEnd;
    std::optional<T> FLocal;
    TOwned<TComponent> FOwner;
    T *FHeap = nullptr;
};

// A query builder without its dialect prints what needs none of it as
// before and names the missing provider for the rest; the criteria of
// CriteriaSQL need it.
void ExpectPrintedOrRefused(TnvQueryBuilderModel *qb, const QString &sql, const QString &reference)
{
    QString printed;
    const QString error = ErrorMessageOf([&] { printed = qb->SQL(); });
    if (sql == CriteriaSQL) {
        EXPECT_SQL(error, NoSyntaxProvider);
    } else if (error != NoSyntaxProvider) {
        EXPECT_SQL(printed, reference) << ToStd(error);
    }
}

// The query builder a host embeds: the headless model or the widget.
class THolder {
public:
    explicit THolder(bool widget)
    {
        if (widget) {
            // Shown, so its diagram, grid and trees exist.
            FWidget.reset(new TnvQueryBuilder);
            FWidget->resize(640, 480);
            FWidget->show();
        } else {
            FModel = Create<TnvQueryBuilderModel>();
        }
    }
    TnvQueryBuilderModel *get() const { return FModel ? FModel.get() : FWidget.get(); }
    TnvQueryBuilderModel *operator->() const { return get(); }
    // Paints the widget and all its controls at once, as the event loop
    // would: what they show must be read without raising.
    void Paint() const
    {
        if (FWidget)
            FWidget->grab();
    }
    void End()
    {
        FModel.reset();
        FWidget.reset();
    }

private:
    TOwned<TnvQueryBuilderModel> FModel;
    std::unique_ptr<TnvQueryBuilder> FWidget;
};

// The SQL each statement prints under the dialect, from a query builder
// that never lost its provider.
QString ReferenceSQL(const QString &sql)
{
    TnvSQL92SyntaxProvider provider;
    TOwned<TnvQueryBuilderModel> qb = Create<TnvQueryBuilderModel>();
    qb->SetSyntaxProvider(&provider);
    AddTestTables(qb->MetadataContainer());
    qb->SetSyncSQL(sql);
    return qb->SQL();
}

class LinkedLifetimeTest : public ::testing::TestWithParam<std::tuple<bool, TEnd>> {
protected:
    bool Widget() const { return std::get<0>(GetParam()); }
    TEnd End() const { return std::get<1>(GetParam()); }
};

// ---------------------------------------------------------------------------
// The syntax provider

TEST_P(LinkedLifetimeTest, AProviderThatGoesLeavesTheQueryWithoutADialectUntilANewOneIsSet)
{
    for (const QString &sql : {DerivedSQL, SubQuerySQL, JoinSQL, CriteriaSQL}) {
        THolder qb(Widget());
        TOwned<TnvSQLBuilderPlainText> text = Create<TnvSQLBuilderPlainText>();
        QStringList heard;
        text->OnSQLUpdated = [&](TObject *) { heard << text->SQL(); };
        {
            THosted<TnvSQL92SyntaxProvider> provider(End());
            qb->SetSyntaxProvider(provider.get());
            AddTestTables(qb->MetadataContainer());
            qb->SetSyncSQL(sql);
            text->SetQueryBuilder(qb.get());
            EXPECT_SQL(qb->SQL(), ReferenceSQL(sql));
            heard.clear();
            provider.End();
        }
        const QString printed = heard.value(0);
        qb.Paint();
        EXPECT_EQ(qb->SyntaxProvider(), nullptr);
        EXPECT_EQ(qb->MetadataContainer()->SyntaxProvider(), nullptr);
        ExpectPrintedOrRefused(qb.get(), sql, ReferenceSQL(sql));
        // The component heard of the change once; a query that needs the
        // dialect to print has no result, and the component prints nothing.
        EXPECT_EQ(heard.size(), 1);
        EXPECT_SQL(text->SQL(), printed);
        if (sql == CriteriaSQL) {
            EXPECT_SQL(printed, "");
        }
        EXPECT_SQL(ErrorMessageOf([&] { qb->SetSyncSQL(sql); }), NoSyntaxProvider);

        TnvSQL92SyntaxProvider next;
        qb->SetSyntaxProvider(&next);
        EXPECT_SQL(qb->SQL(), ReferenceSQL(sql));
        EXPECT_SQL(heard.value(1), text->SQL());
        EXPECT_FALSE(text->SQL().isEmpty());
        qb.End();
        EXPECT_EQ(next.SubscriberCount(), 0);
    }
}

TEST_P(LinkedLifetimeTest, ADialectIsSwitchedWhileTheOldProviderGoes)
{
    for (const QString &sql : {DerivedSQL, SubQuerySQL, JoinSQL, CriteriaSQL}) {
        THolder qb(Widget());
        TnvSQL92SyntaxProvider b, c;
        {
            THosted<TnvSQL92SyntaxProvider> a(End());
            qb->SetSyntaxProvider(a.get());
            AddTestTables(qb->MetadataContainer());
            qb->SetSyncSQL(sql);
            // B while A still exists; A goes; then C.
            qb->SetSyntaxProvider(&b);
            EXPECT_EQ(a->SubscriberCount(), 0);
        }
        qb->SetSyntaxProvider(&c);
        qb.Paint();
        EXPECT_SQL(qb->SQL(), ReferenceSQL(sql));
        EXPECT_EQ(b.SubscriberCount(), 0);
        // Dropped by the host and set again.
        qb->SetSyntaxProvider(nullptr);
        qb.Paint();
        ExpectPrintedOrRefused(qb.get(), sql, ReferenceSQL(sql));
        qb->SetSyntaxProvider(&b);
        EXPECT_SQL(qb->SQL(), ReferenceSQL(sql));
    }
}

TEST_P(LinkedLifetimeTest, TheQueryBuilderGoesBeforeItsProviders)
{
    THosted<TnvSQL92SyntaxProvider> provider(End());
    THosted<TnvEventMetadataProvider> metadata(End());
    TOwned<TnvSQLBuilderPlainText> text = Create<TnvSQLBuilderPlainText>();
    {
        THolder qb(Widget());
        qb->SetSyntaxProvider(provider.get());
        qb->SetMetadataProvider(metadata.get());
        AddTestTables(qb->MetadataContainer());
        qb->SetSyncSQL(DerivedSQL);
        text->SetQueryBuilder(qb.get());
        EXPECT_EQ(provider->SubscriberCount(), 1);
    }
    EXPECT_EQ(provider->SubscriberCount(), 0);
    EXPECT_EQ(text->QueryBuilder(), nullptr);
    EXPECT_SQL(text->SQL(), "");
    metadata.End();
    provider.End();
}

TEST_P(LinkedLifetimeTest, ALoadStillPendingIsReadUnderTheProviderOfItsLoad)
{
    THolder qb(Widget());
    TnvSQL92SyntaxProvider next;
    {
        THosted<TnvSQL92SyntaxProvider> provider(End());
        qb->SetSyntaxProvider(provider.get());
        AddTestTables(qb->MetadataContainer());
        qb->SetSQL(DerivedSQL);
        ASSERT_TRUE(qb->IsSQLLoading());
    }
    qb->SetSyntaxProvider(&next);
    QCoreApplication::sendPostedEvents(qb->SQLLoadReceiver());
    EXPECT_SQL(qb->SQL(), ReferenceSQL(DerivedSQL));

    // Without a provider when the load comes, the load is dropped and the
    // reason shown.
    qb->SetSQL(JoinSQL);
    qb->SetSyntaxProvider(nullptr);
    QStringList shown;
    TnvErrorHandler old = SetErrorHandler([&](const QString &message) { shown << message; });
    QCoreApplication::sendPostedEvents(qb->SQLLoadReceiver());
    SetErrorHandler(std::move(old));
    EXPECT_EQ(shown, QStringList({NoSyntaxProvider}));
    EXPECT_FALSE(qb->IsSQLLoading());
    qb->SetSyntaxProvider(&next);
    EXPECT_SQL(qb->SQL(), ReferenceSQL(DerivedSQL));
}

// ---------------------------------------------------------------------------
// The metadata provider and the SQL-text component, either first

TEST_P(LinkedLifetimeTest, AMetadataProviderThatGoesIsDropped)
{
    THolder qb(Widget());
    TnvSQL92SyntaxProvider provider;
    qb->SetSyntaxProvider(&provider);
    {
        THosted<TnvEventMetadataProvider> metadata(End());
        qb->SetMetadataProvider(metadata.get());
        EXPECT_EQ(qb->MetadataContainer()->MetadataProvider(), metadata.get());
    }
    EXPECT_EQ(qb->MetadataProvider(), nullptr);
    EXPECT_EQ(qb->MetadataContainer()->MetadataProvider(), nullptr);
    EXPECT_SQL(ErrorMessageOf([&] { qb->RefreshMetadata(); }), "Metadata provider is not specified");
}

TEST_P(LinkedLifetimeTest, ASQLTextComponentAndItsQueryBuilderGoInEitherOrder)
{
    TnvSQL92SyntaxProvider provider;
    for (bool componentFirst : {true, false}) {
        THolder qb(Widget());
        qb->SetSyntaxProvider(&provider);
        AddTestTables(qb->MetadataContainer());
        THosted<TnvSQLBuilderPlainText> text(End());
        text->SetQueryBuilder(qb.get());
        qb->SetSyncSQL(JoinSQL);
        EXPECT_FALSE(text->SQL().isEmpty());
        if (componentFirst) {
            text.End();
            EXPECT_EQ(qb->SQLBuildersCount(), 0);
            qb->SetSyncSQL(DerivedSQL);
        } else {
            qb.End();
            EXPECT_EQ(text->QueryBuilder(), nullptr);
            EXPECT_SQL(text->SQL(), "");
        }
    }
}

TEST_P(LinkedLifetimeTest, AConnectionAndItsMetadataProviderGoInEitherOrder)
{
    // The connection first: the provider drops it.
    {
        THolder qb(Widget());
        TnvADOMetadataProvider metadata;
        qb->SetMetadataProvider(&metadata);
        {
            THosted<TADOConnection> connection(End());
            metadata.SetConnection(connection.get());
        }
        EXPECT_EQ(metadata.Connection(), nullptr);
        qb.End();
    }
    // The provider first, the connection after it.
    THosted<TADOConnection> connection(End());
    {
        THosted<TnvADOMetadataProvider> metadata(End());
        metadata->SetConnection(connection.get());
    }
    connection.End();
}

INSTANTIATE_TEST_SUITE_P(EveryEnd, LinkedLifetimeTest,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(TEnd::Delete, TEnd::Free, TEnd::Scope, TEnd::Owner)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, TEnd>> &info) {
                             return (std::get<0>(info.param) ? "Widget" : "Model") + Name(std::get<1>(info.param));
                         });

// ---------------------------------------------------------------------------
// A seeded slice of statements of every kind: the parser's corpus (every
// eighth one with a derived table, and some drawn at random) and the
// meaning checks' series with and without sub-queries, over the meaning
// database's tables, so boxes show fields and links join them. Each is
// loaded into the model or the shown widget, its provider goes (deleted,
// freed, or after a switch to another), and a new one is set: the query
// then prints as after a plain switch of dialect.

QStringList CorpusStatements()
{
    QStringList statements;
    for (const QString &path : {QStringLiteral(NVQB_CORPUS_DIR "/selects.sql"),
                                QStringLiteral(NVQB_CORPUS_DIR "/edge-cases.sql"),
                                QStringLiteral(NVQB_CORPUS_DIR "/functions.sql"),
                                QStringLiteral(NVQB_DEMO_DIR "/statements.sql")}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            ADD_FAILURE() << ToStd(path);
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (!line.isEmpty() && !line.startsWith(QStringLiteral("--")))
                statements << line;
        }
    }
    return statements;
}

TEST(LinkedLifetimeSweep, StatementsOfEveryKindOutliveTheirProvider)
{
    constexpr quint64 Seed = 4711;
    QRandomGenerator random(Seed);
    const QStringList corpus = CorpusStatements();
    QStringList statements;
    int derived = 0;
    for (const QString &sql : corpus)
        if (sql.contains(QStringLiteral("FROM (SELECT"), Qt::CaseInsensitive) && derived++ % 8 == 0)
            statements << sql;
    for (int i = 0; i < 60; ++i)
        statements << corpus[random.bounded(int(corpus.size()))];
    const qsizetype generatedFrom = statements.size();
    meaning::TGeneratorOptions subQueries;
    subQueries.SubQueries = true;
    for (quint64 i = 0; i < 60; ++i)
        statements << meaning::GenerateStatement(Seed, i, meaning::TStatementShape::Any,
                                                 i % 2 ? subQueries : meaning::TGeneratorOptions{});
    const meaning::TMeaningDatabase database;

    int loaded = 0;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const QString &sql = statements[i];
        const QString metadata = i >= generatedFrom ? database.MetadataXML() : QString();
        TnvSQL92SyntaxProvider next, other;
        TOwned<TnvSQL92SyntaxProvider> first = Create<TnvSQL92SyntaxProvider>(nullptr);
        // What a switch to another provider of the dialect prints.
        TOwned<TnvQueryBuilderModel> reference = Create<TnvQueryBuilderModel>();
        THolder qb(i % 2 == 1);
        TOwned<TnvSQLBuilderPlainText> text = Create<TnvSQLBuilderPlainText>();
        text->OnSQLUpdated = [&](TObject *) { (void)text->SQL(); };
        for (TnvQueryBuilderModel *model : {reference.get(), qb.get()}) {
            model->SetSyntaxProvider(first.get());
            model->SetWorkOffline(true);
            if (!metadata.isEmpty())
                model->SetMetadataXML(metadata);
        }
        if (ErrorMessageOf([&] { qb->SetSyncSQL(sql); }) != QStringLiteral("no error"))
            continue;
        ++loaded;
        reference->SetSyncSQL(sql);
        reference->SetSyntaxProvider(&next);
        text->SetQueryBuilder(qb.get());
        qb.Paint();
        switch (i % 3) {
        case 0: delete first.release(); break;
        case 1: first.reset(); break;
        default:
            qb->SetSyntaxProvider(&other);
            first.reset();
            qb->SetSyntaxProvider(nullptr);
            break;
        }
        qb.Paint();
        const QString error = ErrorMessageOf([&] { qb->SQL(); });
        EXPECT_TRUE(error == QStringLiteral("no error") || error == NoSyntaxProvider) << ToStd(error) << "\n"
                                                                                      << ToStd(sql);
        (void)text->SQL();
        qb->SetSyntaxProvider(&next);
        qb.Paint();
        EXPECT_SQL(qb->SQL(), reference->SQL()) << ToStd(sql);
        text->SetQueryBuilder(nullptr);
    }
    EXPECT_GT(loaded, 150);
}

} // namespace
} // namespace nvqb::test
