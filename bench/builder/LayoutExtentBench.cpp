// nvqb-layout-extent-bench: a layout whose boxes stand far apart, loaded into
// a shown query builder.
//
//   nvqb-layout-extent-bench [--boxes 2,3,10] [--extents 1000,100000,16777214]
//
// For each number of boxes N and each extent E: the tables t0 .. tN-1 joined
// in a chain (each ti.id = ti+1.p_id), with the boxes on alternate corners of
// the E by E square (t0 at X = E, Y = 0, t1 at X = 0, Y = E, and so on), so
// that every line runs the whole diagonal. The layout document is loaded with
// SetLayout into a query builder shown offscreen at 800 x 600, and its events
// processed. Each case runs in a process of its own (fork), so that its peak
// memory is its own. Prints per case: the document's size, the load's time,
// the growth of the process's peak resident memory over the load, and the
// rectangles of the lines' hit regions (their masks) once loaded.
#include "BenchTiming.h"
#include "../BenchCommandLine.h"
#include "builder/controls/LinkControl.h"
#include "builder/controls/QueryBuilder.h"
#include "sql92/SQL92SyntaxProvider.h"
#include "sqlmodel/metadata/MetadataContainer.h"
#include "sqlmodel/metadata/MetadataFields.h"
#include "sqlmodel/metadata/MetadataObjects.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegion>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace nvqb;

namespace {

long PeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QString Statement(int boxes)
{
    QString sql = QStringLiteral("Select t0.id From t0");
    for (int i = 1; i < boxes; ++i)
        sql += QStringLiteral(" Inner Join t%1 On t%2.id = t%1.p_id").arg(i).arg(i - 1);
    return sql;
}

QString Layout(int boxes, int extent)
{
    const QString sql = Statement(boxes);
    QString sources;
    for (int i = 0; i < boxes; ++i) {
        const bool even = i % 2 == 0;
        sources += QStringLiteral("<DataSource SQL=\"t%1\" X=\"%2\" Y=\"%3\" Height=\"100\" Width=\"100\"/>")
                       .arg(i)
                       .arg(even ? extent : 0)
                       .arg(even ? 0 : extent);
    }
    return QStringLiteral("<NorvaneQueryBuilderLayout><SQL>%1</SQL><SubQueries><SubQuery SQL=\"%1\"><UnionSubQuery>"
                          "%2</UnionSubQuery></SubQuery></SubQueries></NorvaneQueryBuilderLayout>")
        .arg(sql, sources);
}

void RunCase(int argc, char **argv, int boxes, int extent)
{
    QApplication app(argc, argv);
    TnvSQL92SyntaxProvider provider;
    TnvQueryBuilder qb;
    qb.SetSyntaxProvider(&provider);
    TnvMetadataContainer *container = qb.MetadataContainer();
    container->SetWorkOffline(true);
    for (int i = 0; i < boxes; ++i) {
        TnvMetadataObject *table = container->AddTable(QString(), QStringLiteral("t%1").arg(i));
        table->GetFields()->AddField(QStringLiteral("id"));
        table->GetFields()->AddField(QStringLiteral("p_id"));
    }
    qb.resize(800, 600);
    qb.show();
    QApplication::processEvents();
    const QString layout = Layout(boxes, extent);
    const long before = PeakKb();
    QElapsedTimer timer;
    timer.start();
    qb.SetLayout(layout);
    QApplication::processEvents();
    const double ms = bench::Ms(timer);
    const long grown = PeakKb() - before;
    qsizetype rects = 0;
    const QList<TnvQueryBuilderLinkControl *> lines = qb.findChildren<TnvQueryBuilderLinkControl *>();
    for (const TnvQueryBuilderLinkControl *line : lines)
        rects += line->mask().rectCount();
    std::printf("%5d %10d %8lld %10.1f %10.1f %6lld %8lld\n", boxes, extent, (long long)layout.toUtf8().size(), ms,
                double(grown) / 1024.0, (long long)lines.size(), (long long)rects);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    bench::TCommandLine line(argc, argv, "nvqb-layout-extent-bench",
                             "[--boxes 2,3,10] [--extents 1000,100000,16777214]\n"
                             "Loads a layout with its boxes on alternate corners of an E by E square into a shown\n"
                             "query builder; prints the load's time, the growth of the peak memory and the\n"
                             "rectangles of the lines' hit regions.\n");
    std::vector<int> boxes{2, 3, 10};
    std::vector<int> extents{1000, 100000, 16777214};
    while (line.Next()) {
        if (line.Is("--boxes"))
            boxes = line.Numbers<std::vector<int>>(2, 200);
        else if (line.Is("--extents"))
            extents = line.Numbers<std::vector<int>>(0, 16777214);
        else
            line.Unexpected();
    }
    std::printf("%5s %10s %8s %10s %10s %6s %8s\n", "boxes", "extent", "bytes", "load ms", "peak+ MB", "lines",
                "rects");
    std::fflush(stdout);
    int failures = 0;
    for (const int n : boxes) {
        for (const int extent : extents) {
            const pid_t child = fork();
            if (child == 0) {
                RunCase(argc, argv, n, extent);
                std::_Exit(0);
            }
            int status = 0;
            if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::printf("%5d %10d  failed\n", n, extent);
                ++failures;
            }
        }
    }
    return failures ? 1 : 0;
}
