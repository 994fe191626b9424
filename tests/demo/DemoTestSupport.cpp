/*
 * Helpers for the demo tests: finding menu actions, pumping events until a condition holds,
 * reading one number from a query, and locating and comparing regions of a window picture. The
 * fixture gives each test a temporary folder, collects reported errors in Errors and builds a
 * fresh demo window. RunProgram starts the demo program as its own process with a prepared
 * environment and returns its exit code and output.
 */
#include "DemoTestSupport.h"

#include <QAction>
#include <QMenu>
#include "adoprovider/OdbcDataset.h"
#include "builder/controls/DatasourceControl.h"
#include "builder/controls/QueryBuilder.h"
#include "builder/model/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QProcessEnvironment>
#include <algorithm>

namespace nvqb::test {

QAction *FindAction(QWidget *menu, const QString &text)
{
    // Depth-first through submenus; the first action whose text matches once its ampersands are
    // removed wins, and nullptr means none matched.
    for (QAction *action : menu->actions()) {
        if (action->text().remove(u'&') == text)
            return action;
        if (action->menu())
            if (QAction *found = FindAction(action->menu(), text))
                return found;
    }
    return nullptr;
}

bool WaitFor(const std::function<bool()> &condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    // The condition is checked before the deadline, so a condition already true returns true even
    // with a limit of zero.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

qint64 FirstNumber(TADOConnection *connection, const QString &sql)
{
    auto dataSet = Create<TADODataSet>(nullptr);
    dataSet->SetConnection(connection);
    dataSet->SetCommandText(sql);
    dataSet->Open();
    // The value of the first column in the row the data set stands on after opening.
    return dataSet->Fields(0)->AsVariant().toLongLong();
}

QList<QWidget *> VisibleBoxes(TnvDemoWindow &window)
{
    QList<QWidget *> boxes;
    for (auto *box : window.QueryBuilder()->findChildren<TnvQueryBuilderDataSourceControl *>())
        if (box->isVisible())
            boxes.append(box);
    return boxes;
}

QRect RectInWindow(TnvDemoWindow &window, QWidget *widget)
{
    return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}

double SameShare(const QImage &picture, const QRect &rect, const QImage &widget)
{
    // Both images are converted to one format so that pixels compare as equal values whatever
    // formats they came in.
    const QImage a = picture.convertToFormat(QImage::Format_RGB32);
    const QImage b = widget.convertToFormat(QImage::Format_RGB32);
    qint64 same = 0, all = 0;
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x) {
            // Pixels outside either image are left out of the count, so the share covers only the
            // overlap, and no overlap gives 0.
            if (!a.rect().contains(rect.x() + x, rect.y() + y) || !b.rect().contains(x, y))
                continue;
            ++all;
            same += a.pixel(rect.x() + x, rect.y() + y) == b.pixel(x, y);
        }
    return all == 0 ? 0.0 : double(same) / double(all);
}

int DarkPixels(const QImage &picture, const QRect &rect)
{
    int dark = 0;
    const QRect inside = rect.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            dark += picture.pixelColor(x, y).lightness() < 100;
    return dark;
}

void DemoWindowTest::SetUp()
{
    ASSERT_TRUE(Dir.isValid());
    SetErrorHandler([this](const QString &message) { Errors.append(message); });
    Window = std::make_unique<TnvDemoWindow>();
}

void DemoWindowTest::TearDown()
{
    // The window goes and pending events run before the handler is removed, so errors raised while
    // closing still land in Errors.
    Window.reset();
    QApplication::processEvents();
    SetErrorHandler(nullptr);
}

TDemoRun DemoWindowTest::RunProgram(const QStringList &arguments, int milliseconds, bool offscreen,
                                   const std::function<void(QProcessEnvironment &)> &change)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The cache goes into the test's folder; a change may remove this entry again.
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), Dir.filePath(QStringLiteral("cache")));
    if (offscreen) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        // Without the display variables the program has no display to open.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
    }
    // A picture waits for the window and its rows half the run's bound at
    // most: the program gives up and says why before the run is killed.
    environment.insert(QStringLiteral("NVQB_DEMO_WAIT"), QString::number(std::max(1, milliseconds / 2000)));
    // Runs after the defaults, so it can override any of them.
    if (change)
        change(environment);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(NVQB_DEMO_PROGRAM), arguments);
    TDemoRun run;
    // On a timeout or a failed start, ExitCode keeps its default and Err holds the reason.
    if (!process.waitForFinished(milliseconds)) {
        process.kill();
        process.waitForFinished();
        run.Err = QStringLiteral("timed out or failed to start: ") + process.errorString();
        return run;
    }
    // A crash is reported as -1.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace nvqb::test
