// The query builder's own side: SQL assigned through the posted load, the
// options with their limits, metadata operations, the link painter and the
// popup menu, headless and through the widget.
#include "BuilderTestSupport.h"

#include "builder/controls/QueryBuilder.h"
#include "builder/model/BusyCursor.h"
#include "builder/model/ErrorReport.h"
#include "builder/model/LinkPainter.h"
#include "builder/model/MenuItemData.h"
#include "builder/model/Query.h"
#include "builder/model/UnionSubQuery.h"
#include "classlib/Exceptions.h"
#include "sqlmodel/metadata/MetadataContainer.h"
#include "sqlmodel/metadata/MetadataFields.h"
#include "sqlmodel/metadata/MetadataObjects.h"
#include "sqlmodel/parse/SQLError.h"
#include "sqlmodel/providers/MetadataProvider.h"
#include "sqlmodel/sql/QualifiedName.h"
#include "support/LanguageManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>

namespace nvqb::test {
namespace {

// Counts the load events delivered to the query builder's receiver.
class TEventCounter : public QObject {
public:
    // Events seen since the counter was last reset.
    int Count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only events of user types or above are counted, which are the posted loads; returning
        // false lets the receiver still handle each one.
        if (event->type() >= QEvent::User)
            ++Count;
        return false;
    }
};

class QueryBuilderCoreTest : public BuilderTest {
protected:
    // Installed as a filter on the load receiver in SetUp.
    TEventCounter events;
    // The fixture's print of a query with nothing loaded, taken once in SetUp for later
    // comparisons.
    QString empty;

    void SetUp() override
    {
        BuilderTest::SetUp();
        // The filter goes on after the base SetUp has made qb.
        qb->SQLLoadReceiver()->installEventFilter(&events);
        empty = SQL();
    }
    // Handles the load events posted so far.
    void RunEvents() { QCoreApplication::sendPostedEvents(qb->SQLLoadReceiver()); }
    // Loads the text through the posted event and forgets what that counted.
    void Assign(const QString &sql)
    {
        // Posting, handling and resetting both counters leaves a loaded query and counts that see
        // only what the test does next.
        qb->SetSQL(sql);
        RunEvents();
        events.Count = 0;
        qb->SQLUpdatedCount = 0;
    }
};

// ---------------------------------------------------------------------------
// SQL in

TEST_F(QueryBuilderCoreTest, AssignedSQLLoadsWhenThePostedEventIsHandled)
{
    // Reset so the count sees only the assignment below.
    qb->SQLUpdatedCount = 0;
    qb->SetSQL(QStringLiteral("SELECT * FROM a"));
    EXPECT_TRUE(qb->IsSQLLoading());
    // Until the posted event is handled the query prints as before, and no update has been raised.
    EXPECT_SQL(qb->SQL(), empty);
    EXPECT_EQ(qb->SQLUpdatedCount, 0);

    RunEvents();
    EXPECT_FALSE(qb->IsSQLLoading());
    EXPECT_SQL(qb->SQL(), "Select * From a");
    EXPECT_EQ(qb->SQLUpdatedCount, 1);
    // One posted event, one load and one update.
    EXPECT_EQ(events.Count, 1);

    // Blank text loads an empty SELECT.
    qb->SetSyncSQL(QStringLiteral("  \n "));
    EXPECT_SQL(qb->SQL(), empty);
    EXPECT_EQ(Root()->UnionSubQueriesCount(), 1);
}

TEST_F(QueryBuilderCoreTest, TwoAssignmentsLoadOnlyTheSecond)
{
    qb->SQLUpdatedCount = 0;
    qb->SetSQL(QStringLiteral("Select a.x From a"));
    // The second assignment replaces the pending text, so one event loads only it and raises one
    // update.
    qb->SetSQL(QStringLiteral("Select b.y From b"));
    RunEvents();
    EXPECT_SQL(qb->SQL(), "Select b.y From b");
    EXPECT_EQ(qb->SQLUpdatedCount, 1);
    EXPECT_EQ(qb->SQLUpdatedTexts.last(), "Select b.y From b");
}

TEST_F(QueryBuilderCoreTest, TheCurrentSQLPostsNothingAndCancelsAPendingLoad)
{
    Assign(QStringLiteral("Select a.x From a"));
    // Assigning the text already loaded posts nothing and raises nothing.
    qb->SetSQL(qb->SQL());
    EXPECT_FALSE(qb->IsSQLLoading());
    RunEvents();
    EXPECT_EQ(events.Count, 0);
    EXPECT_EQ(qb->SQLUpdatedCount, 0);

    // Written differently but printing the same is the same SQL.
    qb->SetSQL(QStringLiteral("select   a.x\n  from a"));
    EXPECT_FALSE(qb->IsSQLLoading());

    qb->SetSQL(QStringLiteral("Select b.y From b"));
    // Assigning back the current text cancels the pending load of b, so after the events the query
    // is still a and no update was raised.
    qb->SetSQL(QStringLiteral("Select a.x From a"));
    EXPECT_FALSE(qb->IsSQLLoading());
    RunEvents();
    EXPECT_SQL(qb->SQL(), "Select a.x From a");
    EXPECT_EQ(qb->SQLUpdatedCount, 0);
}

TEST_F(QueryBuilderCoreTest, AParseErrorGoesToOnSQLErrorOrToTheCaller)
{
    Assign(QStringLiteral("Select a.x From a"));

    // Without a handler the error reaches the caller and a pending load stays.
    qb->SetSQL(QStringLiteral("Select b.y From b"));
    // The text is parsed when assigned, so the error reaches SetSQL's caller at once while the
    // load of b stays posted.
    EXPECT_THROW(qb->SetSQL(QStringLiteral("Select b.y, From b")), EnvSQLError);
    EXPECT_TRUE(qb->IsSQLLoading());
    RunEvents();
    EXPECT_SQL(qb->SQL(), "Select b.y From b");
    qb->SQLUpdatedCount = 0;

    // With one the query stays and a pending load is cancelled.
    QStringList reported;
    // The handler receives the text, the message, the offending token and its position.
    qb->OnSQLError = [&](TObject *sender, const QString &sql, const QString &error, const QString &token,
                         TnvPos pos) {
        EXPECT_EQ(sender, qb.get());
        reported << sql << token << QString::number(pos.Line) << QString::number(pos.Column);
        EXPECT_TRUE(error.contains(token)) << error.toStdString();
    };
    qb->SetSQL(QStringLiteral("Select a.x From a"));
    EXPECT_TRUE(qb->IsSQLLoading());
    EXPECT_NO_THROW(qb->SetSQL(QStringLiteral("Select b.y,\n From b")));
    EXPECT_SQL(reported, "Select b.y,\n From b | From | 2 | 2");
    // With a handler the pending load of a is dropped, so the query stays b and no update is
    // raised.
    EXPECT_FALSE(qb->IsSQLLoading());
    RunEvents();
    EXPECT_SQL(qb->SQL(), "Select b.y From b");
    EXPECT_EQ(qb->SQLUpdatedCount, 0);
}

TEST_F(QueryBuilderCoreTest, SyncSQLLoadsAtOnce)
{
    qb->SQLUpdatedCount = 0;
    // The synchronous load raises one update at once, and since nothing is posted, running events
    // adds none.
    qb->SetSyncSQL(QStringLiteral("Select a.x From a Inner Join b On a.id = b.a_id"));
    EXPECT_FALSE(qb->IsSQLLoading());
    EXPECT_SQL(qb->SQL(), "Select a.x From a Inner Join b On a.id = b.a_id");
    EXPECT_EQ(qb->SQLUpdatedCount, 1);
    RunEvents();
    EXPECT_EQ(qb->SQLUpdatedCount, 1);
}

TEST_F(QueryBuilderCoreTest, NoSyntaxProviderIsNamed)
{
    // Without a provider, assigning text or an empty string fails with the same message and posts
    // no load.
    qb->SetSyntaxProvider(nullptr);
    EXPECT_SQL(ErrorOf([&] { qb->SetSQL(QStringLiteral("Select * From a")); }), "Syntax provider is not specified");
    EXPECT_SQL(ErrorOf([&] { qb->SetSQL(QString()); }), "Syntax provider is not specified");
    EXPECT_FALSE(qb->IsSQLLoading());
}

// ---------------------------------------------------------------------------
// Metadata

TEST_F(QueryBuilderCoreTest, RefreshMetadataNamesTheMissingProviderAndClosesItsBrackets)
{
    // The container holds the fixture's three tables.
    TnvMetadataContainer *container = qb->MetadataContainer();
    qb->SetSyntaxProvider(nullptr);
    EXPECT_SQL(ErrorOf([&] { qb->RefreshMetadata(); }), "Syntax provider is not specified");
    // The update bracket and the busy cursor are both closed even though the call fails.
    EXPECT_FALSE(container->IsUpdating());
    EXPECT_EQ(nvBusyCursorLevel(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    qb->SetSyntaxProvider(p);
    // The syntax provider check passes now, and the metadata provider check fails next.
    EXPECT_SQL(ErrorOf([&] { qb->RefreshMetadata(); }), "Metadata provider is not specified");
    EXPECT_FALSE(container->IsUpdating());
    EXPECT_EQ(nvBusyCursorLevel(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Nothing was cleared before the check.
    EXPECT_EQ(container->Count(), 3);
}

TEST_F(QueryBuilderCoreTest, ObjectNamesFollowKindVisibilityAndTheFilterEvents)
{
    TnvMetadataContainer *container = qb->MetadataContainer();
    // An unqualified view, and a table in schema s flagged so that it is listed only among system
    // tables.
    container->AddView(QString(), QStringLiteral("v"));
    container->AddTable(QStringLiteral("s"), QStringLiteral("sys"), true);
    QStringList names;
    QList<TSQLQualifiedName *> fullNames;
    // False leaves out system tables; fullNames gets each listed table's full name in the same
    // order.
    qb->GetTableNames(names, false, &fullNames);
    EXPECT_SQL(names, "a | b | c");
    ASSERT_EQ(fullNames.size(), 3);
    // The full name handed back is the table's own object, compared by pointer.
    EXPECT_EQ(fullNames[1], container->FindTableByFullName(QStringLiteral("b"))->FullName());
    // True lists the system tables alone, by name without schema.
    qb->GetTableNames(names, true);
    EXPECT_SQL(names, "sys");
    qb->GetViewNames(names);
    EXPECT_SQL(names, "v");
    // A hidden table drops out of the list.
    container->FindTableByFullName(QStringLiteral("b"))->SetVisible(false);
    qb->GetTableNames(names);
    EXPECT_SQL(names, "a | c");

    EXPECT_TRUE(qb->IsNameOfTable(QStringLiteral("a")));
    EXPECT_FALSE(qb->IsNameOfView(QStringLiteral("a")));
    EXPECT_TRUE(qb->IsNameOfView(QStringLiteral("v")));
    EXPECT_FALSE(qb->IsNameOfProcedure(QStringLiteral("v")));

    QStringList asked;
    // The handler hides s.sys and shows everything else.
    qb->OnFilterTable = [&](TnvQueryBuilderModel *, const QString &name, bool &visible) {
        asked << name;
        visible = name != u"s.sys";
    };
    EXPECT_TRUE(container->IsMetadataObjectVisible(container->FindTableByFullName(QStringLiteral("a"))));
    EXPECT_FALSE(container->IsMetadataObjectVisible(container->FindTableByFullName(QStringLiteral("s.sys"))));
    // Views ask their own event, which is not assigned.
    EXPECT_TRUE(container->IsMetadataObjectVisible(container->FindViewByFullName(QStringLiteral("v"))));
    // Tables are asked in the order checked; the view, with its own unassigned event, adds
    // nothing.
    EXPECT_SQL(asked, "a | s.sys");
}

TEST_F(QueryBuilderCoreTest, MetadataIsStoredOnlyWhenLoaded)
{
    // The fixture loaded metadata, so it is stored; a fresh builder has none until XML is set.
    EXPECT_TRUE(qb->IsMetadataStored());
    TOwned<TTestQueryBuilder> other = Create<TTestQueryBuilder>();
    other->SetSyntaxProvider(p);
    EXPECT_FALSE(other->IsMetadataStored());
    other->SetMetadataXML(qb->GetMetadataXML());
    EXPECT_TRUE(other->IsNameOfTable(QStringLiteral("c")));
    EXPECT_SQL(other->GetMetadataXML(), qb->GetMetadataXML());

    // Offline, no databases are asked for.
    TOwned<TSQLQualifiedNamesList> databases = Create<TSQLQualifiedNamesList>(p);
    databases->Add(QStringLiteral("old"));
    qb->GetDatabasesList(databases.get());
    EXPECT_EQ(databases->GetCount(), 0);
}

TEST(BusyCursorTest, NestsAndRestoresOnlyAtTheLastExit)
{
    // The level stays at zero rather than going negative.
    nvEndBusyCursor(); // an exit without an entry does nothing
    EXPECT_EQ(nvBusyCursorLevel(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        // The first entry sets the wait cursor as the application's override cursor.
        TnvBusyCursor outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            TnvBusyCursor inner;
            EXPECT_EQ(nvBusyCursorLevel(), 2);
        }
        // Leaving the inner scope only drops the level; the cursor stays until the outer exit.
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(nvBusyCursorLevel(), 0);
}

// ---------------------------------------------------------------------------
// Options

TEST_F(QueryBuilderCoreTest, OptionsKeepTheirLimits)
{
    // Grid size is held between 0 and 100: 150 gives 100 and -5 gives 0.
    qb->SetGridSize(150);
    EXPECT_EQ(qb->GridSize(), 100);
    qb->SetGridSize(-5);
    EXPECT_EQ(qb->GridSize(), 0);
    // 100 is kept as given, and the current pane height follows it.
    qb->SetDefColumnsPaneHeight(100);
    EXPECT_EQ(qb->DefColumnsPaneHeight(), 100);
    EXPECT_EQ(qb->ColumnsPaneHeight(), 100);
    // 59 is below the smallest height kept, so it becomes 0.
    qb->SetDefColumnsPaneHeight(59);
    EXPECT_EQ(qb->DefColumnsPaneHeight(), 0);
    // At most six eighths of the control's height (280 without a window).
    qb->SetDefColumnsPaneHeight(1000);
    // The control is 280 high without a window, and six eighths of 280 is 210.
    EXPECT_EQ(qb->DefColumnsPaneHeight(), 210);
    qb->SetMaxTableHeight(-3);
    EXPECT_EQ(qb->MaxTableHeight(), 0);
    // Negative heights become 0 and 300 is kept.
    qb->SetMaxTableHeight(300);
    EXPECT_EQ(qb->MaxTableHeight(), 300);
}

TEST_F(QueryBuilderCoreTest, VisualOptionsUpdateTheControlsWhenTheyChange)
{
    // Controls are made first and the log cleared, so only what the changes below cause is
    // counted.
    qb->CreateControls();
    log.Clear();
    qb->SetGridSize(8);
    // How many visual updates one change of option causes.
    const qsizetype updates = log.Matching({QStringLiteral("VisualParams")}).size();
    EXPECT_GT(updates, 0);
    log.Clear();
    // Setting the current grid size again and qbbs3D, which causes no update here, changes
    // nothing.
    qb->SetGridSize(8);
    qb->SetBorderStyle(qbbs3D);
    EXPECT_EQ(log.Matching({QStringLiteral("VisualParams")}).size(), 0);
    // A real border change causes as many updates as the grid change did.
    qb->SetBorderStyle(qbbsFlat);
    EXPECT_EQ(log.Matching({QStringLiteral("VisualParams")}).size(), updates);
}

TEST_F(QueryBuilderCoreTest, PrintingOptionsEmptyTheQuery)
{
    // Each option changes how the query prints, and each change empties the query.
    const std::function<void()> changes[] = {
        [&] { qb->SetQuoteAllIdentifiers(!qb->QuoteAllIdentifiers()); },
        [&] { qb->SetObjectPrefixSkipping(opsSkipNone); },
        [&] { qb->SetCanReorderDatasources(!qb->CanReorderDatasources()); },
    };
    for (const auto &change : changes) {
        Assign(QStringLiteral("Select a.x From a"));
        EXPECT_NE(SQL(), empty);
        change();
        // After the change the query prints empty with a single union part.
        EXPECT_SQL(SQL(), empty);
        EXPECT_EQ(Root()->UnionSubQueriesCount(), 1);
    }
}

TEST_F(QueryBuilderCoreTest, OptionObjectsAreOwnedAndSetByCopy)
{
    // The builder owns these objects; setters copy values into them instead of replacing them.
    TnvTreeOptions *tree = qb->TreeOptions();
    TnvMetadataTreeOptions *metadataTree = qb->TreeOptionsMetadata();
    TnvAddObjectFormOptions *addObject = qb->AddObjectFormOptions();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(metadataTree, nullptr);
    ASSERT_NE(addObject, nullptr);

    TnvTreeOptions treeValues;
    treeValues.SetFromNodeText(QStringLiteral("Sources"));
    qb->SetTreeOptions(&treeValues);
    TnvMetadataTreeOptions metadataValues;
    metadataValues.SetGroupingType(ogtType);
    qb->SetTreeOptionsMetadata(&metadataValues);
    TnvAddObjectFormOptions addObjectValues;
    addObjectValues.SetViewsVisible(false);
    qb->SetAddObjectFormOptions(&addObjectValues);

    // The same objects remain, now holding the copied values.
    EXPECT_EQ(qb->TreeOptions(), tree);
    EXPECT_EQ(qb->TreeOptionsMetadata(), metadataTree);
    EXPECT_EQ(qb->AddObjectFormOptions(), addObject);
    EXPECT_SQL(tree->FromNodeText(), "Sources");
    EXPECT_EQ(metadataTree->GroupingType(), ogtType);
    EXPECT_FALSE(addObject->ViewsVisible());
}

TEST_F(QueryBuilderCoreTest, ATreeOptionsChangeUpdatesTheControlsOnce)
{
    qb->CreateControls();
    const auto updates = [&] { return log.Matching({QStringLiteral("VisualParams")}).size(); };
    log.Clear();
    qb->SetGridSize(8);
    const qsizetype once = updates();
    ASSERT_GT(once, 0);

    log.Clear();
    // A change made straight on an owned options object reaches the controls like any other
    // option.
    qb->TreeOptions()->SetTreeVisible(false);
    EXPECT_EQ(updates(), once);
    log.Clear();
    qb->TreeOptionsMetadata()->SetSortingType(ostTypeName);
    EXPECT_EQ(updates(), once);

    // A copy of many values is one change.
    TnvMetadataTreeOptions values;
    values.SetShowSystemTables(true);
    values.SetTreeWidth(90);
    values.SetGroupingType(ogtNone);
    log.Clear();
    qb->SetTreeOptionsMetadata(&values);
    EXPECT_EQ(updates(), once);

    // The same value again, and the dialog's options, leave the controls be.
    log.Clear();
    // False is already the value, and the add-object options do not touch the controls, so nothing
    // is updated.
    qb->TreeOptions()->SetTreeVisible(false);
    qb->AddObjectFormOptions()->SetWidth(500);
    EXPECT_EQ(updates(), 0);
}

// ---------------------------------------------------------------------------
// Drag and drop on the diagrams

TEST_F(QueryBuilderCoreTest, WithoutADragOverHandlerDragsAreRefused)
{
    // With no OnDragOver handler the diagrams refuse every drag state.
    QObject source;
    EXPECT_FALSE(qb->DoDragOver(&source, 1, 2, dsDragEnter));
    // A drop handler alone does not make the diagrams take drags.
    bool dropped = false;
    // A drop handler alone is still called on a drop, but does not make drags accepted.
    qb->OnDragDrop = [&](TObject *, QObject *, int, int) { dropped = true; };
    EXPECT_FALSE(qb->DoDragOver(&source, 1, 2, dsDragMove));
    qb->DoDragDrop(&source, 1, 2);
    EXPECT_TRUE(dropped);
}

TEST_F(QueryBuilderCoreTest, DragEventsComeFromTheCurrentUnionPartOfTheCurrentSubQuery)
{
    // The IN list makes a second sub-query, at index 1.
    Assign(QStringLiteral("Select a.id From a Where a.id In (Select b.a_id From b)"));
    ASSERT_EQ(qb->GetSubQueriesCount(), 2);
    TnvSubQuery *in = qb->GetSubQueries(1);
    QObject source;
    QStringList calls;
    TObject *overSender = nullptr;
    TObject *dropSender = nullptr;
    // accept arrives true, which the record prints as 1.
    qb->OnDragOver = [&](TObject *sender, QObject *from, int x, int y, TDragState state, bool &accept) {
        overSender = sender;
        calls.append(
            QStringLiteral("over %1 %2 %3 %4 %5").arg(from == &source).arg(x).arg(y).arg(int(state)).arg(accept));
    };
    qb->OnDragDrop = [&](TObject *sender, QObject *from, int x, int y) {
        dropSender = sender;
        calls.append(QStringLiteral("drop %1 %2 %3").arg(from == &source).arg(x).arg(y));
    };

    // Accepted unless the handler says otherwise.
    EXPECT_TRUE(qb->DoDragOver(&source, 10, 20, dsDragMove));
    // The sender is the current union part of the current sub-query, not the sub-query itself.
    EXPECT_EQ(overSender, Root()->CurrentUnionSubQuery());
    qb->SetCurrentSubquery(in);
    qb->DoDragDrop(&source, 30, 40);
    EXPECT_EQ(dropSender, in->CurrentUnionSubQuery());
    EXPECT_NE(dropSender, overSender);
    // In the first record 2 is int(dsDragMove) and the final 1 is accept as it arrived.
    EXPECT_EQ(calls, QStringList({QStringLiteral("over 1 10 20 2 1"), QStringLiteral("drop 1 30 40")}));

    // A handler that clears accept refuses the drag.
    qb->OnDragOver = [](TObject *, QObject *, int, int, TDragState, bool &accept) { accept = false; };
    EXPECT_FALSE(qb->DoDragOver(&source, 10, 20, dsDragMove));
}

TEST_F(QueryBuilderCoreTest, WithoutACurrentSubQueryNoDragEventIsRaised)
{
    // A model made as a plain object makes its query on first use; a drag
    // does not use it, and finds no current sub-query.
    TnvQueryBuilderModel unfinished;
    // Counts every handler call; no event may be raised.
    int raised = 0;
    unfinished.OnDragOver = [&](TObject *, QObject *, int, int, TDragState, bool &) { ++raised; };
    unfinished.OnDragDrop = [&](TObject *, QObject *, int, int) { ++raised; };
    // A null source is passed too, and nothing fails.
    EXPECT_FALSE(unfinished.DoDragOver(nullptr, 0, 0, dsDragEnter));
    unfinished.DoDragDrop(nullptr, 0, 0);
    EXPECT_EQ(raised, 0);
}

TEST_F(QueryBuilderCoreTest, WhatADragHandlerRaisesIsShownAndRefusesTheDrag)
{
    QStringList shown;
    // The returned handler is kept so it can be put back.
    TnvErrorHandler old = SetErrorHandler([&](const QString &message) { shown.append(message); });
    qb->OnDragOver = [](TObject *, QObject *, int, int, TDragState, bool &) {
        throw Exception(QStringLiteral("no drag"));
    };
    qb->OnDragDrop = [](TObject *, QObject *, int, int) { throw Exception(QStringLiteral("no drop")); };
    bool accepted = true;
    // An exception from a handler does not leave either call; its message goes to the error
    // handler.
    EXPECT_NO_THROW(accepted = qb->DoDragOver(nullptr, 0, 0, dsDragEnter));
    EXPECT_NO_THROW(qb->DoDragDrop(nullptr, 0, 0));
    // The previous error handler is restored before any expectation is checked.
    SetErrorHandler(std::move(old));
    // The drag is refused because its handler threw.
    EXPECT_FALSE(accepted);
    EXPECT_EQ(shown, QStringList({QStringLiteral("no drag"), QStringLiteral("no drop")}));
}

// ---------------------------------------------------------------------------
// Link painter

class TCountingPainter : public TnvQueryBuilderLinkPainter {
public:
    // Painters alive across all tests; TearDown checks it returns to zero.
    static inline int Alive = 0;
    // Painters freed in the current test; reset in SetUp.
    static inline int Freed = 0;
    TCountingPainter(TnvQueryBuilderModel *qb) : TnvQueryBuilderLinkPainter(qb) { ++Alive; }
    ~TCountingPainter() override
    {
        --Alive;
        ++Freed;
    }
    void PaintLink(QPainter &, const TnvLinkPoints &, bool, TnvQueryBuilderLinkConnectToSide,
                   TnvQueryBuilderLinkConnectToSide, const TnvLink *) override
    {
    }
    QString PainterStyle() const override { return QStringLiteral("Counting"); }
};

class LinkPainterTest : public BuilderTest {
protected:
    void SetUp() override
    {
        TCountingPainter::Freed = 0;
        BuilderTest::SetUp();
    }
    void TearDown() override
    {
        // The base TearDown destroys the builder first, so any painter it still holds has been
        // freed before the check.
        BuilderTest::TearDown();
        EXPECT_EQ(TCountingPainter::Alive, 0);
    }
};

TEST_F(LinkPainterTest, TheBuilderKeepsItsPainterWhenSetAgain)
{
    auto *painter = new TCountingPainter(qb.get());
    // Setting the painter it already holds frees nothing.
    qb->SetLinkPainter(painter);
    qb->SetLinkPainter(painter);
    EXPECT_EQ(TCountingPainter::Freed, 0);
    EXPECT_EQ(qb->LinkPainter(), painter);
    EXPECT_EQ(TCountingPainter::Alive, 1);

    // Choosing a class by name frees the painter before.
    qb->SetLinkPainterClassName(QStringLiteral("TnvQueryBuilderLinkPainterSimple"));
    EXPECT_EQ(TCountingPainter::Freed, 1);
    EXPECT_EQ(TCountingPainter::Alive, 0);
    // With no painter, no class name is reported.
    qb->SetLinkPainter(nullptr);
    EXPECT_EQ(qb->LinkPainterClassName(), QString());

    // The builder frees the painter it holds when it goes (checked on tear-down).
    qb->SetLinkPainter(new TCountingPainter(qb.get()));
}

TEST_F(LinkPainterTest, TheBuilderStartsWithTheAccessPainterAndAnyOtherNameGivesItToo)
{
    // A new builder holds a painter already, linked back to the builder.
    TnvQueryBuilderLinkPainter *painter = qb->LinkPainter();
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(painter->QueryBuilder(), qb.get());
    EXPECT_EQ(qb->LinkPainterClassName(), QStringLiteral("TnvQueryBuilderLinkPainterAccess"));

    qb->SetLinkPainterClassName(QStringLiteral("TnvQueryBuilderLinkPainterMSSQL"));
    EXPECT_EQ(qb->LinkPainterClassName(), QStringLiteral("TnvQueryBuilderLinkPainterMSSQL"));
    EXPECT_EQ(qb->LinkPainter()->QueryBuilder(), qb.get());
    // An unknown name, a name differing only in case, an empty name and the base class name all
    // give the Access painter.
    for (const char *name : {"TnvNoSuchPainter", "tnvquerybuilderlinkpaintermssql", "", "TnvQueryBuilderLinkPainter"}) {
        // Simple is chosen first, so each fallback is a real change rather than what was left
        // before.
        qb->SetLinkPainterClassName(QStringLiteral("TnvQueryBuilderLinkPainterSimple"));
        qb->SetLinkPainterClassName(QString::fromLatin1(name));
        EXPECT_EQ(qb->LinkPainterClassName(), QStringLiteral("TnvQueryBuilderLinkPainterAccess")) << name;
    }
}

TEST_F(LinkPainterTest, ByClassOnlyARegisteredClassGivesAPainter)
{
    TnvQueryBuilderLinkPainters *painters = QueryBuilderLinkPainters();
    // The first registered class gives a painter of exactly that class, linked to the builder.
    qb->SetLinkPainterClass(painters->Items(0));
    ASSERT_NE(qb->LinkPainter(), nullptr);
    EXPECT_EQ(qb->LinkPainter()->ClassType(), painters->Items(0));
    EXPECT_EQ(qb->LinkPainter()->QueryBuilder(), qb.get());
    // The base class and a null class both leave the builder with no painter.
    qb->SetLinkPainterClass(TnvQueryBuilderLinkPainter::StaticClassType());
    EXPECT_EQ(qb->LinkPainter(), nullptr);
    qb->SetLinkPainterClass(nullptr);
    EXPECT_EQ(qb->LinkPainter(), nullptr);
}

// ---------------------------------------------------------------------------
// Popup menu

TEST_F(QueryBuilderCoreTest, EveryPopupMenuEndsWithTheAboutItem)
{
    int about = 0;
    // The factory's about dialog is called with the builder it belongs to.
    factory.SetAboutDialog([&](TnvQueryBuilderModel *builder) {
        EXPECT_EQ(builder, qb.get());
        ++about;
    });
    qb->PopupMenuClear();
    TnvMenuItemData *item = qb->PopupMenuAddItem(nullptr, QStringLiteral("Item"), 0, false, false, false,
                                                 TNotifyEvent(), nullptr);
    qb->PopupMenuAddItem(item, QStringLiteral("Sub"), 0, true, false, false, TNotifyEvent(), nullptr);
    // Completing the menu adds a separator and the About item after the host's items; the sub-item
    // stays under Item.
    qb->PopupMenuCompleted();
    EXPECT_SQL(Captions(qb->PopupMenu()), "!Item | - | About Norvane Query Builder...");
    EXPECT_SQL(Captions(item), "Sub");
    // Clicking About calls the factory's dialog once.
    Click(qb->PopupMenu(), QStringLiteral("About Norvane Query Builder..."));
    EXPECT_EQ(about, 1);
    // Clearing removes every item, the added About item included.
    qb->PopupMenuClear();
    EXPECT_EQ(qb->PopupMenu()->Count(), 0);
}

// ---------------------------------------------------------------------------
// The widget

class QueryBuilderWidgetTest : public ::testing::Test {
protected:
    TUnionTestProvider provider;
    TControlLog log;
    TnvControlFactory factory;
    // QPointer turns null when the widget is deleted, so TearDown's delete does nothing after a
    // test has deleted it.
    QPointer<TnvQueryBuilder> qb;

    void SetUp() override
    {
        // Fake controls are registered so the widget builds them instead of real ones.
        RegisterFakeControls(factory, log);
        qb = new TnvQueryBuilder;
        qb->SetControlFactory(&factory);
        qb->SetSyntaxProvider(&provider);
        qb->SetWorkOffline(true);
        // The one table a, its fields marked loaded, is the widget's offline metadata.
        qb->MetadataContainer()->AddTable(QString(), QStringLiteral("a"))->GetFields()->SetLoaded(true);
    }
    void TearDown() override { delete qb.data(); }
};

TEST_F(QueryBuilderWidgetTest, PropertiesForwardToTheModel)
{
    // A new widget is 300 by 280, the size the model's pane limit is computed from.
    EXPECT_EQ(qb->size(), QSize(300, 280));
    EXPECT_EQ(qb->property("GridSize").toInt(), 2);
    // Properties go through the setters, so 150 is held to 100 here too.
    qb->setProperty("GridSize", 150);
    EXPECT_EQ(qb->GridSize(), 100);
    EXPECT_EQ(qb->property("DefaultTableWidth").toInt(), 80);
    EXPECT_EQ(qb->property("BorderColor").value<QColor>(), QColor(0, 0, 128));
    qb->setProperty("BorderStyle", int(qbbsNone));
    EXPECT_EQ(qb->BorderStyle(), qbbsNone);
    // The pane height is limited by the widget's own height.
    qb->resize(300, 400);
    qb->setProperty("DefColumnsPaneHeight", 1000);
    EXPECT_EQ(qb->DefColumnsPaneHeight(), 300);

    // The Metadata property carries the container's XML, and setting it back loads the tables
    // again.
    const QString xml = qb->property("Metadata").toString();
    EXPECT_TRUE(xml.contains(u"<metadata")) << xml.toStdString();
    EXPECT_TRUE(qb->IsMetadataStored());
    qb->MetadataContainer()->Clear();
    EXPECT_FALSE(qb->IsMetadataStored());
    qb->setProperty("Metadata", xml);
    EXPECT_TRUE(qb->IsNameOfTable(QStringLiteral("a")));
}

TEST_F(QueryBuilderWidgetTest, SQLGoesThroughThePostedEvent)
{
    const QString before = qb->property("SQL").toString();
    qb->setProperty("SQL", QStringLiteral("Select * From a"));
    // Setting SQL only posts the load, so reading it gives the old text until the events run.
    EXPECT_EQ(qb->property("SQL").toString(), before);
    QCoreApplication::sendPostedEvents();
    EXPECT_SQL(qb->property("SQL").toString(), "Select * From a");

    // A widget that goes with a load pending drops it.
    qb->setProperty("SQL", QStringLiteral("Select a.id From a"));
    // The widget is destroyed while the load is posted; running the events afterwards must not
    // reach it.
    delete qb.data();
    QCoreApplication::sendPostedEvents();
}

TEST_F(QueryBuilderWidgetTest, SQLReadWithoutADialectThroughThePropertySystemIsShownAndReadsEmpty)
{
    // Criteria are printed through the dialect.
    const QString sql = QStringLiteral("Select a.id From a Where a.x < a.id And (a.x + 1 > 0 Or a.id < 1)");
    // The query has criteria, whose print needs the dialect.
    qb->SetSQL(sql);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(qb->SQL(), sql);
    qb->SetSyntaxProvider(nullptr);
    QStringList shown;
    TnvErrorHandler old = SetErrorHandler([&](const QString &message) { shown.append(message); });
    QVariant read;
    // The failing read raises nothing; its message goes to the error handler and the value reads
    // empty.
    EXPECT_NO_THROW(read = qb->property("SQL"));
    SetErrorHandler(std::move(old));
    EXPECT_EQ(read.toString(), QString());
    EXPECT_EQ(shown, QStringList({QStringLiteral("Syntax provider is not specified")}));
    // With the provider back, the same query prints again.
    qb->SetSyntaxProvider(&provider);
    EXPECT_SQL(qb->property("SQL").toString(), sql);
}

TEST_F(QueryBuilderWidgetTest, ControlsAreMadeWhenFirstShownAndTheMenuEndsWithAbout)
{
    // Controls are made only on first show.
    EXPECT_FALSE(qb->ControlsCreated());
    qb->show();
    EXPECT_TRUE(qb->ControlsCreated());

    int clicked = 0;
    qb->PopupMenuClear();
    qb->PopupMenuAddItem(nullptr, QStringLiteral("Run"), 0, true, false, true,
                         TNotifyEvent::FromCallable([&](TObject *) { ++clicked; }), nullptr);
    qb->PopupMenuCompleted();
    // CreateQMenu returns a new QMenu, owned here by the unique_ptr.
    std::unique_ptr<QMenu> menu(qb->CreateQMenu(nullptr));
    const QList<QAction *> actions = menu->actions();
    // The host's item, the separator and About, in that order.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "Run");
    EXPECT_TRUE(actions[0]->font().bold());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "About Norvane Query Builder...");
    // Triggering the action calls the item's handler.
    actions[0]->trigger();
    EXPECT_EQ(clicked, 1);
}

TEST_F(QueryBuilderWidgetTest, TheReadingDirectionFollowsTheLanguage)
{
    TnvQBLanguageManager *manager = nvQBLanguageManager();
    // The language's settings give it a right-to-left reading direction.
    const qsizetype hebrew =
        manager->AddLanguageFromString("Hebrew", "[General Settings]\r\nBiDiMode=BiDiRightToLeft\r\n");
    manager->SetCurrentLanguageIndex(hebrew);
    EXPECT_EQ(qb->layoutDirection(), Qt::RightToLeft);
    // With no current language the widget takes the application's direction.
    manager->SetCurrentLanguageIndex(-1);
    EXPECT_EQ(qb->layoutDirection(), QGuiApplication::layoutDirection());
    // The language is removed so later tests do not see it.
    manager->DeleteLanguage(hebrew);
}

} // namespace
} // namespace nvqb::test
