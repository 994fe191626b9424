/*
 * Shows one data source of a query diagram as a small tool window: a frame, a caption bar with an
 * optional icon, a close button, a minimize button and, for query data sources, a sub-query
 * button, with a field list filling the client area. HitTest maps a point to a frame edge, a
 * corner, a caption button, the icon, the caption or the client area, and the mouse handlers
 * branch on that result. A press on the frame or caption starts a move or resize that
 * mouseMoveEvent carries out through SetBoxBounds, which snaps to the diagram grid and enforces
 * the minimum size. Link lines ask LinkRowRect where a field's row is, and during a caption drag
 * those answers are cached per box under a drag number that all boxes share. Freeing the data
 * source is queued, so that the box is not destroyed inside its own event handler.
 */
#include "builder/controls/DatasourceControl.h"
#include "builder/controls/BoxSnapping.h"
#include "builder/controls/DragFormats.h"
#include "builder/controls/DatasourceFieldsList.h"
#include "builder/controls/LinkControl.h"
#include "builder/controls/WorkArea.h"
#include "builder/model/Datasource.h"
#include "builder/model/ErrorReport.h"
#include "builder/model/Query.h"
#include "builder/model/QueryBuilderModel.h"
#include "builder/model/ScopeExit.h"
#include "builder/model/SubQuery.h"
#include "builder/model/UnionSubQuery.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QHash>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOption>

namespace nvqb {

namespace {

// The title-bar glyph of the style. Styles make one afresh from its image
// data each time they are asked, and every box asks for two or three each
// time its caption bar is painted, as it is over and over while boxes and
// lines move: the glyphs are kept per style, glyph, state and palette.
struct TGlyphKey {
    // Compared by address only: the destroyed handler below drops a style's entries, so a later
    // style at the same address never finds them.
    const QStyle *Style;
    int Glyph;
    int State;
    // The palette's cache key, so that a palette change yields fresh glyphs instead of ones drawn
    // in the old colours.
    qint64 Palette;
    bool operator==(const TGlyphKey &) const = default;
};

// Found by argument-dependent lookup so that QHash can hash TGlyphKey; it combines the same four
// fields that operator== compares.
size_t qHash(const TGlyphKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.Style, key.Glyph, key.State, key.Palette);
}

// On a miss the icon is made with this call's widget, but the widget is not part of the key, so
// boxes sharing a style, state and palette share one glyph.
QIcon TitleBarGlyph(QStyle *style, QStyle::StandardPixmap glyph, const QStyleOption &option, const QWidget *widget)
{
    // Both tables are function statics shared by every box; watched makes sure each style gets
    // exactly one destroyed connection.
    static QHash<TGlyphKey, QIcon> glyphs;
    static QSet<const QStyle *> watched;
    const TGlyphKey key{style, int(glyph), int(option.state), option.palette.cacheKey()};
    if (const auto found = glyphs.constFind(key); found != glyphs.cend())
        return *found;
    if (!watched.contains(style)) {
        watched.insert(style);
        // A style that goes takes its glyphs with it (another may come at
        // its address).
        QObject::connect(style, &QObject::destroyed, [style] {
            watched.remove(style);
            glyphs.removeIf([style](const auto &entry) { return entry.key().Style == style; });
        });
    }
    const QIcon icon = style->standardIcon(glyph, &option, widget);
    glyphs.insert(key, icon);
    return icon;
}

// The caption drag going on (0: none) and the last one numbered. While a box
// is moved by its caption nothing else on the diagrams changes by the user's
// hand, so the rows the moved lines end at keep for the drag.
quint64 CaptionDragGoingOn = 0;
// Only ever incremented, so each caption drag gets a fresh nonzero number, and rows a box cached
// during an earlier drag can never match the current one.
quint64 LastCaptionDrag = 0;

} // namespace

// The field list is created before UpdateMinHeight runs, because the minimum height reads the
// list's frame and item height; the box starts at the minimum size until RestoreState or TuneSize
// sizes it.
TnvQueryBuilderDataSourceControl::TnvQueryBuilderDataSourceControl(TnvDatasource *datasource, QWidget *parent)
    : QWidget(parent)
{
    FDatasource.reset(datasource);
    // paintEvent fills the whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Lets mouseMoveEvent run with no button held, to update the cursor and the hot button.
    setMouseTracking(true);
    // Drops are taken only to be passed on to the work area (see dragMoveEvent and dropEvent).
    setAcceptDrops(true);
    // The field list holds the focus for the box.
    FFieldsList = new TnvQueryBuilderDatasourceFieldsList(this);
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(FFieldsList);
    UpdateMinHeight();
    resize(MinWidth, FMinHeight);
}

// Clears the shared drag number if this box owns it, so a box destroyed mid-drag does not leave
// CaptionDragGoingOn set.
TnvQueryBuilderDataSourceControl::~TnvQueryBuilderDataSourceControl() { EndCaptionDrag(); }

TnvQueryBuilderModel *TnvQueryBuilderDataSourceControl::QueryBuilder() const
{
    TnvDatasource *datasource = Datasource();
    return datasource ? datasource->QueryBuilder() : nullptr;
}

// The box may sit below intermediate widgets, so the nearest ancestor that is a work area is
// returned, or null if there is none.
TnvQueryBuilderWorkArea *TnvQueryBuilderDataSourceControl::WorkArea() const
{
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget())
        if (auto *workArea = qobject_cast<TnvQueryBuilderWorkArea *>(widget))
            return workArea;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Metrics

int TnvQueryBuilderDataSourceControl::FrameWidth() const
{
    // A sizing frame must stay wide enough to be caught with the mouse.
    return qMax(3, style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this));
}

// Example: a styled height of 20 and a font height of 13 give qMin(20, 17) = 17, which is then
// raised to ButtonSize + 2 if the buttons need more.
int TnvQueryBuilderDataSourceControl::SmallCaptionHeight() const
{
    QStyleOptionTitleBar option;
    option.initFrom(this);
    option.titleBarFlags = Qt::Tool;
    const int styled = style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this);
    // A tool window's caption: the styled height, but no taller than the
    // small font needs, and room for the buttons with a pixel around them.
    const int text = fontMetrics().height() + 4;
    return qMax(ButtonSize + 2, qMin(styled, text));
}

QRect TnvQueryBuilderDataSourceControl::CaptionRect() const
{
    const int frame = FrameWidth();
    return QRect(frame, frame, width() - 2 * frame, SmallCaptionHeight());
}

QRect TnvQueryBuilderDataSourceControl::ClientRect() const
{
    const int frame = FrameWidth();
    const int caption = SmallCaptionHeight();
    return QRect(frame, frame + caption, qMax(0, width() - 2 * frame), qMax(0, height() - 2 * frame - caption));
}

// Buttons are counted from the right (0 close, 1 minimize, 2 sub-query), each ButtonSize wide, 2
// pixels in from the caption's right edge, with button 2 shifted a further 2 pixels left; all
// start 1 pixel below the caption top.
QRect TnvQueryBuilderDataSourceControl::ButtonRect(int button) const
{
    const QRect caption = CaptionRect();
    constexpr int Gap = 2;
    // The sub-query button stands a little apart from the window buttons.
    const int extra = button == 2 ? Gap : 0;
    const int right = caption.x() + caption.width() - Gap - extra - button * ButtonSize;
    return QRect(right - ButtonSize, caption.y() + 1, ButtonSize, ButtonSize);
}

// At the caption's left end, centred vertically, 2 pixels wider than the glyph, so the caption
// text starts after a small gap.
QRect TnvQueryBuilderDataSourceControl::IconRect() const
{
    const QRect caption = CaptionRect();
    return QRect(caption.x(), caption.y() + (caption.height() - ButtonSize) / 2, ButtonSize + 2, ButtonSize);
}

bool TnvQueryBuilderDataSourceControl::HasSubQueryButton() const
{
    return dynamic_cast<TnvDataSourceQuery *>(Datasource()) != nullptr;
}

// HitTest and PaintCaption both call this, so the icon's click area exists exactly when the icon
// is drawn.
bool TnvQueryBuilderDataSourceControl::HasIcon() const
{
    const TnvQueryBuilderModel *qb = QueryBuilder();
    return qb && qb->UseTableIcons() && !DatasourceIcon().isNull();
}

QIcon TnvQueryBuilderDataSourceControl::DatasourceIcon() const
{
    const TnvDatasource *datasource = Datasource();
    return datasource ? datasource->SmallIcon() : QIcon();
}

// Any index other than 0 and 1 maps to the sub-query button.
TnvQueryBuilderDataSourceControl::THitTest TnvQueryBuilderDataSourceControl::ButtonHit(int button) const
{
    switch (button) {
    case 0:
        return htClose;
    case 1:
        return htMinButton;
    default:
        return htSubQueryButton;
    }
}

// Corners are tested first, then edges, then the caption's parts, then the client area. Example
// with a frame of 4 and a ButtonSize of 16 (corner = 20): (10, 2) is on the top strip within 20 of
// the left, so htTopLeft; (30, 2) is htTop.
TnvQueryBuilderDataSourceControl::THitTest TnvQueryBuilderDataSourceControl::HitTest(const QPoint &point) const
{
    if (!rect().contains(point))
        return htNowhere;
    const int frame = FrameWidth();
    // Corners reach a little further along the edges, as window frames do.
    const int corner = frame + ButtonSize;
    const bool left = point.x() < frame, right = point.x() >= width() - frame;
    const bool top = point.y() < frame, bottom = point.y() >= height() - frame;
    const bool nearLeft = point.x() < corner, nearRight = point.x() >= width() - corner;
    const bool nearTop = point.y() < corner, nearBottom = point.y() >= height() - corner;
    if ((top && nearLeft) || (left && nearTop))
        return htTopLeft;
    if ((top && nearRight) || (right && nearTop))
        return htTopRight;
    if ((bottom && nearLeft) || (left && nearBottom))
        return htBottomLeft;
    if ((bottom && nearRight) || (right && nearBottom))
        return htBottomRight;
    if (left)
        return htLeft;
    if (right)
        return htRight;
    if (top)
        return htTop;
    if (bottom)
        return htBottom;
    // Buttons are tested before the icon; since both sit inside the caption, anything else in it
    // counts as caption, which starts a move.
    if (CaptionRect().contains(point)) {
        const int buttons = HasSubQueryButton() ? 3 : 2;
        for (int i = 0; i < buttons; ++i)
            if (ButtonRect(i).contains(point))
                return ButtonHit(i);
        if (HasIcon() && IconRect().contains(point))
            return htMenu;
        return htCaption;
    }
    return htClient;
}

// ---------------------------------------------------------------------------
// Size

void TnvQueryBuilderDataSourceControl::UpdateMinHeight()
{
    // Frame, caption, the list's frame and one item, plus one pixel. IsMinimized compares against
    // this value, so it must be recomputed whenever fonts, style or fields change the list's
    // metrics.
    FMinHeight = 2 * FrameWidth() + SmallCaptionHeight() + 2 * FFieldsList->frameWidth() + FFieldsList->ItemHeight() + 1;
}

void TnvQueryBuilderDataSourceControl::SetClientHeight(int height)
{
    // Adds the non-client part (current height minus current client height): a box of 200 with a
    // client of 170 asked for a client of 100 becomes 130, before snapping.
    SetBoxBounds(QRect(pos(), QSize(width(), height + this->height() - ClientRect().height())));
}

void TnvQueryBuilderDataSourceControl::SetClientWidth(int width)
{
    SetBoxBounds(QRect(pos(), QSize(width + this->width() - ClientRect().width(), height())));
}

void TnvQueryBuilderDataSourceControl::SetOptimalHeight()
{
    int height = FFieldsList->CalcOptimalHeight();
    // A MaxTableHeight of zero or less means no cap.
    if (const TnvQueryBuilderModel *qb = QueryBuilder(); qb && qb->MaxTableHeight() > 0)
        height = qMin(height, qb->MaxTableHeight());
    SetClientHeight(height);
}

void TnvQueryBuilderDataSourceControl::TuneSize()
{
    SetOptimalHeight();
    const TnvQueryBuilderModel *qb = QueryBuilder();
    // Height is set first, then width; 80 is used when there is no model.
    SetClientWidth(qb ? qb->DefaultTableWidth() : 80);
}

// Any box at or below the floor counts as minimized, whether it got there through the button or by
// being dragged small.
bool TnvQueryBuilderDataSourceControl::IsMinimized() const { return height() <= FMinHeight; }

// Collapsing remembers the current height. Restoring uses that height only if it is taller than
// now; otherwise the box takes its tuned size.
void TnvQueryBuilderDataSourceControl::ToggleMinimized()
{
    if (!IsMinimized()) {
        FRestoreHeight = height();
        SetBoxBounds(QRect(pos(), QSize(width(), FMinHeight)));
    } else if (FRestoreHeight > height()) {
        SetBoxBounds(QRect(pos(), QSize(width(), FRestoreHeight)));
    } else {
        TuneSize();
    }
}

void TnvQueryBuilderDataSourceControl::SetBoxBounds(const QRect &bounds)
{
    // Without a work area, INT_MIN coordinates go to SnapBoxBounds as the origin; with one, the
    // origin is the negated scroll position.
    QPoint origin(INT_MIN, INT_MIN);
    if (TnvQueryBuilderWorkArea *workArea = WorkArea())
        origin = -workArea->ScrollPosition();
    QRect snapped = SnapBoxBounds(bounds, geometry(), BoxGrid(QueryBuilder()), origin);
    // Clamped after snapping, keeping the top-left, so snapping cannot push a box below its
    // minimum size.
    snapped.setWidth(qMax(snapped.width(), int(MinWidth)));
    snapped.setHeight(qMax(snapped.height(), FMinHeight));
    setGeometry(snapped);
}

// ---------------------------------------------------------------------------
// Acting on the data source

void TnvQueryBuilderDataSourceControl::Release()
{
    TnvDatasource *datasource = Datasource();
    if (!datasource || datasource->IsDestroying())
        return;
    // Freeing the data source frees this box: that waits until the event
    // that asked for it is over.
    auto target = std::make_shared<TnvTrackedRef<TnvDatasource>>();
    target->reset(datasource);
    // The queued call is tied to the model when the model is a QObject, otherwise to the
    // application object.
    QObject *context = dynamic_cast<QObject *>(datasource->QueryBuilder());
    QMetaObject::invokeMethod(
        context ? context : qApp,
        [target] {
            nvQBCatchAll([&] {
                TnvDatasource *datasource = target->get();
                if (!datasource || datasource->IsDestroying())
                    return;
                TnvQuery *root = datasource->QueryBuilder() ? datasource->QueryBuilder()->Query() : nullptr;
                if (root) {
                    // The bracket object lives across the Free call and goes out of scope after
                    // it; without a root query the data source is freed with no bracket.
                    auto bracket = UpdateBracket(root);
                    TObject::Free(datasource);
                } else {
                    TObject::Free(datasource);
                }
            });
        },
        Qt::QueuedConnection);
}

void TnvQueryBuilderDataSourceControl::ShowPopupMenu(const QPoint &globalPoint)
{
    TnvDatasource *datasource = Datasource();
    TnvQueryBuilderModel *qb = QueryBuilder();
    if (!datasource || !qb)
        return;
    nvQBCatchAll([&] {
        // The model shows its popup only when the data source supplies a popup menu.
        if (datasource->GetPopupMenu())
            qb->PopupMenuPopup(globalPoint);
    });
}

void TnvQueryBuilderDataSourceControl::RealignLinks()
{
    TnvDatasource *datasource = Datasource();
    // Skipped while either the data source or this control is being torn down.
    if (datasource && !datasource->IsDestroying() && !IsControlDestroying())
        nvQBCatchAll([datasource] { datasource->RealignLinks(); });
}

void TnvQueryBuilderDataSourceControl::SwitchToSubQuery()
{
    if (auto *query = dynamic_cast<TnvDataSourceQuery *>(Datasource()))
        nvQBCatchAll([query] { query->SwitchToDerivedTableEvent(nullptr); });
}

void TnvQueryBuilderDataSourceControl::EditProps()
{
    if (TnvDatasource *datasource = Datasource())
        nvQBCatchAll([datasource] { datasource->EditProps(poMainFormCenter); });
}

// ---------------------------------------------------------------------------
// Model control

void TnvQueryBuilderDataSourceControl::SetControlVisible(bool visible) { setVisible(visible); }

void TnvQueryBuilderDataSourceControl::BringToFront() { raise(); }

void TnvQueryBuilderDataSourceControl::UpdateControlVisualParams(TnvQueryBuilderControlOwner *)
{
    const TnvQueryBuilderModel *qb = QueryBuilder();
    if (!qb)
        return;
    // The look is reapplied on every call. The width changes only when the default width differs
    // from the one last applied: with 120 applied and the user widening the box to 200, a colour
    // change keeps 200, while a new default of 150 sets the box to 150.
    ApplyTableLook();
    // The boxes take the default width when it changes; a width of the box's
    // own (a user's, a stored layout's) survives other settings being pushed.
    if (FAppliedTableWidth != qb->DefaultTableWidth()) {
        FAppliedTableWidth = qb->DefaultTableWidth();
        SetBoxBounds(QRect(pos(), QSize(FAppliedTableWidth, height())));
    }
    update();
}

void TnvQueryBuilderDataSourceControl::ApplyTableLook()
{
    const TnvQueryBuilderModel *qb = QueryBuilder();
    if (!qb)
        return;
    // No table colour of its own: the list keeps the style's.
    QPalette palette = FFieldsList->palette();
    const QColor color = qb->TableColor();
    // An invalid table colour falls back to the application palette's base colour for the list.
    palette.setColor(QPalette::Base, color.isValid() ? color : QApplication::palette(FFieldsList).color(QPalette::Base));
    FFieldsList->setPalette(palette);
    FFieldsList->setFont(qb->TableFont());
    // The font set above changes the item height, and with it the minimum height.
    UpdateMinHeight();
}

void TnvQueryBuilderDataSourceControl::ReloadFieldsList()
{
    // Row positions change with the reload, so any cached drag rows are dropped.
    FDragRowsDrag = 0;
    TnvDatasource *datasource = Datasource();
    FFieldsList->Reload(datasource ? datasource->SyntaxProvider() : nullptr,
                        datasource ? datasource->GetFields() : nullptr);
    UpdateMinHeight();
    RealignLinks();
}

void TnvQueryBuilderDataSourceControl::UpdateChecksOnFields(const QList<const TSQLQualifiedName *> &checked)
{
    const TnvDatasource *datasource = Datasource();
    const TnvBaseSyntaxProvider *provider = datasource ? datasource->SyntaxProvider() : nullptr;
    QList<int> rows;
    // A null entry checks row 0 only if that row has no field. A field the list does not know gets
    // whatever RowOfField returns; a value below 0 matches no row.
    for (const TSQLQualifiedName *field : checked) {
        if (!field) {
            if (FFieldsList->count() > 0 && !FFieldsList->FieldOfRow(0))
                rows.append(0);
        } else {
            rows.append(FFieldsList->RowOfField(field, provider));
        }
    }
    // Every row is set, so rows missing from the list are unchecked.
    for (int row = 0; row < FFieldsList->count(); ++row)
        FFieldsList->SetChecked(row, rows.contains(row));
}

void TnvQueryBuilderDataSourceControl::SetCaption(const QString &caption)
{
    // Equal captions cause no repaint; otherwise only the caption strip is redrawn.
    if (caption == FCaption)
        return;
    FCaption = caption;
    setWindowTitle(caption);
    update(CaptionRect());
}

// Returns client-area coordinates. A null or unfound field gives a strip of caption height just
// above the client area, which is where the caption sits once LinkRowRect adds the client origin,
// so those links end at the caption.
QRect TnvQueryBuilderDataSourceControl::CalcFieldRect(const TSQLQualifiedName *field)
{
    const QRect client = ClientRect();
    const TnvDatasource *datasource = Datasource();
    const int row = field ? FFieldsList->RowOfField(field, datasource ? datasource->SyntaxProvider() : nullptr) : -1;
    if (row < 0)
        return QRect(0, -SmallCaptionHeight(), client.width(), SmallCaptionHeight());
    QRect item = FFieldsList->visualItemRect(FFieldsList->item(row));
    // From the list's viewport to the client area, which the list fills.
    item.translate(FFieldsList->viewport()->mapTo(FFieldsList, QPoint(0, 0)));
    // A row scrolled out of view attaches its links to the list's edge.
    const int listBottom = FFieldsList->height();
    // Example: with a list 150 high, a row at y 160 and 18 high becomes top 150 and bottom 150, a
    // zero-height rectangle on the list's bottom edge.
    const int top = qBound(0, item.y(), listBottom);
    const int bottom = qBound(0, item.y() + item.height(), listBottom);
    return QRect(0, top, client.width(), bottom - top);
}

QRect TnvQueryBuilderDataSourceControl::LinkRowRect(const TSQLQualifiedName *field)
{
    // Outside a caption drag, rows are computed afresh on every call, in box coordinates.
    if (CaptionDragGoingOn == 0)
        return CalcFieldRect(field).translated(ClientRect().topLeft());
    const int scroll = FFieldsList->verticalScrollBar()->value();
    // The cache is valid only for the current drag number, box size and scroll value; a change in
    // any of them starts it over.
    if (FDragRowsDrag != CaptionDragGoingOn || FDragRowsSize != size() || FDragRowsScroll != scroll) {
        FDragRows.clear();
        FDragRowsDrag = CaptionDragGoingOn;
        FDragRowsSize = size();
        FDragRowsScroll = scroll;
    } else if (const auto found = FDragRows.constFind(field); found != FDragRows.cend()) {
        return *found;
    }
    const QRect row = CalcFieldRect(field).translated(ClientRect().topLeft());
    // Keyed by field pointer, null included, so the caption strip for unplaced links is cached as
    // well.
    FDragRows.insert(field, row);
    return row;
}

void TnvQueryBuilderDataSourceControl::EndCaptionDrag()
{
    // The shared number is cleared only if it is this box's drag, so one box cannot end another
    // box's drag.
    if (FCaptionDrag != 0 && CaptionDragGoingOn == FCaptionDrag)
        CaptionDragGoingOn = 0;
    FCaptionDrag = 0;
}

void TnvQueryBuilderDataSourceControl::SaveState(TnvQueryBuilderControlOwner *owner)
{
    if (auto *datasource = dynamic_cast<TnvDatasource *>(owner))
        datasource->SetStoredBounds(geometry());
}

void TnvQueryBuilderDataSourceControl::RestoreState(TnvQueryBuilderControlOwner *owner)
{
    auto *datasource = dynamic_cast<TnvDatasource *>(owner);
    if (!datasource)
        return;
    ReloadFieldsList();
    ApplyTableLook();
    if (const TnvQueryBuilderModel *qb = QueryBuilder())
        FAppliedTableWidth = qb->DefaultTableWidth();
    const QRect stored = datasource->StoredBounds();
    // All-zero bounds mark a box that was never placed.
    if (stored.x() == 0 && stored.y() == 0 && stored.width() == 0 && stored.height() == 0) {
        // A box never placed: its size from its fields, then the first free
        // place of the diagram for that size.
        TuneSize();
        // The tuned size is stored at the origin before FindPos is called. point starts at (0, 0)
        // and stays there when there is no union sub-query.
        datasource->SetStoredBounds(QRect(QPoint(0, 0), size()));
        QPoint point;
        if (TnvUnionSubQuery *unionSubQuery = datasource->UnionSubQuery())
            unionSubQuery->FindPos(datasource, point);
        SetBoxBounds(QRect(point, size()));
    } else {
        // The position is applied with the current size first; then the stored size is applied if
        // both its width and height are nonzero, otherwise the box is tuned.
        SetBoxBounds(QRect(stored.topLeft(), size()));
        if (stored.width() != 0 && stored.height() != 0)
            SetBoxBounds(QRect(pos(), stored.size()));
        else
            TuneSize();
    }
    // Stored again after snapping and clamping, so the stored bounds match what is shown.
    datasource->SetStoredBounds(geometry());
    datasource->UpdateChecks();
}

// ---------------------------------------------------------------------------
// Painting

void TnvQueryBuilderDataSourceControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The frame: the window colour with the style's frame around it.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = 1;
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_FrameWindow, &frame, &painter, this);
    PaintCaption(painter);
}

void TnvQueryBuilderDataSourceControl::PaintCaption(QPainter &painter)
{
    const QRect caption = CaptionRect();
    // The caption shows as active while the field list, the box's focus proxy, has focus.
    const bool active = FFieldsList->hasFocus();
    const QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
    painter.fillRect(caption, active ? palette().color(group, QPalette::Highlight)
                                     : palette().color(QPalette::Active, QPalette::Mid));
    int textLeft = caption.x();
    if (HasIcon()) {
        const QRect icon = IconRect();
        DatasourceIcon().paint(&painter, QRect(icon.x(), icon.y(), ButtonSize, ButtonSize));
        textLeft = icon.x() + icon.width();
    }
    const int buttons = HasSubQueryButton() ? 3 : 2;
    for (int i = 0; i < buttons; ++i)
        PaintButton(painter, i);
    // The text runs from the icon's right end (or the caption's left edge) to the leftmost button,
    // inset 1 pixel on the left and 2 on the right: with textLeft 24 and the button at x 120, the
    // text is at x 25 and 93 wide.
    const int textRight = ButtonRect(buttons - 1).x();
    const QRect text(textLeft + 1, caption.y(), textRight - 2 - (textLeft + 1), caption.height());
    // Nothing is drawn when the box is too narrow for any text.
    if (text.width() > 0) {
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(active ? palette().color(group, QPalette::HighlightedText)
                              : palette().color(QPalette::Active, QPalette::Light));
        const QString elided = painter.fontMetrics().elidedText(FCaption, Qt::ElideRight, text.width());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
    }
}

void TnvQueryBuilderDataSourceControl::PaintButton(QPainter &painter, int button)
{
    const QRect rect = ButtonRect(button);
    const THitTest code = ButtonHit(button);
    const bool hot = FHot == code;
    // Shown pressed only while the button is also hot and the left button is still down, so
    // dragging off a pressed button shows it raised again.
    const bool pressed = hot && FPressed == code && (QApplication::mouseButtons() & Qt::LeftButton);
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = rect;
    option.state |= QStyle::State_Enabled | QStyle::State_Raised;
    if (hot)
        option.state |= QStyle::State_MouseOver;
    if (pressed)
        option.state = (option.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
    QStyle::StandardPixmap glyph;
    switch (button) {
    case 0:
        glyph = QStyle::SP_TitleBarCloseButton;
        break;
    case 1:
        // The minimize button shows the restore glyph while the box is minimized.
        glyph = IsMinimized() ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMinButton;
        break;
    default:
        glyph = QStyle::SP_TitleBarMaxButton;
        break;
    }
    const QIcon icon = TitleBarGlyph(style(), glyph, option, this);
    // A pressed glyph shifts one pixel down and to the right.
    const QRect inner = rect.adjusted(2, 2, -2, -2).translated(pressed ? 1 : 0, pressed ? 1 : 0);
    icon.paint(&painter, inner);
}

// ---------------------------------------------------------------------------
// Events

void TnvQueryBuilderDataSourceControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The list is refitted to the client area, and the whole box is repainted because the caption
    // width changed too.
    FFieldsList->setGeometry(ClientRect());
    RealignLinks();
    update();
}

void TnvQueryBuilderDataSourceControl::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    RealignLinks();
}

void TnvQueryBuilderDataSourceControl::mousePressEvent(QMouseEvent *event)
{
    // The box is brought to the front before anything else, for any mouse button.
    raise();
    const QPoint point = event->position().toPoint();
    const THitTest hit = HitTest(point);
    // The press point is kept in global coordinates, because the box moves while it is dragged and
    // local coordinates would shift with it.
    FPressGlobal = event->globalPosition().toPoint();
    FPressGeometry = geometry();
    // The right button only focuses the list; its popup comes on release over the caption.
    if (event->button() == Qt::RightButton) {
        FFieldsList->setFocus(Qt::MouseFocusReason);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    FFieldsList->setFocus(Qt::MouseFocusReason);
    switch (hit) {
    case htClose:
    case htMinButton:
    case htSubQueryButton:
        // A button acts on release, and only when released over it.
        FPressed = hit;
        FHot = hit;
        update(CaptionRect());
        break;
    case htMenu:
        FPressed = hit;
        break;
    case htClient:
    case htNowhere:
        break;
    default:
        // The remaining hits are frame edges, corners and the caption; any leftover drag of this
        // box is ended before a caption press takes a new number.
        FDragMode = hit;
        EndCaptionDrag();
        if (hit == htCaption)
            CaptionDragGoingOn = FCaptionDrag = ++LastCaptionDrag;
        break;
    }
}

void TnvQueryBuilderDataSourceControl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    // Each move recomputes the bounds from the press geometry plus the total global movement, so
    // snapping does not build up errors.
    if (FDragMode != htNowhere && (event->buttons() & Qt::LeftButton)) {
        const QPoint delta = event->globalPosition().toPoint() - FPressGlobal;
        QRect bounds = FPressGeometry;
        if (FDragMode == htCaption) {
            bounds.moveTopLeft(FPressGeometry.topLeft() + delta);
        } else {
            const int minHeight = FMinHeight;
            // Each edge follows the mouse; an edge dragged past the minimum
            // size stops there, the opposite edge staying put.
            if (FDragMode == htLeft || FDragMode == htTopLeft || FDragMode == htBottomLeft)
                bounds.setLeft(qMin(FPressGeometry.left() + delta.x(), FPressGeometry.right() + 1 - MinWidth));
            if (FDragMode == htRight || FDragMode == htTopRight || FDragMode == htBottomRight)
                bounds.setRight(FPressGeometry.right() + delta.x());
            if (FDragMode == htTop || FDragMode == htTopLeft || FDragMode == htTopRight)
                bounds.setTop(qMin(FPressGeometry.top() + delta.y(), FPressGeometry.bottom() + 1 - minHeight));
            if (FDragMode == htBottom || FDragMode == htBottomLeft || FDragMode == htBottomRight)
                bounds.setBottom(FPressGeometry.bottom() + delta.y());
        }
        SetBoxBounds(bounds);
        return;
    }
    const THitTest hit = HitTest(point);
    UpdateCursor(hit);
    // Only the three caption buttons light up; the icon and the frame do not.
    const THitTest hot = (hit == htClose || hit == htMinButton || hit == htSubQueryButton) ? hit : htNowhere;
    if (hot != FHot) {
        FHot = hot;
        update(CaptionRect());
    }
}

void TnvQueryBuilderDataSourceControl::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const THitTest hit = HitTest(point);
    // Taken and cleared before anything else, so no later step sees a stale press.
    const THitTest pressed = FPressed;
    FPressed = htNowhere;
    if (FDragMode != htNowhere) {
        FDragMode = htNowhere;
        EndCaptionDrag();
        // The lines catch up with what they skipped during the drag.
        RealignLinks();
    }
    update(CaptionRect());
    if (event->button() == Qt::LeftButton) {
        // A button or the icon acts only when released over the same part it was pressed on.
        if (pressed != htNowhere && pressed == hit) {
            if (hit == htMenu)
                ShowPopupMenu(mapToGlobal(ClientRect().topLeft()));
            else
                ActOnButton(hit);
        }
    } else if (event->button() == Qt::RightButton && hit == htCaption) {
        ShowPopupMenu(event->globalPosition().toPoint());
    }
}

// Accepting the event keeps it from going up to the parent widgets; the box's menu comes from
// mouseReleaseEvent instead.
void TnvQueryBuilderDataSourceControl::contextMenuEvent(QContextMenuEvent *event) { event->accept(); }

void TnvQueryBuilderDataSourceControl::ActOnButton(THitTest hit)
{
    switch (hit) {
    case htClose:
        Release();
        break;
    case htMinButton:
        ToggleMinimized();
        break;
    case htSubQueryButton:
        SwitchToSubQuery();
        break;
    default:
        break;
    }
}

// Qt sends the second click as a double click, and on the caption or icon it edits properties,
// undoing the drag and press state that the first press set up.
void TnvQueryBuilderDataSourceControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    const THitTest hit = HitTest(event->position().toPoint());
    if (event->button() == Qt::LeftButton && (hit == htCaption || hit == htMenu)) {
        FDragMode = htNowhere;
        EndCaptionDrag();
        FPressed = htNowhere;
        EditProps();
        return;
    }
    // Quick clicks on a button are two clicks.
    mousePressEvent(event);
}

void TnvQueryBuilderDataSourceControl::leaveEvent(QEvent *event)
{
    // Clears the hot button, because no move event arrives once the mouse has left.
    QWidget::leaveEvent(event);
    if (FHot != htNowhere) {
        FHot = htNowhere;
        update(CaptionRect());
    }
}

void TnvQueryBuilderDataSourceControl::UpdateCursor(THitTest hit)
{
    switch (hit) {
    case htLeft:
    case htRight:
        setCursor(Qt::SizeHorCursor);
        break;
    case htTop:
    case htBottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case htTopLeft:
    case htBottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case htTopRight:
    case htBottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    default:
        unsetCursor();
        break;
    }
}

void TnvQueryBuilderDataSourceControl::keyPressEvent(QKeyEvent *event)
{
    // Delete with no modifiers and no mouse button held frees the data source; key events reach
    // this handler only when the focused list passes them up, and any other key is ignored so it
    // goes further up.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier &&
        QApplication::mouseButtons() == Qt::NoButton) {
        Release();
        event->accept();
        return;
    }
    event->ignore();
}

void TnvQueryBuilderDataSourceControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        // New metrics move the rows, so any cached drag rows are dropped.
        FDragRowsDrag = 0;
        // New metrics: a box collapsed to the old minimum takes the new one.
        const bool minimized = IsMinimized();
        UpdateMinHeight();
        if (minimized)
            SetBoxBounds(QRect(pos(), QSize(width(), FMinHeight)));
        FFieldsList->setGeometry(ClientRect());
        update();
    }
}

QPoint TnvQueryBuilderDataSourceControl::PointInWorkArea(const QPoint &point) const
{
    const TnvQueryBuilderWorkArea *workArea = WorkArea();
    // Maps into the work area's content widget, or returns the point unchanged without a work
    // area.
    return workArea ? mapTo(workArea->ContentParent(), point) : point;
}

// A drag over the caption or frame is the diagram's.
void TnvQueryBuilderDataSourceControl::dragEnterEvent(QDragEnterEvent *event) { dragMoveEvent(event); }

void TnvQueryBuilderDataSourceControl::dragMoveEvent(QDragMoveEvent *event)
{
    TnvQueryBuilderWorkArea *workArea = WorkArea();
    // The work area decides whether to accept the drag; there is none when the box has no work
    // area ancestor.
    const bool accept = workArea && workArea->DragOverAt(event->mimeData(), DragSource(event),
                                                         PointInWorkArea(event->position().toPoint()));
    event->setAccepted(accept);
}

void TnvQueryBuilderDataSourceControl::dropEvent(QDropEvent *event)
{
    if (TnvQueryBuilderWorkArea *workArea = WorkArea()) {
        // The proposed action is accepted whenever a work area exists; DragDropAt's result is not
        // checked.
        workArea->DragDropAt(event->mimeData(), DragSource(event), PointInWorkArea(event->position().toPoint()));
        event->acceptProposedAction();
    }
}

// ---------------------------------------------------------------------------

void RegisterDatasourceControls(TnvControlFactory &factory)
{
    // The int argument is unused. A box is made only for a data source whose union sub-query has a
    // diagram parent; otherwise the factory gets null.
    factory.RegisterControlClass(ControlClass::DataSourceControl,
                                 [](TnvQueryBuilderControlOwner *owner, int) -> TnvModelControl * {
                                     auto *datasource = dynamic_cast<TnvDatasource *>(owner);
                                     // A box lives on its page's diagram; without one it has
                                     // nowhere to show.
                                     QWidget *parent =
                                         datasource ? DiagramParentOf(datasource->UnionSubQuery()) : nullptr;
                                     return parent ? new TnvQueryBuilderDataSourceControl(datasource, parent) : nullptr;
                                 });
    factory.RegisterControlClass(ControlClass::LinkControl,
                                 [](TnvQueryBuilderControlOwner *owner, int) -> TnvModelControl * {
                                     auto *link = dynamic_cast<TnvLink *>(owner);
                                     // Link owners are handed to the link control's own factory
                                     // method; other owners give null.
                                     return link ? TnvQueryBuilderLinkControl::CreateFor(link) : nullptr;
                                 });
}

} // namespace nvqb
