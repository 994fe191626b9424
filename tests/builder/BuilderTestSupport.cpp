/*
 * Supplies the widget-free harness for the query model tests. Every fake control the factory makes
 * writes each call it receives into one shared TControlLog as "<name> <call>". TTestQueryBuilder
 * counts each SQL-updated pass and records the order of its steps. BuilderTest connects these
 * parts: SetUp registers the fakes, creates the builder and gives it the factory and the
 * switchable SQL-92 provider, then adds the tables a, b and c offline. The helpers load SQL, print
 * the union structure and menus, and click menu items.
 */
#include "BuilderTestSupport.h"
#include "common/ErrorMessage.h"
#include "builder/model/MenuItemData.h"
#include "classlib/Exceptions.h"
#include "builder/model/Query.h"
#include "builder/model/UnionSubQuery.h"
#include "sqlmodel/metadata/MetadataContainer.h"
#include "sqlmodel/metadata/MetadataFields.h"
#include "sqlmodel/metadata/MetadataObjects.h"
#include "sqlmodel/sql/SQLSelectItems.h"

namespace nvqb::test {

// A line is kept only if it contains every part, so an empty list matches all lines; the parts
// {"Line", "Free"} keep "Line#3 Free" but drop "Line#3 Create".
QStringList TControlLog::Matching(std::initializer_list<QString> parts) const
{
    QStringList result;
    for (const QString &line : Lines) {
        bool all = true;
        for (const QString &part : parts)
            all = all && line.contains(part);
        if (all)
            result.append(line);
    }
    return result;
}

// The number comes from the log and increases across all classes, so every name in one log is
// unique: the first control made is #1 and the next is #2, whatever their classes.
TFakeControl::TFakeControl(TControlLog *log, const QString &className, TnvQueryBuilderControlOwner *owner, int index)
    : Name(className + u'#' + QString::number(log->NextId++)), Owner(owner), Index(index), FLog(log)
{
    Log(QStringLiteral("Create"));
}

// The log tells a control that the model marked as destroying apart from one freed without that
// mark.
TFakeControl::~TFakeControl() { Log(IsControlDestroying() ? QStringLiteral("Free (marked)") : QStringLiteral("Free")); }

void TFakeControl::Log(const QString &call) { FLog->Add(Name + u' ' + call); }

void TFakeControl::SetControlVisible(bool visible)
{
    Visible = visible;
    Log(QStringLiteral("Visible(%1)").arg(int(visible)));
}

void TFakeControl::BringToFront() { Log(QStringLiteral("BringToFront")); }

void TFakeControl::Realign() { Log(QStringLiteral("Realign")); }

void TFakeControl::DisableAlign() { Log(QStringLiteral("DisableAlign")); }

void TFakeControl::EnableAlign() { Log(QStringLiteral("EnableAlign")); }

void TFakeControl::UpdateControlVisualParams(TnvQueryBuilderControlOwner *) { Log(QStringLiteral("VisualParams")); }

void TFakeControl::SaveState(TnvQueryBuilderControlOwner *) { Log(QStringLiteral("SaveState")); }

void TFakeControl::RestoreState(TnvQueryBuilderControlOwner *) { Log(QStringLiteral("RestoreState")); }

void TFakeControl::Activate() { Log(QStringLiteral("Activate")); }

void TFakeControl::SetCaption(const QString &caption)
{
    Caption = caption;
    Log(QStringLiteral("Caption(%1)").arg(caption));
}

void TFakeControl::SetUnionOperator(const QString &text)
{
    Operator = text;
    Log(QStringLiteral("Operator(%1)").arg(text));
}

void TFakeControl::SetAll(bool all)
{
    All = all;
    Log(QStringLiteral("All(%1)").arg(int(all)));
}

void TFakeControl::SetDown(bool down)
{
    Down = down;
    Log(QStringLiteral("Down(%1)").arg(int(down)));
}

void TFakeControl::SetCurrentCol(int col)
{
    CurrentCol = col;
    Log(QStringLiteral("CurrentCol(%1)").arg(col));
}

void TFakeControl::SetCurrentRow(int row)
{
    CurrentRow = row;
    Log(QStringLiteral("CurrentRow(%1)").arg(row));
}

// The call is logged before the callback runs, so any line the callback causes comes after the
// FillList line.
void TFakeControl::FillList()
{
    Log(QStringLiteral("FillList"));
    if (OnFillList)
        OnFillList();
}

void RegisterFakeControls(TnvControlFactory &factory, TControlLog &log)
{
    // Only these classes get a creator here.
    for (const char *name : {ControlClass::QueryTabSheet, ControlClass::UnionSubQueryTabSheet, ControlClass::UnionButton,
                             ControlClass::UnionOperator, ControlClass::LeftBracket, ControlClass::RightBracket,
                             ControlClass::DataSourceControl, ControlClass::LinkControl,
                             ControlClass::SelectListControl}) {
        const QString className = QString::fromLatin1(name);
        // The creator holds a reference to the log, so the log must outlive the factory's use of
        // it; BuilderTest keeps both as members.
        factory.RegisterControlClass(name, [&log, className](TnvQueryBuilderControlOwner *owner, int index) {
            return new TFakeControl(&log, className, owner, index);
        });
    }
}

void TTestQueryBuilder::SQLUpdated()
{
    // The base pass runs first, so GetSQL returns the text as the pass left it.
    TnvQueryBuilderModel::SQLUpdated();
    ++SQLUpdatedCount;
    SQLUpdatedTexts.append(GetSQL());
}

void TTestQueryBuilder::ReloadQueryStatistics()
{
    // Each step is recorded before the base call, so Steps lists the steps in the order the pass
    // calls them.
    Steps.append(QStringLiteral("statistics"));
    TnvQueryBuilderModel::ReloadQueryStatistics();
}

void TTestQueryBuilder::ReloadParameters()
{
    Steps.append(QStringLiteral("parameters"));
    TnvQueryBuilderModel::ReloadParameters();
}

void TTestQueryBuilder::UpdateQueryStructure()
{
    Steps.append(QStringLiteral("structure"));
    TnvQueryBuilderModel::UpdateQueryStructure();
}

void TTestQueryBuilder::DoGetTabHeaderText(TnvSubQuery *, QString &caption)
{
    // The prefix goes in front of the caption the model proposed; an empty prefix leaves the
    // caption as it is.
    if (!TabPrefix.isEmpty())
        caption = TabPrefix + caption;
}

// ---------------------------------------------------------------------------

void BuilderTest::SetUp()
{
    // The fakes are registered before the builder receives the factory, so every control the
    // builder asks for comes from them.
    RegisterFakeControls(factory, log);
    qb = Create<TTestQueryBuilder>();
    qb->SetControlFactory(&factory);
    qb->SetSyntaxProvider(p);
    // The tables are added after the provider is set, because AddTestTables names each field under
    // the container's provider.
    AddTestTables(qb->MetadataContainer());
}

void AddTestTables(TnvMetadataContainer *container)
{
    container->SetWorkOffline(true);
    auto table = [&](const char *name, std::initializer_list<const char *> fields) {
        TnvMetadataObject *object = container->AddTable(QString(), QString::fromLatin1(name));
        for (const char *field : fields) {
            TOwned<TSQLQualifiedName> fieldName = Create<TSQLQualifiedName>(container->SyntaxProvider());
            fieldName->AddName(QString::fromLatin1(field), false);
            // Every field is added as an integer field.
            object->GetFields()->AddField(fieldName.get(), ftInteger, 0, true, false);
        }
        // The field list is marked loaded only after all of its fields are in.
        object->GetFields()->SetLoaded(true);
    };
    table("a", {"id", "x"});
    table("b", {"id", "a_id", "y"});
    table("c", {"id", "b_id"});
}

// The builder is freed while the factory and the log it writes to are still alive.
void BuilderTest::TearDown() { qb.reset(); }

TnvQuery *BuilderTest::Root() const { return qb->Query(); }

QString BuilderTest::Load(const QString &sql)
{
    TOwned<TSQLSelectStatement> statement = p->ParseSelect(sql);
    // PrepareStatement works on the statement while this function still owns it; ownership moves
    // to the builder only on the next line.
    qb->PrepareStatement(statement.get());
    qb->LoadStatement(std::move(statement));
    return SQL();
}

QString BuilderTest::SQL() const { return qb->GetSQL(); }

TnvUnionSubQuery *BuilderTest::Part(qsizetype index) const { return Root()->UnionSubQueries(index); }

// Nested groups recurse and are bracketed, so "Select 1 From a Union (Select 2 From a Union Select
// 3 From a)" gives "1 | (2 | 3)".
QString BuilderTest::Shape(const TnvUnionGroup *group) const
{
    if (!group)
        group = Root();
    QStringList members;
    for (qsizetype i = 0; i < group->GetCount(); ++i) {
        TnvQueryBase *member = group->GetItems(i);
        if (auto *nested = As<TnvUnionGroup>(member)) {
            members.append(u'(' + Shape(nested) + u')');
        } else {
            // The first select item of the part names it.
            const QString sql = static_cast<TnvUnionSubQuery *>(member)->GetResultSQL();
            // section(' ', 1, 1) takes the second space-separated word, which gives "1" for
            // "Select 1 From a"; this relies on each part starting with a single keyword followed
            // by its first item.
            members.append(sql.section(u' ', 1, 1));
        }
    }
    return members.join(QStringLiteral(" | "));
}

QStringList BuilderTest::Captions(const TnvMenuItemData *menu)
{
    QStringList captions;
    for (qsizetype i = 0; i < menu->Count(); ++i) {
        const TnvMenuItemData *item = menu->Items(i);
        // A separator is never marked, even when it is disabled.
        captions.append(item->Enabled() || item->IsSeparator() ? item->Caption() : u'!' + item->Caption());
    }
    return captions;
}

void BuilderTest::Click(TnvMenuItemData *menu, const QString &caption)
{
    TnvMenuItemData *item = menu->Find(caption);
    // A failed ASSERT returns from this void function, so a missing item is never clicked.
    ASSERT_NE(item, nullptr) << caption.toStdString();
    qb->ClickMenuItem(item);
}

QString BuilderTest::ErrorOf(const std::function<void()> &operation) { return ErrorMessageOf(operation); }

} // namespace nvqb::test
