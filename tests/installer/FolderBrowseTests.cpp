// The folder edit frame and its browse dialog, driven with the mouse.
#include "WizardDriver.h"
#include "common/Eventually.h"
#include "installer/wizard/ApplicationHelp.h"
#include "installer/wizard/BrowseFolderDialog.h"
#include "installer/wizard/FrameDirEditBrowse.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace nvqb;
using namespace nvqb::test;

namespace {

// Walks every item the tree holds, not only the visible ones, and matches the full path kept in
// the item's user data. It returns the first match, or null when no item has that path. Callers
// open each ancestor first, as at 565, before searching below it.
QTreeWidgetItem *FindItem(QTreeWidget *tree, const QString &path)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == path)
            return *it;
    return nullptr;
}

// ASSERT_TRUE only returns from this helper, so callers that must stop on a null item wrap the
// call in ASSERT_NO_FATAL_FAILURE.
void ClickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    ASSERT_TRUE(item);
    // Scrolling first keeps the item's rectangle inside the viewport, so the click at its centre
    // lands on the item and not on empty space.
    tree->scrollToItem(item);
    ClickAt(tree->viewport(), tree->visualItemRect(item).center());
}

// A double click on an item opens it, showing its subfolders: the press and
// release of the first click, then the double click and its release, as the
// window system delivers them.
void OpenItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    ASSERT_TRUE(item);
    tree->scrollToItem(item);
    const QPoint point = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    // The expansion may come only once the queued mouse events are handled, so this waits for it
    // rather than checking at once.
    EXPECT_EVENTUALLY(item->isExpanded());
}

// A null item gives an empty string, so "nothing selected" compares equal to QString() in the
// expectations.
QString PathOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

// The user's folders of a home folder made for the test: HOME and
// XDG_CONFIG_HOME point into it while the object lives.
class THomeFolder {
public:
    // Members are built in declaration order: FTemp first and Path last, so FTemp.path() already
    // exists here. canonicalPath resolves symbolic links, so Path matches the paths the dialog
    // reads from the file system.
    THomeFolder()
        : FHome(qgetenv("HOME")), FConfig(qgetenv("XDG_CONFIG_HOME")), FHadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")),
          Path(QDir(FTemp.path()).canonicalPath())
    {
        qputenv("HOME", QFile::encodeName(Path));
        // The config folder is moved too, so the user-dirs file written by NameDesktop is the one
        // read, not the real user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Path + QLatin1String("/.config")));
    }
    // XDG_CONFIG_HOME is unset again when it was unset before, because an empty value is not the
    // same as no value.
    ~THomeFolder()
    {
        qputenv("HOME", FHome);
        if (FHadConfig)
            qputenv("XDG_CONFIG_HOME", FConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    // Makes the folder below the home folder; its path.
    QString MakeFolder(const QString &relative) const
    {
        // mkpath also creates every missing parent. For example, "Desktop/Project/Sources" makes
        // all three levels.
        const QString path = Path + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        return path;
    }
    // Names the desktop folder in the user-dirs file, as a desktop session
    // in another language does.
    void NameDesktop(const QString &relative) const
    {
        // QFile does not create folders, so .config must exist before the file can be opened.
        QDir().mkpath(Path + QLatin1String("/.config"));
        QFile file(Path + QLatin1String("/.config/user-dirs.dirs"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // For relative "Schreibtisch" this writes XDG_DESKTOP_DIR="$HOME/Schreibtisch". WriteOnly
        // truncates, so each call replaces the whole file.
        file.write("XDG_DESKTOP_DIR=\"$HOME/" + relative.toUtf8() + "\"\n");
    }

private:
    QTemporaryDir FTemp;
    QByteArray FHome, FConfig;
    bool FHadConfig;

public:
    // Declared after FTemp so that FTemp is built before Path's initializer reads it.
    const QString Path;
};

// What the dialog showed when it opened: the folder at the tree's root, the
// selected folder, and whether OK was enabled.
// Closes the window when the answer ends, also after a failed assertion in
// it, so that the dialog's loop always ends.
auto CloseAtEnd(QWidget *window)
{
    // The guard runs when the handler's scope ends, including the early return of a failed ASSERT.
    // The isVisible check skips a window that Cancel or OK already closed.
    return qScopeGuard([window] {
        if (window->isVisible())
            window->close();
    });
}

// Chosen holds what Execute returned, which is false after the Cancel that OpenAndCancel always
// clicks.
struct TOpened {
    QString Root, Selected;
    bool OKEnabled = false;
    bool Chosen = false;
};

TOpened OpenAndCancel(TBrowseFolderDialog &dialog)
{
    TOpened opened;
    // The answer is armed before Execute, because Execute does not return until the dialog is
    // closed.
    WhenModalArrives([&](QWidget *window) {
        const auto close = CloseAtEnd(window);
        auto *tree = Child<QTreeWidget>(window, "tvFolders");
        // EXPECT rather than ASSERT, so the values are still read and Cancel still clicked when
        // the count is wrong.
        EXPECT_EQ(tree->topLevelItemCount(), 1);
        opened.Root = PathOf(tree->topLevelItem(0));
        opened.Selected = PathOf(tree->currentItem());
        opened.OKEnabled = Child<QPushButton>(window, "btnOK")->isEnabled();
        Click(Child<QPushButton>(window, "btnCancel"));
    });
    opened.Chosen = dialog.Execute();
    return opened;
}

// Window is declared before Frame, so it exists when Frame is built with it as parent. Window also
// owns and deletes Frame.
struct TFrameWindow {
    QWidget Window;
    TFrameDirEditBrowse *Frame;
    TFrameWindow() : Frame(new TFrameDirEditBrowse(&Window))
    {
        Window.resize(400, 80);
        Frame->setGeometry(10, 10, 380, 60);
        Window.show();
        // Mouse events sent before the window is exposed may not reach it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window, EventuallyTimeoutMs));
    }
};

} // namespace

TEST(FolderBrowse, AChosenFolderLosesItsTrailingSlashAndTheRootStaysSlash)
{
    QTemporaryDir temp;
    // The space in "Folder A" checks that paths with spaces survive the round trip.
    const QString folder = QDir(temp.path()).canonicalPath() + QLatin1String("/Folder A");
    QDir().mkpath(folder + QLatin1String("/Below"));
    TFrameWindow window;
    // Set with a trailing slash, read back without it.
    window.Frame->SetDirectory(folder + QLatin1Char('/'));
    EXPECT_EQ(window.Frame->Directory(), folder);

    // A double click on the edit opens the dialog at the edit's folder.
    QString selected;
    bool okEnabled = false;
    WhenModalArrives([&](QWidget *dialog) {
        auto *tree = Child<QTreeWidget>(dialog, "tvFolders");
        selected = tree->currentItem() ? tree->currentItem()->data(0, Qt::UserRole).toString() : QString();
        okEnabled = Child<QPushButton>(dialog, "btnOK")->isEnabled();
        // Expanding the selected folder makes Below available to FindItem and to the click.
        tree->expandItem(tree->currentItem());
        ClickItem(tree, FindItem(tree, folder + QLatin1String("/Below")));
        Click(Child<QPushButton>(dialog, "btnOK"));
    });
    QTest::mouseDClick(window.Frame->EditDirectory, Qt::LeftButton);
    EXPECT_EQ(selected, folder);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(window.Frame->EditDirectory->text(), folder + QLatin1String("/Below"));

    // The file system's root, as the desktop holds it.
    WhenModalArrives([&](QWidget *dialog) {
        const auto close = CloseAtEnd(dialog);
        auto *tree = Child<QTreeWidget>(dialog, "tvFolders");
        // On failure the lambda returns before OK, and the guard closes the dialog so Click at 413
        // returns.
        ASSERT_NO_FATAL_FAILURE(ClickItem(tree, FindItem(tree, QStringLiteral("/"))));
        Click(Child<QPushButton>(dialog, "btnOK"));
    });
    Click(window.Frame->BtnDirBrowse);
    EXPECT_EQ(window.Frame->EditDirectory->text(), QStringLiteral("/"));
    EXPECT_EQ(window.Frame->Directory(), QStringLiteral("/"));
}

TEST(FolderBrowse, AStartFolderThatDoesNotExistOpensWithoutSelectionAndOKDisabled)
{
    QTemporaryDir temp;
    const QString existing = QDir(temp.path()).canonicalPath();
    const QString missing = existing + QLatin1String("/missing");
    TFrameWindow window;
    window.Frame->SetDirectory(missing);
    bool hadSelection = true;
    bool okAtStart = true;
    bool okAfterChoice = false;
    WhenModalArrives([&](QWidget *dialog) {
        auto *tree = Child<QTreeWidget>(dialog, "tvFolders");
        auto *ok = Child<QPushButton>(dialog, "btnOK");
        hadSelection = tree->currentItem() != nullptr;
        okAtStart = ok->isEnabled();
        // Choosing any existing folder, here the tree's root, enables OK.
        ClickItem(tree, tree->topLevelItem(0));
        okAfterChoice = ok->isEnabled();
        Click(Child<QPushButton>(dialog, "btnCancel"));
    });
    Click(window.Frame->BtnDirBrowse);
    EXPECT_FALSE(hadSelection);
    EXPECT_FALSE(okAtStart);
    EXPECT_TRUE(okAfterChoice);
    // Cancel leaves the missing folder in the edit unchanged.
    EXPECT_EQ(window.Frame->EditDirectory->text(), missing); // cancelled
}

TEST(FolderBrowse, NoDirectoryEmptiesTheEditAndASecondPressOpensNoSecondDialog)
{
    QTemporaryDir temp;
    TFrameWindow window;
    // AllowEmpty adds the btnNoDirectory button to the dialog, as the second half of this test
    // checks.
    window.Frame->AllowEmpty = true;
    window.Frame->SetDirectory(temp.path());
    int changes = 0;
    window.Frame->OnChange = [&](TFrameDirEditBrowse *) { ++changes; };
    bool secondDialog = false;
    WhenModalArrives([&](QWidget *dialog) {
        // The button pressed again while the dialog is open: a second
        // dialog would be answered here.
        QPointer<QTimer> second = WhenModalArrives([&](QWidget *other) {
            secondDialog = true;
            Click(Child<QPushButton>(other, "btnCancel"));
        });
        // click() acts on the button directly, not through the window system, so modality does not
        // block it. Only the frame itself can refuse to open another dialog.
        window.Frame->BtnDirBrowse->click();
        // Deleting the timer before it fires keeps this answer from handling the later dialog at
        // 476.
        delete second.data();
        Click(Child<QPushButton>(dialog, "btnNoDirectory"));
    });
    Click(window.Frame->BtnDirBrowse);
    EXPECT_FALSE(secondDialog);
    EXPECT_EQ(window.Frame->EditDirectory->text(), QString());
    // Emptying the edit fires OnChange exactly once.
    EXPECT_EQ(changes, 1);

    // Without AllowEmpty the dialog has no such button.
    window.Frame->AllowEmpty = false;
    bool offered = true;
    WhenModalArrives([&](QWidget *dialog) {
        // findChild returns null when no button has that name.
        offered = dialog->findChild<QPushButton *>(QStringLiteral("btnNoDirectory")) != nullptr;
        Click(Child<QPushButton>(dialog, "btnCancel"));
    });
    Click(window.Frame->BtnDirBrowse);
    EXPECT_FALSE(offered);
}

TEST(FolderBrowse, TheTreeStartsAtTheDesktopWhereverTheStartFolderLies)
{
    // The home folder has a Desktop folder but no user-dirs file.
    THomeFolder home;
    const QString desktop = home.MakeFolder(QStringLiteral("Desktop"));
    const QString project = home.MakeFolder(QStringLiteral("Desktop/Project/Sources"));
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).canonicalPath();
    {
        SCOPED_TRACE("no start folder");
        TBrowseFolderDialog dialog;
        // DesktopRoot is on unless cleared.
        EXPECT_TRUE(dialog.DesktopRoot);
        const TOpened opened = OpenAndCancel(dialog);
        EXPECT_EQ(opened.Root, desktop);
        EXPECT_EQ(opened.Selected, QString());
        EXPECT_FALSE(opened.Chosen);
    }
    {
        SCOPED_TRACE("a start folder on the desktop");
        TBrowseFolderDialog dialog;
        // The trailing slash is dropped in the selection, which equals project.
        dialog.FolderName = project + QLatin1Char('/');
        const TOpened opened = OpenAndCancel(dialog);
        EXPECT_EQ(opened.Root, desktop);
        EXPECT_EQ(opened.Selected, project);
        EXPECT_TRUE(opened.OKEnabled);
    }
    {
        SCOPED_TRACE("a start folder elsewhere");
        TBrowseFolderDialog dialog;
        // A folder outside the desktop is still selected under the desktop root, since the tree
        // also reaches the whole file system.
        dialog.FolderName = outside;
        const TOpened opened = OpenAndCancel(dialog);
        EXPECT_EQ(opened.Root, desktop);
        EXPECT_EQ(opened.Selected, outside);
    }
    {
        SCOPED_TRACE("DesktopRoot cleared");
        TBrowseFolderDialog dialog;
        dialog.DesktopRoot = false;
        dialog.FolderName = project;
        const TOpened opened = OpenAndCancel(dialog);
        // With DesktopRoot cleared, the tree's root is the file system's root.
        EXPECT_EQ(opened.Root, QStringLiteral("/"));
        EXPECT_EQ(opened.Selected, project);
    }
    {
        SCOPED_TRACE("the chosen desktop folder");
        TBrowseFolderDialog dialog;
        WhenModalArrives([&](QWidget *window) {
            const auto close = CloseAtEnd(window);
            auto *tree = Child<QTreeWidget>(window, "tvFolders");
            // Choosing the root item itself returns the desktop path.
            ClickItem(tree, tree->topLevelItem(0));
            Click(Child<QPushButton>(window, "btnOK"));
        });
        EXPECT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.FolderName, desktop);
    }
}

// A folder edit that allows empty and was left empty: the dialog opens at the
// desktop, from which the home folder and every folder of the file system are
// reached with the mouse.
TEST(FolderBrowse, FromAnEmptyFolderTheHomeFolderAndTheWholeFileSystemAreReached)
{
    THomeFolder home;
    const QString desktop = home.MakeFolder(QStringLiteral("Desktop"));
    home.MakeFolder(QStringLiteral("Desktop/Project"));
    QTemporaryDir elsewhere;
    // The name with a space lies outside the home folder, so it can only be reached through "/".
    const QString target = QDir(elsewhere.path()).canonicalPath() + QLatin1String("/Target Folder");
    ASSERT_TRUE(QDir().mkpath(target));
    TFrameWindow window;
    window.Frame->AllowEmpty = true;
    window.Frame->SetDirectory(QString());

    QString root, rootName, selected;
    bool rootOpen = false;
    WhenModalArrives([&](QWidget *dialog) {
        const auto close = CloseAtEnd(dialog);
        auto *tree = Child<QTreeWidget>(dialog, "tvFolders");
        // On failure the lambda returns early, and the guard closes the dialog.
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *top = tree->topLevelItem(0);
        root = PathOf(top);
        rootName = top->text(0);
        rootOpen = top->isExpanded();
        selected = PathOf(tree->currentItem());
        // Down from the file system, folder by folder.
        QString path;
        // Each ancestor is opened before its child is searched. For a target /a/b/Target Folder,
        // the loop opens "/", "/a" and "/a/b", and the click at 568 picks the target itself.
        for (const QString &name : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            ASSERT_NO_FATAL_FAILURE(OpenItem(tree, FindItem(tree, path.isEmpty() ? QStringLiteral("/") : path)));
            path += QLatin1Char('/') + name;
        }
        ASSERT_NO_FATAL_FAILURE(ClickItem(tree, FindItem(tree, target)));
        Click(Child<QPushButton>(dialog, "btnOK"));
    });
    Click(window.Frame->BtnDirBrowse);
    EXPECT_EQ(root, desktop);
    // The root item is labelled Desktop, not with its full path.
    EXPECT_EQ(rootName, QStringLiteral("Desktop"));
    EXPECT_TRUE(rootOpen);
    EXPECT_EQ(selected, QString());
    EXPECT_EQ(window.Frame->EditDirectory->text(), target);

    // Emptied again, so the second dialog also opens with nothing selected.
    window.Frame->SetDirectory(QString());
    QString homeName;
    WhenModalArrives([&](QWidget *dialog) {
        const auto close = CloseAtEnd(dialog);
        auto *tree = Child<QTreeWidget>(dialog, "tvFolders");
        // The home folder's item is found without opening any item first.
        QTreeWidgetItem *homeItem = FindItem(tree, home.Path);
        ASSERT_TRUE(homeItem);
        homeName = homeItem->text(0);
        ASSERT_NO_FATAL_FAILURE(ClickItem(tree, homeItem));
        Click(Child<QPushButton>(dialog, "btnOK"));
    });
    Click(window.Frame->BtnDirBrowse);
    // The home folder is labelled "Home", not with its folder name.
    EXPECT_EQ(homeName, QStringLiteral("Home"));
    EXPECT_EQ(window.Frame->EditDirectory->text(), home.Path);
}

TEST(FolderBrowse, TheDesktopIsTheFolderTheUserDirsNameOrElseTheHomeFolder)
{
    THomeFolder home;
    const QString inHome = home.MakeFolder(QStringLiteral("Documents"));
    {
        SCOPED_TRACE("no desktop folder");
        TBrowseFolderDialog dialog;
        dialog.FolderName = inHome;
        const TOpened opened = OpenAndCancel(dialog);
        // Without a user-dirs file or a Desktop folder, the home folder itself is the root.
        EXPECT_EQ(opened.Root, home.Path);
        EXPECT_EQ(opened.Selected, inHome);
    }
    {
        SCOPED_TRACE("a desktop of another name");
        const QString desktop = home.MakeFolder(QStringLiteral("Schreibtisch"));
        // A Desktop folder exists too, but the folder named in user-dirs wins.
        home.MakeFolder(QStringLiteral("Desktop"));
        ASSERT_NO_FATAL_FAILURE(home.NameDesktop(QStringLiteral("Schreibtisch")));
        TBrowseFolderDialog dialog;
        const TOpened opened = OpenAndCancel(dialog);
        EXPECT_EQ(opened.Root, desktop);
        // A folder of the home folder beside the desktop shows there too.
        dialog.FolderName = inHome;
        const TOpened beside = OpenAndCancel(dialog);
        EXPECT_EQ(beside.Root, desktop);
        EXPECT_EQ(beside.Selected, inHome);
    }
}

TEST(FolderBrowse, WithAHelpContextTheHelpButtonAndF1AskForHelp)
{
    QTemporaryDir temp;
    QList<int> applicationAsked;
    // SetApplicationHelp returns the routine it replaces. The guard puts that routine back at the
    // test's end, even after a failed assertion.
    const THelpRoutine before = SetApplicationHelp([&](int context) { applicationAsked << context; });
    auto restore = qScopeGuard([&] { SetApplicationHelp(before); });
    {
        SCOPED_TRACE("no help context");
        TBrowseFolderDialog dialog;
        dialog.FolderName = temp.path();
        bool hasHelp = true;
        WhenModalArrives([&](QWidget *window) {
            const auto close = CloseAtEnd(window);
            hasHelp = window->findChild<QPushButton *>(QStringLiteral("btnHelp")) != nullptr;
            // F1 without a context asks for nothing.
            QTest::keyClick(Child<QTreeWidget>(window, "tvFolders"), Qt::Key_F1);
            Click(Child<QPushButton>(window, "btnCancel"));
        });
        dialog.Execute();
        EXPECT_FALSE(hasHelp);
        EXPECT_TRUE(applicationAsked.isEmpty());
    }
    {
        SCOPED_TRACE("the application's help");
        TBrowseFolderDialog dialog;
        dialog.HelpContext = 1207;
        QString caption;
        bool besideOK = false, stillOpen = false;
        WhenModalArrives([&](QWidget *window) {
            const auto close = CloseAtEnd(window);
            QPushButton *help = Child<QPushButton>(window, "btnHelp");
            QPushButton *ok = Child<QPushButton>(window, "btnOK");
            ASSERT_TRUE(help && ok);
            caption = help->text();
            // The Help button sits left of OK on the same row.
            besideOK = help->geometry().right() < ok->geometry().left() && help->y() == ok->y();
            Click(help);
            QTest::keyClick(Child<QTreeWidget>(window, "tvFolders"), Qt::Key_F1);
            // Asking for help leaves the dialog open.
            stillOpen = window->isVisible();
            Click(Child<QPushButton>(window, "btnCancel"));
        });
        EXPECT_FALSE(dialog.Execute());
        EXPECT_EQ(caption, QStringLiteral("&Help"));
        EXPECT_TRUE(besideOK);
        EXPECT_TRUE(stillOpen);
        // The button and F1 each ask once with the dialog's context.
        EXPECT_EQ(applicationAsked, (QList<int>{1207, 1207}));
    }
    {
        SCOPED_TRACE("the dialog's own help");
        applicationAsked.clear();
        TBrowseFolderDialog dialog;
        dialog.HelpContext = 12;
        QList<int> dialogAsked;
        // With OnHelp set, only the dialog's handler is asked, and the application's routine is
        // not.
        dialog.OnHelp = [&](TBrowseFolderDialog *sender, int context) {
            EXPECT_EQ(sender, &dialog);
            dialogAsked << context;
        };
        WhenModalArrives([&](QWidget *window) {
            const auto close = CloseAtEnd(window);
            Click(Child<QPushButton>(window, "btnHelp"));
            Click(Child<QPushButton>(window, "btnCancel"));
        });
        dialog.Execute();
        EXPECT_EQ(dialogAsked, QList<int>{12});
        EXPECT_TRUE(applicationAsked.isEmpty());
    }
    {
        SCOPED_TRACE("no help routine at all");
        // With no routine at all, Help and F1 do nothing that stops the dialog: OK still returns
        // the folder.
        SetApplicationHelp(nullptr);
        TBrowseFolderDialog dialog;
        dialog.HelpContext = 5;
        dialog.FolderName = temp.path();
        QString chosen;
        WhenModalArrives([&](QWidget *window) {
            const auto close = CloseAtEnd(window);
            Click(Child<QPushButton>(window, "btnHelp"));
            QTest::keyClick(window, Qt::Key_F1);
            Click(Child<QPushButton>(window, "btnOK"));
        });
        EXPECT_TRUE(dialog.Execute());
        // The chosen folder comes back cleaned of redundant separators, but its links are not
        // resolved.
        EXPECT_EQ(dialog.FolderName, QDir::cleanPath(temp.path()));
    }
}

TEST(FolderBrowse, ComputersCannotBeBrowsedAndExecuteSaysWhy)
{
    TBrowseFolderDialog dialog;
    dialog.BrowseKind = TBrowseFolderDialog::bkComputers;
    dialog.FolderName = QStringLiteral("/tmp");
    QString message;
    bool folderTree = true;
    WhenModalArrives([&](QWidget *window) {
        // Only a message box is expected, which qobject_cast tells apart from the folder dialog.
        if (auto *box = qobject_cast<QMessageBox *>(window))
            message = box->text();
        folderTree = window->findChild<QTreeWidget *>() != nullptr;
        window->close();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(message.contains(QLatin1String("Computers cannot be browsed"))) << message.toStdString();
    EXPECT_FALSE(folderTree);
    // Execute fails without touching FolderName.
    EXPECT_EQ(dialog.FolderName, QStringLiteral("/tmp"));
}
