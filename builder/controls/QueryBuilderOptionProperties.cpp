// The values of the control's option objects (the Add Object dialog's
// options, the two trees' options, the link painter's colours) as plain
// properties of the control, which a form designer edits and a form file
// stores; each reads and writes the value in the object the control owns.
// A negative size typed there is stored as 0, as the control's own are.
#include "builder/controls/LinkPainters.h"
#include "builder/controls/QueryBuilder.h"

#include <algorithm>

namespace nvqb {

// Defines a getter and a setter that forward to Object()->Value() and Object()->SetValue(); the
// Object argument is pasted in front of the call parentheses, so it may itself be an expression.
#define NV_OPTION_VALUE(Type, Name, Object, Value)                                                                 \
    Type TnvQueryBuilder::Name() const { return Object()->Value(); }                                              \
    void TnvQueryBuilder::Set##Name(Type value) { Object()->Set##Value(value); }

// Like NV_OPTION_VALUE but clamps on write only: a designer's -5 is stored as 0, while 120 passes
// unchanged; the getter reports whatever the object holds.
#define NV_OPTION_SIZE(Name, Object, Value)                                                                        \
    int TnvQueryBuilder::Name() const { return Object()->Value(); }                                               \
    void TnvQueryBuilder::Set##Name(int value) { Object()->Set##Value(std::max(value, 0)); }

// The getter casts the object's model value to the same-named Q_ENUM type in TnvQueryBuilderEnums
// and the setter casts back to nvqb::Type; both casts rely on the two enumerations sharing their
// values.
#define NV_OPTION_ENUM(Type, Name, Object, Value)                                                                  \
    TnvQueryBuilderEnums::Type TnvQueryBuilder::Name() const { return TnvQueryBuilderEnums::Type(Object()->Value()); } \
    void TnvQueryBuilder::Set##Name(TnvQueryBuilderEnums::Type value) { Object()->Set##Value(nvqb::Type(value)); }

// Each line expands into the pair declared by NV_OPTION_PROPERTY in the header, so Name must match
// a name declared there.
NV_OPTION_ENUM(TViewStyle, AddObjectFormOptionsListViewStyle, AddObjectFormOptions, ListViewStyle)
NV_OPTION_ENUM(TPosition, AddObjectFormOptionsPosition, AddObjectFormOptions, Position)
NV_OPTION_SIZE(AddObjectFormOptionsMinHeight, AddObjectFormOptions()->Constraints, MinHeight)
NV_OPTION_SIZE(AddObjectFormOptionsMinWidth, AddObjectFormOptions()->Constraints, MinWidth)
NV_OPTION_SIZE(AddObjectFormOptionsWidth, AddObjectFormOptions, Width)
NV_OPTION_SIZE(AddObjectFormOptionsHeight, AddObjectFormOptions, Height)
NV_OPTION_VALUE(bool, AddObjectFormOptionsTablesVisible, AddObjectFormOptions, TablesVisible)
NV_OPTION_VALUE(bool, AddObjectFormOptionsViewsVisible, AddObjectFormOptions, ViewsVisible)
NV_OPTION_VALUE(bool, AddObjectFormOptionsProceduresVisible, AddObjectFormOptions, ProceduresVisible)
NV_OPTION_VALUE(bool, AddObjectFormOptionsSynonymsVisible, AddObjectFormOptions, SynonymsVisible)

NV_OPTION_VALUE(bool, TreeOptionsTreeVisible, TreeOptions, TreeVisible)
NV_OPTION_SIZE(TreeOptionsTreeWidth, TreeOptions, TreeWidth)
NV_OPTION_VALUE(QString, TreeOptionsUnionsNodeText, TreeOptions, UnionsNodeText)
NV_OPTION_VALUE(bool, TreeOptionsShowFields, TreeOptions, ShowFields)
NV_OPTION_VALUE(QString, TreeOptionsFieldsNodeText, TreeOptions, FieldsNodeText)
NV_OPTION_VALUE(bool, TreeOptionsShowFrom, TreeOptions, ShowFrom)
NV_OPTION_VALUE(QString, TreeOptionsFromNodeText, TreeOptions, FromNodeText)
NV_OPTION_VALUE(bool, TreeOptionsExpandQueryNodes, TreeOptions, ExpandQueryNodes)
NV_OPTION_VALUE(bool, TreeOptionsExpandUnionsNodes, TreeOptions, ExpandUnionsNodes)
NV_OPTION_VALUE(bool, TreeOptionsExpandFieldsNodes, TreeOptions, ExpandFieldsNodes)
NV_OPTION_VALUE(bool, TreeOptionsExpandFromNodes, TreeOptions, ExpandFromNodes)

NV_OPTION_VALUE(bool, TreeOptionsMetadataTreeVisible, TreeOptionsMetadata, TreeVisible)
NV_OPTION_SIZE(TreeOptionsMetadataTreeWidth, TreeOptionsMetadata, TreeWidth)
NV_OPTION_VALUE(bool, TreeOptionsMetadataShowUserTables, TreeOptionsMetadata, ShowUserTables)
NV_OPTION_VALUE(bool, TreeOptionsMetadataShowUserViews, TreeOptionsMetadata, ShowUserViews)
NV_OPTION_VALUE(bool, TreeOptionsMetadataShowUserProcedures, TreeOptionsMetadata, ShowUserProcedures)
NV_OPTION_VALUE(bool, TreeOptionsMetadataShowUserSynonyms, TreeOptionsMetadata, ShowUserSynonyms)
NV_OPTION_VALUE(bool, TreeOptionsMetadataShowSystemTables, TreeOptionsMetadata, ShowSystemTables)
NV_OPTION_VALUE(bool, TreeOptionsMetadataShowSystemViews, TreeOptionsMetadata, ShowSystemViews)
NV_OPTION_VALUE(bool, TreeOptionsMetadataShowSystemProcedures, TreeOptionsMetadata, ShowSystemProcedures)
NV_OPTION_VALUE(bool, TreeOptionsMetadataShowSystemSynonyms, TreeOptionsMetadata, ShowSystemSynonyms)
NV_OPTION_ENUM(TnvQBObjectsGroupingType, TreeOptionsMetadataGroupingType, TreeOptionsMetadata, GroupingType)
NV_OPTION_ENUM(TnvQBObjectsSortingType, TreeOptionsMetadataSortingType, TreeOptionsMetadata, SortingType)

#undef NV_OPTION_VALUE
#undef NV_OPTION_SIZE
#undef NV_OPTION_ENUM

// A control without a painter reads the default colours and keeps no new
// ones.
QColor TnvQueryBuilder::LinkPainterMarkColor() const
{
    return LinkPainter() ? LinkPainter()->MarkColor() : QColor(clBtnFace);
}

void TnvQueryBuilder::SetLinkPainterMarkColor(QColor value)
{
    if (LinkPainter())
        LinkPainter()->SetMarkColor(value);
}

QColor TnvQueryBuilder::LinkPainterMarkColorFocused() const
{
    return LinkPainter() ? LinkPainter()->MarkColorFocused() : QColor(clBtnShadow);
}

void TnvQueryBuilder::SetLinkPainterMarkColorFocused(QColor value)
{
    if (LinkPainter())
        LinkPainter()->SetMarkColorFocused(value);
}

namespace {

// Runs Use on the painter as the style that has a link colour; false for a
// painter of another style or none.
template <class Use> bool WithLinkColor(TnvQueryBuilderLinkPainter *painter, Use use)
{
    // Each branch hands use the painter as its concrete class, so the generic lambda is
    // instantiated once for each of the three styles and reaches LinkColor and SetLinkColor
    // through that class rather than the base.
    if (auto *simple = As<TnvQueryBuilderLinkPainterSimple>(painter))
        use(*simple);
    else if (auto *mssql = As<TnvQueryBuilderLinkPainterMSSQL>(painter))
        use(*mssql);
    else if (auto *access = As<TnvQueryBuilderLinkPainterAccess>(painter))
        use(*access);
    else
        return false;
    // Both callers below ignore this result: the getter relies on its colour staying invalid, and
    // the setter simply does nothing.
    return true;
}

} // namespace

// Reads the three colours while the old painter is still in place, then writes them onto whatever
// painter the class name yields; with no painter afterwards the writes do nothing.
void TnvQueryBuilder::SetLinkPainterClassNameProperty(const QString &className)
{
    const QColor mark = LinkPainterMarkColor();
    const QColor markFocused = LinkPainterMarkColorFocused();
    const QColor link = LinkPainterLinkColor();
    SetLinkPainterClassName(className);
    SetLinkPainterMarkColor(mark);
    SetLinkPainterMarkColorFocused(markFocused);
    // An invalid colour means the old painter had no link colour or there was no painter, so the
    // new painter keeps its own rather than taking an invalid one.
    if (link.isValid())
        SetLinkPainterLinkColor(link);
}

QColor TnvQueryBuilder::LinkPainterLinkColor() const
{
    // A default-constructed QColor is invalid and stays so when WithLinkColor finds no link-colour
    // style, which is how this property reads for such a painter.
    QColor color;
    WithLinkColor(LinkPainter(), [&](const auto &painter) { color = painter.LinkColor(); });
    return color;
}

void TnvQueryBuilder::SetLinkPainterLinkColor(QColor value)
{
    // For a painter of another style, or none, the value is dropped without notice.
    WithLinkColor(LinkPainter(), [&](auto &painter) { painter.SetLinkColor(value); });
}

} // namespace nvqb
