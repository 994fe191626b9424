// The uninstall run: taking the product out of the IDEs and off the machine,
// and nothing more than that.
#include "FaultRuns.h"
#include "TestDistribution.h"
#include "installer/CompileTarget.h"
#include "installer/Compiler.h"
#include "installer/InstallData.h"
#include "installer/ProductInfo.h"
#include "installer/platform/Registry.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace nvqb;
using namespace nvqb::test;

namespace {

// Shorthand for the registry root that holds the install record and the machine-wide uninstall
// entry.
const TRootKey HKLM = TRootKey::HKEY_LOCAL_MACHINE;
// Shorthand for the root under which the IDEs' per-user settings (Library paths, CppPaths, Known
// Packages) are written.
const TRootKey HKCU = TRootKey::HKEY_CURRENT_USER;
// The install record: the tests read and write InstallDir, InstalledVersion and StartFolder under
// it, and per-IDE subkeys such as "Delphi 7.0 (Enterprise)" with an "Installed" value.
const QString Record = QStringLiteral("\\Software\\Tellwright\\Norvane Query Builder");

// A BDS 2006 with the C++ personality, whose global C++ search path the
// install extends.
void AddBDS2006(const TTestMachine &machine)
{
    // The folder this returns is where the IDE's command-line compiler is placed next.
    const QString root = machine.AddIDE(QStringLiteral("BDS"), QStringLiteral("4.0"), QStringLiteral("BDS4"),
                                        QStringLiteral("bds.exe"), QStringLiteral("Enterprise"));
    // Puts the command-line compiler under the IDE's Bin folder.
    machine.InstallTool(root + QLatin1String("/Bin/dcc32.exe"));
    const QString user = QStringLiteral("\\SOFTWARE\\Borland\\BDS\\4.0");
    // Both personalities are value names with empty data; "BCB" is the C++ one the overview
    // comment refers to.
    for (const char *personality : {"Delphi.Win32", "BCB"})
        machine.SetString(HKCU, user + QLatin1String("\\Personalities"), QLatin1String(personality), QString());
    // These starting paths are part of the snapshot taken before the install, so the uninstall
    // must restore each to exactly this text.
    machine.SetString(HKCU, user + QLatin1String("\\Library"), QStringLiteral("Search Path"), QStringLiteral("$(BDS)/lib"));
    machine.SetString(HKCU, user + QLatin1String("\\Library"), QStringLiteral("Browsing Path"),
                      QStringLiteral("$(BDS)/source/Win32/vcl"));
    // The install appends to the C++ SearchPath, as checked later (for example
    // "$(BDS)/lib;<dir>/Delphi2006"), and the uninstall must cut that piece out again.
    machine.SetString(HKCU, user + QLatin1String("\\CppPaths"), QStringLiteral("IncludePath"), QStringLiteral("$(BDS)/include"));
    machine.SetString(HKCU, user + QLatin1String("\\CppPaths"), QStringLiteral("SearchPath"), QStringLiteral("$(BDS)/lib"));
    // A package that is not the product's: it must survive the uninstall, or the final snapshot
    // comparison fails.
    machine.SetString(HKCU, user + QLatin1String("\\Known Packages"), QStringLiteral("$(BDS)/Bin/dcldb100.bpl"),
                      QStringLiteral("Borland Database Components"));
}

// The install record of a product in the folder, with the Start-menu folder
// "NQB" holding one of the product's shortcuts.
void RecordInstallation(const TTestMachine &machine, const QString &folder)
{
    // The folder the uninstall will work on; the refusal tests set it to folders that must not be
    // emptied.
    machine.SetString(HKLM, Record, QStringLiteral("InstallDir"), folder);
    machine.SetString(HKLM, Record, QStringLiteral("InstalledVersion"), QStringLiteral("1.3.0"));
    // Names the Start-menu folder written on the next line; the uninstall removes that shortcut
    // and, once it is empty, the folder.
    machine.SetString(HKLM, Record, QStringLiteral("StartFolder"), QStringLiteral("NQB"));
    machine.WriteFile(QStringLiteral("Start Menu/Programs/NQB/Norvane Query Builder Help.lnk"), "Target=x\n");
}

// Files the product leaves in an install folder.
void AddProductFiles(const TTestMachine &machine, const QString &folder, bool withMarker)
{
    // File names the product uses; "Help" is the folder the skip message names when deletion is
    // refused.
    for (const char *file : {"Help/NvQB.HLP", "Sources/nvQBBase.pas", "EULA.txt", "setup.log", "Uninstall/setup.exe"})
        machine.WriteFile(folder + QLatin1Char('/') + QLatin1String(file), "kept");
    // Without "Uninstall/version" the folder fails the marker check, giving the reason "does not
    // hold the file \"Uninstall/version\"".
    if (withMarker)
        machine.WriteFile(folder + QLatin1String("/Uninstall/version"), "1.3.0");
}

// Runs an uninstall in-process, with no wizard: result receives what TCompiler::Uninstall returned
// and the log lines are returned for matching.
QStringList Uninstall(const TTestDistribution &distribution, bool &result)
{
    TInstallData data(distribution.Folder());
    // The mode is set before TCompiler is built from the data, so the compiler sees an uninstall
    // run.
    data.Mode = imUninstall;
    TCompiler compiler(data);
    result = compiler.Uninstall();
    return compiler.LogLines();
}

} // namespace

// Takes a snapshot, installs into both IDEs with a nested Start-menu folder, uninstalls, and
// demands that only the maker's folder and key differ.
TEST(UninstallRun, InstallThenUninstallLeavesTheMachineAsItWas)
{
    TTestMachine machine;
    AddWindows(machine);
    AddDelphi(machine, QStringLiteral("7.0"), QStringLiteral("Delphi7"), QStringLiteral("70"));
    AddBDS2006(machine);
    // The Start-menu folder chosen at install time, shared with another program.
    machine.WriteFile(QStringLiteral("Start Menu/Programs/Custom/NQB Tools/Other.lnk"), "Target=/other\n");
    TTestDistribution distribution(machine, true, true);
    std::vector<TArchiveEntry> files = ComponentFiles({QStringLiteral("Delphi7"), QStringLiteral("Delphi2006")});
    files.push_back(PackageProject(QStringLiteral("Delphi7"), QStringLiteral("NvQueryBuilderADOD7.dpk")));
    files.push_back(PackageProject(QStringLiteral("Delphi7"), QStringLiteral("NvQueryBuilderDsgnADOD7.dpk")));
    // A folder for an IDE that is not on this machine: the log still expects "...Delphi2007" under
    // "Delete component files...", so it is deleted too.
    files.push_back({QStringLiteral("Delphi2007/nvQueryBuilderD11.bpl"), "built for BDS 2007"});
    files.push_back({QStringLiteral("Readme.1st"), "read me"});
    distribution.WriteArchive(files);
    // Taken after the IDEs and the shared Start-menu folder exist, so every difference later comes
    // from the install or the uninstall.
    const QMap<QString, QByteArray> before = MachineSnapshot(machine);

    {
        TInstallData data(distribution.Folder());
        InstallIntoEveryIDE(data);
        // A nested folder that already holds another program's shortcut; the final comparison
        // lists no Start Menu entries, so Other.lnk and its folder stay.
        data.StartMenuFolderName = QStringLiteral("Custom/NQB Tools");
        TCompiler compiler(data);
        ASSERT_TRUE(compiler.Install()) << Text(compiler.LogLines());
    }
    const QString dir = machine.Path(QStringLiteral("Program Files/Tellwright/Norvane Query Builder"));
    ASSERT_TRUE(QFileInfo(dir + QLatin1String("/Delphi7/NvQueryBuilderDsgnADOD7.bpl")).isFile());
    // The BDS 2006 run-time package lands in the system folder, which the uninstall then has to
    // clean as well.
    ASSERT_TRUE(QFileInfo(machine.Path(QStringLiteral("Windows/System32/nvQueryBuilderD10.bpl"))).isFile());
    {
        TRegistry reg(HKCU);
        ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\Borland\\BDS\\4.0\\CppPaths")));
        // Proves the C++ search path really was extended, so the later snapshot equality shows the
        // uninstall removed the addition.
        ASSERT_EQ(reg.ReadString(QStringLiteral("SearchPath")), QStringLiteral("$(BDS)/lib;%1/Delphi2006").arg(dir));
    }

    bool result = false;
    const QStringList log = Uninstall(distribution, result);
    EXPECT_TRUE(result) << Text(log);
    QString missing;
    // Matches the lines in this order, with other lines allowed between them; missing receives
    // what was not found. Packages go in dependency order (ADO design-time, base design-time,
    // run-time), and the empty string stands for a blank line before the last message.
    EXPECT_TRUE(ContainsInOrder(log,
                                {QStringLiteral("Uninstall from IDEs..."), QStringLiteral("Delphi 7.0 (Enterprise)"),
                                 QStringLiteral("Uninstall from IDE:Delphi 7.0 (Enterprise)"),
                                 QStringLiteral("Uninstalling packages: Norvane Query Builder Component ADO Connectivity"),
                                 QStringLiteral("Uninstalling package: NvQueryBuilderDsgnADOD7.bpl"),
                                 QStringLiteral("  removing from Known Packages: NvQueryBuilderDsgnADOD7.bpl"),
                                 QStringLiteral("Uninstalling package: nvQueryBuilderDsgnD7.bpl"),
                                 QStringLiteral("  removing from Known Packages: nvQueryBuilderDsgnD7.bpl"),
                                 QStringLiteral("Uninstalling package: nvQueryBuilderD7.bpl"),
                                 QStringLiteral("  remove file: %1").arg(machine.Path(QStringLiteral("Windows/System32/nvQueryBuilderD7.bpl"))),
                                 QStringLiteral("Completed"), QStringLiteral("Uninstall from IDE:Borland Developer Studio 2006 (Enterprise)"),
                                 QStringLiteral("Delete component files..."), QStringLiteral("...Delphi2007"),
                                 QStringLiteral("Delete start menu group..."), QStringLiteral("Completed"),
                                 QStringLiteral("Delete Start menu Program Folder..."), QStringLiteral("Completed"), QString(),
                                 QStringLiteral("Uninstall completed. Press Finish to exit installation.")},
                                &missing))
        << missing.toStdString() << "\n" << Text(log);

    // What stays on purpose: the maker's empty folder and key, which other
    // products of the maker may share.
    EXPECT_EQ(SnapshotDifferences(before, MachineSnapshot(machine)),
              (QStringList{QStringLiteral("+ HKLM\\SOFTWARE\\Tellwright"), QStringLiteral("+ Program Files/Tellwright")}));
}

// Two Known Packages entries name the same package in different folders and letter cases; the
// uninstall removes only the first, once.
TEST(UninstallRun, APackageListedTwiceLosesOnlyItsFirstEntry)
{
    TTestMachine machine;
    AddWindows(machine);
    AddDelphi(machine, QStringLiteral("7.0"), QStringLiteral("Delphi7"), QStringLiteral("70"));
    const QString known = QStringLiteral("\\SOFTWARE\\Borland\\Delphi\\7.0\\Known Packages");
    machine.SetString(HKCU, known, QStringLiteral("/old/nvQueryBuilderDsgnD7.bpl"), QStringLiteral("old"));
    machine.SetString(HKCU, known, QStringLiteral("/new/NVQUERYBUILDERDSGND7.BPL"), QStringLiteral("new"));
    // The run-time copy in the system folder, which the target uninstall must delete and log as
    // "remove file".
    const QString copy = machine.WriteFile(QStringLiteral("Windows/System32/nvQueryBuilderD7.bpl"), "old copy");
    // Marks the Delphi 7 target as installed; the final expectation shows this subkey is deleted
    // with the target.
    machine.SetDword(HKLM, Record + QLatin1String("\\Delphi 7.0 (Enterprise)"), QStringLiteral("Installed"), 1);
    // No archive is written: removing a single target needs only the IDE's registry and the system
    // folder.
    TTestDistribution distribution(machine, false, false);

    TInstallData data(distribution.Folder());
    TCompiler compiler(data);
    // Items(0) is the Delphi 7 target, the only IDE this machine has.
    EXPECT_TRUE(compiler.UninstallTarget(*data.TargetOptions().Items(0)));
    EXPECT_EQ(compiler.LogLines().count(QStringLiteral("  removing from Known Packages: nvQueryBuilderDsgnD7.bpl")), 1);
    EXPECT_TRUE(compiler.LogLines().contains(QLatin1String("  remove file: ") + copy)) << Text(compiler.LogLines());
    EXPECT_FALSE(QFileInfo::exists(copy));
    TRegistry reg(HKCU);
    ASSERT_TRUE(reg.OpenKeyReadOnly(known));
    // The IDE's own packages, which AddDelphi lists, keep their place, and the upper-case "/new"
    // entry is the only product entry left.
    EXPECT_EQ(reg.GetValueNames(),
              (QStringList{QStringLiteral("$(DELPHI)/Bin/dcldb70.bpl"), QStringLiteral("$(DELPHI)/Bin/dclado70.bpl"),
                           QStringLiteral("/new/NVQUERYBUILDERDSGND7.BPL")}));
    EXPECT_FALSE(TRegistry(HKLM).KeyExists(Record + QLatin1String("\\Delphi 7.0 (Enterprise)")));
}

// Each folder named by the record is a root, a special folder, or lacks the marker; the uninstall
// must refuse to delete in it, fail, and keep the record.
TEST(UninstallRun, ARecordThatNamesNoProductFolderDeletesNothingThereAndFails)
{
    TTestMachine machine;
    AddWindows(machine);
    TTestDistribution distribution(machine, false, false);
    // The machine's root (a Windows drive), the user's documents and a folder
    // without the product's marker, each holding files of the product's names.
    AddProductFiles(machine, machine.Folder(), true);
    AddProductFiles(machine, machine.Path(QStringLiteral("Documents")), true);
    AddProductFiles(machine, machine.Path(QStringLiteral("Program Files/Other")), false);
    // "/" is the real file-system root; for it no per-folder skip line is expected below.
    const QStringList folders{QStringLiteral("/"), machine.Folder(), machine.Path(QStringLiteral("Documents")),
                              machine.Path(QStringLiteral("Program Files/Other"))};
    for (const QString &folder : folders) {
        RecordInstallation(machine, folder);
        // Retaken each round after the record and shortcut are rewritten, so every round expects
        // the same two deletions.
        const QMap<QString, QByteArray> before = MachineSnapshot(machine);
        bool result = false;
        const QStringList log = Uninstall(distribution, result);
        // Not a complete uninstall: the files are still there, and so is the
        // record that names them.
        EXPECT_FALSE(result) << Text(log);
        // For example "Program Files/Other" ends in "Other" and lacks the marker, while "/", the
        // machine's root and Documents are refused as root or special folders even though they
        // hold it.
        const QString reason = folder.endsWith(QLatin1String("Other"))
            ? QStringLiteral("does not hold the file \"Uninstall/version\"")
            : QStringLiteral("is a root or special folder");
        EXPECT_TRUE(log.contains(
            QStringLiteral("Error: The install folder \"%1\" %2; nothing in it is deleted.").arg(folder, reason)))
            << Text(log);
        if (folder != QLatin1String("/")) {
            EXPECT_TRUE(log.contains(
                QStringLiteral("  skipped deleting \"%1/Help\": the install folder \"%1\" %2").arg(folder, reason)))
                << Text(log);
        }
        // The record still names the folder, so a later uninstall can try again.
        EXPECT_EQ(ReadValue(HKLM, Record, QStringLiteral("InstallDir")), folder);
        // Only the product's own shortcut is gone; the emptied Start-menu
        // folder goes, the Programs folder stays.
        EXPECT_EQ(SnapshotDifferences(before, MachineSnapshot(machine)),
                  (QStringList{QStringLiteral("- Start Menu/Programs/NQB"),
                               QStringLiteral("- Start Menu/Programs/NQB/Norvane Query Builder Help.lnk")}))
            << folder.toStdString();
    }
}

// Each case makes one path undeletable, expects the run to fail and keep what a second uninstall
// needs, then runs that second uninstall and expects the machine restored.
TEST(UninstallRun, WhatCannotBeDeletedFailsTheRunAndTheNextUninstallFinishesTheJob)
{
    const struct {
        const char *Name;
        // A pattern with "*", matched by the fault plan against the paths the run touches.
        QString Paths; // that cannot be deleted
        // The operation that fails on those paths: unlink for files, rmdir for folders.
        QString Kinds;
        QString Error;
        // The uninstaller cannot delete its own file while it runs, as on
        // Windows: it moves into the temporary folder, over the copy an
        // earlier uninstall left there.
        bool ProgramHeld = false;
    } cases[] = {
        {"the run-time package in the system folder", QStringLiteral("*/Windows/System32/nvQueryBuilderD7.bpl"),
         QStringLiteral("unlink"),
         QStringLiteral("Error: Cannot delete \"%1/Windows/System32/nvQueryBuilderD7.bpl\": Permission denied")},
        {"a file in the install folder", QStringLiteral("*/Norvane Query Builder/Help/NvQB.HLP"), QStringLiteral("unlink"),
         QStringLiteral("Error: Cannot delete the folder \"%1/Program Files/Tellwright/Norvane Query Builder/Help\" completely")},
        {"the Start-menu folder", QStringLiteral("*/Start Menu/Programs/Tellwright/Norvane Query Builder VCL Edition"),
         QStringLiteral("rmdir"),
         QStringLiteral("Error: Cannot remove the folder \"%1/Start Menu/Programs/Tellwright/Norvane Query Builder VCL "
                        "Edition\": Permission denied")},
        {"the earlier uninstaller in the temporary folder", QStringLiteral("*/Temp/setup.exe"), QStringLiteral("unlink"),
         QStringLiteral("Error: Cannot delete \"%1/Temp/setup.exe\": Permission denied"), true},
    };
    for (const auto &undeletable : cases) {
        SCOPED_TRACE(undeletable.Name);
        // A fresh machine per case, so the faults and leftovers of one case cannot reach the next.
        TTestMachine machine;
        AddWindows(machine);
        AddDelphi(machine, QStringLiteral("7.0"), QStringLiteral("Delphi7"), QStringLiteral("70"));
        TTestDistribution distribution(machine, true, false);
        distribution.WriteArchive(ComponentFilesWithADO(QStringLiteral("Delphi7")));
        const QString temporary = machine.Path(QStringLiteral("Temp/setup.exe"));
        const QByteArray earlier = "the uninstaller of an earlier installation";
        // Written before the pristine snapshot, so it counts as already there; at the end it shows
        // up as changed ("~"), not as added.
        if (undeletable.ProgramHeld)
            machine.WriteFile(temporary, earlier);
        const QMap<QString, QByteArray> pristine = MachineSnapshot(machine);
        ASSERT_NO_FATAL_FAILURE(InstallEverywhere(distribution));
        // The parent folder of the machine's folder, handed to the robot run.
        const QString root = QFileInfo(machine.Folder()).absolutePath();
        const QString dir = machine.Path(QStringLiteral("Program Files/Tellwright/Norvane Query Builder"));

        // Started from the system's list of programs, as users do.
        TFaultPlan plan;
        plan.FailPaths = undeletable.Paths;
        plan.Kinds = undeletable.Kinds;
        if (undeletable.ProgramHeld)
            plan.HeldFile = dir + QLatin1String("/Uninstall/setup.exe");
        const TFaultRun failed = RunSetupRobot(dir + QLatin1String("/Uninstall"), QStringLiteral("uninstall"), root, plan);
        // At least one injected fault must really have fired, or the case proves nothing.
        EXPECT_GE(failed.Faults, 1u) << Text(failed.Output);
        EXPECT_EQ(failed.ExitCode, 1) << Text(failed.Output);
        EXPECT_EQ(failed.Finish(), QStringLiteral("Norvane Query Builder uninstall completed with errors. See Setup Log "
                                                  "for additional information."));
        // %1 is filled with the machine's folder, since the error text names full paths.
        EXPECT_TRUE(failed.Log().contains(undeletable.Error.arg(machine.Folder()))) << Text(failed.Log());
        // What lets the next uninstall finish stays.
        EXPECT_EQ(ReadValue(HKLM, Record, QStringLiteral("InstallDir")), dir);
        // The marker and the uninstaller stay so the next uninstall passes the folder check and
        // can be started from the system's list.
        EXPECT_TRUE(QFileInfo(dir + QLatin1String("/Uninstall/version")).isFile());
        EXPECT_TRUE(QFileInfo(dir + QLatin1String("/Uninstall/setup.exe")).isFile());
        EXPECT_EQ(ReadValue(HKLM, UninstallEntryKey, QStringLiteral("UninstallString")),
                  dir + QLatin1String("/Uninstall/setup.exe"));

        if (undeletable.ProgramHeld) {
            // The earlier copy could not be deleted, so the move over it did not happen and it is
            // unchanged.
            EXPECT_EQ(machine.ReadFile(temporary), earlier);
        }

        TFaultPlan held;
        // The second plan keeps only the held file: nothing fails any more, but the uninstaller
        // still cannot delete itself while it runs.
        held.HeldFile = plan.HeldFile;
        const TFaultRun next = RunSetupRobot(dir + QLatin1String("/Uninstall"), QStringLiteral("uninstall"), root, held);
        EXPECT_EQ(next.ExitCode, 0) << Text(next.Output);
        QStringList left{QStringLiteral("+ HKLM\\SOFTWARE\\Tellwright"), QStringLiteral("+ Program Files/Tellwright")};
        if (undeletable.ProgramHeld) {
            // After the move, Temp/setup.exe holds the distribution's setup program in place of
            // the earlier copy, so the snapshot reports it as changed.
            left.prepend(QStringLiteral("~ Temp/setup.exe"));
            EXPECT_EQ(machine.ReadFile(temporary), machine.ReadFile(distribution.Folder() + QLatin1String("/setup")));
        }
        // Apart from that, only the maker's empty folder and key may remain, exactly as after an
        // uninstall without faults.
        EXPECT_EQ(SnapshotDifferences(pristine, MachineSnapshot(machine)), left);
    }
}

// Temporary files a killed writer left beside the log and a shortcut must go with the product, or
// the snapshot comparison finds them.
TEST(UninstallRun, WhatKilledWritersOfTheProductLeftGoesWithIt)
{
    TTestMachine machine;
    AddWindows(machine);
    AddDelphi(machine, QStringLiteral("7.0"), QStringLiteral("Delphi7"), QStringLiteral("70"));
    TTestDistribution distribution(machine, true, false);
    distribution.WriteArchive(ComponentFilesWithADO(QStringLiteral("Delphi7")));
    const QMap<QString, QByteArray> pristine = MachineSnapshot(machine);
    ASSERT_NO_FATAL_FAILURE(InstallEverywhere(distribution));
    // A maintenance run killed while it wrote its log and a shortcut leaves
    // their temporary files, which no writer holds any more.
    const QString dir = machine.Path(QStringLiteral("Program Files/Tellwright/Norvane Query Builder"));
    const QString startMenu = machine.Path(QStringLiteral("Start Menu/Programs/Tellwright/Norvane Query Builder VCL Edition"));
    // The random suffix after the full file name is how these leftovers are named; no writer holds
    // them any more.
    machine.WriteFile(dir + QLatin1String("/setup.log.a1B2c3"), "Installing NorvaneQueryBuilder v. 1.3.0\r\n");
    machine.WriteFile(startMenu + QLatin1String("/Norvane Query Builder Help.lnk.Zz9Yy8"), "Target=");

    bool result = false;
    const QStringList log = Uninstall(distribution, result);
    EXPECT_TRUE(result) << Text(log);
    // The same two differences as a clean uninstall: the leftovers are gone, and so is the
    // Start-menu folder that held one of them.
    EXPECT_EQ(SnapshotDifferences(pristine, MachineSnapshot(machine)),
              (QStringList{QStringLiteral("+ HKLM\\SOFTWARE\\Tellwright"), QStringLiteral("+ Program Files/Tellwright")}));
}
