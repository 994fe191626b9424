// The control in form files: the Qt Designer plugin lets QUiLoader make a
// TnvQueryBuilder from a .ui file with its published properties, and a form
// written back by QFormBuilder keeps them.
#include "builder/controls/LinkPainters.h"
#include "builder/controls/QueryBuilder.h"
#include "builder/model/ErrorReport.h"
#include "sqlmodel/metadata/MetadataContainer.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFormBuilder>
#include <QMetaProperty>
#include <QPixmap>
#include <QPluginLoader>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUiLoader>
#include <algorithm>
#include <iterator>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <gtest/gtest.h>
#include <memory>

using namespace nvqb;

namespace {

// Every property the control publishes to a designer, in two groups: its own options, and the
// values of its option objects, named Object_Value. The round-trip test compares each of them, and
// the property test requires every underscore property of the control to be listed here.
const char *const PublishedProperties[] = {
    "WorkOffline",     "CanReorderDatasources", "SnapToGrid",         "GridSize",
    "UnionNavBarPos",  "ColumnsPaneVisible",    "QuoteAllIdentifiers", "ObjectPrefixSkipping",
    "BorderWidth",     "BorderStyle",           "BorderColor",        "SplitterHeight",
    "TreeSplitterWidth", "LinkPainterClassName", "TableColor",        "TableFont",
    "BkImagePos",      "BkImageDarkness",       "BkColor",            "TabHotTrack",
    "TabStyle",        "DefColumnsPaneHeight",  "ColumnWidthExpression", "UseTableIcons",
    "DefaultTableWidth", "MaxTableHeight",      "Metadata",
    // The option objects' values.
    "LinkPainter_MarkColor", "LinkPainter_MarkColorFocused", "LinkPainter_LinkColor",
    "AddObjectFormOptions_ListViewStyle", "AddObjectFormOptions_Position",
    "AddObjectFormOptions_Constraints_MinHeight", "AddObjectFormOptions_Constraints_MinWidth",
    "AddObjectFormOptions_Width", "AddObjectFormOptions_Height", "AddObjectFormOptions_TablesVisible",
    "AddObjectFormOptions_ViewsVisible", "AddObjectFormOptions_ProceduresVisible",
    "AddObjectFormOptions_SynonymsVisible", "TreeOptions_TreeVisible", "TreeOptions_TreeWidth",
    "TreeOptions_UnionsNodeText", "TreeOptions_ShowFields", "TreeOptions_FieldsNodeText", "TreeOptions_ShowFrom",
    "TreeOptions_FromNodeText", "TreeOptions_ExpandQueryNodes", "TreeOptions_ExpandUnionsNodes",
    "TreeOptions_ExpandFieldsNodes", "TreeOptions_ExpandFromNodes", "TreeOptionsMetadata_TreeVisible",
    "TreeOptionsMetadata_TreeWidth", "TreeOptionsMetadata_ShowUserTables", "TreeOptionsMetadata_ShowUserViews",
    "TreeOptionsMetadata_ShowUserProcedures", "TreeOptionsMetadata_ShowUserSynonyms",
    "TreeOptionsMetadata_ShowSystemTables", "TreeOptionsMetadata_ShowSystemViews",
    "TreeOptionsMetadata_ShowSystemProcedures", "TreeOptionsMetadata_ShowSystemSynonyms",
    "TreeOptionsMetadata_GroupingType", "TreeOptionsMetadata_SortingType"};

// Writes a form as Qt Designer does: a widget that its plugin makes is no
// container, so the control's own children are not part of the form; only
// properties that a designer shows and a form stores are written; and an
// enumerated property is written by name (QFormBuilder does so only for a
// value that comes as an integer, where Qt 6 gives it the enumeration's type).
class TFormWriter : public QFormBuilder {
protected:
    // The control's own children are left out by turning recursion off for it alone; other widgets
    // in the form still get their children written.
    DomWidget *createDom(QWidget *widget, DomWidget *parent, bool recursive) override
    {
        return QFormBuilder::createDom(widget, parent, recursive && !qobject_cast<TnvQueryBuilder *>(widget));
    }
    // A property the meta-object knows is written only when it is both stored and designable, so
    // properties such as SQL stay out of the form; names it does not know go to the base check.
    bool checkProperty(QObject *object, const QString &name) const override
    {
        const QMetaObject *meta = object->metaObject();
        const int index = meta->indexOfProperty(name.toLatin1());
        if (index >= 0 && (!meta->property(index).isStored() || !meta->property(index).isDesignable()))
            return false;
        return QFormBuilder::checkProperty(object, name);
    }
    // A non-flag enumeration is passed on as a plain int, which the base class then writes by
    // enumerator name; flags and all other values pass through unchanged.
    DomProperty *createProperty(QObject *object, const QString &name, const QVariant &value) override
    {
        const QMetaObject *meta = object->metaObject();
        const int index = meta->indexOfProperty(name.toLatin1());
        if (index >= 0 && meta->property(index).isEnumType() && !meta->property(index).isFlagType())
            return QFormBuilder::createProperty(object, name, QVariant(value.toInt()));
        return QFormBuilder::createProperty(object, name, value);
    }
};

// Fixture: a QUiLoader that sees only this build's plugin, and an error handler that collects the
// control's reports in errors.
class DesignerPluginTest : public ::testing::Test {
protected:
    QUiLoader loader;
    QStringList errors;
    // The handler in force before each test; TearDown puts it back so the collecting lambda, which
    // captures this, does not outlive the fixture.
    TnvErrorHandler previousHandler;

    void SetUp() override
    {
        // Only the plugin of this build, not one installed on the machine.
        loader.clearPluginPaths();
        loader.addPluginPath(QStringLiteral(NVQB_DESIGNER_PLUGIN_DIR));
        previousHandler = SetErrorHandler([this](const QString &message) { errors << message; });
    }
    void TearDown() override { SetErrorHandler(previousHandler); }

    // Loads a form from device, and the caller owns the top-level widget. A failed load records
    // the loader's message but returns null instead of stopping the test, so callers assert on
    // what Control finds.
    std::unique_ptr<QWidget> Load(QIODevice *device)
    {
        std::unique_ptr<QWidget> form(loader.load(device));
        EXPECT_TRUE(form) << loader.errorString().toStdString();
        return form;
    }
    std::unique_ptr<QWidget> LoadFile(const QString &name)
    {
        // The test directory comes from a build macro and is joined to the name by string literal
        // concatenation.
        QFile file(QStringLiteral(NVQB_DESIGNER_TEST_DIR "/") + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return Load(&file);
    }
    // Finds the control by its object name queryBuilder; a null form gives null.
    static TnvQueryBuilder *Control(QWidget *form)
    {
        return form ? form->findChild<TnvQueryBuilder *>(QStringLiteral("queryBuilder")) : nullptr;
    }
};

TEST_F(DesignerPluginTest, PluginOffersTheControlUnderItsClassName)
{
    // The loader lists the control under its full class name, with its namespace.
    ASSERT_TRUE(loader.availableWidgets().contains(QStringLiteral("nvqb::TnvQueryBuilder")));

    // The plugin file is also loaded directly, to reach its widget interface.
    QPluginLoader plugin(QStringLiteral(NVQB_DESIGNER_PLUGIN_FILE));
    auto *entry = qobject_cast<QDesignerCustomWidgetInterface *>(plugin.instance());
    ASSERT_NE(entry, nullptr) << plugin.errorString().toStdString();
    // The control is not a container, which matches TFormWriter writing no children for it.
    EXPECT_FALSE(entry->isContainer());
    // uic writes this include for the form; the installed package's include
    // folder resolves it.
    EXPECT_EQ(entry->includeFile(), QStringLiteral("nvQueryBuilder/builder/controls/QueryBuilder.h"));
    std::unique_ptr<QWidget> made(entry->createWidget(nullptr));
    ASSERT_NE(qobject_cast<TnvQueryBuilder *>(made.get()), nullptr);
    // The plugin's name must be the class name the meta-object gives, since a form refers to the
    // class by that name.
    EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()), entry->name());

    // The widget box entry is a form of its own, which makes the control.
    QByteArray dom = entry->domXml().toUtf8();
    QBuffer buffer(&dom);
    std::unique_ptr<QWidget> fromBox = Load(&buffer);
    EXPECT_NE(qobject_cast<TnvQueryBuilder *>(fromBox.get()), nullptr);
}

TEST_F(DesignerPluginTest, FormFileSetsThePublishedProperties)
{
    // The form file sets each published property, and the checks below read them back.
    std::unique_ptr<QWidget> form = LoadFile(QStringLiteral("QueryBuilderForm.ui"));
    TnvQueryBuilder *qb = Control(form.get());
    ASSERT_NE(qb, nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    EXPECT_TRUE(qb->WorkOffline());
    EXPECT_FALSE(qb->CanReorderDatasources());
    EXPECT_FALSE(qb->SnapToGrid());
    EXPECT_EQ(qb->GridSize(), 8);
    EXPECT_EQ(qb->UnionNavBarPos(), unbBottomLeft);
    EXPECT_FALSE(qb->ColumnsPaneVisible());
    EXPECT_TRUE(qb->QuoteAllIdentifiers());
    EXPECT_EQ(qb->ObjectPrefixSkipping(), opsSkipNone);
    EXPECT_EQ(qb->BorderWidth(), 2);
    EXPECT_EQ(qb->BorderStyle(), qbbsUltraFlat);
    EXPECT_EQ(qb->BorderColor(), QColor(200, 30, 40));
    EXPECT_EQ(qb->SplitterHeight(), 5);
    EXPECT_EQ(qb->TreeSplitterWidth(), 6);
    EXPECT_EQ(qb->LinkPainterClassName(), QStringLiteral("TnvQueryBuilderLinkPainterSimple"));
    EXPECT_EQ(qb->TableColor(), QColor(255, 250, 205));
    EXPECT_EQ(qb->TableFont().pointSize(), 11);
    EXPECT_TRUE(qb->TableFont().bold());
    EXPECT_EQ(qb->BkImagePos(), bkipTile);
    EXPECT_EQ(qb->BkImageDarkness(), bgidDark);
    EXPECT_EQ(qb->BkColor(), QColor(10, 20, 30));
    EXPECT_TRUE(qb->TabHotTrack());
    EXPECT_EQ(qb->TabStyle(), tsFlatButtons);
    EXPECT_EQ(qb->DefColumnsPaneHeight(), 120);
    EXPECT_EQ(qb->ColumnWidthExpression(), 150);
    EXPECT_FALSE(qb->UseTableIcons());
    EXPECT_EQ(qb->DefaultTableWidth(), 120);
    EXPECT_EQ(qb->MaxTableHeight(), 200);
    // The option objects' values reach the objects; the painter's come after
    // its class, which makes a new painter, and stay with it.
    const auto *painter = dynamic_cast<const TnvQueryBuilderLinkPainterSimple *>(qb->LinkPainter());
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(painter->MarkColor(), QColor(1, 2, 3));
    EXPECT_EQ(painter->MarkColorFocused(), QColor(4, 5, 6));
    EXPECT_EQ(painter->LinkColor(), QColor(7, 8, 9));
    const TnvAddObjectFormOptions *addObject = qb->AddObjectFormOptions();
    EXPECT_EQ(addObject->ListViewStyle(), vsReport);
    EXPECT_EQ(addObject->Position(), poScreenCenter);
    EXPECT_EQ(addObject->Constraints()->MinHeight(), 300);
    EXPECT_EQ(addObject->Constraints()->MinWidth(), 250);
    EXPECT_EQ(addObject->Width(), 500);
    EXPECT_EQ(addObject->Height(), 400);
    EXPECT_FALSE(addObject->TablesVisible());
    EXPECT_TRUE(addObject->ViewsVisible());
    EXPECT_TRUE(addObject->ProceduresVisible());
    EXPECT_FALSE(addObject->SynonymsVisible());
    const TnvTreeOptions *tree = qb->TreeOptions();
    EXPECT_FALSE(tree->TreeVisible());
    EXPECT_EQ(tree->TreeWidth(), 180);
    EXPECT_EQ(tree->UnionsNodeText(), QStringLiteral("Unions"));
    EXPECT_FALSE(tree->ShowFields());
    EXPECT_EQ(tree->FieldsNodeText(), QStringLiteral("Columns"));
    EXPECT_FALSE(tree->ShowFrom());
    EXPECT_EQ(tree->FromNodeText(), QStringLiteral("Sources"));
    EXPECT_FALSE(tree->ExpandQueryNodes());
    EXPECT_TRUE(tree->ExpandUnionsNodes());
    EXPECT_TRUE(tree->ExpandFieldsNodes());
    EXPECT_FALSE(tree->ExpandFromNodes());
    const TnvMetadataTreeOptions *metadataTree = qb->TreeOptionsMetadata();
    EXPECT_FALSE(metadataTree->TreeVisible());
    EXPECT_EQ(metadataTree->TreeWidth(), 210);
    EXPECT_TRUE(metadataTree->ShowUserTables());
    EXPECT_FALSE(metadataTree->ShowUserViews());
    EXPECT_TRUE(metadataTree->ShowSystemTables());
    EXPECT_FALSE(metadataTree->ShowSystemViews());
    EXPECT_TRUE(metadataTree->ShowSystemSynonyms());
    EXPECT_EQ(metadataTree->GroupingType(), ogtTypeDatabaseSchema);
    EXPECT_EQ(metadataTree->SortingType(), ostSchemaTypeName);
    // Each is a property of the control's own, which a designer edits.
    const QMetaObject *own = qb->metaObject();
    // Starting at propertyOffset, only the control's own properties are seen; those with '_' stand
    // for option-object values and must be writable, designable, stored and listed in
    // PublishedProperties.
    for (int i = own->propertyOffset(); i < own->propertyCount(); ++i) {
        const QMetaProperty property = own->property(i);
        if (QByteArray(property.name()).contains('_')) {
            SCOPED_TRACE(property.name());
            EXPECT_TRUE(property.isWritable());
            EXPECT_TRUE(property.isDesignable());
            EXPECT_TRUE(property.isStored());
            EXPECT_TRUE(std::find_if(std::begin(PublishedProperties), std::end(PublishedProperties),
                                     [&](const char *name) { return qstrcmp(name, property.name()) == 0; }) !=
                        std::end(PublishedProperties));
        }
    }

    // No syntax provider yet: the container holds the table as read.
    EXPECT_TRUE(qb->IsMetadataStored());
    ASSERT_EQ(qb->MetadataContainer()->Count(), 1);
    // The stored metadata is given back as XML that names the one table.
    EXPECT_TRUE(qb->GetMetadataXML().contains(u"name=\"Orders\"")) << qb->GetMetadataXML().toStdString();

    // A designer offers the enumerated options by name.
    const QMetaObject *meta = qb->metaObject();
    const QMetaProperty tabStyle = meta->property(meta->indexOfProperty("TabStyle"));
    ASSERT_TRUE(tabStyle.isEnumType());
    // valueToKey turns the enum value into the name a designer shows.
    EXPECT_STREQ(tabStyle.enumerator().valueToKey(tsButtons), "tsButtons");
    // The SQL belongs to the running host, not to the form.
    const QMetaProperty sql = meta->property(meta->indexOfProperty("SQL"));
    // SQL is neither stored nor designable, so TFormWriter's checkProperty keeps it out of a
    // written form.
    EXPECT_FALSE(sql.isStored());
    EXPECT_FALSE(sql.isDesignable());
}

TEST_F(DesignerPluginTest, FormWrittenBackKeepsThePublishedProperties)
{
    std::unique_ptr<QWidget> form = LoadFile(QStringLiteral("QueryBuilderForm.ui"));
    TnvQueryBuilder *qb = Control(form.get());
    ASSERT_NE(qb, nullptr);

    // The loaded form is written back with TFormWriter into a memory buffer.
    TFormWriter writer;
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    writer.save(&saved, form.get());
    const QByteArray text = saved.data();
    // Enumerated options are stored by name.
    EXPECT_TRUE(text.contains("unbBottomLeft")) << text.toStdString();
    EXPECT_TRUE(text.contains("tsFlatButtons"));
    EXPECT_TRUE(text.contains("ogtTypeDatabaseSchema"));
    EXPECT_TRUE(text.contains("poScreenCenter"));

    // The text is read back by the same loader, and every published property of the copy must
    // equal the original's when compared as QVariants.
    QBuffer reread;
    reread.setData(text);
    reread.open(QIODevice::ReadOnly);
    std::unique_ptr<QWidget> again = Load(&reread);
    TnvQueryBuilder *copy = Control(again.get());
    ASSERT_NE(copy, nullptr) << text.toStdString();
    for (const char *name : PublishedProperties)
        EXPECT_EQ(copy->property(name), qb->property(name)) << name;
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A form writer may store the painter's colours before the painter's class
// (QFormBuilder writes in no fixed order): the new painter keeps them.
TEST_F(DesignerPluginTest, PainterColoursStayWhateverTheOrderOfTheForm)
{
    QFile file(QStringLiteral(NVQB_DESIGNER_TEST_DIR "/QueryBuilderForm.ui"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    const QByteArray painterClass =
        "<property name=\"LinkPainterClassName\"><string>TnvQueryBuilderLinkPainterSimple</string></property>";
    const QByteArray lastColour = "<property name=\"LinkPainter_LinkColor\">";
    ASSERT_TRUE(text.contains(painterClass));
    ASSERT_TRUE(text.contains(lastColour));
    // The class property is removed first and the positions are found afterwards, so the insertion
    // point is measured in the text as it then stands.
    text.replace(painterClass, "");
    // The end of the LinkColor property is the first closing tag after its start plus the 11
    // characters of '</property>': for a closing tag at 1060, the class goes in at 1071.
    const qsizetype colourEnd = text.indexOf("</property>", text.indexOf(lastColour)) + qsizetype(strlen("</property>"));
    text.insert(colourEnd, painterClass);
    QBuffer buffer(&text);
    std::unique_ptr<QWidget> form = Load(&buffer);
    TnvQueryBuilder *qb = Control(form.get());
    ASSERT_NE(qb, nullptr);
    const auto *painter = dynamic_cast<const TnvQueryBuilderLinkPainterSimple *>(qb->LinkPainter());
    ASSERT_NE(painter, nullptr);
    // Colours read before the class still hold on the painter that the class then made.
    EXPECT_EQ(painter->MarkColor(), QColor(1, 2, 3));
    EXPECT_EQ(painter->MarkColorFocused(), QColor(4, 5, 6));
    EXPECT_EQ(painter->LinkColor(), QColor(7, 8, 9));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(DesignerPluginTest, PropertyErrorsInAFormAreShownAndTheFormLoads)
{
    QFile file(QStringLiteral(NVQB_DESIGNER_TEST_DIR "/QueryBuilderForm.ui"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    const QByteArray control = "<widget class=\"nvqb::TnvQueryBuilder\" name=\"queryBuilder\">";
    ASSERT_TRUE(original.contains(control));

    // Each case adds one bad property and gives text that its single error must contain.
    struct TCase {
        const char *Name;
        QByteArray Property; // the control's first property
        const char *Error;
    };
    const TCase cases[] = {
        {"unreadable metadata", "<property name=\"Metadata\"><string>&lt;metadata&gt;&lt;table&gt;</string></property>",
         "Error parsing XML"},
        // The form gives no syntax provider: a host sets one in code.
        {"SQL without a syntax provider", "<property name=\"SQL\"><string>select 1</string></property>",
         "Syntax provider is not specified"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        errors.clear();
        QByteArray text = original;
        // Inserting right after the widget's opening tag makes the bad property the control's
        // first, so the rest of the form follows it.
        text.replace(control, control + c.Property);
        QBuffer buffer(&text);

        // The loader is the host's code: what the control raises must not
        // cross it.
        std::unique_ptr<QWidget> form;
        // Load must not throw; the control reports its error through the handler instead.
        EXPECT_NO_THROW(form = Load(&buffer));
        TnvQueryBuilder *qb = Control(form.get());
        ASSERT_NE(qb, nullptr);
        ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
        EXPECT_TRUE(errors[0].contains(QLatin1String(c.Error))) << errors[0].toStdString();
        // The properties after it are still read.
        EXPECT_EQ(qb->MaxTableHeight(), 200);
    }
}

// The background picture is a pixmap, as Qt Designer edits one: a form file
// names it by its file, and the control draws that image.
TEST_F(DesignerPluginTest, TheBackgroundPictureComesFromAFileTheFormNames)
{
    // Checked on the static meta-object, without making a control.
    const QMetaObject *meta = &TnvQueryBuilder::staticMetaObject;
    const QMetaProperty property = meta->property(meta->indexOfProperty("BkImage"));
    ASSERT_TRUE(property.isValid());
    EXPECT_EQ(property.typeId(), QMetaType::QPixmap);
    EXPECT_TRUE(property.isDesignable());
    EXPECT_TRUE(property.isWritable());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(250, 10, 20));
    const QString file = dir.filePath(QStringLiteral("background.png"));
    ASSERT_TRUE(image.save(file));
    QFile form(QStringLiteral(NVQB_DESIGNER_TEST_DIR "/QueryBuilderForm.ui"));
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    QByteArray text = form.readAll();
    const QByteArray control = "<widget class=\"nvqb::TnvQueryBuilder\" name=\"queryBuilder\">";
    ASSERT_TRUE(text.contains(control));
    // The pixmap element holds the file's path as UTF-8, the way a form file names an image.
    text.replace(control, control + "<property name=\"BkImage\"><pixmap>" + file.toUtf8() + "</pixmap></property>");
    QBuffer buffer(&text);
    std::unique_ptr<QWidget> loaded = Load(&buffer);
    TnvQueryBuilder *qb = Control(loaded.get());
    ASSERT_NE(qb, nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The property's pixmap reaches BkImage as an image of the same size and colour.
    ASSERT_EQ(qb->BkImage().size(), QSize(40, 30));
    EXPECT_EQ(qb->BkImage().pixelColor(5, 5), QColor(250, 10, 20));
    // Callers of the image keep their accessors.
    qb->SetBkImage(QImage());
    EXPECT_TRUE(qb->property("BkImage").value<QPixmap>().isNull());
}

// What a property editor lets a user type: a negative size is stored as 0,
// and never reaches the widgets.
TEST_F(DesignerPluginTest, NegativeSizesAreStoredAsZero)
{
    // Static, because the message handler is a captureless lambda turned into a function pointer
    // and can reach no local variable.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        warnings << message;
    });
    {
        // Put back however the block ends, after the form is gone.
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        std::unique_ptr<QWidget> form = LoadFile(QStringLiteral("QueryBuilderForm.ui"));
        TnvQueryBuilder *qb = Control(form.get());
        ASSERT_NE(qb, nullptr);
        // The columns pane is made visible so its height applies to a shown widget.
        qb->SetColumnsPaneVisible(true);
        // Showing the form gives every size a laid-out widget to reach.
        form->show();
        for (const char *name : {"BorderWidth", "SplitterHeight", "TreeSplitterWidth", "ColumnWidthExpression",
                                 "DefaultTableWidth", "GridSize", "MaxTableHeight", "DefColumnsPaneHeight",
                                 "TreeOptions_TreeWidth", "TreeOptionsMetadata_TreeWidth", "AddObjectFormOptions_Width",
                                 "AddObjectFormOptions_Height", "AddObjectFormOptions_Constraints_MinHeight",
                                 "AddObjectFormOptions_Constraints_MinWidth"}) {
            SCOPED_TRACE(name);
            // Each -7 is accepted by setProperty, and the property reads back as 0.
            EXPECT_TRUE(qb->setProperty(name, -7));
            EXPECT_EQ(qb->property(name).toInt(), 0);
        }
        // Events run so layouts apply the sizes before the old handler is put back.
        QApplication::processEvents();
    }
    // 'egative' matches warnings containing either 'Negative' or 'negative'.
    for (const QString &warning : warnings)
        EXPECT_FALSE(warning.contains(QLatin1String("egative"))) << warning.toStdString();
}

} // namespace
