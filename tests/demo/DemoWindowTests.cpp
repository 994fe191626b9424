// The demo's window over its sample database: the database it makes, the
// SQL pane both ways, the statistics, the result grid and the menus.
#include "DemoTestSupport.h"
#include "adoprovider/OdbcConnection.h"
#include "builder/controls/PageControl.h"
#include "builder/controls/QueryBuilder.h"
#include "builder/model/ErrorReport.h"
#include "builder/model/SQLTextBuilder.h"
#include "demos/window/DemoCommandLine.h"
#include "demos/window/ResultGrid.h"
#include "demos/window/SQLTextPane.h"
#include "demos/window/SampleDatabase.h"
#include "demos/window/StatisticsPane.h"
#include "demos/window/StatusLabel.h"
#include "sqlmodel/metadata/MetadataContainer.h"
#include "sqlmodel/metadata/MetadataFields.h"
#include "sqlmodel/metadata/MetadataObjects.h"
#include "sqlmodel/metadata/MetadataRelations.h"
#include "support/LanguageManager.h"
#include "adoprovider/DataLinkDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace nvqb::test {

class SampleDatabaseTest : public DemoWindowTest {
protected:
    void SetUp() override
    {
        DemoWindowTest::SetUp();
        // Done before each test body, so every test starts on the opened sample database and the
        // metadata the window loaded from it.
        Window->OpenSampleDatabase(Dir.path());
    }

    // Looks an object up by its unquoted name with a linear scan of the metadata container; the
    // first match is returned, nullptr when no object has that name.
    TnvMetadataObject *Find(const QString &name) const
    {
        TnvMetadataContainer *container = Window->QueryBuilder()->MetadataContainer();
        for (qsizetype i = 0; i < container->Count(); ++i)
            if (container->Items(i)->GetNameStrNotQuoted() == name)
                return container->Items(i);
        return nullptr;
    }

    // Passes sql to FirstNumber on the window's own connection; the tests give it only queries
    // whose single value is a count or a sum of counts.
    qint64 Count(const QString &sql) const { return FirstNumber(Window->Connection(), sql); }
};

TEST(SampleScriptTest, SplitsStatementsAtLineEndSemicolonsAndDropsComments)
{
    // Worked case: the leading comment line and the closing '-- end' line are dropped, the '--
    // why' after code stays inside its statement, blank lines vanish, the ';' inside 'x;y' ends
    // nothing because it is not at a line end, and the last statement is kept although no
    // semicolon follows it, giving three statements.
    EXPECT_EQ(SplitSQLScript(QStringLiteral("-- a comment\ncreate table t (\n  a integer -- why\n);\n\n"
                                            "insert into t values (1);\n-- end\nselect 'x;y' from t")),
              (QStringList{QStringLiteral("create table t (\n  a integer -- why\n)"),
                           QStringLiteral("insert into t values (1)"), QStringLiteral("select 'x;y' from t")}));
}

TEST_F(SampleDatabaseTest, HoldsTheOrderEntrySchemaWithATwoColumnKey)
{
    // Checked first: anything reported while the fixture opened the database fails the test here,
    // with the messages joined one per line.
    ASSERT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
    // Maps each object's unquoted name to its class name, so the comparison checks both which
    // objects exist and whether each is a table or a view; QMap keeps the names sorted, so the
    // container's order does not matter.
    QMap<QString, QString> kinds;
    TnvMetadataContainer *container = Window->QueryBuilder()->MetadataContainer();
    for (qsizetype i = 0; i < container->Count(); ++i)
        kinds.insert(container->Items(i)->GetNameStrNotQuoted(), container->Items(i)->ClassName());
    const QMap<QString, QString> expected = {
        {"customers", "TnvMetadataTable"},   {"deliveries", "TnvMetadataTable"},
        {"employees", "TnvMetadataTable"},   {"order_lines", "TnvMetadataTable"},
        {"orders", "TnvMetadataTable"},      {"products", "TnvMetadataTable"},
        {"suppliers", "TnvMetadataTable"},   {"order_totals", "TnvMetadataView"},
        {"product_sales", "TnvMetadataView"}};
    EXPECT_EQ(kinds, expected);

    TnvMetadataObject *lines = Find(QStringLiteral("order_lines"));
    ASSERT_NE(lines, nullptr);
    QStringList relations;
    // Each relation of order_lines becomes text like the one expected below; KeyFields and
    // ChildFields are read with the same index k, so the k-th key field is paired with the k-th
    // child field.
    for (qsizetype i = 0; i < lines->GetRelations()->Count(); ++i) {
        const TnvMetadataRelation *relation = lines->GetRelations()->Items(i);
        QStringList pairs;
        for (qsizetype k = 0; k < relation->KeyFields()->Count(); ++k)
            pairs << relation->KeyFields()->Items(k)->GetQualifiedNameWithoutQuotes() + QStringLiteral("->") +
                         relation->ChildFields()->Items(k)->GetQualifiedNameWithoutQuotes();
        relations << relation->GetChildNameStrNotQuoted() + u'(' + pairs.join(QStringLiteral(", ")) + u')';
    }
    // Exactly one relation is expected, and its key has two columns: order_id and line_no together
    // lead to deliveries.
    EXPECT_EQ(relations, QStringList{QStringLiteral("deliveries(order_id->order_id, line_no->line_no)")});

    // Some hundred rows, every order with lines.
    EXPECT_GE(Count(QStringLiteral("select (select count(*) from customers) + (select count(*) from orders)"
                                   " + (select count(*) from order_lines) + (select count(*) from products)"
                                   " + (select count(*) from suppliers) + (select count(*) from employees)"
                                   " + (select count(*) from deliveries)")),
              100);
    // A count of zero orders without a matching order_lines row means every order has at least one
    // line.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from orders o where not exists"
                                   " (select 1 from order_lines l where l.order_id = o.order_id)")),
              0);
}

// A query without sources has nothing to read: it is not sent to the
// server, whose refusal would fill the status line.
TEST_F(SampleDatabaseTest, AQueryWithoutSourcesIsNotRun)
{
    TnvResultGrid *grid = Window->ResultGrid();
    // Clear leaves the builder without any source, and its SQL is then only "Select *", as the
    // next check pins down.
    Window->QueryBuilder()->Clear();
    EXPECT_EQ(Window->QueryBuilder()->SQL(), QStringLiteral("Select *"));
    Window->RunQuery();
    // Nothing was started, so there is no run to wait for and the grid stays empty, with no error.
    EXPECT_FALSE(grid->IsRunning());
    EXPECT_TRUE(grid->LastError().isEmpty()) << grid->LastError().toStdString();
    EXPECT_EQ(grid->Model()->rowCount(), 0);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
}

TEST_F(SampleDatabaseTest, IsMadeOnceAndThenReused)
{
    const QString fileName = EnsureSampleDatabase(Dir.path());
    // The modification time after the first call is kept to show that the second call does not
    // write the file again.
    const QDateTime made = QFileInfo(fileName).lastModified();
    // The pause lets a rewrite show up as a later modification time instead of one within the same
    // clock tick.
    QThread::msleep(20);
    EXPECT_EQ(EnsureSampleDatabase(Dir.path()), fileName);
    EXPECT_EQ(QFileInfo(fileName).lastModified(), made);
    // No half-made file is left beside it.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QFileInfo(fileName).fileName()});
}

TEST_F(SampleDatabaseTest, ResultGridShowsTheRowsOfTheQueryAndOnlyTheFirstOnes)
{
    TnvResultGrid *grid = Window->ResultGrid();
    // RunQuery starts the query that came with the sample database; WaitForResult gives up after
    // 60000 ms.
    Window->RunQuery();
    ASSERT_TRUE(grid->WaitForResult(60000));
    EXPECT_TRUE(grid->LastError().isEmpty()) << grid->LastError().toStdString();
    // The grid's row count must equal this count of order lines of customers in Germany, taken
    // over the same joins on the window's connection.
    const qint64 german = Count(QStringLiteral(
        "select count(*) from order_lines l join orders o on o.order_id = l.order_id"
        " join customers c on c.customer_id = o.customer_id where c.country = 'Germany'"));
    ASSERT_GT(german, 0);
    EXPECT_EQ(grid->Model()->rowCount(), german);
    // Six columns, with product_name as the fourth (index 3).
    EXPECT_EQ(grid->Model()->columnCount(), 6);
    EXPECT_EQ(grid->Model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("product_name"));

    // A change of the query runs it again by itself; a large result stops
    // at the first rows.
    Window->SetSQL(QStringLiteral("Select a.order_id, b.line_no From order_lines a, order_lines b"));
    // SetSQL starts the run without RunQuery, so the test polls; a column count of 2 tells the new
    // result from the previous six-column one.
    ASSERT_TRUE(WaitFor([&] { return !grid->IsRunning() && grid->Model()->columnCount() == 2; }, 60000));
    // Joining order_lines with itself gives the square of its row count, so the grid stops at
    // MaxRows and the status says only the first rows are shown.
    EXPECT_EQ(grid->Model()->rowCount(), TnvResultGrid::MaxRows);
    EXPECT_TRUE(grid->StatusLabel()->FullText().contains(QStringLiteral("first 200"))) <<
        grid->StatusLabel()->FullText().toStdString();

    // The database's refusal is shown in the status line, not raised.
    Window->SetSQL(QStringLiteral("Select o.no_such_column From orders o"));
    // Here RunQuery is called and its result awaited, so the checks read the finished error.
    Window->RunQuery();
    ASSERT_TRUE(grid->WaitForResult(60000));
    EXPECT_TRUE(grid->LastError().contains(QStringLiteral("no_such_column"))) << grid->LastError().toStdString();
    EXPECT_TRUE(grid->StatusLabel()->FullText().contains(QStringLiteral("no_such_column")));
    // The failed query went to the status line only, not to the error handler.
    EXPECT_TRUE(Errors.isEmpty());
}

// A message of thousands of characters, from the database or from the
// parser, shows as one line cut to the room there is, the whole of it in the
// tool tip: the window keeps its size and the SQL pane its width.
TEST_F(SampleDatabaseTest, ALongMessageLeavesTheWindowAndItsPanesTheirSize)
{
    // The window must be shown and laid out before sizes are read; WaitFor polls until the SQL
    // pane is wider than 100 pixels.
    Window->show();
    ASSERT_TRUE(WaitFor([&] { return Window->isVisible() && Window->SQLPane()->width() > 100; },
                        EventuallyTimeoutMs));
    QApplication::processEvents();
    // Sizes are taken before the long messages arrive, to be compared afterwards.
    const QSize windowSize = Window->size();
    const int paneWidth = Window->SQLPane()->width();
    // The column name has 15 + 3000 = 3015 characters, so both messages below are far wider than
    // any label.
    const QString column = QStringLiteral("no_such_column_") + QString(3000, u'x');

    TnvResultGrid *grid = Window->ResultGrid();
    Window->SetSQL(QStringLiteral("Select o.%1 From orders o").arg(column));
    Window->RunQuery();
    ASSERT_TRUE(grid->WaitForResult(EventuallyTimeoutMs));
    // The driver manager keeps some 500 characters of a message: enough.
    ASSERT_TRUE(grid->LastError().contains(column.left(300))) << grid->LastError().left(200).toStdString();
    TnvSQLTextPane *pane = Window->SQLPane();
    // The same long name twice after Where does not parse, so ApplyText puts the parser's message,
    // which holds the name, in the pane's status line.
    pane->Editor()->setPlainText(QStringLiteral("Select o.order_id From orders o Where ") + column + u' ' + column);
    pane->ApplyText();
    ASSERT_TRUE(pane->StatusLine()->FullText().contains(column)) << pane->StatusLine()->FullText().left(200).toStdString();
    // A few rounds of events let queued layout and resize work run before the sizes are compared.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();

    EXPECT_EQ(Window->size(), windowSize);
    // The minimum size hint also stays within the old width, so the long text cannot push the
    // window wider later.
    EXPECT_LE(Window->minimumSizeHint().width(), windowSize.width());
    EXPECT_EQ(pane->width(), paneWidth);
    // For both labels, the shown text fits the label's width and ends with an ellipsis (U+2026),
    // while the tool tip holds the full text.
    for (TnvStatusLabel *label : {grid->StatusLabel(), pane->StatusLine()}) {
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
        EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
        EXPECT_EQ(label->toolTip(), label->FullText());
    }
    // simplified() turns the error's line breaks and runs of spaces into single spaces, which is
    // how the status shows it as one line.
    EXPECT_EQ(grid->StatusLabel()->FullText(), grid->LastError().simplified());
}

TEST_F(SampleDatabaseTest, SQLPaneFollowsTheQueryAndGivesEditsBack)
{
    TnvSQLTextPane *pane = Window->SQLPane();
    QPlainTextEdit *editor = pane->Editor();
    // The editor starts with the builder's SQL; the builder's CRLF line ends are turned into LF
    // for the comparison.
    EXPECT_EQ(editor->toPlainText(), pane->SQLBuilder()->SQL().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_TRUE(editor->toPlainText().contains(QStringLiteral("order_lines")));

    editor->setFocus();
    editor->setPlainText(QStringLiteral("Select e.last_name From employees e"));
    // Edits reach the query only after some time, so the test polls up to 60000 ms for the
    // employees table to appear.
    ASSERT_TRUE(WaitFor([&] { return Window->QueryBuilder()->SQL().contains(QStringLiteral("employees")); },
                        60000));
    // A parsed edit leaves the status line empty.
    EXPECT_TRUE(pane->StatusLine()->FullText().isEmpty());

    // Text that does not parse leaves the query alone and says where it stopped.
    const QString before = Window->QueryBuilder()->SQL();
    editor->setPlainText(QStringLiteral("Select e.last_name From From employees e"));
    // ApplyText applies the text at once, so the checks after it need no wait.
    pane->ApplyText();
    EXPECT_EQ(Window->QueryBuilder()->SQL(), before);
    // The message starts with the line and column where parsing failed.
    EXPECT_TRUE(pane->StatusLine()->FullText().startsWith(QStringLiteral("Line 1, column"))) <<
        pane->StatusLine()->FullText().toStdString();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();

    // The same text through the window's SetSQL raises the parser's message.
    EXPECT_THROW(Window->SetSQL(QStringLiteral("Select From From")), Exception);
    EXPECT_EQ(Window->QueryBuilder()->SQL(), before);
}

TEST_F(SampleDatabaseTest, StatisticsListObjectsColumnsAndParameters)
{
    // One join and one parameter, :emp, compared with o.employee_id.
    Window->SetSQL(QStringLiteral(
        "Select o.order_id, c.company_name From orders o Inner Join customers c On c.customer_id = o.customer_id"
        " Where o.employee_id = :emp"));
    QTreeWidget *statistics = Window->StatisticsPane()->Statistics();
    // There are three top-level groups: the first counts the two objects and the third the two
    // output columns.
    ASSERT_EQ(statistics->topLevelItemCount(), 3);
    EXPECT_EQ(statistics->topLevelItem(0)->text(0), QStringLiteral("Used objects (2)"));
    EXPECT_EQ(statistics->topLevelItem(2)->text(0), QStringLiteral("Output columns (2)"));
    // The second output column, shown with its alias.
    EXPECT_EQ(statistics->topLevelItem(2)->child(1)->text(0), QStringLiteral("c.company_name"));
    QTreeWidget *parameters = Window->StatisticsPane()->Parameters();
    // Each parameter row holds the name, the column it is compared with and the operator, in
    // columns 0, 1 and 2.
    ASSERT_EQ(parameters->topLevelItemCount(), 1);
    EXPECT_EQ(parameters->topLevelItem(0)->text(0), QStringLiteral(":emp"));
    EXPECT_EQ(parameters->topLevelItem(0)->text(1), QStringLiteral("o.employee_id"));
    EXPECT_EQ(parameters->topLevelItem(0)->text(2), QStringLiteral("="));
}

TEST_F(SampleDatabaseTest, MenusChangeTheControlsOptions)
{
    TnvQueryBuilder *qb = Window->QueryBuilder();
    QMenuBar *bar = Window->menuBar();

    // The current painter is kept so the loop below can pick any other.
    const QString painter = qb->LinkPainterClassName();
    QMenu *styles = FindAction(bar, QStringLiteral("Link Painter Style"))->menu();
    ASSERT_GE(styles->actions().size(), 3);
    // Triggers the first style whose data differs from the current class name; each action carries
    // a painter class name as data, which the control then takes as its LinkPainterClassName.
    for (QAction *action : styles->actions())
        if (action->data().toString() != painter) {
            action->trigger();
            EXPECT_EQ(qb->LinkPainterClassName(), action->data().toString());
            break;
        }
    EXPECT_NE(qb->LinkPainterClassName(), painter);

    const bool snap = qb->SnapToGrid();
    QAction *snapAction = FindAction(bar, QStringLiteral("Snap to grid"));
    ASSERT_NE(snapAction, nullptr);
    QMenu *display = FindAction(bar, QStringLiteral("Display"))->menu();
    // Emitting aboutToShow lets the menu set its check marks from the control, as opening it
    // would; the snap action's state is compared only after that.
    emit display->aboutToShow();
    EXPECT_EQ(snapAction->isChecked(), snap);
    snapAction->trigger();
    EXPECT_EQ(qb->SnapToGrid(), !snap);

    QMenu *tabStyles = FindAction(bar, QStringLiteral("Tab style"))->menu();
    ASSERT_EQ(tabStyles->actions().size(), 3);
    // The third tab-style action sets tsFlatButtons.
    tabStyles->actions().at(2)->trigger();
    EXPECT_EQ(qb->TabStyle(), tsFlatButtons);

    // The background and tab options reach what the control paints.
    EXPECT_NE(FindAction(bar, QStringLiteral("Bk image...")), nullptr);
    QMenu *imagePos = FindAction(bar, QStringLiteral("Bk image pos"))->menu();
    ASSERT_EQ(imagePos->actions().size(), 2);
    // The second image-position action sets tiling.
    imagePos->actions().at(1)->trigger();
    EXPECT_EQ(qb->BkImagePos(), bkipTile);
    QAction *hotTrack = FindAction(bar, QStringLiteral("Tab hot track"));
    ASSERT_NE(hotTrack, nullptr);
    hotTrack->trigger();
    EXPECT_TRUE(qb->TabHotTrack());
    // Hot tracking reaches the page control's query tab bar as well.
    EXPECT_TRUE(qb->PageControl()->QueryTabBar()->HotTrack());

    QMenu *languages = FindAction(bar, QStringLiteral("Language"))->menu();
    // There is one action per language plus one more, the first, which the later trigger of action
    // 0 uses to clear the current language back to nullptr.
    EXPECT_EQ(languages->actions().size(), 1 + nvQBLanguageManager()->GetLanguagesCount());
    FindAction(languages, QStringLiteral("Russian"))->trigger();
    ASSERT_NE(nvQBLanguageManager()->CurrentLanguage(), nullptr);
    EXPECT_EQ(nvQBLanguageManager()->CurrentLanguage()->Name(), QByteArray("Russian"));
    languages->actions().at(0)->trigger();
    EXPECT_EQ(nvQBLanguageManager()->CurrentLanguage(), nullptr);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
}

// File / Connect... asks the data-link dialog for the string and connects
// with what it gives; Cancel keeps the window as it was.
TEST_F(SampleDatabaseTest, ConnectMenuConnectsWithTheDataLinkDialogsString)
{
    // The fixture's connection string is kept so it can be typed into the dialog later.
    const QString sample = Window->ConnectionString();
    Window->Disconnect();
    // The metadata is cleared so the later count of 9 can only come from connecting again.
    Window->QueryBuilder()->MetadataContainer()->Clear();
    QAction *connect = FindAction(Window->menuBar(), QStringLiteral("Connect..."));
    ASSERT_NE(connect, nullptr);
    // Before each trigger, answer arranges how the data-link dialog is handled when it opens
    // modally: it types text into the dialog and clicks the named button, and any other window
    // fails the test and is closed so the trigger can return.
    auto answer = [](const QString &text, const char *button) {
        WhenModalArrives([text, button](QWidget *window) {
            auto *dialog = qobject_cast<TnvDataLinkDialog *>(window);
            if (!dialog) {
                ADD_FAILURE() << "the data-link dialog did not open";
                window->close();
                return;
            }
            // A null text leaves the dialog's string as it is.
            if (!text.isNull())
                dialog->eConnectionString->setPlainText(text);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        });
    };
    answer(sample, "bCancel");
    connect->trigger();
    // Cancel connects nothing, so the string stays empty after the Disconnect above.
    EXPECT_TRUE(Window->ConnectionString().isEmpty());

    answer(sample, "bOk");
    connect->trigger();
    EXPECT_EQ(Window->ConnectionString(), sample);
    // Nine objects: the seven tables and the two views of the sample schema.
    EXPECT_EQ(Window->QueryBuilder()->MetadataContainer()->Count(), 9);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();

    // A string the driver manager refuses is reported, and leaves no connection.
    answer(QStringLiteral("Driver=No Such Driver"), "bOk");
    connect->trigger();
    EXPECT_TRUE(Window->ConnectionString().isEmpty());
    // The refusal is reported through the error handler exactly once.
    ASSERT_EQ(Errors.size(), 1);
}

// The status bar and the messages name the connection, never its password,
// however the password is written.
TEST_F(SampleDatabaseTest, TheConnectionIsShownWithoutItsPassword)
{
    const QString sample = Window->ConnectionString();
    auto *label = Window->findChild<QLabel *>(QStringLiteral("lConnection"));
    ASSERT_NE(label, nullptr);
    // Three spellings: a braced value that holds ';', a lower-case key with spaces around '=' and
    // a '}}' inside the braces, which ODBC reads as one '}', and a plain Password key.
    for (const QString &password : {QStringLiteral("PWD={se;cret}"), QStringLiteral("pwd = {se;c}}ret} "),
                                    QStringLiteral("Password=secret")}) {
        SCOPED_TRACE(password.toStdString());
        Window->Connect(sample + u';' + password);
        // The label keeps everything before the password and masks its value as ***.
        EXPECT_TRUE(label->text().startsWith(QStringLiteral("Connected: ") + sample + u';')) << label->text().toStdString();
        EXPECT_TRUE(label->text().endsWith(QStringLiteral("=***"))) << label->text().toStdString();
        // Pieces of each secret, including the parts after ';' and '}}', must not appear.
        for (const char *secret : {"se;", "cret", "c}"})
            EXPECT_FALSE(label->text().contains(QLatin1String(secret))) << label->text().toStdString();
    }
    // Errors is cleared so only the failed connect's message is counted.
    Errors.clear();
    // nvQBCatchAll sends what the failed Connect raises to the error handler, and so into Errors.
    nvQBCatchAll([&] { Window->Connect(QStringLiteral("Driver=No Such Driver;PWD={se;cret}")); });
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_FALSE(Errors[0].contains(QStringLiteral("cret"))) << Errors[0].toStdString();
    // A failed connect leaves the window not connected.
    EXPECT_EQ(label->text(), QStringLiteral("Not connected"));
}

TEST_F(SampleDatabaseTest, MetadataAndLayoutFilesComeBack)
{
    const QString metadata = Dir.filePath(QStringLiteral("metadata.xml"));
    const QString layout = Dir.filePath(QStringLiteral("query.qbl"));
    const QString sql = Window->QueryBuilder()->SQL();
    // Both files are saved from the fixture window, with the sample metadata and its query.
    Window->SaveMetadataFile(metadata);
    Window->SaveLayoutFile(layout);

    // A second window, never connected, reads only the files.
    TnvDemoWindow other;
    other.LoadMetadataFile(metadata);
    EXPECT_EQ(other.QueryBuilder()->MetadataContainer()->Count(),
              Window->QueryBuilder()->MetadataContainer()->Count());
    other.LoadLayoutFile(layout);
    EXPECT_EQ(other.QueryBuilder()->SQL(), sql);
    // A missing layout file throws Exception.
    EXPECT_THROW(other.LoadLayoutFile(Dir.filePath(QStringLiteral("missing.qbl"))), Exception);

    // An empty file is refused by name and the metadata stays.
    const QString empty = Dir.filePath(QStringLiteral("empty.xml"));
    // Opening a temporary QFile for writing creates the file with no bytes; the file is closed
    // when the temporary goes at the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    try {
        other.LoadMetadataFile(empty);
        ADD_FAILURE() << "an empty metadata file loaded";
    } catch (const Exception &e) {
        // The message names the empty file by its path.
        EXPECT_EQ(e.Message(), QStringLiteral("Error parsing XML: %1: the file is empty").arg(empty));
    }
    // The failed load leaves the metadata loaded earlier in place, so the count is unchanged.
    EXPECT_EQ(other.QueryBuilder()->MetadataContainer()->Count(),
              Window->QueryBuilder()->MetadataContainer()->Count());
}

} // namespace nvqb::test
