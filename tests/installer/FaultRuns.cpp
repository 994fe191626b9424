/*
 * Runs installer programs with a preloaded fault-injection library that is configured only through
 * environment variables, and reads back the counters that the library leaves in a binary state
 * file. FaultVariables builds one list of those variables from a plan. TScopedFaults writes that
 * list into this process's own environment for the object's lifetime, so that programs started
 * meanwhile inherit it. RunUnderFaults writes the same list into a single child's environment
 * instead. Both keep the state file in a temporary folder of their own and decode it with
 * ReadState. The child's merged output is kept line by line, so Finish and Log can pick out the
 * lines the robot marks with a prefix.
 */
#include "FaultRuns.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdint>
#include <unistd.h>

namespace nvqb::test {

namespace {

// Laid out as the library keeps it in its state file.
struct TSharedState {
    std::uint64_t Points;
    std::uint64_t Made;
    // ReadState takes the text up to the first zero byte or to the array's end, whichever comes
    // first, so the text need not be terminated.
    char What[1024];
};

// Keeps, in their order, the lines that start with prefix, with the prefix cut off; for example
// "log: done" with prefix "log: " gives "done".
QStringList Prefixed(const QStringList &lines, const QString &prefix)
{
    QStringList result;
    for (const QString &line : lines)
        if (line.startsWith(prefix))
            result += line.mid(prefix.size());
    return result;
}

} // namespace

QString TFaultRun::Finish() const
{
    // Gives the first matching line, or an empty string when the robot printed no finish line.
    return Prefixed(Output, QStringLiteral("finish: ")).value(0);
}

QStringList TFaultRun::Log() const
{
    return Prefixed(Output, QStringLiteral("log: "));
}

namespace {

// The variables that set the library up for the plan, with the state in stateFile.
QList<std::pair<QString, QString>> FaultVariables(const QString &root, const TFaultPlan &plan, const QString &stateFile)
{
    // The library is put first in the space-separated LD_PRELOAD list, and anything already
    // preloaded is kept after it.
    const QString preload = qEnvironmentVariable("LD_PRELOAD");
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    // A plan field left empty is not set to an empty value: both callers remove or unset a
    // variable whose value is empty.
    QList<std::pair<QString, QString>> variables{
        {QStringLiteral("LD_PRELOAD"),
         QStringLiteral(NVQB_FAULT_LIBRARY) + (preload.isEmpty() ? QString() : QLatin1Char(' ') + preload)},
        // In the sanitizer build the library comes before the sanitizers' run-time.
        {QStringLiteral("ASAN_OPTIONS"),
         (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QLatin1String("verify_asan_link_order=0")},
        {QStringLiteral("NVQB_FAULT_ROOT"), root},
        {QStringLiteral("NVQB_FAULT_STATE"), stateFile},
        {QStringLiteral("NVQB_FAULT_MODE"), plan.Mode == TFaultPlan::Fail   ? QStringLiteral("fail")
                                            : plan.Mode == TFaultPlan::Kill ? QStringLiteral("kill")
                                                                            : QStringLiteral("count")},
        {QStringLiteral("NVQB_FAULT_AT"), QString::number(plan.At)},
        {QStringLiteral("NVQB_FAULT_PATH"), plan.FailPaths},
        {QStringLiteral("NVQB_FAULT_OPS"), plan.Kinds},
        {QStringLiteral("NVQB_FAULT_REPLACE"), plan.ReplacePaths},
        {QStringLiteral("NVQB_FAULT_TRACE"), plan.Trace},
        {QStringLiteral("NVQB_FAULT_HELD"), plan.HeldFile},
    };
    return variables;
}

struct TFaultState {
    quint64 Points = 0;
    quint64 Faults = 0;
    QString Fault;
};

TFaultState ReadState(const QString &stateFile)
{
    TFaultState result;
    QFile state(stateFile);
    TSharedState values{};
    // A missing or short state file leaves every field at zero or empty. This is what a run that
    // never loaded the library, or never wrote the file, reports.
    if (state.open(QIODevice::ReadOnly) && state.read(reinterpret_cast<char *>(&values), sizeof values) == sizeof values) {
        result.Points = values.Points;
        result.Faults = values.Made;
        result.Fault = QString::fromLocal8Bit(values.What, qsizetype(qstrnlen(values.What, sizeof values.What)));
    }
    return result;
}

} // namespace

TScopedFaults::TScopedFaults(const QString &root, const TFaultPlan &plan)
{
    // FStateFolder is a member, so it is built before this body runs and its path already exists
    // here.
    for (const auto &[name, value] : FaultVariables(root, plan, FStateFolder.filePath(QStringLiteral("state")))) {
        const QByteArray variable = name.toLatin1();
        // Unset and set-to-empty are kept apart (nullopt versus an empty array), so the destructor
        // restores exactly what was there before.
        FOld.emplace_back(variable, qEnvironmentVariableIsSet(variable.constData())
                                        ? std::optional<QByteArray>(qgetenv(variable.constData()))
                                        : std::nullopt);
        if (value.isEmpty())
            qunsetenv(variable.constData());
        else
            qputenv(variable.constData(), value.toLocal8Bit());
    }
}

TScopedFaults::~TScopedFaults()
{
    // Each name appears once in FOld, because FaultVariables names each variable once.
    for (const auto &[name, value] : FOld) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

quint64 TScopedFaults::Points() const
{
    // The file is read again on each call, so the counts include whatever the library has written
    // up to that moment.
    return ReadState(FStateFolder.filePath(QStringLiteral("state"))).Points;
}

quint64 TScopedFaults::Faults() const
{
    return ReadState(FStateFolder.filePath(QStringLiteral("state"))).Faults;
}

QString TScopedFaults::Fault() const
{
    return ReadState(FStateFolder.filePath(QStringLiteral("state"))).Fault;
}

TFaultRun RunUnderFaults(const QString &program, const QStringList &arguments, const QString &folder,
                         const QString &root, const TFaultPlan &plan)
{
    TFaultRun run;
    // The folder and its state file are removed when this function returns, which is after
    // ReadState below has read them.
    QTemporaryDir stateFolder;
    const QString stateFile = stateFolder.filePath(QStringLiteral("state"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each variable FaultVariables names is overwritten or removed here, so values inherited from
    // this process do not decide the plan.
    for (const auto &[name, value] : FaultVariables(root, plan, stateFile)) {
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    // The kill takes the run's whole process group.
    environment.insert(QStringLiteral("NVQB_FAULT_KILL_GROUP"), QStringLiteral("1"));
    // Qt's offscreen platform lets the program's windows run with no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A group of its own, so that a kill takes the programs it started too,
    // and nothing of the test.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(program, arguments);
    // On a failed start, Output holds only this line, ExitCode stays -1, Killed stays false and
    // the counters stay zero.
    if (!process.waitForStarted(60000)) {
        run.Output += QLatin1String("cannot start ") + program + QLatin1String(": ") + process.errorString();
        return run;
    }
    const qint64 group = process.processId();
    QByteArray output;
    // The deadline is 300000 ms, that is, five minutes.
    QDeadlineTimer deadline(300000);
    // Polls every 100 ms and reads on each round, so the merged pipe is drained while the program
    // runs.
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        process.waitForFinished(100);
        output += process.readAll();
    }
    if (process.state() != QProcess::NotRunning) {
        ::kill(-pid_t(group), SIGKILL);
        process.waitForFinished(60000);
        run.Output += QStringLiteral("the run did not end and was killed");
    }
    output += process.readAll();
    if (process.exitStatus() != QProcess::NormalExit)
        ::kill(-pid_t(group), SIGKILL); // what a killed run may have left of its group
    // Empty lines are dropped.
    for (const QByteArray &line : output.split('\n'))
        if (!line.isEmpty())
            run.Output += QString::fromLocal8Bit(line);
    // A crash, or the kill after the deadline, counts as abnormal: ExitCode then keeps -1 and
    // Killed is set.
    if (process.exitStatus() == QProcess::NormalExit)
        run.ExitCode = process.exitCode();
    else
        run.Killed = true;

    const TFaultState state = ReadState(stateFile);
    run.Points = state.Points;
    run.Faults = state.Faults;
    run.Fault = state.Fault;
    return run;
}

TFaultRun RunSetupRobot(const QString &programFolder, const QString &action, const QString &root,
                        const TFaultPlan &plan)
{
    // The program folder serves both as the first argument and as the working directory.
    return RunUnderFaults(QStringLiteral(NVQB_SETUP_ROBOT), {programFolder, action}, programFolder, root, plan);
}

} // namespace nvqb::test
