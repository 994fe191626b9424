/*
 * Turns the demo's command line and the NVQB_DEMO_WAIT environment variable into TnvDemoOptions,
 * applies them to a demo window, and renders that window into an image for headless runs.
 * DefineOptions gives the same option set to the parser and to the help text, so usage and parsing
 * agree. PrepareDemoWindow opens the database, then loads the layout, then the SQL, so the SQL
 * replaces the layout's query. RenderDemoWindow pumps events until DemoWindowShown reports the
 * tree and the data source boxes ready or the deadline passes. It then runs or awaits the query
 * and reports the first failure as text.
 */
#include "demos/window/DemoCommandLine.h"
#include "builder/controls/DatasourceControl.h"
#include "builder/controls/QueryBuilder.h"
#include "builder/controls/TreeViewMetadata.h"
#include "builder/model/DatasourceGroup.h"
#include "builder/model/SubQuery.h"
#include "builder/model/UnionSubQuery.h"
#include "demos/window/DemoWindow.h"
#include "demos/window/ResultGrid.h"
#include "sqlmodel/metadata/MetadataContainer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>

namespace nvqb {

namespace {

void DefineOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QObject::tr(
        "The query builder over a database reached through ODBC; without --connect, a sample order-entry "
        "database (SQLite) made in the cache folder on first start."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("connect"), QObject::tr("Connect with the ODBC connection string."),
                      QObject::tr("CONNECTION STRING")});
    parser.addOption({QStringLiteral("sql"), QObject::tr("Load the SQL (after the layout, replacing its query)."),
                      QObject::tr("TEXT")});
    parser.addOption({QStringLiteral("layout"), QObject::tr("Load the layout file."), QObject::tr("FILE")});
    parser.addOption({QStringLiteral("screenshot"),
                      QObject::tr("Render the window offscreen into the image file (PNG) and exit."),
                      QObject::tr("FILE")});
    parser.addOption({QStringLiteral("print-sql"), QObject::tr("Print the query builder's SQL and exit.")});
    // The default enters the help text through %1, so the help always names
    // DefaultDemoWaitSeconds.
    parser.addOption({QStringLiteral("wait"),
                      QObject::tr("With --screenshot: wait at most SECONDS for the window to be complete and for "
                                  "the query's rows (default %1, or NVQB_DEMO_WAIT; 0: no limit).")
                          .arg(DefaultDemoWaitSeconds),
                      QObject::tr("SECONDS")});
}

// A whole number of seconds, 0 or more.
bool ParseSeconds(const QString &text, int &seconds)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // The upper bound is one day in seconds; ' 30 ' trims to 30 and passes, while '-1' or '1.5'
    // fail and leave seconds unchanged.
    if (!ok || value < 0 || value > 24 * 3600)
        return false;
    seconds = value;
    return true;
}

} // namespace

bool ParseDemoCommandLine(const QStringList &arguments, TnvDemoOptions &options, QString &error)
{
    QCommandLineParser parser;
    DefineOptions(parser);
    error.clear();
    // The parser takes its first entry as the program name, so one is put in front of the user's
    // arguments.
    if (!parser.parse(QStringList{QStringLiteral("nvqb-demo")} + arguments)) {
        error = parser.errorText();
        return false;
    }
    // Help returns false with an empty error, which the caller treats as a request for usage
    // rather than as a failure.
    if (parser.isSet(QStringLiteral("help")))
        return false;
    if (!parser.positionalArguments().isEmpty()) {
        error = QObject::tr("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }
    options.ConnectionString = parser.value(QStringLiteral("connect"));
    // An empty value only fails when --connect was given; left empty, ConnectionString makes
    // PrepareDemoWindow open the sample database.
    if (parser.isSet(QStringLiteral("connect")) && options.ConnectionString.trimmed().isEmpty()) {
        error = QObject::tr("--connect needs a connection string");
        return false;
    }
    // Presence is kept apart from the text, so --sql with empty text still replaces the layout's
    // query.
    options.HasSQL = parser.isSet(QStringLiteral("sql"));
    options.SQL = parser.value(QStringLiteral("sql"));
    options.LayoutFile = parser.value(QStringLiteral("layout"));
    options.ScreenshotFile = parser.value(QStringLiteral("screenshot"));
    options.PrintSQL = parser.isSet(QStringLiteral("print-sql"));
    // The environment's limit, then the command line's.
    const QString fromEnvironment = qEnvironmentVariable("NVQB_DEMO_WAIT");
    // With NVQB_DEMO_WAIT=10 and --wait 5, WaitSeconds ends as 5; with neither, it keeps the value
    // it came in with.
    if (!fromEnvironment.isEmpty() && !ParseSeconds(fromEnvironment, options.WaitSeconds)) {
        error = QObject::tr("NVQB_DEMO_WAIT needs a whole number of seconds (0 to 86400), not '%1'")
                    .arg(fromEnvironment);
        return false;
    }
    if (parser.isSet(QStringLiteral("wait")) && !ParseSeconds(parser.value(QStringLiteral("wait")), options.WaitSeconds)) {
        error = QObject::tr("--wait needs a whole number of seconds (0 to 86400), not '%1'")
                    .arg(parser.value(QStringLiteral("wait")));
        return false;
    }
    return true;
}

QString DemoUsage()
{
    QCommandLineParser parser;
    DefineOptions(parser);
    // Asked before the application exists, the parser knows no program name.
    return parser.helpText().replace(QLatin1String("<executable_name>"), QLatin1String("nvqb-demo"));
}

void PrepareDemoWindow(TnvDemoWindow &window, const TnvDemoOptions &options)
{
    if (options.ConnectionString.isEmpty())
        window.OpenSampleDatabase();
    else
        window.Connect(options.ConnectionString);
    if (!options.LayoutFile.isEmpty())
        window.LoadLayoutFile(options.LayoutFile);
    if (options.HasSQL)
        window.SetSQL(options.SQL);
}

bool DemoWindowShown(TnvDemoWindow &window)
{
    TnvQueryBuilder *qb = window.QueryBuilder();
    if (!window.isVisible() || !qb->ControlsCreated())
        return false;
    TnvTreeViewMetadata *tree = qb->TreeViewMetadata();
    // An empty tree only counts as not ready when the metadata container holds objects, so an
    // empty database still passes.
    if (!tree || !tree->isVisible() || !tree->model() ||
        (tree->model()->rowCount() == 0 && qb->MetadataContainer()->Count() > 0))
        return false;
    QList<TnvDatasource *> sources;
    // Only the current union part's data sources are counted; without a current subquery or part
    // the list stays empty and any box count passes.
    if (TnvSubQuery *subQuery = qb->CurrentSubquery())
        if (TnvUnionSubQuery *part = subQuery->CurrentUnionSubQuery())
            part->FromGroup()->GetDatasources(sources);
    qsizetype boxes = 0;
    for (const auto *box : qb->findChildren<TnvQueryBuilderDataSourceControl *>())
        if (box->isVisible() && !box->size().isEmpty())
            ++boxes;
    // Boxes are counted among all children, so extra boxes pass; three sources with two laid-out
    // boxes fail.
    return boxes >= sources.size();
}

QImage RenderDemoWindow(TnvDemoWindow &window, int timeoutMs, QString *failure)
{
    QString reason;
    window.show();
    QDeadlineTimer shown(timeoutMs);
    while (!DemoWindowShown(window) && !shown.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // The loop ends either way; this second check tells a window that became ready from a deadline
    // that ran out.
    if (!DemoWindowShown(window))
        reason = QObject::tr("The diagram and the metadata tree were not shown within %1 s").arg(timeoutMs / 1000.0);
    // The change of the query runs it after a pause, which may have come
    // already; the picture shows the rows of the query as it stands.
    TnvResultGrid *grid = window.ResultGrid();
    // A run is only started when none is going, so one begun by the query change is not restarted.
    if (!grid->IsRunning())
        window.RunQuery();
    // The grid gets the full timeout again, and a window failure found earlier keeps its place
    // over a query timeout.
    if (!grid->WaitForResult(timeoutMs) && reason.isEmpty())
        reason = QObject::tr("The query did not finish within %1 s").arg(timeoutMs / 1000.0);
    // A few more passes handle events left after the result before the window is grabbed.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    // Only the first reason is kept, in the order: window not shown, query timeout, query error,
    // metadata read error.
    if (reason.isEmpty() && !grid->LastError().isEmpty())
        reason = QObject::tr("The query failed: %1").arg(grid->LastError());
    if (reason.isEmpty() && !window.MetadataReadError().isEmpty())
        reason = window.MetadataReadError();
    if (failure)
        *failure = reason;
    // The image is returned even on failure; the caller decides from the failure text whether to
    // save it.
    return window.grab().toImage();
}

} // namespace nvqb
