// The classes a host embeds, made as C++ programmers make objects: on the
// stack, with new and delete, with std::make_unique, and as a member of the
// host's own class. Each must do what the one made with Create<> does, and
// the linked pairs must part in either order.
#include "adoprovider/ADOMetadataProvider.h"
#include "adoprovider/OdbcConnection.h"
#include "adoprovider/OdbcDataset.h"
#include "builder/controls/QueryBuilder.h"
#include "builder/model/Datasource.h"
#include "builder/model/DatasourceGroup.h"
#include "builder/model/Link.h"
#include "builder/model/Parameters.h"
#include "builder/model/Query.h"
#include "builder/model/QueryBuilderModel.h"
#include "builder/model/QueryStatistics.h"
#include "builder/model/SQLTextBuilder.h"
#include "builder/model/SelectItem.h"
#include "builder/model/SelectList.h"
#include "builder/model/UnionSubQuery.h"
#include "classlib/MemoryDataset.h"
#include "sql92/SQL92SyntaxProvider.h"
#include "sqlmodel/metadata/MetadataContainer.h"
#include "sqlmodel/metadata/MetadataFilter.h"
#include "sqlmodel/providers/EventMetadataProvider.h"
#include "sqlmodel/sql/SQLStatements.h"
#include "sqlmodel/text/SQLBuilderFormats.h"
#include "support/Localizer.h"

#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

using namespace nvqb;

namespace {

// Runs Use on an object of class T made each ordinary way, with the
// constructor's arguments given.
template <class T, class F, class... Args> void EachOrdinaryWay(F use, Args... args)
{
    {
        // SCOPED_TRACE tags every failure raised inside use with the way the object was made, so a
        // report names which of the four constructions broke.
        SCOPED_TRACE("T x;");
        // With no arguments the object is written as a host writes it, `T x;`, which
        // default-initializes it; `T x(args...)` with an empty pack would value-initialize it
        // instead.
        if constexpr (sizeof...(Args) == 0) {
            T x;
            use(x);
        } else {
            T x(args...);
            use(x);
        }
    }
    {
        SCOPED_TRACE("new T / delete");
        // A raw heap object with no owner, destroyed by the explicit delete straight after use.
        T *x = new T(args...);
        use(*x);
        delete x;
    }
    {
        SCOPED_TRACE("std::make_unique<T>()");
        // The unique_ptr frees the object when this block ends.
        auto x = std::make_unique<T>(args...);
        use(*x);
    }
    {
        SCOPED_TRACE("a member of the host's class");
        // The QString declared first means T is not the first member of its enclosing object, so
        // it lives at an offset inside the host rather than at the host's own address.
        struct THost {
            QString Before = QStringLiteral("the host's own data");
            T Member;
            // The constructor forwards the same arguments to the member; explicit stops a
            // one-argument host from converting implicitly.
            explicit THost(Args... a) : Member(a...) {}
        } host(args...);
        use(host.Member);
    }
}

// The nodes of the query model are made only by the query builder, which
// completes them in their parent: a host cannot make one on its own.
static_assert(!std::is_constructible_v<TnvQuery, TnvQueryBuilderModel *>);
// Each assertion spells the parent-and-model argument list a host would try; because these are
// compile-time checks, making any such constructor reachable breaks the build of this file rather
// than a test run.
static_assert(!std::is_constructible_v<TnvSubQuery, TnvQueryBuilderControlOwner *, TnvQueryBuilderModel *>);
static_assert(!std::is_constructible_v<TnvUnionSubQuery, TnvSubQuery *, TnvQueryBuilderModel *>);
static_assert(!std::is_constructible_v<TnvDataSourceObject, TnvDatasourceGroup *, TnvDatasourceGroup *,
                                       TnvQueryBuilderModel *>);
static_assert(!std::is_constructible_v<TnvDatasourceGroup, TnvUnionSubQuery *, TnvQueryBuilderModel *>);
static_assert(!std::is_constructible_v<TnvLink, TnvDatasourceGroup *, TnvQueryBuilderModel *>);
static_assert(!std::is_constructible_v<TnvSelectList, TnvUnionSubQuery *, TnvQueryBuilderModel *>);
static_assert(!std::is_constructible_v<TnvSelectItem, TnvSelectList *, TnvQueryBuilderModel *>);

// Two tables and one parameter, so a loaded model reports two used database objects and one
// parameter.
const QString JoinSQL = QStringLiteral("select o.id, c.name from orders o inner join customers c on c.id = o.cust_id "
                                       "where o.total > :least");
// The derived table q wraps a sub-query, so a loaded model holds two sub-queries.
const QString DerivedSQL = QStringLiteral("Select q.id From (Select a.id From orders a Where a.total = 1) q");

class PlainConstructionTest : public ::testing::Test {
protected:
    // One provider is shared by every model a test makes; as a fixture member it is destroyed
    // after the test body's locals, so it outlives them all.
    TnvSQL92SyntaxProvider Syntax;

    // What the same calls give on objects made with Create<>.
    QString ReferenceSQL(const QString &sql)
    {
        // SetSyncSQL loads at once, so the reference print is ready without running the event
        // loop.
        TOwned<TnvQueryBuilderModel> model = Create<TnvQueryBuilderModel>();
        model->SetSyntaxProvider(&Syntax);
        model->SetSyncSQL(sql);
        return model->SQL();
    }
    QString ReferenceText(const QString &sql, int rightMargin = 30)
    {
        TOwned<TnvQueryBuilderModel> model = Create<TnvQueryBuilderModel>();
        model->SetSyntaxProvider(&Syntax);
        model->SetSyncSQL(sql);
        // Declared after model, text is destroyed first when the function returns, while the model
        // it is linked to still exists.
        TOwned<TnvSQLBuilderPlainText> text = Create<TnvSQLBuilderPlainText>();
        text->SetRightMargin(rightMargin);
        text->SetQueryBuilder(model.get());
        return text->SQL();
    }

    // The query builder's main members on a query with a join, a parameter
    // and a derived table, as a host calls them.
    void UseQueryBuilder(TnvQueryBuilderModel &model)
    {
        // A model with nothing loaded prints `Select *` once it has a syntax provider.
        model.SetSyntaxProvider(&Syntax);
        EXPECT_EQ(model.SQL(), QStringLiteral("Select *"));
        ASSERT_NE(model.Query(), nullptr);
        EXPECT_EQ(model.CurrentSubquery(), model.Query());
        EXPECT_EQ(model.GetSubQueriesCount(), 1);

        // A component linked now hears of the query there is, once, and
        // reads it from its handler.
        TOwned<TnvSQLBuilderPlainText> text = Create<TnvSQLBuilderPlainText>();
        text->SetRightMargin(30);
        QStringList heard;
        text->OnSQLUpdated = [&](TObject *) { heard << text->SQL(); };
        // Linking raises OnSQLUpdated straight away, giving the first entry in heard.
        text->SetQueryBuilder(&model);
        EXPECT_EQ(heard, QStringList({QStringLiteral("Select *")}));

        model.SetSyncSQL(JoinSQL);
        EXPECT_EQ(model.SQL(), ReferenceSQL(JoinSQL));
        // The load adds the second entry; heard.value(1) returns an empty string when that entry
        // is missing, so a missed event shows as a mismatch rather than an out-of-range read.
        EXPECT_EQ(heard.size(), 2);
        EXPECT_EQ(heard.value(1), ReferenceText(JoinSQL));
        // orders and customers are the two objects the join uses.
        EXPECT_EQ(model.QueryStatistics()->UsedDatabaseObjects()->Count(), 2);
        EXPECT_EQ(model.Parameters()->Count(), 1);

        // Text set for later loads when the event loop gets to it.
        model.SetSQL(DerivedSQL);
        // SetSQL only posts the load, so the query is still pending right after the call.
        EXPECT_TRUE(model.IsSQLLoading());
        // qWaitFor runs the event loop until the load is handled, returning false if 5000 ms pass
        // first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model.IsSQLLoading(); }, 5000));
        EXPECT_EQ(model.SQL(), ReferenceSQL(DerivedSQL));
        EXPECT_EQ(model.GetSubQueriesCount(), 2);

        // The layout goes to a query builder made with Create<> and back.
        TOwned<TnvQueryBuilderModel> other = Create<TnvQueryBuilderModel>();
        other->SetSyntaxProvider(&Syntax);
        // The layout copied into a model made with Create<> must print the same query, and copying
        // it back after Clear must restore it.
        other->SetLayout(model.GetLayout());
        EXPECT_EQ(other->SQL(), model.SQL());
        model.Clear();
        EXPECT_EQ(model.SQL(), QStringLiteral("Select *"));
        model.SetLayout(other->GetLayout());
        EXPECT_EQ(model.SQL(), other->SQL());
        // This component is unlinked by hand; components destroyed while still linked are covered
        // by the tests below.
        text->SetQueryBuilder(nullptr);
    }
};

TEST_F(PlainConstructionTest, SQLTextComponentWorksAloneAndLinked)
{
    // Holds a component's default formats, which every freshly made one must match.
    TOwned<TnvSQLBuilderPlainText> reference = Create<TnvSQLBuilderPlainText>();
    TOwned<TnvQueryBuilderModel> model = Create<TnvQueryBuilderModel>();
    model->SetSyntaxProvider(&Syntax);
    // The same model serves all four passes, and each component is destroyed while still linked to
    // it.
    EachOrdinaryWay<TnvSQLBuilderPlainText>([&](TnvSQLBuilderPlainText &text) {
        // Linked before anything else is called on it, it raises its event
        // at once and the handler reads the query builder's query.
        QStringList heard;
        // The event's sender must be the component itself, however it was made.
        text.OnSQLUpdated = [&](TObject *sender) {
            EXPECT_EQ(sender, &text);
            heard << text.SQL();
        };
        // The query is loaded before linking, so the very first event already carries the join.
        model->SetSyncSQL(JoinSQL);
        text.SetQueryBuilder(model.get());
        // Compared at the reference's margin because this component's margin is still the default.
        EXPECT_EQ(heard, QStringList({ReferenceText(JoinSQL, reference->RightMargin())}));
        text.SetQueryBuilder(nullptr);
        heard.clear();

        // Its format without a query builder.
        EXPECT_EQ(text.RightMargin(), reference->RightMargin());
        EXPECT_EQ(text.KeywordFormat(), reference->KeywordFormat());
        EXPECT_EQ(text.QuoteAllIdentifiers(), reference->QuoteAllIdentifiers());
        EXPECT_EQ(text.ObjectPrefixSkipping(), reference->ObjectPrefixSkipping());
        ASSERT_NE(text.MainQueryFormat(), nullptr);
        ASSERT_NE(text.ExpressionsSubQueryFormat(), nullptr);
        ASSERT_NE(text.FromSubQueryFormat(), nullptr);
        text.SetMainQueryFormat(reference->MainQueryFormat());
        text.SetExpressionsSubQueryFormat(reference->ExpressionsSubQueryFormat());
        text.SetFromSubQueryFormat(reference->FromSubQueryFormat());
        // With no query builder linked the component prints an empty string.
        EXPECT_EQ(text.SQL(), QString());
        // Formats equal to its own change nothing.
        EXPECT_TRUE(heard.isEmpty());

        // Between BeginUpdate and EndUpdate the four setters raise nothing; EndUpdate raises one
        // event for all of them.
        text.BeginUpdate();
        EXPECT_TRUE(text.IsUpdating());
        text.SetRightMargin(30);
        text.SetKeywordFormat(nkfUpperCase);
        text.SetQuoteAllIdentifiers(true);
        text.SetObjectPrefixSkipping(opsSkipNone);
        text.EndUpdate();
        // One event for four changes, carrying an empty string because nothing is linked.
        EXPECT_EQ(heard, QStringList({QString()}));
        EXPECT_EQ(text.RightMargin(), 30);
        EXPECT_EQ(text.KeywordFormat(), nkfUpperCase);
        EXPECT_TRUE(text.QuoteAllIdentifiers());
        EXPECT_EQ(text.ObjectPrefixSkipping(), opsSkipNone);
        // Margin 30 is kept and the other formats are restored, so the print below matches
        // ReferenceText, which uses margin 30 with default formats.
        text.SetKeywordFormat(reference->KeywordFormat());
        text.SetQuoteAllIdentifiers(false);
        text.SetObjectPrefixSkipping(reference->ObjectPrefixSkipping());

        // Linked, its handler reads the query builder's query at once.
        heard.clear();
        // Empty text resets the model to `Select *`, which linking then reports.
        model->SetSyncSQL(QString());
        text.SetQueryBuilder(model.get());
        EXPECT_EQ(heard, QStringList({QStringLiteral("Select *")}));
        model->SetSyncSQL(JoinSQL);
        EXPECT_EQ(heard.value(1), ReferenceText(JoinSQL));
        EXPECT_EQ(text.SQL(), ReferenceText(JoinSQL));
        // The component goes while still linked: the query builder goes on.
    });
    // Every component destroyed while linked has taken itself off the model's list, and the model
    // still loads and prints.
    EXPECT_EQ(model->SQLBuildersCount(), 0);
    model->SetSyncSQL(DerivedSQL);
    EXPECT_EQ(model->SQL(), ReferenceSQL(DerivedSQL));
}

TEST_F(PlainConstructionTest, HeadlessQueryBuilderLoadsPrintsAndCounts)
{
    EachOrdinaryWay<TnvQueryBuilderModel>([&](TnvQueryBuilderModel &model) { UseQueryBuilder(model); });
}

TEST_F(PlainConstructionTest, HeadlessQueryBuilderTakesOwnerAndGoesWithIt)
{
    // Owned by another component: the owner frees it, however it was made.
    EachOrdinaryWay<TnvSQL92SyntaxProvider>([&](TnvSQL92SyntaxProvider &owner) {
        // Owned by owner, the model is never deleted here; the owner frees it when the pass
        // destroys the owner.
        auto *model = new TnvQueryBuilderModel(&owner);
        // Each pass makes a fresh owner, so the new model is its only component.
        EXPECT_EQ(owner.ComponentCount(), 1);
        model->SetSyntaxProvider(&Syntax);
        model->SetSyncSQL(JoinSQL);
        EXPECT_EQ(model->SQL(), ReferenceSQL(JoinSQL));
    });
}

// A host's own query builder class; its overrides hear of every change,
// the first query's included, as those of one made with Create<> do.
class THostQueryBuilder : public TnvQueryBuilderModel {
public:
    using TnvQueryBuilderModel::TnvQueryBuilderModel;
    // Each SQL text the model printed when its override was called, in order.
    QStringList Heard;
    void SQLUpdated() override
    {
        // The base handler runs first so its own work still happens before the text is recorded.
        TnvQueryBuilderModel::SQLUpdated();
        Heard << GetSQL();
    }
};

TEST_F(PlainConstructionTest, HostDerivedQueryBuilderHearsWhatOneMadeWithCreateHears)
{
    TOwned<THostQueryBuilder> reference = Create<THostQueryBuilder>();
    reference->SetSyntaxProvider(&Syntax);
    reference->SetSyncSQL(JoinSQL);
    // The reference must have heard something, so the comparison below is not between two empty
    // lists.
    ASSERT_FALSE(reference->Heard.isEmpty());
    EachOrdinaryWay<THostQueryBuilder>([&](THostQueryBuilder &model) {
        model.SetSyntaxProvider(&Syntax);
        model.SetSyncSQL(JoinSQL);
        EXPECT_EQ(model.Heard, reference->Heard);
    });
}

TEST_F(PlainConstructionTest, ControlLoadsPrintsAndShows)
{
    EachOrdinaryWay<TnvQueryBuilder>([&](TnvQueryBuilder &control) {
        UseQueryBuilder(control);
        // Controls are made once the widget is shown, which qWaitFor lets the event loop do.
        control.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return control.ControlsCreated(); }, 5000));
        control.SetSyncSQL(DerivedSQL);
        EXPECT_EQ(control.SQL(), ReferenceSQL(DerivedSQL));
    });
    // On a host's form, as its child.
    struct TForm : QWidget {
        // Members are destroyed before the QWidget base, so Control leaves its parent before the
        // parent would delete its children.
        TnvQueryBuilder Control{this};
    } form;
    form.show();
    UseQueryBuilder(form.Control);
}

TEST_F(PlainConstructionTest, QueryBuilderAndItsComponentPartInEitherOrder)
{
    // Printed at margin 30, the margin use() gives the component.
    const QString expected = ReferenceText(DerivedSQL);
    // Members go in the reverse order of their declaration.
    struct TComponentFirst {
        // Text is declared first, so Model is destroyed first when the host goes; TModelFirst
        // gives the opposite order.
        TnvSQLBuilderPlainText Text;
        TnvQueryBuilderModel Model;
    };
    struct TModelFirst {
        TnvQueryBuilderModel Model;
        TnvSQLBuilderPlainText Text;
    };
    auto use = [&](TnvQueryBuilderModel &model, TnvSQLBuilderPlainText &text) {
        QStringList heard;
        text.OnSQLUpdated = [&](TObject *) { heard << text.SQL(); };
        model.SetSyntaxProvider(&Syntax);
        // Linking raises the event at once, with nothing else called on
        // either before; the handler reads the text.
        text.SetQueryBuilder(&model);
        // Changing the margin after linking raises a second event, still printing `Select *`.
        text.SetRightMargin(30);
        model.SetSyncSQL(DerivedSQL);
        // One entry each from the link, the margin change and the load.
        EXPECT_EQ(heard, QStringList({QStringLiteral("Select *"), QStringLiteral("Select *"), expected}));
    };
    {
        TComponentFirst host;
        use(host.Model, host.Text);
    }
    {
        TModelFirst host;
        use(host.Model, host.Text);
    }
    // Freed by hand, the query builder first, then the other way round.
    for (bool modelFirst : {true, false}) {
        // Neither object has an owner, so each delete below is the only thing that frees it.
        auto *model = new TnvQueryBuilderModel;
        auto *text = new TnvSQLBuilderPlainText;
        use(*model, *text);
        if (modelFirst) {
            delete model;
            // Deleting the model unlinks the component, which then prints an empty string.
            EXPECT_EQ(text->QueryBuilder(), nullptr);
            EXPECT_EQ(text->SQL(), QString());
            delete text;
        } else {
            delete text;
            // Deleting the component takes it off the model's list and leaves the model's query
            // intact.
            EXPECT_EQ(model->SQLBuildersCount(), 0);
            EXPECT_EQ(model->SQL(), ReferenceSQL(DerivedSQL));
            delete model;
        }
    }
}

TEST_F(PlainConstructionTest, SyntaxProviderParsesAndPrints)
{
    TOwned<TSQLSelectStatement> reference = Syntax.ParseSelect(JoinSQL);
    // The print from the fixture's provider is what each provider made another way must give.
    const QString expected = reference->SimpleSQL(icIfNeed, opsSkipAll, nullptr, nullptr);
    EachOrdinaryWay<TnvSQL92SyntaxProvider>([&](TnvSQL92SyntaxProvider &syntax) {
        TOwned<TSQLSelectStatement> statement = syntax.ParseSelect(JoinSQL);
        ASSERT_NE(statement, nullptr);
        EXPECT_EQ(statement->SimpleSQL(icIfNeed, opsSkipAll, nullptr, nullptr), expected);
        EXPECT_EQ(syntax.ParseSelectItem(QStringLiteral("a.b + 1"))->SimpleSQL(icIfNeed, opsSkipAll, nullptr, nullptr),
                  QStringLiteral("a.b + 1"));
    });
}

// One table, orders, with two fields; the container loaded from it must hold exactly one object.
const QString MetadataXML = QStringLiteral(
    "<metadata><table><name name=\"orders\" case_sens=\"0\"/><fields>"
    "<field><name><item name=\"id\" case_sens=\"0\"/></name><type>3</type></field>"
    "<field><name><item name=\"total\" case_sens=\"0\"/></name><type>6</type></field>"
    "</fields></table></metadata>");

TEST_F(PlainConstructionTest, MetadataContainerAndFilterHoldWhatTheyAreGiven)
{
    // Made with a null owner, so the TOwned holder alone frees it.
    TOwned<TnvMetadataContainer> reference = Create<TnvMetadataContainer>(nullptr);
    reference->SetSyntaxProvider(&Syntax);
    reference->LoadFromXML(MetadataXML);
    EachOrdinaryWay<TnvMetadataContainer>([&](TnvMetadataContainer &container) {
        container.SetSyntaxProvider(&Syntax);
        container.LoadFromXML(MetadataXML);
        EXPECT_EQ(container.Count(), 1);
        EXPECT_NE(container.FindObjectByFullName(QStringLiteral("orders")), nullptr);
        EXPECT_EQ(container.GetXML(), reference->GetXML());
        // The provider is unset before the container is destroyed at the end of the pass.
        container.SetSyntaxProvider(nullptr);
    });
    EachOrdinaryWay<TnvMetadataFilter>([&](TnvMetadataFilter &filter) {
        // Add returns the new item, so its mask is set in place and the filter counts one.
        filter.Add()->ObjectMask = QStringLiteral("ord%");
        EXPECT_EQ(filter.Count(), 1);
        TOwned<TnvMetadataFilter> copy = Create<TnvMetadataFilter>();
        // Assign copies the items into another filter, which then counts one too.
        copy->Assign(&filter);
        EXPECT_EQ(copy->Count(), 1);
    });
}

TEST_F(PlainConstructionTest, EventMetadataProviderAnswersThroughItsHandlers)
{
    EachOrdinaryWay<TnvEventMetadataProvider>([&](TnvEventMetadataProvider &metadata) {
        metadata.OnGetTables =
            TnvGetObjectNamesEvent::FromCallable([](TnvBaseMetadataProvider *, TSQLDatabaseObjectsList *objects) {
                objects->Add(QStringLiteral("orders"));
                objects->Add(QStringLiteral("customers"));
            });
        // The model is a local of the pass and is destroyed there, after its metadata provider is
        // unset.
        TnvQueryBuilderModel model;
        model.SetSyntaxProvider(&Syntax);
        model.SetMetadataProvider(&metadata);
        model.RefreshMetadata();
        EXPECT_EQ(model.MetadataContainer()->Count(), 2);
        model.SetMetadataProvider(nullptr);
    });
}

TEST_F(PlainConstructionTest, ConnectionDatasetAndODBCProviderReadADatabase)
{
    // The directory and the database file in it are removed when dir is destroyed at the end of
    // the test.
    QTemporaryDir dir;
    const QString connectionString =
        QStringLiteral("Driver=SQLite3;Database=%1").arg(dir.filePath(QStringLiteral("plain.db")));
    {
        // The setup connection closes when this block ends, before the tests' own connections open
        // the file.
        TOwned<TADOConnection> setup = Create<TADOConnection>(nullptr);
        setup->SetConnectionString(connectionString);
        setup->Open();
        setup->Execute(QStringLiteral("create table orders (id integer, total integer)"));
        setup->Execute(QStringLiteral("insert into orders values (1, 10), (2, 20)"));
    }
    EachOrdinaryWay<TADOConnection>([&](TADOConnection &connection) {
        connection.SetConnectionString(connectionString);
        connection.Open();
        EXPECT_TRUE(connection.Connected());
        EachOrdinaryWay<TADODataSet>([&](TADODataSet &dataset) {
            dataset.SetConnection(&connection);
            dataset.SetCommandText(QStringLiteral("select sum(total) from orders"));
            dataset.Open();
            ASSERT_EQ(dataset.FieldCount(), 1);
            // The two rows hold 10 and 20, so the sum read back is 30.
            EXPECT_EQ(dataset.Fields(0)->AsInteger(), 30);
            // Left open: it closes as it goes.
        });
        EachOrdinaryWay<TnvADOMetadataProvider>([&](TnvADOMetadataProvider &metadata) {
            metadata.SetConnection(&connection);
            // The model reads its table list through the provider and the open connection of the
            // outer pass.
            TnvQueryBuilderModel model;
            model.SetSyntaxProvider(&Syntax);
            model.SetMetadataProvider(&metadata);
            model.RefreshMetadata();
            EXPECT_NE(model.MetadataContainer()->FindObjectByFullName(QStringLiteral("orders")), nullptr);
            model.SetMetadataProvider(nullptr);
        });
        // Left open: it closes as it goes.
    });
}

TEST_F(PlainConstructionTest, MemoryDatasetAndLocalizerWorkAsMade)
{
    EachOrdinaryWay<TMemoryDataset>([&](TMemoryDataset &dataset) {
        // The field is defined and a record appended before Open, and the open dataset then holds
        // that one record.
        dataset.FieldDefs().Add(QStringLiteral("name"), ftWideString, 20);
        dataset.AppendRecord({QStringLiteral("orders")});
        dataset.Open();
        EXPECT_EQ(dataset.RecordCount(), 1);
        EXPECT_EQ(dataset.Fields(0)->AsWideString(), QStringLiteral("orders"));
    });
    EachOrdinaryWay<TnvQBLocalizerStandalone>(
        [&](TnvQBLocalizerStandalone &localizer) {
            // The section named here holds no key NoSuchKey, so the read returns the given
            // default.
            localizer.SetSectionName("Host Section");
            EXPECT_NE(localizer.LanguageManager(), nullptr);
            EXPECT_EQ(localizer.ReadWideString("NoSuchKey", QStringLiteral("default")), QStringLiteral("default"));
        },
        static_cast<TComponent *>(nullptr));
}

} // namespace
