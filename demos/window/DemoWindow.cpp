/*
 * Builds the demo's main window: the query-building control on top, and below it the SQL text pane
 * beside tabs holding the result grid and the statistics pane. The window owns the syntax
 * provider, the metadata provider and the database connection. Connect opens a connection, hands
 * it to the metadata provider and reads the metadata; Disconnect undoes these steps in reverse.
 * Edits in the SQL pane reach QueryChanged, which reloads the statistics and, with automatic
 * running on, restarts a single-shot timer that leads to RunQuery. Menu handlers wrap their work
 * in nvQBCatchAll, while the SQL and layout loaders raise parse errors instead.
 */
#include "demos/window/DemoWindow.h"
#include "adoprovider/ADOMetadataProvider.h"
#include "adoprovider/ConnectionString.h"
#include "adoprovider/DataLinkDialog.h"
#include "adoprovider/OdbcConnection.h"
#include "builder/controls/QueryBuilder.h"
#include "builder/dialogs/MetadataContainerEditor.h"
#include "builder/dialogs/MetadataContainerLoad.h"
#include "builder/model/BusyCursor.h"
#include "builder/model/ErrorReport.h"
#include "builder/model/Layout.h"
#include "classlib/ComponentClass.h"
#include "classlib/Exceptions.h"
#include "demos/window/OptionsMenus.h"
#include "demos/window/ResultGrid.h"
#include "demos/window/SQLTextPane.h"
#include "demos/window/SampleDatabase.h"
#include "demos/window/StatisticsPane.h"
#include "sql92/SQL92SyntaxProvider.h"
#include "sqlmodel/metadata/MetadataContainer.h"
#include "sqlmodel/metadata/MetadataFields.h"
#include "sqlmodel/sql/SQLFromClause.h"
#include "sqlmodel/sql/SQLStatements.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QSaveFile>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

namespace nvqb {

namespace {

// Reads the whole file as UTF-8. A file that cannot be opened raises EStreamError, naming the file
// and the reason.
QString ReadTextFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EStreamError(QObject::tr("Cannot open %1: %2").arg(fileName, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

// QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
// write or commit therefore leaves any earlier file untouched and raises EStreamError.
void WriteTextFile(const QString &fileName, const QString &text)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw EStreamError(QObject::tr("Cannot write %1: %2").arg(fileName, file.errorString()));
}

// Whether a select block of the statement's union list reads from a source.
bool HasSources(const TSQLSubQueryExpressions *list)
{
    // A statement without a union list reads from nothing.
    if (!list)
        return false;
    // Each item is either a select block, which counts when its FROM clause has an entry, or a
    // nested union list, which is searched recursively. For example, a union whose first block is
    // a bare expression list and whose second reads a table gives true.
    for (qsizetype i = 0; i < list->GetCount(); ++i) {
        const TSQLSubQueryExpression *item = list->GetItems(i);
        if (const auto *block = As<TSQLSubQuerySelectExpression>(item)) {
            if (block->FromClause && block->FromClause->GetCount() > 0)
                return true;
        } else if (HasSources(As<TSQLSubQueryExpressions>(item))) {
            return true;
        }
    }
    return false;
}

// Filters for the file dialogs: the named patterns first, then every file.
const QString XMLFilter = QObject::tr("Metadata XML (*.xml);;All files (*)");
const QString LayoutFilter = QObject::tr("Layouts (*.qbl *.xml);;All files (*)");

} // namespace

// The ODBC metadata provider of the window. The control takes an object
// whose columns cannot be read with the columns it has (none), and says
// nothing; the provider keeps the first such failure for the window to tell.
class TnvDemoMetadataProvider : public TnvADOMetadataProvider {
    NV_DECLARE_COMPONENT_CLASS(TnvDemoMetadataProvider)
public:
    using TnvADOMetadataProvider::TnvADOMetadataProvider;

    const QString &ReadError() const { return FReadError; }
    void ClearReadError() { FReadError.clear(); }

    // Any exception is rethrown after its message is kept, so callers still see the failure.
    void LoadFieldsForQuery(TnvBaseSyntaxProvider *syntaxProvider, const QString &sql,
                            TnvMetadataFieldsList *fields) override
    {
        try {
            TnvADOMetadataProvider::LoadFieldsForQuery(syntaxProvider, sql, fields);
        } catch (...) {
            Keep(CurrentExceptionMessage());
            throw;
        }
        // A read of the column definitions that failed half-way leaves the
        // list unfinished, without an error.
        if (!fields->Loaded() && GetCanExecSQL() && !sql.isEmpty())
            Keep(QObject::tr("The columns of \"%1\" could not be read").arg(sql));
    }

private:
    // Only the first failure is kept; later ones are dropped until ClearReadError, which Connect
    // calls.
    void Keep(const QString &message)
    {
        if (FReadError.isEmpty())
            FReadError = message;
    }

    // Empty while no read has failed since the last clear.
    QString FReadError;
};

NV_IMPLEMENT_COMPONENT_CLASS(TnvDemoMetadataProvider, TnvADOMetadataProvider)

TnvDemoWindow::TnvDemoWindow(QWidget *parent)
    : QMainWindow(parent), FSyntaxProvider(Create<TnvSQL92SyntaxProvider>(nullptr)),
      FMetadataProvider(Create<TnvDemoMetadataProvider>(nullptr)), FQueryBuilder(new TnvQueryBuilder),
      FSQLPane(new TnvSQLTextPane), FStatisticsPane(new TnvStatisticsPane), FResultGrid(new TnvResultGrid),
      FTabs(new QTabWidget), FConnectionLabel(new QLabel), FAutoRunTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("DemoWindow"));
    setWindowTitle(tr("nvQueryBuilder demo"));
    FQueryBuilder->setObjectName(QStringLiteral("QueryBuilder"));
    // The control gets raw pointers while the window keeps ownership through its smart pointers,
    // so the destructor has to delete the control before those pointers release the providers.
    FQueryBuilder->SetSyntaxProvider(FSyntaxProvider.get());
    FQueryBuilder->SetMetadataProvider(FMetadataProvider.get());
    // Room for the sample's column names in the boxes and the structure tree.
    FQueryBuilder->SetDefaultTableWidth(130);
    FQueryBuilder->TreeOptions()->SetTreeWidth(190);
    FSQLPane->SetQueryBuilder(FQueryBuilder);

    FTabs->setObjectName(QStringLiteral("tsBottom"));
    FTabs->addTab(FResultGrid, tr("Result"));
    FTabs->addTab(FStatisticsPane, tr("Statistics and parameters"));
    auto *bottom = new QSplitter(Qt::Horizontal);
    bottom->addWidget(FSQLPane);
    bottom->addWidget(FTabs);
    auto *main = new QSplitter(Qt::Vertical);
    main->setObjectName(QStringLiteral("spMain"));
    main->addWidget(FQueryBuilder);
    main->addWidget(bottom);
    // Starting sizes: 540 pixels for the diagram and 280 for the bottom row; the bottom row's 460
    // + 820 matches the window's width of 1280.
    main->setSizes({540, 280});
    bottom->setSizes({460, 820});
    setCentralWidget(main);
    FConnectionLabel->setObjectName(QStringLiteral("lConnection"));
    statusBar()->addWidget(FConnectionLabel, 1);

    // Because each change restarts this single-shot timer, a burst of edits leads to one run,
    // AutoRunDelay after the last edit.
    FAutoRunTimer->setSingleShot(true);
    FAutoRunTimer->setInterval(AutoRunDelay);
    connect(FAutoRunTimer, &QTimer::timeout, this, &TnvDemoWindow::RunQuery);
    connect(FSQLPane, &TnvSQLTextPane::SQLChanged, this, &TnvDemoWindow::QueryChanged);
    connect(FResultGrid, &TnvResultGrid::RunRequested, this, &TnvDemoWindow::RunQuery);
    CreateMenus();
    ShowConnection();
    resize(1280, 860);
}

TnvDemoWindow::~TnvDemoWindow()
{
    // Stopped first so that RunQuery cannot fire while the window is being torn down.
    FAutoRunTimer->stop();
    // The control goes before the providers and connection it refers to,
    // and the SQL pane lets go of it first.
    FSQLPane->SetQueryBuilder(nullptr);
    delete FQueryBuilder;
    // The provider drops its pointer here; FConnection itself is released afterwards, when the
    // members are destroyed.
    FMetadataProvider->SetConnection(nullptr);
}

void TnvDemoWindow::CreateMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Connect..."), this, &TnvDemoWindow::ConnectEvent);
    // nvQBCatchAll keeps exceptions from leaving the menu action's slot.
    file->addAction(tr("Open the &Sample Database"), this, [this] { nvQBCatchAll([this] { OpenSampleDatabase(); }); });
    file->addAction(tr("&Disconnect"), this, [this] { nvQBCatchAll([this] { Disconnect(); }); });
    file->addSeparator();
    file->addAction(tr("&Load Metadata..."), this, &TnvDemoWindow::LoadMetadataEvent);
    file->addAction(tr("&Edit Metadata..."), this, &TnvDemoWindow::EditMetadataEvent);
    file->addAction(tr("&Refresh Metadata"), this, [this] {
        nvQBCatchAll([this] {
            TnvBusyCursor busy;
            FQueryBuilder->RefreshMetadata();
        });
    });
    file->addSeparator();
    file->addAction(tr("&Open Metadata XML..."), this, &TnvDemoWindow::OpenMetadataEvent);
    file->addAction(tr("Save Metadata &XML..."), this, &TnvDemoWindow::SaveMetadataEvent);
    file->addAction(tr("Open La&yout..."), this, &TnvDemoWindow::OpenLayoutEvent);
    file->addAction(tr("Save L&ayout..."), this, &TnvDemoWindow::SaveLayoutEvent);
    file->addSeparator();
    file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);

    QMenu *query = menuBar()->addMenu(tr("&Query"));
    query->addAction(tr("&Run"), QKeySequence(Qt::Key_F5), this, &TnvDemoWindow::RunQuery);
    query->addAction(tr("&Cancel"), QKeySequence(Qt::CTRL | Qt::Key_Period), this, &TnvDemoWindow::CancelQuery);
    QAction *autoRun = query->addAction(tr("Run &Automatically"));
    autoRun->setCheckable(true);
    autoRun->setChecked(FAutoRun);
    // The flag is read only by QueryChanged, so it affects changes made later.
    connect(autoRun, &QAction::toggled, this, [this](bool on) { FAutoRun = on; });
    query->addAction(tr("C&lear"), this, [this] { nvQBCatchAll([this] { FQueryBuilder->Clear(); }); });

    QMenu *options = menuBar()->addMenu(tr("&Options"));
    FillLanguageMenu(options->addMenu(tr("&Language")));
    FillLinkPainterMenu(options->addMenu(tr("Link &Painter Style")), FQueryBuilder);
    FillDisplayOptionsMenu(options->addMenu(tr("&Display")), FQueryBuilder);
}

TnvADOMetadataProvider *TnvDemoWindow::MetadataProvider() const { return FMetadataProvider.get(); }

// A copy of the first kept failure to read columns; empty when none has happened.
QString TnvDemoWindow::MetadataReadError() const { return FMetadataProvider->ReadError(); }

void TnvDemoWindow::Connect(const QString &connectionString)
{
    // The old connection goes first. If the new one fails to open, the exception leaves the window
    // disconnected.
    Disconnect();
    FMetadataProvider->ClearReadError();
    TnvBusyCursor busy;
    auto connection = Create<TADOConnection>(nullptr);
    connection->SetConnectionString(connectionString);
    connection->Open();
    // The connection is kept only once it has opened.
    FConnection = std::move(connection);
    FConnectionString = connectionString;
    FMetadataProvider->SetConnection(FConnection.get());
    // If clearing or reading the metadata fails, the window disconnects again and rethrows, so it
    // never shows a connection it could not use.
    try {
        FQueryBuilder->Clear();
        FQueryBuilder->RefreshMetadata();
    } catch (...) {
        Disconnect();
        throw;
    }
    ShowConnection();
}

void TnvDemoWindow::OpenSampleDatabase(const QString &folder)
{
    QString fileName;
    {
        // The busy cursor covers only the making of the sample file; Connect sets its own.
        TnvBusyCursor busy;
        fileName = EnsureSampleDatabase(folder);
    }
    Connect(SQLiteConnectionString(fileName));
    // Called after Connect, because Connect clears the control.
    SetSQL(SampleQuery());
}

void TnvDemoWindow::Disconnect()
{
    // The running query is cancelled before the connection it was started on goes.
    FResultGrid->Cancel();
    FMetadataProvider->SetConnection(nullptr);
    FConnection.reset();
    FConnectionString.clear();
    ShowConnection();
}

void TnvDemoWindow::ShowConnection()
{
    if (FConnectionString.isEmpty()) {
        FConnectionLabel->setText(tr("Not connected"));
        return;
    }
    // The password is shown nowhere: masked as the library's messages mask it.
    FConnectionLabel->setText(tr("Connected: %1").arg(MaskConnectionString(FConnectionString)));
}

template <class F> void TnvDemoWindow::RaisingSQLErrors(const QString &context, F load)
{
    QString error;
    const TnvOnSQLError paneHandler = FQueryBuilder->OnSQLError;
    FQueryBuilder->OnSQLError = [&](TObject *sender, const QString &text, const QString &message,
                                    const QString &token, TnvPos position) {
        error = tr("Line %1, column %2, at \"%3\": %4").arg(position.Line).arg(position.Column).arg(token, message);
        if (paneHandler)
            paneHandler(sender, text, message, token, position);
    };
    try {
        load();
    } catch (...) {
        FQueryBuilder->OnSQLError = paneHandler;
        throw;
    }
    FQueryBuilder->OnSQLError = paneHandler;
    // Raised only after the old handler is back, so the capturing lambda, which refers to locals,
    // never outlives this call.
    if (!error.isEmpty())
        throw EConvertError(context + error);
}

void TnvDemoWindow::SetSQL(const QString &sql)
{
    // No context: the message starts with the line and column.
    RaisingSQLErrors(QString(), [&] { FQueryBuilder->SetSyncSQL(sql); });
}

void TnvDemoWindow::QueryChanged()
{
    // Reached through a signal: nothing may leave it.
    nvQBCatchAll([this] { FStatisticsPane->Reload(FQueryBuilder); });
    // Restarting a timer that is already running pushes the run back.
    if (FAutoRun)
        FAutoRunTimer->start();
}

void TnvDemoWindow::RunQuery()
{
    // A pending automatic run is dropped so a manual run is not repeated.
    FAutoRunTimer->stop();
    QString sql;
    // When building the SQL raises, nvQBCatchAll catches it and nothing is run.
    if (!nvQBCatchAll([&] { sql = FQueryBuilder->SQL(); }))
        return;
    // A query without sources (the empty one, or a bare expression list) is
    // not sent to the server.
    FResultGrid->Run(FConnectionString, HasSources(FQueryBuilder->ResultStatement()) ? sql : QString());
}

void TnvDemoWindow::CancelQuery() { FResultGrid->Cancel(); }

void TnvDemoWindow::SaveMetadataFile(const QString &fileName)
{
    // Goes through WriteTextFile, so a failed save leaves an older file as it was.
    WriteTextFile(fileName, FQueryBuilder->GetMetadataXML());
}

void TnvDemoWindow::LoadMetadataFile(const QString &fileName)
{
    // The file's loader, not the text property: it reads the encoding the
    // document names and refuses an empty file instead of clearing.
    FQueryBuilder->MetadataContainer()->LoadFromXMLFile(fileName);
}

void TnvDemoWindow::SaveLayoutFile(const QString &fileName) { WriteTextFile(fileName, FQueryBuilder->GetLayout()); }

void TnvDemoWindow::LoadLayoutFile(const QString &fileName)
{
    // The control takes what it can of any text and stays quiet about the
    // rest; the user who named the file hears what is wrong with it.
    const QString text = ReadTextFile(fileName);
    // The document is checked before the control sees it; a non-empty answer raises with the file
    // named.
    const QString error = LayoutDocumentError(text);
    if (!error.isEmpty())
        throw EConvertError(tr("The layout %1 cannot be loaded: %2").arg(fileName, error));
    // Parse errors in the layout's SQL then raise with the file named as well.
    RaisingSQLErrors(tr("The SQL of the layout %1 does not parse: ").arg(fileName),
                     [&] { FQueryBuilder->SetLayout(text); });
}

void TnvDemoWindow::ConnectEvent()
{
    // An empty answer, or the connection string already in use, leaves the connection as it is.
    const QString connectionString = PromptDataSource(this, FConnectionString);
    if (connectionString.isEmpty() || connectionString == FConnectionString)
        return;
    nvQBCatchAll([&] { Connect(connectionString); });
}

void TnvDemoWindow::LoadMetadataEvent()
{
    nvQBCatchAll([this] { LoadMetadataContainer(FQueryBuilder->MetadataContainer()); });
}

void TnvDemoWindow::EditMetadataEvent()
{
    nvQBCatchAll([this] { EditMetadataContainer(FQueryBuilder->MetadataContainer()); });
}

void TnvDemoWindow::OpenMetadataEvent()
{
    // Qt returns an empty name when the dialog is cancelled, and then nothing is loaded.
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Open Metadata XML"), QString(), XMLFilter);
    if (!fileName.isEmpty())
        nvQBCatchAll([&] { LoadMetadataFile(fileName); });
}

void TnvDemoWindow::SaveMetadataEvent()
{
    const QString fileName = QFileDialog::getSaveFileName(this, tr("Save Metadata XML"), QString(), XMLFilter);
    if (!fileName.isEmpty())
        nvQBCatchAll([&] { SaveMetadataFile(fileName); });
}

void TnvDemoWindow::OpenLayoutEvent()
{
    const QString fileName = QFileDialog::getOpenFileName(this, tr("Open Layout"), QString(), LayoutFilter);
    if (!fileName.isEmpty())
        nvQBCatchAll([&] { LoadLayoutFile(fileName); });
}

void TnvDemoWindow::SaveLayoutEvent()
{
    const QString fileName = QFileDialog::getSaveFileName(this, tr("Save Layout"), QString(), LayoutFilter);
    if (!fileName.isEmpty())
        nvQBCatchAll([&] { SaveLayoutFile(fileName); });
}

} // namespace nvqb
