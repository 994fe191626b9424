// The metadata XML document: its exact form, round trips that keep every
// property, and documents that must be refused without touching the
// container.
#include "MetadataTestSupport.h"
#include "StatementTestSupport.h"

#include <QDomDocument>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

namespace nvqb::test {
namespace {

// mp's Columns map a query text to the fields it returns, and its Log collects queries, which
// later tests count. The container c uses both p and mp.
class MetadataXmlTest : public ::testing::Test {
protected:
    TTestSyntaxProvider provider;
    TnvBaseSyntaxProvider *p = &provider;
    TTestMetadataProvider mp;
    TOwned<TnvMetadataContainer> c = MakeContainer(p, &mp);

    // A container holding one of everything the document can carry.
    void Fill()
    {
        // A two-part database name; the round trip below expects Database() to hold 2 parts.
        // Quoting "Sales" keeps that schema name case-sensitive.
        c->SetDefaultDatabaseNameStr(QStringLiteral("srv.db"));
        c->SetDefaultSchemaNamesStr(QStringLiteral("dbo;\"Sales\""));
        TnvMetadataObject *orders = c->AddTable(QStringLiteral("dbo"), QStringLiteral("Orders"), false,
                                                QStringLiteral("srv.db"));
        // The short description holds CR LF and the characters <, & and >. The long one holds a
        // bell and a tab; the round trip expects the bell to come back as U+FFFD and the tab
        // unchanged.
        orders->SetShortDescription(QStringLiteral("Orders\r\nof customers <&>"));
        orders->SetLongDescription(QStringLiteral("bell\x07 and tab\t"));
        TnvMetadataFieldsList *fields = orders->GetFields();
        TnvMetadataField *id = fields->AddField(QStringLiteral("id"));
        id->SetFieldType(ftInteger);
        id->SetPrimaryKey(true);
        id->SetNullable(false);
        TnvMetadataField *note = fields->AddField(QStringLiteral("note"));
        note->SetFieldType(ftWideString);
        note->SetSize(200);
        note->SetPrecision(3);
        note->SetReadOnly(true);
        note->SetAltName(QStringLiteral("Note"));
        note->SetShortDescription(QStringLiteral("d"));
        note->SetLongDescription(QStringLiteral("ld"));
        // The fields are marked loaded so the writer takes these two fields as they are.
        fields->SetLoaded(true);
        // keys is given p after it is created, and serves as both the key fields and the child
        // fields of each relation. Its second field is added with true, which the round trip reads
        // back as case-sensitive.
        auto keys = Create<TnvMetadataFieldNamesList>(nullptr);
        keys->SetSyntaxProvider(p);
        keys->AddField(QStringLiteral("id"));
        keys->AddField(QStringLiteral("Line"), true);
        orders->GetRelations()->AddRelation(keys.get(), Ident(p, "Lines").get(), Ident(p, "dbo").get(),
                                            QName(p, "srv.db").get(), keys.get());
        // This relation has no schema or database, so its child table is written back as the bare
        // name Lines.
        orders->GetRelations()->AddRelation(keys.get(), Ident(p, "Lines").get(), nullptr, nullptr, keys.get());

        // The third argument true makes the view a system object, and it is also hidden, so both
        // flags must survive a round trip.
        TnvMetadataObject *view = c->AddView(QString(), QStringLiteral("V"), true);
        view->SetVisible(false);
        view->GetFields()->SetLoaded(true);
        c->AddProcedure(QStringLiteral("dbo"), QStringLiteral("P"))->GetFields()->SetLoaded(true);
        // The synonym's own name is case-sensitive, and its reference is resolved back to the
        // loaded Orders after reading.
        TnvMetadataSynonym *syn = c->AddSynonym(Ident(p, "dbo").get(), Ident(p, "O", true).get(), false, nullptr);
        syn->SetReferencedDatabase(QName(p, "srv.db").get());
        syn->SetReferencedSchema(Ident(p, "dbo").get());
        syn->SetReferencedName(Ident(p, "Orders").get());
        syn->OwnFields()->SetLoaded(true);
    }

    // Loads a hostile document into the filled container: it must be refused
    // (the message is returned), leaving the container as it was. What such
    // documents cost is measured by nvqb-metadata-xml-hostile-bench; here
    // the message shows which check refused them, and a load that never
    // ends fails by the test's timeout.
    QString Refused(const QString &text)
    {
        return Refused([&] { c->LoadFromXML(text); });
    }

    // Fills the container only if it is empty, so a test that filled or changed it first compares
    // against its own state. The XML is recorded before the load, which must throw, and compared
    // after it. The returned message is empty when nothing was thrown.
    QString Refused(const std::function<void()> &load)
    {
        if (c->Count() == 0)
            Fill();
        const QString before = c->GetXML();
        QString message;
        try {
            load();
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            message = e.Message();
        }
        EXPECT_SQL(c->GetXML(), before);
        return message;
    }
};

QString Repeat(const QString &piece, qsizetype count)
{
    QString result;
    // Reserves the full length first, so 60,000 pieces are appended without growing the buffer
    // again.
    result.reserve(piece.size() * count);
    for (qsizetype i = 0; i < count; ++i)
        result += piece;
    return result;
}

QString Numbered(const QString &pattern, qsizetype count)
{
    QString result;
    for (qsizetype i = 0; i < count; ++i)
        result += QString(pattern).replace(u'#', QString::number(i));
    return result;
}

TEST_F(MetadataXmlTest, SmallDocumentHasTheExactForm)
{
    // T's fields were never loaded, so GetXML asks mp with this query text and writes the integer
    // field c it gets back. The table name is written with case_sens 0, the field name item with
    // case_sens 1.
    mp.Columns[QStringLiteral("select * from T where 0<>0")] = {TFieldDef(QStringLiteral("c"), ftInteger)};
    c->AddTable(QString(), QStringLiteral("T"));
    EXPECT_SQL(c->GetXML(),
               "<metadata xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
               "xsi:noNamespaceSchemaLocation=\"nvqb-metadata.xsd\">"
               "<table><name name=\"T\" case_sens=\"0\"/><system>0</system><visible>1</visible>"
               "<fields><field><name><item name=\"c\" case_sens=\"1\"/></name><type>3</type></field></fields>"
               "</table></metadata>");
    // The file form begins with the declaration.
    EXPECT_TRUE(c->GetXMLBytes().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

TEST_F(MetadataXmlTest, RoundTripKeepsEveryProperty)
{
    Fill();
    const QString text = c->GetXML();
    auto loaded = MakeContainer(p);
    // The loaded container must write byte-for-byte the text it read. The checks below then
    // compare each property Fill set.
    loaded->LoadFromXML(text);
    EXPECT_SQL(loaded->GetXML(), text);

    EXPECT_SQL(loaded->GetDefaultDatabaseNameStr(), "srv.db");
    EXPECT_SQL(loaded->GetDefaultSchemaNamesStr(), "dbo;\"Sales\"");
    ASSERT_EQ(loaded->Count(), 4);
    TnvMetadataObject *orders = loaded->Items(0);
    EXPECT_TRUE(orders->Is<TnvMetadataTable>());
    EXPECT_SQL(orders->GetFullNameStr(), "srv.db.dbo.Orders");
    EXPECT_EQ(orders->Database()->GetCount(), 2);
    EXPECT_SQL(orders->ShortDescription(), "Orders\r\nof customers <&>");
    EXPECT_SQL(orders->LongDescription(), QStringLiteral("bell\uFFFD and tab\t"));
    TnvMetadataFieldsList *fields = orders->GetFields();
    EXPECT_TRUE(fields->Loaded());
    ASSERT_EQ(fields->Count(), 2);
    EXPECT_EQ(fields->Items(0)->FieldType(), ftInteger);
    EXPECT_TRUE(fields->Items(0)->PrimaryKey());
    EXPECT_FALSE(fields->Items(0)->Nullable());
    TnvMetadataField *note = fields->Items(1);
    EXPECT_EQ(note->FieldType(), ftWideString);
    EXPECT_EQ(note->Size(), 200);
    EXPECT_EQ(note->Precision(), 3);
    EXPECT_TRUE(note->ReadOnly());
    // Nullable was never set on note, so true is the default here, kept through the round trip.
    EXPECT_TRUE(note->Nullable());
    EXPECT_SQL(note->AltName() + note->ShortDescription() + note->LongDescription(), "Notedld");
    ASSERT_EQ(orders->GetRelations()->Count(), 2);
    TnvMetadataRelation *relation = orders->GetRelations()->Items(0);
    EXPECT_SQL(relation->GetChildTableStr(), "srv.db.dbo.Lines");
    ASSERT_EQ(relation->KeyFields()->Count(), 2);
    EXPECT_TRUE(static_cast<TastTokenIdentifier *>(relation->KeyFields()->Items(1)->GetItems(0))->CaseSensitive());
    EXPECT_EQ(relation->ChildFields()->Count(), 2);
    EXPECT_SQL(orders->GetRelations()->Items(1)->GetChildTableStr(), "Lines");

    TnvMetadataObject *view = loaded->Items(1);
    EXPECT_TRUE(view->Is<TnvMetadataView>());
    EXPECT_TRUE(view->System());
    EXPECT_FALSE(view->Visible());
    EXPECT_TRUE(loaded->Items(2)->Is<TnvMetadataProcedure>());
    auto *syn = As<TnvMetadataSynonym>(loaded->Items(3));
    ASSERT_NE(syn, nullptr);
    EXPECT_TRUE(syn->Name()->CaseSensitive());
    EXPECT_EQ(syn->GetReferencedObject(), orders);
    EXPECT_EQ(loaded->FindObjectByFullName(QName(p, "Orders").get()), orders);
}

// The errors of validating the document against the schema the package
// installs; empty when it is valid.
std::string SchemaErrors(const QByteArray &document)
{
    QStringList errors;
    auto collect = [](void *context, xmlErrorPtr error) {
        static_cast<QStringList *>(context)->append(QString::fromUtf8(error->message).trimmed());
    };
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(NVQB_METADATA_SCHEMA);
    xmlSchemaSetParserStructuredErrors(parser, collect, &errors);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    // If the schema itself does not parse, its errors are returned, so the test shows why instead
    // of failing later on a null schema.
    if (!schema)
        return "the schema does not load: " + errors.join(QStringLiteral("; ")).toStdString();
    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(validator, collect, &errors);
    // Errors from xmlReadMemory come through the global handler, not the validator's. The handler
    // is set back to null below so later libxml2 calls stop writing into errors, a local that no
    // longer exists after return.
    xmlSetStructuredErrorFunc(&errors, collect);
    if (xmlDocPtr doc = xmlReadMemory(document.constData(), int(document.size()), "metadata.xml", nullptr,
                                      XML_PARSE_NONET)) {
        if (xmlSchemaValidateDoc(validator, doc) != 0 && errors.isEmpty())
            errors << QStringLiteral("invalid");
        xmlFreeDoc(doc);
    } else if (errors.isEmpty()) {
        errors << QStringLiteral("not well-formed");
    }
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSchemaFreeValidCtxt(validator);
    xmlSchemaFree(schema);
    return errors.join(QStringLiteral("; ")).toStdString();
}

TEST_F(MetadataXmlTest, SavedDocumentsKeepToTheShippedSchema)
{
    // One of everything the writer writes, and an object of no kind.
    Fill();
    c->AddObject(QStringLiteral("dbo"), QStringLiteral("Plain"), TnvMetadataObject::StaticClassType())
        ->GetFields()
        ->SetLoaded(true);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("m.xml"));
    c->SaveToXMLFile(file);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    ASSERT_TRUE(bytes.contains("xsi:noNamespaceSchemaLocation=\"nvqb-metadata.xsd\""));
    // Each element the writer can produce must appear either bare, as "<name>", or with
    // attributes, as "<name ", so the schema check covers all of them.
    for (const char *element : {"default_database", "default_schemas", "table", "view", "procedure", "synonym",
                                "object", "database", "schema", "descr", "long_descr", "relations", "child_database",
                                "child_schema", "child_name", "child_fields", "key_fields", "field_name", "alt_name",
                                "size", "precision", "primary_key", "nullable", "readonly", "ref_database",
                                "ref_schema", "ref_name"})
        EXPECT_TRUE(bytes.contains(QByteArray("<") + element + '>') || bytes.contains(QByteArray("<") + element + ' '))
            << element << " is not in the document";
    EXPECT_EQ(SchemaErrors(bytes), "");
    EXPECT_EQ(SchemaErrors(c->GetXML().toUtf8()), "");
    auto empty = MakeContainer(p);
    EXPECT_EQ(SchemaErrors(empty->GetXMLBytes()), "");
    // An object whose fields were never loaded is saved without them.
    auto fieldless = MakeContainer(p);
    fieldless->LoadFromXML(QStringLiteral("<metadata><view><name name=\"v\" case_sens=\"0\"/></view></metadata>"));
    ASSERT_EQ(fieldless->Count(), 1);
    ASSERT_FALSE(fieldless->GetXMLBytes().contains("<fields"));
    EXPECT_EQ(SchemaErrors(fieldless->GetXMLBytes()), "");

    // The schema is no catch-all: a misspelt element, a name without its
    // case flag and a field type beyond the list are errors.
    QByteArray wrong = bytes;
    EXPECT_NE(SchemaErrors(wrong.replace("<view>", "<veiw>").replace("</view>", "</veiw>")), "");
    wrong = bytes;
    EXPECT_NE(SchemaErrors(wrong.replace(" case_sens=\"0\"/>", "/>")), "");
    wrong = bytes;
    EXPECT_NE(SchemaErrors(wrong.replace("<type>3</type>", "<type>38</type>")), "");
}

TEST_F(MetadataXmlTest, FilesRoundTripAndFieldsAreFetchedBeforeSavingWhereTheProviderMayBeAsked)
{
    mp.Columns[QStringLiteral("select * from dbo.T where 0<>0")] = {TFieldDef(QStringLiteral("c"), ftString, 10)};
    c->AddTable(QStringLiteral("dbo"), QStringLiteral("T"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("m.xml"));
    // Saving asks mp once for T's fields, since they were never loaded, and the reloaded field
    // keeps its size 10.
    c->SaveToXMLFile(file);
    EXPECT_EQ(mp.Log.size(), 1);
    auto loaded = MakeContainer(p);
    loaded->LoadFromXMLFile(file);
    ASSERT_EQ(loaded->Count(), 1);
    ASSERT_EQ(loaded->Items(0)->GetFields()->Count(), 1);
    EXPECT_EQ(loaded->Items(0)->GetFields()->Items(0)->Size(), 10);

    // Without a provider an object loaded without its fields is saved as
    // it was loaded, without them, and reads back so.
    const QString fieldless = QStringLiteral("<metadata><view><name name=\"v\" case_sens=\"0\"/></view></metadata>");
    auto offline = MakeContainer(p);
    // Without a metadata provider the view's fields stay unloaded, and the file holds no fields
    // element, just as the text it came from.
    offline->LoadFromXML(fieldless);
    ASSERT_FALSE(offline->Items(0)->GetFields()->Loaded());
    offline->SaveToXMLFile(file);
    loaded->LoadFromXMLFile(file);
    ASSERT_EQ(loaded->Count(), 1);
    EXPECT_FALSE(loaded->Items(0)->GetFields()->Loaded());
    EXPECT_FALSE(loaded->GetXML().contains(QStringLiteral("<fields")));
    EXPECT_SQL(loaded->GetXML(), offline->GetXML());
    // Nor does a container that works offline ask its provider.
    auto withProvider = MakeContainer(p, &mp);
    // With WorkOffline set, the provider is not asked: mp's Log stays at the one earlier query.
    withProvider->SetWorkOffline(true);
    withProvider->LoadFromXML(fieldless);
    EXPECT_SQL(withProvider->GetXML(), offline->GetXML());
    EXPECT_EQ(mp.Log.size(), 1);
}

TEST_F(MetadataXmlTest, ReaderDefaultsSkipsUnknownAndAddsToWhatIsThere)
{
    c->AddTable(QString(), QStringLiteral("Kept"));
    c->SetDefaultSchemaNamesStr(QStringLiteral("old"));
    // AddFromXML appends to what is there, so Kept stays first. The document has no default
    // schemas, so "old" survives. The count of three (Kept, V, T) shows that neither the object
    // element nor junk adds an object here.
    c->AddFromXML(QStringLiteral(
        "<metadata><object><name name=\"O\"/></object><junk/>"
        "<view><name name=\"V\" case_sens=\"1\"/><fields><field><name><item name=\"f\"/></name></field>"
        "<field><name><item name=\"g\"/></name><type>99</type><nullable/></field></fields></view>"
        "<table><name name=\"T\"/></table></metadata>"));
    ASSERT_EQ(c->Count(), 3);
    EXPECT_SQL(c->GetDefaultSchemaNamesStr(), "old");
    TnvMetadataObject *view = c->Items(1);
    EXPECT_TRUE(view->System() == false && view->Visible());
    // A field with no type or size reads as ftUnknown, size 0, nullable. A type number past the
    // list, 99, also reads as ftUnknown.
    TnvMetadataField *f = view->GetFields()->Items(0);
    EXPECT_EQ(f->FieldType(), ftUnknown);
    EXPECT_EQ(f->Size(), 0);
    EXPECT_TRUE(f->Nullable());
    EXPECT_EQ(view->GetFields()->Items(1)->FieldType(), ftUnknown);
    // No "fields" element: the fields are fetched when asked for.
    EXPECT_FALSE(c->Items(2)->GetFields()->Loaded());

    // LoadFromXML replaces the contents: an empty metadata element, or text of blanks, leaves no
    // objects.
    c->LoadFromXML(QStringLiteral("<metadata/>"));
    EXPECT_EQ(c->Count(), 0);
    c->LoadFromXML(QStringLiteral("  "));
    EXPECT_EQ(c->Count(), 0);
}

TEST_F(MetadataXmlTest, FailedLoadsLeaveTheContainerAsItWas)
{
    Fill();
    const QString before = c->GetXML();
    // Each case must throw a message holding the given text and leave GetXML as it was. The size
    // case fails in the second table, and the first table, A, must not stay behind either.
    auto expectError = [&](const QString &text, const char *message) {
        try {
            c->LoadFromXML(text);
            ADD_FAILURE() << "no error for " << text.toStdString();
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(message))) << e.Message().toStdString();
        }
        EXPECT_SQL(c->GetXML(), before);
    };
    expectError(QStringLiteral("<metadata><table>"), "Error parsing XML: ");
    expectError(QStringLiteral("<metadata></meta>"), "Error parsing XML: ");
    expectError(QStringLiteral("<meta/>"), "Bad XML file: tag \"metadata\" not found.");
    expectError(QStringLiteral("<metadata><table><name name=\"A\"/></table>"
                               "<table><name name=\"B\"/><fields><field><size>ten</size></field></fields></table>"
                               "</metadata>"),
                "\"ten\" of element \"size\"");
    expectError(QStringLiteral("<metadata><table><name name=\"A\"/><system>maybe</system></table></metadata>"),
                "\"maybe\" of element \"system\"");
    EXPECT_THROW(c->LoadFromXMLFile(QStringLiteral("/nonexistent/m.xml")), Exception);
    EXPECT_SQL(c->GetXML(), before);
}

TEST_F(MetadataXmlTest, EmptyOrBlankFilesAreRefusedByNameAndChangeNothing)
{
    Fill();
    const QString before = c->GetXML();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("m.xml"));
    const struct {
        QByteArray Bytes;
        const char *Reason;
    } files[] = {
        {QByteArray(), "the file is empty"},
        {QByteArray(" \n\t\r\n  "), "the file holds only blanks"},
        {QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)(QStringLiteral("  \n ")),
         "the file holds only blanks"},
    };
    // Each file is written and closed in its own block before it is loaded. Both Load and Add must
    // refuse it with the file name and the reason. The UTF-16LE file is judged after decoding, so
    // it gets the same reason as ASCII blanks.
    for (const auto &[bytes, reason] : files) {
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        const QString expected = QStringLiteral("Error parsing XML: %1: %2").arg(file, QLatin1String(reason));
        EXPECT_SQL(Refused([&] { c->LoadFromXMLFile(file); }), expected);
        EXPECT_SQL(Refused([&] { c->AddFromXMLFile(file); }), expected);
        EXPECT_SQL(c->GetXML(), before);
    }
    // Blank text is still the document without objects: the Metadata
    // property set to nothing clears the container.
    c->LoadFromXML(QString());
    EXPECT_EQ(c->Count(), 0);
}

TEST_F(MetadataXmlTest, NestingDeeperThanTheDocumentHasIsRefused)
{
    // Tens of thousands of levels used to overflow the stack while a text
    // element's content was gathered.
    const QString deep = Repeat(QStringLiteral("<x>"), 60000) + Repeat(QStringLiteral("</x>"), 60000);
    // Nesting trace for the refused x: metadata is level 1, table 2 and descr 3. The x elements
    // start at column 41 and are 3 characters each, so those at 41, 44, 47 and 50 are levels 4 to
    // 7, and the one at column 53 is the first past 7.
    EXPECT_SQL(Refused(QStringLiteral("<metadata><table><name name=\"T\"/><descr>") + deep +
                       QStringLiteral("</descr></table></metadata>")),
               "Error parsing XML: Element \"x\" is nested deeper than 7 levels (line 1, column 53)");
    EXPECT_TRUE(Refused(QStringLiteral("<metadata><junk>") + deep + QStringLiteral("</junk></metadata>"))
                    .contains(QStringLiteral("Element \"x\" is nested deeper than 7 levels")));
    // Each table, fields, field group is three levels: metadata 1, table 2, fields 3, field 4,
    // table 5, fields 6, field 7, so the next table, at level 8, is the one named.
    EXPECT_TRUE(Refused(QStringLiteral("<metadata>") + Repeat(QStringLiteral("<table><fields><field>"), 20000))
                    .contains(QStringLiteral("Element \"table\" is nested deeper")));

    // A tree the host read: Qt writes it out recursively.
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral("<metadata><table>\n<descr>") + Repeat(QStringLiteral("<x>"), 10000) +
                                    Repeat(QStringLiteral("</x>"), 10000) + QStringLiteral("</descr></table></metadata>")));
    EXPECT_SQL(Refused([&] { c->LoadFromXMLNode(document.documentElement()); }),
               "Error parsing XML: Element \"x\" is nested deeper than 7 levels (line 2)");

    // The deepest elements of the format still load, and so does a text
    // element holding a little markup (its text is joined).
    c->LoadFromXML(QStringLiteral(
        "<metadata><table><name name=\"T\"/><descr>a<b>b<i>c</i></b></descr><relations><relation>"
        "<key_fields><field_name><item name=\"k\"/></field_name></key_fields><child_name name=\"C\"/>"
        "</relation></relations></table></metadata>"));
    ASSERT_EQ(c->Count(), 1);
    EXPECT_SQL(c->Items(0)->ShortDescription(), "abc");
    EXPECT_SQL(c->Items(0)->GetRelations()->Items(0)->KeyFields()->Items(0)->GetQualifiedName(), "k");
}

TEST_F(MetadataXmlTest, ElementsWithTooManyAttributesAreRefusedQuickly)
{
    // The reader compares each attribute with all before it: 100,000 on one
    // element took over 20 s. They are refused before the reader sees them:
    // a reader that read the text first would name the stray end tag that
    // follows them instead.
    const QString many = Numbered(QStringLiteral("a#=\"\" "), 100000);
    // Column 11 is where "<table" begins, just after the 10-character "<metadata>". The stray end
    // tag after it shows the attribute count is checked before the rest of the text is read.
    EXPECT_SQL(Refused(QStringLiteral("<metadata><table ") + many + QStringLiteral("/></metadata></stray>")),
               "Error parsing XML: Element \"table\" has more than 64 attributes (line 1, column 11)");
    // Namespace declarations count toward the limit of 64 as well.
    EXPECT_TRUE(Refused(QStringLiteral("<metadata ") + Numbered(QStringLiteral("xmlns:p#=\"u\" "), 100000) +
                        QStringLiteral("/>"))
                    .contains(QStringLiteral("Element \"metadata\" has more than 64 attributes")));
    // A long name is cut in the message.
    const QString longName = Repeat(QStringLiteral("n"), 3000);
    // The element name in the message is cut to 64 characters followed by "...".
    EXPECT_TRUE(Refused(QStringLiteral("<metadata><") + longName + u' ' + many + QStringLiteral("/></metadata>"))
                    .contains(QStringLiteral("Element \"") + Repeat(QStringLiteral("n"), 64) +
                              QStringLiteral("...\" has more")));
    // Attributes the document does not know, in moderate number, are ignored.
    c->LoadFromXML(QStringLiteral("<metadata><table ") + Numbered(QStringLiteral("a#=\"=>\" "), 60) +
                   QStringLiteral("><name name=\"T\" extra=\"1\"/></table></metadata>"));
    EXPECT_SQL(c->Items(0)->GetFullNameStr(), "T");
}

TEST_F(MetadataXmlTest, DocumentTypeDeclarationsAreRefused)
{
    // Entities a declaration defines expand without a bound on their total:
    // 30,000 references to one 4,000-character entity took seconds and
    // hundreds of megabytes.
    const QString entity = QStringLiteral("<!DOCTYPE metadata [<!ENTITY a \"") + Repeat(QStringLiteral("x"), 4000) +
                           QStringLiteral("\">]>");
    EXPECT_SQL(Refused(entity + QStringLiteral("<metadata><table><name name=\"T\"/><descr>") +
                       Repeat(QStringLiteral("&a;"), 30000) + QStringLiteral("</descr></table></metadata>")),
               "Error parsing XML: A document type declaration is not accepted (line 1, column 1)");
    // A declaration after the XML declaration, filled with attribute-list declarations instead of
    // entities, is refused too; only a non-empty message is required.
    EXPECT_FALSE(Refused(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE metadata [") +
                         Numbered(QStringLiteral("<!ATTLIST item a# CDATA \"d\">"), 30000) +
                         QStringLiteral("]><metadata/>"))
                     .isEmpty());
    // Markup inside comments, character data and attribute values is not markup.
    c->LoadFromXML(QStringLiteral("<metadata><!-- <!DOCTYPE x> <a><b><c><d><e><f><g><h> --><table "
                                  "note=\"a=b>c\" b=\'\"\'><name name=\"T\"/><descr><![CDATA[<x><y><z><w><v>]]>"
                                  "</descr></table><?pi <a><b><c><d><e><f><g> ?></metadata>"));
    EXPECT_SQL(c->Items(0)->ShortDescription(), "<x><y><z><w><v>");
}

TEST_F(MetadataXmlTest, FilesAreCheckedInTheEncodingTheyAreReadIn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("m.xml"));
    auto write = [&](const QByteArray &bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    // The same limit of 64 attributes must hold whatever encoding the file is in, so the check
    // runs on the decoded text: UTF-16LE with a BOM here, then UTF-7 below.
    const QString many = QStringLiteral("<metadata><table ") + Numbered(QStringLiteral("a#=\"\" "), 100000) +
                         QStringLiteral("/></metadata>");
    write(QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)(many));
    EXPECT_TRUE(Refused([&] { c->LoadFromXMLFile(file); }).contains(QStringLiteral("more than 64 attributes")));
    // UTF-7 writes "<" as "+ADw-": the tags are seen only once decoded.
    write("<?xml version=\"1.0\" encoding=\"UTF-7\"?><metadata>+ADw-table " +
          Numbered(QStringLiteral("a#=+ACIAIg- "), 100000).toLatin1() + "/+AD4-</metadata>");
    EXPECT_TRUE(Refused([&] { c->LoadFromXMLFile(file); }).contains(QStringLiteral("more than 64 attributes")));
    // An unknown encoding name is refused with that name in the message.
    write("<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><metadata/>");
    EXPECT_SQL(Refused([&] { c->LoadFromXMLFile(file); }),
               "Error parsing XML: Encoding no-such-encoding is unsupported");

    // Documents in other encodings load as before.
    write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><metadata><table><name name=\"Pr\xe9is\"/>"
          "</table></metadata>");
    c->LoadFromXMLFile(file);
    EXPECT_SQL(c->Items(0)->GetFullNameStrNotQuoted(), QStringLiteral("Pr\u00e9is"));
    write(QStringEncoder(QStringEncoder::Utf16BE)(QStringLiteral("<metadata><view><name name=\"\u041a\"/></view></metadata>")));
    c->LoadFromXMLFile(file);
    EXPECT_SQL(c->Items(0)->GetFullNameStrNotQuoted(), QStringLiteral("\u041a"));
    write(QByteArray("\xef\xbb\xbf<metadata><view><name name=\"\xe2\x82\xac\"/></view></metadata>"));
    c->LoadFromXMLFile(file);
    EXPECT_SQL(c->Items(0)->GetFullNameStrNotQuoted(), QStringLiteral("\u20ac"));
}

TEST_F(MetadataXmlTest, OtherHostileShapesLoadOrAreRefusedInTime)
{
    // Up to 1 MB each; what matters is that none crashes, loads wrongly or
    // never ends (nvqb-metadata-xml-hostile-bench measures their time).
    const QString table = QStringLiteral("<metadata><table><name name=\"T\"/>%1</table></metadata>");
    // These five documents must load with their content intact; the last two refusals below must
    // fail with a message.
    const QStringList loads = {
        table.arg(QStringLiteral("<descr>") + Repeat(QStringLiteral("&amp;&#65;&#x1F600;"), 50000) +
                  QStringLiteral("</descr>")),
        table.arg(QStringLiteral("<schema name=\"") + Repeat(QStringLiteral("&#65;"), 200000) + QStringLiteral("\"/>")),
        table.arg(QStringLiteral("<long_descr>") + Repeat(QStringLiteral("<!----><?p?><b/>"), 20000) +
                  QStringLiteral("</long_descr>")),
        table.arg(QStringLiteral("<fields>") +
                  Numbered(QStringLiteral("<field><name><item name=\"f#\"/></name></field>"), 6000) +
                  QStringLiteral("</fields>")),
        QStringLiteral("<metadata>") + Numbered(QStringLiteral("<table><name name=\"#_SAME_END\"/></table>"), 6000) +
            QStringLiteral("</metadata>"),
    };
    c->LoadFromXML(loads[0]);
    ASSERT_EQ(c->Count(), 1);
    // Each piece expands to an ampersand, an A and the character U+1F600, so the description is
    // that three-character sequence 50,000 times.
    EXPECT_SQL(c->Items(0)->ShortDescription(), Repeat(QStringLiteral("&A\U0001F600"), 50000));
    c->LoadFromXML(loads[1]);
    ASSERT_EQ(c->Count(), 1);
    ASSERT_TRUE(c->Items(0)->Schema());
    EXPECT_SQL(c->Items(0)->Schema()->Text(), Repeat(QStringLiteral("A"), 200000));
    // Comments, processing instructions and empty elements add no text, so the long description is
    // empty.
    c->LoadFromXML(loads[2]);
    ASSERT_EQ(c->Count(), 1);
    EXPECT_SQL(c->Items(0)->LongDescription(), "");
    c->LoadFromXML(loads[3]);
    ASSERT_EQ(c->Count(), 1);
    ASSERT_EQ(c->Items(0)->OwnFields()->Count(), 6000);
    EXPECT_SQL(c->Items(0)->OwnFields()->Items(5999)->NameStr(), "f5999");
    // Every name falls into the same bucket of the name index.
    c->LoadFromXML(loads[4]);
    ASSERT_EQ(c->Count(), 6000);
    EXPECT_EQ(c->FindObjectByFullName(QName(p, QStringLiteral("4321_SAME_END")).get()), c->Items(4321));
    // A one-million-character element name and 300,000 references to an undeclared entity are both
    // refused with a parser message, leaving the container unchanged.
    EXPECT_TRUE(Refused(QStringLiteral("<metadata><") + Repeat(QStringLiteral("n"), 1000000) +
                        QStringLiteral("/></metadata>"))
                    .startsWith(QStringLiteral("Error parsing XML: ")));
    EXPECT_TRUE(Refused(table.arg(QStringLiteral("<descr>") + Repeat(QStringLiteral("&u;"), 300000) +
                                  QStringLiteral("</descr>")))
                    .contains(QStringLiteral("Entity 'u' not declared")));
}

TEST_F(MetadataXmlTest, NameListsAndElementsReadThroughTheDom)
{
    Fill();
    QDomDocument document;
    ASSERT_TRUE(document.setContent(c->GetXML()));
    auto other = MakeContainer(p);
    // Reading from a DOM element gives the same four objects as reading the text.
    other->LoadFromXMLNode(document.documentElement());
    EXPECT_EQ(other->Count(), 4);

    auto schemas = Create<TSQLIdentifiersCollection>(p);
    // Writes the default schemas as an element "s" with "item" children and reads them back. Of
    // the two names, the second, the quoted Sales, stays case-sensitive.
    QDomElement element = c->DefaultSchemaNames()->GetXMLNode(document, QStringLiteral("s"), QStringLiteral("item"));
    schemas->LoadFromXMLNode(element, QStringLiteral("item"));
    ASSERT_EQ(schemas->GetCount(), 2);
    EXPECT_TRUE(schemas->GetItems(1)->CaseSensitive());
}

} // namespace
} // namespace nvqb::test
