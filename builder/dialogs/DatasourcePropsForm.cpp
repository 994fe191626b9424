/*
 * Shows a dialog for one data source of a query. It displays the source's object expression and
 * lets the user edit its alias. LoadProps fills both fields from the edited object and remembers
 * the alias as loaded. When the dialog is accepted, CheckCanClose raises an error if the new name
 * is already in use in the union part. SaveProps writes the alias back only when the text differs
 * from the remembered one.
 */
#include "builder/dialogs/DatasourcePropsForm.h"
#include "builder/dialogs/DialogWidgets.h"
#include "builder/model/Datasource.h"
#include "builder/model/UnionSubQuery.h"
#include "classlib/Exceptions.h"
#include "sqlmodel/ModelMessages.h"
#include "sqlmodel/ast/AstTokens.h"
#include "sqlmodel/sql/SQLFromClause.h"
#include "support/LocalizerForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nvqb {

NV_IMPLEMENT_FORM_CLASS(TnvDatasourcePropsForm, TnvQBPropertiesForm::StaticClassType())

namespace {
// LoadProps resizes the form to these two heights added together, 100 + 34 = 134. That leaves the
// stretch between the panels with no room.
constexpr int DatasourceHeight = 100;
constexpr int ButtonsHeight = 34;
} // namespace

TnvDatasourcePropsForm::TnvDatasourcePropsForm(QWidget *parent) : TnvQBPropertiesForm(parent)
{
    setWindowTitle(QStringLiteral("Datasource Properties"));
    resize(356, 228);

    pDatasource = NewPanel(this, "pDatasource");
    pDatasource->setFixedHeight(DatasourceHeight);
    {
        auto *layout = new QVBoxLayout(pDatasource);
        layout->setContentsMargins(8, 8, 8, 4);
        layout->setSpacing(2);
        lObject = NewLabel(pDatasource, "lObject", QStringLiteral("Object"));
        eObj = NewEdit(pDatasource, "eObj", true);
        lAlias = NewLabel(pDatasource, "lAlias", QStringLiteral("Alias"));
        eAlias = NewEdit(pDatasource, "eAlias", false);
        lAlias->setBuddy(eAlias);
        layout->addWidget(lObject);
        layout->addWidget(eObj);
        layout->addSpacing(4);
        layout->addWidget(lAlias);
        layout->addWidget(eAlias);
    }
    pButtons = NewOkCancelPanel(this, ButtonsHeight, bOk, bCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pDatasource);
    layout->addStretch(1);
    layout->addWidget(pButtons);

    // The localizer keys follow the object-name path of each widget, so they must match the names
    // given to NewPanel, NewLabel and NewOkCancelPanel above.
    Localizer = NewFormLocalizer(this, {"Caption", "pDatasource.lObject.Caption", "pDatasource.lAlias.Caption",
                                        "pButtons.bOk.Caption", "pButtons.bCancel.Caption"});
}

TnvDatasourcePropsForm::~TnvDatasourcePropsForm() = default;

void TnvDatasourcePropsForm::LoadProps()
{
    FDatasource = EditedObjectAs<TnvDatasource>(QStringLiteral("data source"));
    const TSQLFromSource *source = FDatasource->DatasourceAST();
    // A data source with no FROM node shows an empty object text.
    eObj->setText(source ? source->GetSimpleExpression() : QString());
    // The loaded alias is the baseline for both SaveProps and CheckCanClose: an unchanged text
    // skips both the save and the name check.
    FLoadedAlias = FDatasource->GetAlias();
    eAlias->setText(FLoadedAlias);
    resize(width(), DatasourceHeight + ButtonsHeight);
}

void TnvDatasourcePropsForm::SaveProps()
{
    if (!FDatasource)
        return;
    const QString alias = eAlias->text();
    if (alias == FLoadedAlias)
        return;
    // A derived table given no name takes a free one.
    FDatasource->SetAlias(alias);
    // The alias is read back from the model rather than copied from the edit. The stored text can
    // differ from what was typed, so a later comparison matches what the node really holds.
    FLoadedAlias = FDatasource->GetAlias();
}

void TnvDatasourcePropsForm::CheckCanClose()
{
    // The check applies only to an accepted dialog whose alias text differs from the loaded one.
    if (result() != QDialog::Accepted || !FDatasource || eAlias->text() == FLoadedAlias)
        return;
    TnvUnionSubQuery *part = FDatasource->UnionSubQuery();
    const TSQLFromSource *source = FDatasource->DatasourceAST();
    if (!part || !source)
        return;
    const QString alias = eAlias->text();
    // The name the source would go by: the alias, or without one its
    // object's own name (a derived table gets a free one when saved).
    TOwned<TastTokenIdentifier> name;
    // A typed alias is checked as a new identifier, for example "o".
    if (!alias.isEmpty()) {
        name = Create<TastTokenIdentifier>(SyntaxProvider(), alias, false);
    } else if (const auto *object = As<TSQLFromObject>(source); object && !IsQualifiedNameEmpty(object->ObjectName.get())) {
        // Item 0 is the object's own name. For sales.Orders with no alias, the name checked is
        // "Orders".
        if (const auto *last = As<TastTokenIdentifier>(object->ObjectName->GetItems(0)))
            name = last->Clone();
    }
    // A clash raises an exception that carries the formatted message, with the name filled into
    // %s, instead of returning a flag.
    if (name && part->IsDatasourceNameTaken(name.get(), FDatasource))
        throw Exception(nvQBFormatMessage("nvQBDatasourceNameInUse",
                                          QStringLiteral("The name \"%s\" is already used by another object of "
                                                         "this query."),
                                          {name->Text()}));
}

void TnvDatasourcePropsForm::showEvent(QShowEvent *event)
{
    TnvQBPropertiesForm::showEvent(event);
    // Focus goes to the alias edit, the only field that SaveProps reads.
    eAlias->setFocus();
}

} // namespace nvqb
