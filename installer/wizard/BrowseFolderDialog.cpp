/*
 * Runs a modal folder picker whose window is built anew on each call to Execute. Execute builds a
 * QDialog around a QTreeWidget and adds the root item. That root is either the desktop folder,
 * with "Home" and "File System" place items, or "/". Execute then walks the tree down to the start
 * folder and runs the window's event loop. Each item stores its absolute path, and Populate reads
 * a folder's subfolders only when the item is first expanded or walked through. FWindow, FTree,
 * FOKButton and FHelpButton point into the window only while Execute runs, so AddButton, PostClose
 * and the accessors work only from callbacks made during the dialog.
 */
#include "installer/wizard/BrowseFolderDialog.h"
#include "installer/platform/FileNames.h"
#include "installer/wizard/ApplicationHelp.h"
#include "installer/wizard/GuardedCall.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>
#include <optional>
#include <utility>

namespace nvqb {

namespace {

// The absolute path of the folder an item stands for. Populate lists this path, and
// SelectionChanged takes it as the selected folder.
constexpr int PathRole = Qt::UserRole;
// Set on an item whose subfolders have been read.
constexpr int PopulatedRole = Qt::UserRole + 1;
// Set on the places the desktop holds besides its own folders (the home
// folder, the file system).
constexpr int PlaceRole = Qt::UserRole + 2;

// Every new item shows an expand indicator before its subfolders are read, so the user can expand
// it and trigger Populate. The item has no owner until it is added to the tree or to a parent
// item.
QTreeWidgetItem *MakeItem(const QString &text, const QString &path)
{
    auto *item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, PathRole, path);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

// Normalises a folder so that string comparisons work. For example, " /home/u/./docs/ " is trimmed
// and cleaned to "/home/u/docs".
QString CleanFolder(const QString &folder)
{
    return ExcludeTrailingPathDelimiter(QDir::cleanPath(folder.trimmed()));
}

// The names that lead from the folder down to the path; none when the path
// does not lie in the folder.
std::optional<QStringList> NamesBelow(const QString &path, const QString &folder)
{
    // A relative path never lies below any folder.
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // Every absolute path lies below "/". For example, "/usr/lib" gives ["usr", "lib"].
    if (folder == QLatin1String("/"))
        return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // An empty list means the folder's own item is the one to select.
    if (path == folder)
        return QStringList();
    // The separator is required so that folder "/home/u" does not match "/home/u2".
    if (!path.startsWith(folder + QLatin1Char('/')))
        return std::nullopt;
    // For folder "/home/u" and path "/home/u/docs/a", mid leaves "/docs/a", and the split drops
    // the empty first part to give ["docs", "a"].
    return path.mid(folder.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// As NamesBelow, or through the paths the links on the way lead to (a
// desktop folder that is a link to another place).
std::optional<QStringList> NamesBelowFollowingLinks(const QString &path, const QString &folder)
{
    if (std::optional<QStringList> names = NamesBelow(path, folder))
        return names;
    // canonicalFilePath resolves links and returns an empty string for a path that does not exist.
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalPath.isEmpty() || canonicalFolder.isEmpty())
        return std::nullopt;
    return NamesBelow(canonicalPath, canonicalFolder);
}

} // namespace

TBrowseFolderDialog::TBrowseFolderDialog(QObject *parent) : QObject(parent) {}

TBrowseFolderDialog::~TBrowseFolderDialog() = default;

// PopulatedRole is set before listing, so a second expansion, or SelectStartFolder calling this on
// each step, adds no duplicate children. The entry filter has no QDir::Hidden flag, so hidden
// folders are not listed.
void TBrowseFolderDialog::Populate(QTreeWidgetItem *item)
{
    if (item->data(0, PopulatedRole).toBool())
        return;
    item->setData(0, PopulatedRole, true);
    const QString path = item->data(0, PathRole).toString();
    const QStringList names = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names)
        item->addChild(MakeItem(name, path == QLatin1String("/") ? path + name : path + QLatin1Char('/') + name));
    // An empty or unreadable folder lists nothing, so its indicator is hidden once it has been
    // expanded.
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

QString TBrowseFolderDialog::DesktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // This falls back to the home folder, and then to "/", when the reported desktop is empty or
    // is not a directory.
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return CleanFolder(QFileInfo(desktop).absoluteFilePath());
    const QString home = QDir::homePath();
    return QFileInfo(home).isDir() ? CleanFolder(home) : QStringLiteral("/");
}

QString TBrowseFolderDialog::RootFolder() const
{
    // The desktop root is used only for folder browsing with DesktopRoot set; every other case
    // starts at "/".
    return DesktopRoot && BrowseKind == bkFolders ? DesktopFolder() : QStringLiteral("/");
}

void TBrowseFolderDialog::AddRoot(const QString &rootFolder)
{
    // For "/home/u/Desktop" the item text is "Desktop". "/" has an empty fileName, so the root
    // item is named "/".
    const QString rootName = rootFolder == QLatin1String("/") ? rootFolder : QFileInfo(rootFolder).fileName();
    QTreeWidgetItem *root = MakeItem(rootName, rootFolder);
    FTree->addTopLevelItem(root);
    // With "/" as the root, every folder is already reachable, so no place items are needed.
    if (rootFolder == QLatin1String("/"))
        return;
    // The desktop holds every place, as the desktop of the system this
    // dialog follows does: the home folder and the whole file system come
    // first, its own folders after them.
    const QString home = CleanFolder(QDir::homePath());
    const std::pair<QString, QString> places[] = {{QStringLiteral("Home"), home},
                                                  {QStringLiteral("File System"), QStringLiteral("/")}};
    for (const auto &[name, path] : places) {
        // A place equal to the root is skipped; this happens when the desktop fell back to the
        // home folder. A place that is not a directory is also skipped. Places are added before
        // any Populate, so they come before the desktop's own folders.
        if (path == rootFolder || !QFileInfo(path).isDir())
            continue;
        QTreeWidgetItem *place = MakeItem(name, path);
        place->setData(0, PlaceRole, true);
        root->addChild(place);
    }
}

bool TBrowseFolderDialog::Execute(QWidget *owner)
{
    if (BrowseKind == bkComputers) {
        QMessageBox::warning(owner, QStringLiteral("Browse for Computer"),
                             QStringLiteral("Computers cannot be browsed: this system has no network neighbourhood "
                                            "to list them from. Choose a folder instead."));
        return false;
    }
    // A QPointer becomes null if the focused widget is destroyed while the dialog is open.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    // The window lives on the stack, so it and every child widget are destroyed when Execute
    // returns.
    QDialog window(owner);
    window.setWindowTitle(QStringLiteral("Browse for Folder"));
    window.setObjectName(QStringLiteral("BrowseFolderWindow"));
    window.setWindowModality(Qt::ApplicationModal);
    window.resize(360, 420);
    // FWindow is set before the window is built so that callbacks made during Execute, and
    // AddButton, can reach it.
    FWindow = &window;
    FSelectedFolder.clear();

    auto *text = new QLabel(DialogText, &window);
    text->setWordWrap(true);
    FTree = new QTreeWidget(&window);
    FTree->setObjectName(QStringLiteral("tvFolders"));
    FTree->setHeaderHidden(true);
    FTree->setColumnCount(1);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FOKButton = new QPushButton(QStringLiteral("OK"), &window);
    FOKButton->setObjectName(QStringLiteral("btnOK"));
    FOKButton->setDefault(true);
    // OK stays disabled until SelectionChanged accepts a folder.
    FOKButton->setEnabled(false);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), &window);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("Buttons"));
    buttons->addStretch(1);
    if (HelpContext != 0) {
        FHelpButton = new QPushButton(QStringLiteral("&Help"), &window);
        FHelpButton->setObjectName(QStringLiteral("btnHelp"));
        // Without auto-default, Help does not take over Enter when it has the focus; Enter stays
        // with OK, the default button.
        FHelpButton->setAutoDefault(false);
        buttons->addWidget(FHelpButton);
        connect(FHelpButton, &QPushButton::clicked, this, [this] { Help(); });
    }
    buttons->addWidget(FOKButton);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(text);
    layout->addWidget(FTree, 1);
    layout->addLayout(buttons);

    // Subfolders are read when an item is first expanded, not when the tree is built.
    connect(FTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { Populate(item); });
    connect(FTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { SelectionChanged(current); });
    connect(FOKButton, &QPushButton::clicked, &window, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);
    // The filter lets OnWndProc see the window's events first and turns F1 into a help request.
    window.installEventFilter(this);

    // The root must exist before SelectStartFolder reads topLevelItem(0).
    AddRoot(RootFolder());
    SelectStartFolder(CleanFolder(FolderName));
    if (Position == poScreenCenter) {
        // adjustSize fixes the final size first, so that rect() centres the window correctly. The
        // screen is the owner's screen when there is one, else the primary screen.
        window.adjustSize();
        if (QScreen *screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen())
            window.move(screen->availableGeometry().center() - window.rect().center());
    }
    // Both callbacks run after the tree and selection are set up and before exec, so OnCustomize
    // can already use AddButton and the accessors.
    if (OnInitialized)
        OnInitialized(this);
    if (OnCustomize)
        OnCustomize(this, &window);

    const bool accepted = window.exec() == QDialog::Accepted;
    // FolderName changes only on OK; a cancelled dialog leaves the caller's value as it was.
    if (accepted)
        FolderName = ExcludeTrailingPathDelimiter(FSelectedFolder);
    window.removeEventFilter(this);
    // The widgets these point to are destroyed when the function ends, so the pointers are reset
    // to keep them from dangling.
    FWindow = nullptr;
    FTree = nullptr;
    FOKButton = nullptr;
    FHelpButton = nullptr;
    if (focused)
        focused->setFocus();
    return accepted;
}

void TBrowseFolderDialog::SelectStartFolder(const QString &start)
{
    // The start folder is reached from the first place that holds it: the
    // tree's root, the home folder, the file system.
    QTreeWidgetItem *root = FTree->topLevelItem(0);
    // A start folder that does not exist leaves item null, so nothing is selected.
    QTreeWidgetItem *item = nullptr;
    std::optional<QStringList> names;
    if (QFileInfo(start).isDir()) {
        QList<QTreeWidgetItem *> places{root};
        // Place items are always the root's first children, so collecting stops at the first child
        // without PlaceRole.
        for (int i = 0; i < root->childCount() && root->child(i)->data(0, PlaceRole).toBool(); ++i)
            places += root->child(i);
        // The root is tried before the places. For example, "/home/u/Desktop/a" under a desktop
        // root "/home/u/Desktop" is reached as ["a"] from the root, not through Home.
        for (QTreeWidgetItem *place : std::as_const(places)) {
            names = NamesBelowFollowingLinks(start, place->data(0, PathRole).toString());
            if (names) {
                item = place;
                break;
            }
        }
    }
    // The root is expanded even when nothing is selected; this emits itemExpanded, which populates
    // it.
    FTree->expandItem(root);
    if (!item) {
        // Nothing is selected, so OK stays disabled until the user picks
        // an existing folder.
        FTree->setCurrentItem(nullptr);
        // The current item was already null, so no currentItemChanged arrives; the direct call
        // sets the empty selection and disables OK.
        SelectionChanged(nullptr);
        return;
    }
    for (const QString &name : *names) {
        // Populate is called directly because the children must exist before the name is looked
        // up.
        Populate(item);
        QTreeWidgetItem *child = nullptr;
        for (int i = 0; i < item->childCount() && !child; ++i)
            if (item->child(i)->text(0) == name && !item->child(i)->data(0, PlaceRole).toBool())
                child = item->child(i);
        if (!child)
            break; // a hidden folder below is not listed: select its parent
        FTree->expandItem(item);
        item = child;
    }
    FTree->setCurrentItem(item);
    FTree->scrollToItem(item);
    // The direct call settles OK and the callbacks even when setCurrentItem sends no
    // currentItemChanged.
    SelectionChanged(item);
}

void TBrowseFolderDialog::SelectionChanged(QTreeWidgetItem *item)
{
    const QString path = item ? item->data(0, PathRole).toString() : QString();
    // A folder deleted since it was listed no longer counts, so the selection falls back to empty.
    FSelectedFolder = !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
    // OnValidate receives this default and may change it; it gets an empty folder when nothing
    // valid is selected.
    bool okEnabled = !FSelectedFolder.isEmpty();
    if (OnValidate)
        OnValidate(this, FSelectedFolder, okEnabled);
    if (FOKButton)
        FOKButton->setEnabled(okEnabled);
    if (OnSelChanged)
        OnSelChanged(this);
}

QPushButton *TBrowseFolderDialog::AddButton(const QString &text)
{
    if (!FWindow)
        return nullptr;
    // The new button is inserted in the row named "Buttons" just before OK, so it sits left of OK
    // and Cancel. Outside Execute this returns null.
    auto *button = new QPushButton(text, FWindow);
    auto *buttons = FWindow->findChild<QHBoxLayout *>(QStringLiteral("Buttons"));
    buttons->insertWidget(buttons->indexOf(FOKButton), button);
    return button;
}

void TBrowseFolderDialog::PostClose()
{
    if (FWindow)
        QMetaObject::invokeMethod(FWindow.data(), &QDialog::reject, Qt::QueuedConnection);
}

void TBrowseFolderDialog::Help()
{
    if (HelpContext == 0)
        return;
    // The host's routine runs from the window's events: what it raises is
    // shown, not let into the event loop.
    GuardedCall(FWindow, [this] {
        // A host OnHelp takes precedence over the application's help routine.
        if (OnHelp)
            OnHelp(this, HelpContext);
        else
            ApplicationHelpContext(HelpContext);
    });
}

bool TBrowseFolderDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only the dialog window's events are handled here; every other object passes straight
    // through.
    if (watched != FWindow)
        return QObject::eventFilter(watched, event);
    // When OnWndProc returns true, the event is consumed before the window sees it.
    if (OnWndProc && OnWndProc(this, event))
        return true;
    // F1 reaches the window from whichever of its controls has the focus,
    // as none of them takes that key.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1 &&
        HelpContext != 0) {
        Help();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nvqb
