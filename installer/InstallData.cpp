/*
 * Gathers what the installer knows before a run: the folder it runs from, the install record in
 * the machine-wide registry, the distribution's marker and version files, the machine PATH
 * folders, the command-line options and per-target options. The constructor reads the record
 * before the distribution so that the recorded version can be compared with the packaged one,
 * which picks a new installation, an update or a maintenance run. SaveToRegistry writes the record
 * back, or deletes it when nothing stays installed. One instance is held by CreateInstallData and
 * reached through GlobalInstallData. Also checks install folder paths and Start-menu folder names.
 */
#include "installer/InstallData.h"
#include "installer/CmdOptions.h"
#include "installer/CompileTargetList.h"
#include "installer/MetadataProviders.h"
#include "installer/ProductInfo.h"
#include "installer/platform/FileNames.h"
#include "installer/platform/Machine.h"
#include "installer/platform/MachineEnvironment.h"
#include "installer/platform/Registry.h"
#include "installer/platform/SetupError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace nvqb {

namespace {

QString ReadText(const TRegistry &reg, const QString &name)
{
    // Only string values count; a missing value, or one of another type, reads as empty.
    return reg.GetDataType(name) == TRegDataType::rdString ? reg.ReadString(name) : QString();
}

std::unique_ptr<TInstallData> &GlobalData()
{
    // CreateInstallData replaces the object held here, destroying any earlier one.
    static std::unique_ptr<TInstallData> data;
    return data;
}

} // namespace

TInstallData::TInstallData(const QString &installerFolder)
{
    RequireMachineFolder();
    // An empty installer folder means the current folder. The path is made absolute and cleaned,
    // so "C:/setup/../pkg" becomes "C:/pkg".
    FInstallerFolder = QDir::cleanPath(QDir(installerFolder.isEmpty() ? QDir::currentPath() : installerFolder)
                                           .absolutePath());
    ReadProgramsFolder();
    // Set before LoadFromRegistry, which replaces it only with a valid recorded name.
    StartMenuFolderName = DefaultStartMenuFolderName;
    LoadFromRegistry();
    ReadDistribution();
    if (InstallDir.isEmpty())
        InstallDir = GetSpecialFolder(TSpecialFolder::ProgramFiles) + QLatin1Char('/') + DefaultInstallFolderName;
    // Install() and Uninstall() may change this later; SaveToRegistry reads it.
    Installed = FInstalledBefore;

    // The machine PATH is split on ";", each entry is trimmed and loses one pair of surrounding
    // quotes, and empty entries are skipped. For example, ` "C:/Tools" ;;` gives just C:/Tools.
    for (const QString &folder : GetMachineEnvironmentVariable(QStringLiteral("PATH")).split(QLatin1Char(';'))) {
        QString path = folder.trimmed();
        if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
            path = path.mid(1, path.size() - 2);
        if (!path.isEmpty())
            FPathFolders += path;
    }

    // The targets are built from the options, so the options must exist first; each target then
    // reads its own options from the registry.
    FOptions = std::make_unique<TCmdOptions>(ProgramParameters());
    FTargets = std::make_unique<TCompileTargetList>(*FOptions);
    FMetadataProviders = std::make_unique<TMetadataProvidersList>();
    RegisterMetadataProviders(*FMetadataProviders, this);
    FTargetOptions = std::make_unique<TTargetOptionsList>(this);
    for (const auto &target : *FTargets) {
        auto options = std::make_unique<TTargetOptions>(target.get(), this);
        options->LoadFromRegistry();
        FTargetOptions->Add(std::move(options));
    }

    // No record means a new installation. A recorded version text that differs from the packaged
    // one means an update; the same text means maintenance.
    if (!FInstalledBefore)
        Mode = imNewInstallation;
    else if (FInstalledVersion.Text() != FVersion.Text())
        Mode = imUpdate;
    else
        Mode = imMaintenance;
    // In maintenance, this version's files are already in place.
    ThisVersionUnpacked = Mode == imMaintenance;
}

TInstallData::~TInstallData() = default;

void TInstallData::ReadProgramsFolder()
{
    FProgramsFolder = GetSpecialFolder(TSpecialFolder::Programs);
    FProgramsSubfolders = QDir(FProgramsFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

void TInstallData::ReadDistribution()
{
    const QDir folder(FInstallerFolder);
    FWithSources = QFileInfo::exists(folder.filePath(WithSourcesFileName));
    FWithMetaProviders = QFileInfo::exists(folder.filePath(MetaProvidersFileName));
    QFile version(folder.filePath(VersionFileName));
    // A missing version file means the package is unusable, and the constructor fails.
    if (!version.exists())
        throw ESetupError(QStringLiteral("File not exists:\"%1\". Invalid installer package.").arg(VersionFileName));
    if (!version.open(QIODevice::ReadOnly))
        throw ESetupError(QStringLiteral("Cannot read \"%1\": %2").arg(version.fileName(), version.errorString()));
    FVersion = TVersion(QString::fromLatin1(version.readAll()));
}

QString TInstallData::UninstallDir() const
{
    return InstallDir + QLatin1Char('/') + UninstallFolderName;
}

void TInstallData::LoadFromRegistry()
{
    // Reset first, so that a missing key reads as not installed with no folder.
    FInstalledBefore = false;
    FInstalledVersion = TVersion();
    InstallDir.clear();
    TRegistry reg(TRootKey::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(InstallRecordKey))
        return;
    const QString folder = ExcludeTrailingPathDelimiter(ReadText(reg, QStringLiteral("InstallDir")).trimmed());
    const QString version = ReadText(reg, QStringLiteral("InstalledVersion")).trimmed();
    // The Start-menu folder is taken from the record even when no version is recorded.
    const QString startFolder = CheckedStartMenuFolderName(ReadText(reg, QStringLiteral("StartFolder")));
    if (!startFolder.isEmpty())
        StartMenuFolderName = startFolder;
    // A record without a version, or without a folder, does not count as installed.
    if (version.isEmpty())
        return;
    FInstalledVersion = TVersion(version);
    InstallDir = folder;
    FInstalledBefore = !folder.isEmpty();
}

void TInstallData::SaveToRegistry() const
{
    TRegistry reg(TRootKey::HKEY_LOCAL_MACHINE);
    // Nothing installed: the whole record key is deleted.
    if (!Installed) {
        reg.DeleteKey(InstallRecordKey);
        return;
    }
    TRegistryBatch batch(TRootKey::HKEY_LOCAL_MACHINE);
    reg.OpenKey(InstallRecordKey, true);
    reg.WriteString(QStringLiteral("InstallDir"), InstallDir);
    // The version is written only once this version's files are unpacked; otherwise the recorded
    // version stays as it was.
    if (ThisVersionUnpacked)
        reg.WriteString(QStringLiteral("InstalledVersion"), FVersion.Text());
    reg.WriteString(QStringLiteral("StartFolder"), StartMenuFolderName);
    batch.Commit();
}

// Writes only the folder, leaving the version and the Start-menu folder as they are.
void TInstallData::SaveInstallDirToRegistry() const
{
    TRegistry reg(TRootKey::HKEY_LOCAL_MACHINE);
    reg.OpenKey(InstallRecordKey, true);
    reg.WriteString(QStringLiteral("InstallDir"), InstallDir);
}

QString TInstallData::RecordedInstallDir()
{
    TRegistry reg(TRootKey::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(InstallRecordKey))
        return QString();
    return ExcludeTrailingPathDelimiter(ReadText(reg, QStringLiteral("InstallDir")).trimmed());
}

namespace {

// A control character as a message names it.
QString ControlCharacterName(QChar c)
{
    // For example, a tab gives "a tab (U+0009)", and 0x1B gives "the control character U+001B".
    const QString code = QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    switch (c.unicode()) {
    case '\n':
        return QStringLiteral("a line break (%1)").arg(code);
    case '\r':
        return QStringLiteral("a carriage return (%1)").arg(code);
    case '\t':
        return QStringLiteral("a tab (%1)").arg(code);
    default:
        return QStringLiteral("the control character %1").arg(code);
    }
}

} // namespace

// Returns the first problem found, in the order of the checks; an empty result means the folder is
// usable.
QString InstallFolderProblem(const QString &folder)
{
    if (!QDir::isAbsolutePath(folder))
        return QStringLiteral("is not an absolute path");
    if (IsRootOrSpecialFolder(QDir::cleanPath(folder)))
        return QStringLiteral("is a root or special folder");
    for (const QChar c : folder)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QLatin1String("holds ") + ControlCharacterName(c);
    if (folder.contains(QLatin1Char('"')))
        return QStringLiteral("holds a double quote");
    if (folder.contains(QLatin1Char('\\')))
        return QStringLiteral("holds a backslash");
    if (folder.contains(QLatin1Char(';')))
        return QStringLiteral("holds a \";\"");
    if (folder.contains(QLatin1String("$(")))
        return QStringLiteral("holds \"$(\"");
    return QString();
}

// Backslashes become slashes and empty levels are dropped, so "Tools\\nvQB/" gives "Tools/nvQB". A
// leading slash or backslash, a name with no levels, or a "." or ".." level gives an empty result.
QString CheckedStartMenuFolderName(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList levels = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (name.startsWith(QLatin1Char('/')) || levels.isEmpty())
        return QString();
    for (const QString &level : levels)
        if (level == QLatin1String(".") || level == QLatin1String(".."))
            return QString();
    return levels.join(QLatin1Char('/'));
}

TInstallData &CreateInstallData(const QString &installerFolder)
{
    // If the constructor throws, the assignment does not happen and any earlier instance stays.
    GlobalData() = std::make_unique<TInstallData>(installerFolder);
    return *GlobalData();
}

TInstallData *GlobalInstallData()
{
    // Null until CreateInstallData has succeeded.
    return GlobalData().get();
}

} // namespace nvqb
