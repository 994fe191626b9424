// Data sources: names and captions, check marks, aliases, kinds, menus, box
// bounds, layout elements and derived tables.
#include "JoinTestSupport.h"
#include "builder/model/MenuItemData.h"
#include "builder/model/Query.h"
#include "builder/model/SelectItem.h"
#include "builder/model/SelectList.h"
#include "builder/model/UnionSubQuery.h"
#include "classlib/Exceptions.h"
#include "sqlmodel/metadata/MetadataContainer.h"
#include "sqlmodel/metadata/MetadataFields.h"
#include "sqlmodel/sql/SQLFromClause.h"

#include <QDomDocument>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace nvqb::test {

TEST_F(JoinTest, BoxNamesAndCaptionsFollowAliasAndCheckedFields)
{
    // The controls are made before loading, so each source gets a fake box for BoxOf.
    qb->CreateControls();
    Load(QStringLiteral("SELECT c.*, c.Name, c.City FROM dbo.Customers c"));
    TnvDatasource *customers = Source(QStringLiteral("c"));
    // An aliased source is named by its alias followed by the object's full name in brackets;
    // without an alias (below) the bare name is followed by its schema.
    EXPECT_SQL(customers->GetDataSourceName(), "c (dbo.Customers)");
    // The select list refreshes the check marks after each of its changes.
    From()->UpdateChecks();
    // The prefix counts the checked fields and adds a star when the all-fields row is output: c.*,
    // Name and City give "(*2)", a.* alone gives "(*)", one field gives "(1)", and none gives no
    // prefix.
    EXPECT_SQL(customers->Caption(), "(*2)c (dbo.Customers)");
    EXPECT_SQL(BoxOf(customers)->Caption, "(*2)c (dbo.Customers)");
    EXPECT_SQL(BoxOf(customers)->Checked, "* | Name | City");

    Load(QStringLiteral("SELECT dbo.Customers.Name, dbo.Customers.City FROM dbo.Customers"));
    TnvDatasource *bare = Source(QStringLiteral("dbo.Customers"));
    EXPECT_SQL(bare->GetDataSourceName(), "Customers (dbo)");
    From()->UpdateChecks();
    EXPECT_SQL(bare->Caption(), "(2)Customers (dbo)");

    Load(QStringLiteral("SELECT a.*, b.y FROM a INNER JOIN b ON a.id = b.a_id"));
    From()->UpdateChecks();
    EXPECT_SQL(Source(QStringLiteral("a"))->Caption(), "(*)a");
    EXPECT_SQL(Source(QStringLiteral("b"))->Caption(), "(1)b");
    // A field used only in a condition is not checked.
    Load(QStringLiteral("SELECT 1 FROM a WHERE a.x > 0"));
    From()->UpdateChecks();
    EXPECT_SQL(Source(QStringLiteral("a"))->Caption(), "a");
    EXPECT_TRUE(BoxOf(Source(QStringLiteral("a")))->Checked.isEmpty());
}

TEST_F(JoinTest, ATableStarStaysWithTheSourceOfItsExactName)
{
    qb->CreateControls();
    // An alias hides the name of the object: a.* is the first source's.
    const QString sql = QStringLiteral("Select a.* From a Inner Join a x1 On x1.id = a.id");
    EXPECT_SQL(Load(sql), sql);
    EXPECT_SQL(BoxOf(Source(QStringLiteral("a")))->Checked, "*");
    EXPECT_TRUE(BoxOf(Source(QStringLiteral("x1")))->Checked.isEmpty());
    // Loading the printed SQL again reproduces it and leaves the star with the unaliased a.
    EXPECT_SQL(Load(SQL()), sql);
    EXPECT_SQL(BoxOf(Source(QStringLiteral("a")))->Checked, "*");
}

TEST_F(JoinTest, CheckMarksMatchFieldNamesAsTheDialectComparesThem)
{
    qb->CreateControls();
    // Unquoted names in another case name the same fields; a row of another
    // field with the same own name does not, nor does an expression.
    Load(QStringLiteral("SELECT c.name, c.CITY, a.Name, c.CustomerID + 1 FROM dbo.Customers c, a"));
    TnvDatasource *customers = Source(QStringLiteral("c"));
    EXPECT_SQL(BoxOf(customers)->Checked, "Name | City");
    // The first row of a field decides its mark.
    TnvSelectList *list = Part()->SelectList();
    // The added CITY row is moved to the top and then unselected, so it now decides City's mark;
    // City is unchecked although c.CITY is still output.
    TnvSelectItem *city = list->AddField(customers->DatasourceAST(), QStringLiteral("CITY"));
    list->Move(list->IndexOf(city), 0);
    city->SetSelect(false);
    EXPECT_SQL(BoxOf(customers)->Checked, "Name");
}

TEST_F(JoinTest, CheckMarksFollowTheRowsOfTheSelectList)
{
    qb->CreateControls();
    Load(QStringLiteral("SELECT c.Name FROM dbo.Customers c"));
    TnvDatasource *customers = Source(QStringLiteral("c"));
    TSQLFromSource *node = customers->DatasourceAST();
    EXPECT_SQL(BoxOf(customers)->Caption, "(1)c (dbo.Customers)");
    // A row added for a field checks it without being asked.
    Part()->SelectList()->AddField(node, QStringLiteral("City"));
    EXPECT_SQL(BoxOf(customers)->Checked, "Name | City");
    EXPECT_SQL(BoxOf(customers)->Caption, "(2)c (dbo.Customers)");
    // A row that is no longer output leaves its field unchecked.
    TnvSelectItem *name = nullptr;
    // Rows are matched by their expression text, and the last match is kept.
    for (qsizetype i = 0; i < Part()->SelectList()->Count(); ++i)
        if (Part()->SelectList()->Items(i)->GetExpression() == QStringLiteral("c.Name"))
            name = Part()->SelectList()->Items(i);
    ASSERT_TRUE(name);
    name->SetSelect(false);
    EXPECT_SQL(BoxOf(customers)->Checked, "City");
    EXPECT_SQL(BoxOf(customers)->Caption, "(1)c (dbo.Customers)");
    // The all-fields row checks "*".
    Part()->SelectList()->AddField(node, static_cast<const TSQLQualifiedName *>(nullptr));
    EXPECT_SQL(BoxOf(customers)->Caption, "(*1)c (dbo.Customers)");
}

TEST_F(JoinTest, AnAliasRenamesEveryColumnPrefixOfThePart)
{
    qb->CreateControls();
    Load(QStringLiteral("Select a.id, b.y From a Inner Join b On a.id = b.a_id Where a.x > 0"));
    TnvDatasource *a = Source(QStringLiteral("a"));
    // One alias change makes exactly one SQL-updated pass, although it rewrites the prefixes in
    // the select list, the join condition and the where clause.
    const int before = qb->SQLUpdatedCount;
    a->SetAlias(QStringLiteral("z"));
    EXPECT_SQL(SQL(), "Select z.id, b.y From a z Inner Join b On z.id = b.a_id Where z.x > 0");
    EXPECT_EQ(qb->SQLUpdatedCount, before + 1);
    // The caption counts the checked field a.id.
    EXPECT_SQL(BoxOf(a)->Caption, "(1)z (a)");
    a->SetAlias(QStringLiteral("w"));
    EXPECT_SQL(SQL(), "Select w.id, b.y From a w Inner Join b On w.id = b.a_id Where w.x > 0");
    // An empty alias removes the alias node.
    a->SetAlias(QString());
    EXPECT_FALSE(a->DatasourceAST()->Alias);
    EXPECT_SQL(SQL(), "Select a.id, b.y From a Inner Join b On a.id = b.a_id Where a.x > 0");
    EXPECT_SQL(BoxOf(a)->Caption, "(1)a");
    // The same alias again changes nothing.
    const int count = qb->SQLUpdatedCount;
    // Setting the alias the source already has, here none, starts no pass.
    a->SetAlias(QString());
    EXPECT_EQ(qb->SQLUpdatedCount, count);
}

TEST_F(JoinTest, ADerivedTableAskedToLoseItsAliasTakesAFreeName)
{
    // Written without a name the derived table would not read back.
    Load(QStringLiteral("Select d.id From (Select a.id From a) d, (Select b.id From b) Query1"));
    TnvDatasource *d = Source(QStringLiteral("d"));
    // Query1 is already taken by the other derived table, so the first free name is Query2, and
    // the select list follows the new name.
    d->SetAlias(QString());
    EXPECT_SQL(d->GetAlias(), "Query2");
    EXPECT_SQL(SQL(), "Select Query2.id From (Select a.id From a) Query2, (Select b.id From b) Query1");
}

TEST_F(JoinTest, KindsComeFromTheMetadata)
{
    TnvMetadataContainer *container = qb->MetadataContainer();
    container->AddView(QString(), QStringLiteral("v"));
    container->AddProcedure(QString(), QStringLiteral("p"));
    container->AddProcedure(QString(), QStringLiteral("f"));
    container->AddProcedure(QStringLiteral("dbo"), QStringLiteral("f"));
    // zz is unknown to the metadata and becomes dtOther; p is a procedure used as a table, and
    // f(1) is a call of the procedure f.
    Load(QStringLiteral("Select * From a, v, p, zz, (Select b.id From b) q, f(1) fx, dbo.f(1) fy"));
    EXPECT_EQ(Source(QStringLiteral("a"))->DatasourceType(), dtTable);
    EXPECT_EQ(Source(QStringLiteral("v"))->DatasourceType(), dtView);
    EXPECT_EQ(Source(QStringLiteral("p"))->DatasourceType(), dtStoredProc);
    EXPECT_EQ(Source(QStringLiteral("zz"))->DatasourceType(), dtOther);
    EXPECT_EQ(Source(QStringLiteral("q"))->DatasourceType(), dtSubQuery);
    EXPECT_EQ(Source(QStringLiteral("fx"))->DatasourceType(), dtFunction);
    // A function of a two-part name is no procedure call, whatever exists.
    EXPECT_EQ(Source(QStringLiteral("fy"))->DatasourceType(), dtOther);
    EXPECT_TRUE(Source(QStringLiteral("a"))->Is<TnvDataSourceObject>());
    EXPECT_TRUE(Source(QStringLiteral("q"))->Is<TnvDataSourceQuery>());
    EXPECT_FALSE(Source(QStringLiteral("fx"))->Is<TnvDataSourceObject>());
    // Without an alias a source that names no object is named by its SQL.
    Load(QStringLiteral("Select * From f(1)"));
    EXPECT_SQL(From()->GetItems(0)->GetDataSourceName(), "f(1)");
}

// Each kind draws its image of the Add Object options' small images: views,
// procedures and derived tables their own, the others the tables' one.
TEST_F(JoinTest, EachKindDrawsItsSmallImage)
{
    TnvMetadataContainer *container = qb->MetadataContainer();
    container->AddView(QString(), QStringLiteral("v"));
    container->AddProcedure(QString(), QStringLiteral("p"));
    container->AddProcedure(QString(), QStringLiteral("f"));
    Load(QStringLiteral("Select * From a, v, p, zz, (Select b.id From b) q, f(1) fx"));
    // Image i is drawn in colours[i]; no kind is given index 0, so red must never appear.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    TnvImageList images;
    for (const QColor &colour : colours) {
        QPixmap pixmap(SmallImageSize, SmallImageSize);
        pixmap.fill(colour);
        images.append(QIcon(pixmap));
    }
    TnvAddObjectFormOptions *options = qb->AddObjectFormOptions();
    options->SetImageListSmall(images);
    options->SetImageIndexTables(1);
    options->SetImageIndexViews(2);
    options->SetImageIndexProcs(3);
    options->SetImageIndexQueries(4);

    // Drawn at (x, y) on a white canvas: the colour inside the image's
    // square, white just outside it.
    auto drawn = [](const TnvDatasource *source, int &width) {
        QImage canvas(40, 40, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        width = source->DrawSmallIcon(painter, 10, 12);
        painter.end();
        EXPECT_EQ(canvas.pixelColor(9, 20), QColor(Qt::white));
        EXPECT_EQ(canvas.pixelColor(10 + SmallImageSize, 20), QColor(Qt::white));
        EXPECT_EQ(canvas.pixelColor(20, 11), QColor(Qt::white));
        EXPECT_EQ(canvas.pixelColor(20, 12 + SmallImageSize), QColor(Qt::white));
        EXPECT_EQ(canvas.pixelColor(10, 12), canvas.pixelColor(10 + SmallImageSize - 1, 12 + SmallImageSize - 1));
        return canvas.pixelColor(20, 20);
    };
    const struct {
        const char *Name;
        int Index;
    } kinds[] = {{"a", 1}, {"v", 2}, {"p", 3}, {"zz", 1}, {"q", 4}, {"fx", 1}};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.Name);
        const TnvDatasource *source = Source(QString::fromLatin1(kind.Name));
        EXPECT_EQ(source->GetIconIndex(), kind.Index);
        int width = -1;
        EXPECT_EQ(drawn(source, width), colours[kind.Index]);
        EXPECT_EQ(width, SmallImageSize);
    }

    // No image for the kind: nothing drawn, no width taken.
    const TnvDatasource *view = Source(QStringLiteral("v"));
    options->SetImageIndexViews(-1);
    EXPECT_EQ(view->GetIconIndex(), -1);
    int width = -1;
    EXPECT_EQ(drawn(view, width), QColor(Qt::white));
    EXPECT_EQ(width, 0);
    // images.size() is one past the last valid index, so, like -1, it draws nothing and takes no
    // width.
    options->SetImageIndexViews(images.size());
    EXPECT_EQ(drawn(view, width), QColor(Qt::white));
    EXPECT_EQ(width, 0);
    options->SetImageIndexViews(2);
    // With an empty image list the index is still reported, but nothing can be drawn.
    options->SetImageListSmall({});
    EXPECT_EQ(view->GetIconIndex(), 2);
    EXPECT_EQ(drawn(view, width), QColor(Qt::white));
    EXPECT_EQ(width, 0);
}

TEST_F(JoinTest, BoxMenusRemoveEditAndFit)
{
    qb->CreateControls();
    Load(QStringLiteral("Select * From a Inner Join b On a.id = b.a_id Inner Join (Select c.id From c) q On q.id = b.id"));
    TnvDatasource *b = Source(QStringLiteral("b"));
    EXPECT_SQL(Captions(b->GetPopupMenu()), "Remove | Edit... | Autofit Object Height | - | About Norvane Query Builder...");
    // PopupMenu holds the menu that was built last, here q's; its second item, Edit..., is the
    // default.
    EXPECT_TRUE(qb->PopupMenu()->Items(1)->IsDefault());
    auto *query = static_cast<TnvDataSourceQuery *>(Source(QStringLiteral("q")));
    EXPECT_SQL(Captions(query->GetPopupMenu()), "Switch to derived table | Remove | Edit... | Autofit Object Height | - | "
                                                "About Norvane Query Builder...");
    qb->ClickMenuItem(qb->PopupMenu()->Find(QStringLiteral("Switch to derived table")));
    EXPECT_EQ(qb->CurrentSubquery(), query->SubQuery());
    EXPECT_SQL(query->SubQuery()->GetCaption(), "q");

    // b's menu is built again, so the clicks below act on b instead of on q.
    b->GetPopupMenu();
    qb->ClickMenuItem(qb->PopupMenu()->Find(QStringLiteral("Autofit Object Height")));
    EXPECT_EQ(BoxOf(b)->OptimalHeights, 1);
    // Removing b takes its links and its box, and q follows a alone.
    qb->ClickMenuItem(qb->PopupMenu()->Find(QStringLiteral("Remove")));
    EXPECT_SQL(SQL(), "Select * From a, (Select c.id From c) q");
    EXPECT_EQ(Links().size(), 0);
    // b carried two links, a to b and q to b, so two link lines are freed.
    EXPECT_EQ(log.Matching({QStringLiteral("Line Free")}).size(), 2);
}

TEST_F(JoinTest, BoundsLiveInTheModelAndInTheBox)
{
    Load(QStringLiteral("Select * From a"));
    TnvDatasource *a = Source(QStringLiteral("a"));
    // Without controls these setters only store the bounds in the model.
    a->SetLeft(37);
    a->SetTop(12);
    a->SetWidth(200);
    a->SetHeight(90);
    EXPECT_EQ(a->StoredBounds(), QRect(37, 12, 200, 90));
    // A new box takes the bounds kept in the model; from then on the box
    // holds them, and the model keeps what the box made of a change.
    qb->CreateControls();
    TFakeBox *box = BoxOf(a);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Bounds, QRect(37, 12, 200, 90));
    // With a grid of 10 on the box, a left of 57 becomes 50, and the model reads the value back
    // from the box.
    box->Grid = 10;
    a->SetLeft(57);
    EXPECT_EQ(a->GetLeft(), 50);
    // Moving the box directly shows through GetTop, because the box now holds the bounds.
    box->Bounds.moveTop(44);
    EXPECT_EQ(a->GetTop(), 44);
    // Destroying the controls copies the box's bounds, (50, 44, 200, 90), back into the model.
    qb->DestroyControls();
    EXPECT_EQ(a->StoredBounds(), QRect(50, 44, 200, 90));
    EXPECT_EQ(a->GetLeft(), 50);
    // Without a box there is no field rectangle.
    EXPECT_TRUE(a->CalcFieldRect(nullptr).isNull());
    qb->CreateControls();
    EXPECT_EQ(BoxOf(a)->Bounds, QRect(50, 44, 200, 90));
    TOwned<TSQLQualifiedName> x = Create<TSQLQualifiedName>(p);
    x->AddName(QStringLiteral("x"), false);
    // x is a's second field, so its row takes the second 16-pixel band across the whole width of
    // 200.
    EXPECT_EQ(a->CalcFieldRect(x.get()), QRect(0, 16, 200, 16));
}

TEST_F(JoinTest, LayoutElementsMatchBoxesByTheirSQL)
{
    Load(QStringLiteral("Select * From a Inner Join b bb On a.id = bb.a_id, c"));
    Source(QStringLiteral("a"))->SetStoredBounds(QRect(10, 20, 150, 100));
    Source(QStringLiteral("bb"))->SetStoredBounds(QRect(200, 20, 140, 80));
    QDomDocument document;
    QDomElement part = document.createElement(QStringLiteral("UnionSubQuery"));
    document.appendChild(part);
    // Each source writes one DataSource element in From order, keyed by its SQL text ("a", "b bb",
    // "c") and carrying its bounds.
    From()->SaveLayout(document, part);
    QDomElement first = part.firstChildElement();
    EXPECT_SQL(first.tagName(), "DataSource");
    QStringList attributes;
    const QDomNamedNodeMap map = first.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes.append(map.item(i).nodeName() + u'=' + map.item(i).nodeValue());
    attributes.sort();
    EXPECT_SQL(attributes, "Height=100 | SQL=a | Width=150 | X=10 | Y=20");
    EXPECT_SQL(first.nextSiblingElement().attribute(QStringLiteral("SQL")), "b bb");
    // c gets an element too, although no bounds were set on it.
    EXPECT_EQ(part.childNodes().count(), 3);

    Load(QStringLiteral("Select * From a Inner Join b bb On a.id = bb.a_id, c"));
    // The elements are matched to the freshly loaded sources by their SQL, so both stored bounds
    // return.
    From()->LoadLayout(part);
    EXPECT_EQ(Source(QStringLiteral("a"))->StoredBounds(), QRect(10, 20, 150, 100));
    EXPECT_EQ(Source(QStringLiteral("bb"))->StoredBounds(), QRect(200, 20, 140, 80));

    // Values are applied one by one; one that is no integer stops the load.
    Load(QStringLiteral("Select * From a"));
    // The first element is a's; its Width is made unreadable.
    first.setAttribute(QStringLiteral("Width"), QStringLiteral("wide"));
    TnvDatasource *a = Source(QStringLiteral("a"));
    EXPECT_THROW(From()->LoadLayout(part), EConvertError);
    // Only Width stays at 0 from the fresh load, while X, Y and Height are in place.
    EXPECT_EQ(a->StoredBounds(), QRect(10, 20, 0, 100));
}

TEST_F(JoinTest, ADerivedTableTakesItsFieldsFromItsSelect)
{
    Load(QStringLiteral("Select q.id From (Select a.id, a.x From a) q"));
    auto *query = static_cast<TnvDataSourceQuery *>(Source(QStringLiteral("q")));
    ASSERT_NE(query->SubQuery(), nullptr);
    EXPECT_FALSE(query->IsLoading());
    // The derived table's fields are the items of its select list: id and x.
    const TnvMetadataFieldsList *fields = query->GetFields();
    ASSERT_NE(fields, nullptr);
    QStringList names;
    for (qsizetype i = 0; i < fields->Count(); ++i)
        names.append(fields->Items(i)->NameStr());
    EXPECT_SQL(names, "id | x");
    // The node keeps its proxy: the sub-query prints in its place.
    EXPECT_SQL(SQL(), "Select q.id From (Select a.id, a.x From a) q");
    query->SetAlias(QStringLiteral("r"));
    EXPECT_SQL(query->SubQuery()->GetCaption(), "r");
    EXPECT_SQL(SQL(), "Select r.id From (Select a.id, a.x From a) r");
    // Its page goes with it.
    TnvSubQuery *subQuery = query->SubQuery();
    EXPECT_EQ(qb->GetSubQueriesCount(), 2);
    // Freeing the source also removes the page of its sub-query, and the current sub-query moves
    // to another page.
    TObject::Free(query);
    EXPECT_EQ(qb->GetSubQueriesCount(), 1);
    EXPECT_NE(qb->CurrentSubquery(), subQuery);
}

TEST_F(JoinTest, JoinsLeftInFromPrintBackWhenTheDialectReadsThemFromWhere)
{
    // The provider is cleared and set again, so the builder takes it anew with ANSI joins switched
    // off.
    p->ANSIJoins = false;
    qb->SetSyntaxProvider(nullptr);
    qb->SetSyntaxProvider(p);
    const QString sql = QStringLiteral("Select * From a Inner Join b On a.id = b.a_id Where a.x > 0");
    EXPECT_SQL(Load(sql), sql);
    // The join stays a condition on b instead of becoming a drawn link.
    EXPECT_EQ(Links().size(), 0);
    EXPECT_NE(Source(QStringLiteral("b"))->JoinCondition(), nullptr);
}

TEST_F(JoinTest, ANewSyntaxProviderBindsTheBoxesAgain)
{
    qb->CreateControls();
    Load(QStringLiteral("Select * From a"));
    TnvDatasource *a = Source(QStringLiteral("a"));
    const int reloaded = BoxOf(a)->Reloaded;
    TJoinTestProvider other(nullptr);
    qb->SetSyntaxProvider(&other);
    // A new provider reloads each box once, rebinds the source and its node, and keeps a's two
    // fields.
    EXPECT_EQ(BoxOf(a)->Reloaded, reloaded + 1);
    EXPECT_EQ(a->SyntaxProvider(), &other);
    EXPECT_EQ(a->DatasourceAST()->SyntaxProvider(), &other);
    ASSERT_NE(a->GetFields(), nullptr);
    EXPECT_EQ(a->GetFields()->Count(), 2);
    // The provider is set back before the local provider goes out of scope at the end of the test.
    qb->SetSyntaxProvider(p);
}

} // namespace nvqb::test
