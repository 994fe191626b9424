/*
 * Implements the scrolling canvas of one union sub-query: a QAbstractScrollArea whose viewport
 * holds the diagram's child widgets, paints the background picture, and turns mouse, context-menu
 * and drag-and-drop events into calls on the sub-query or the query builder. Children do not
 * report their extent themselves; the area watches the viewport and its direct children through an
 * event filter, queues a recount for the next event-loop pass, and then measures the children's
 * bounds to set the scroll ranges. FUpdatingRanges and FRangesRequested together keep those
 * recounts from nesting or piling up. Calls into the model are wrapped in nvQBCatchAll.
 */
#include "builder/controls/WorkArea.h"
#include "builder/controls/DragFormats.h"
#include "builder/controls/LinkControl.h"
#include "builder/controls/QueryBuilder.h"
#include "builder/model/ErrorReport.h"
#include "builder/model/MenuItemData.h"
#include "builder/model/UnionSubQuery.h"
#include "support/BackgroundImages.h"
#include "support/Encoding.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

namespace nvqb {

namespace {

// A built-in picture: a Windows BMP file, run-length coded.
QImage DecodeBackground(const QByteArray &coded)
{
    QImage image;
    // A picture that fails to decode leaves image null; paintEvent then fills the colour alone.
    nvQBCatchAll([&] { image = QImage::fromData(RLEDecode(coded), "BMP"); });
    return image;
}

} // namespace

TnvQueryBuilderWorkArea::TnvQueryBuilderWorkArea(TnvUnionSubQuery *unionSubQuery, TnvQueryBuilder *queryBuilder,
                                                 QWidget *parent)
    : QAbstractScrollArea(parent), FUnionSubQuery(unionSubQuery), FQueryBuilder(queryBuilder)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // paintEvent fills every rect it is given, so Qt need not erase the viewport before painting.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAcceptDrops(true);
    // Through this filter the area sees children added to and removed from the viewport, which is
    // how each child comes to be watched.
    viewport()->installEventFilter(this);
    horizontalScrollBar()->setSingleStep(8);
    verticalScrollBar()->setSingleStep(8);
}

TnvQueryBuilderWorkArea::~TnvQueryBuilderWorkArea()
{
    // The children go with the viewport; their going must not reach us.
    viewport()->removeEventFilter(this);
    FUpdatingRanges = true;
}

TnvQueryBuilder *TnvQueryBuilderWorkArea::QueryBuilder() const { return FQueryBuilder.data(); }

QWidget *TnvQueryBuilderWorkArea::ContentParent() const { return viewport(); }

QPoint TnvQueryBuilderWorkArea::ScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TnvQueryBuilderWorkArea::SetScrollPosition(const QPoint &position)
{
    // The ranges first, so the position is not clamped to stale ones.
    if (FRangesRequested)
        UpdateScrollRanges();
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

// ---------------------------------------------------------------------------
// Scrolling

void TnvQueryBuilderWorkArea::scrollContentsBy(int dx, int dy)
{
    // Moves the painted background and the children alike.
    const bool updating = FUpdatingRanges;
    // viewport()->scroll moves every child, and the Move events it raises would each queue a
    // recount; the guard drops them, since moving all children by dx,dy leaves their extent from
    // the origin unchanged. The old value is restored rather than cleared, so a scroll raised
    // inside UpdateScrollRanges keeps that call's guard.
    FUpdatingRanges = true;
    viewport()->scroll(dx, dy);
    FUpdatingRanges = updating;
}

void TnvQueryBuilderWorkArea::RequestScrollRanges()
{
    // At most one recount is queued; a child moved many times in one pass costs a single
    // measurement.
    if (FRangesRequested || FUpdatingRanges)
        return;
    FRangesRequested = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Tested again because a direct call from SetScrollPosition or resizeEvent may already
            // have measured and cleared the flag.
            if (FRangesRequested)
                UpdateScrollRanges();
        },
        Qt::QueuedConnection);
}

void TnvQueryBuilderWorkArea::UpdateScrollRanges()
{
    if (FUpdatingRanges)
        return;
    FRangesRequested = false;
    FUpdatingRanges = true;
    // The extent of the visible children measured from the scrolled origin,
    // as a scrolling window computes its automatic ranges.
    const QPoint position = ScrollPosition();
    int right = 0;
    int bottom = 0;
    for (QObject *object : viewport()->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isHidden() || child->isWindow())
            continue;
        const QRect bounds = child->geometry();
        // Example: scrolled to x 100, a child at viewport x 50 and 200 wide ends at content x 350;
        // if FScrollMargin is 20 and the viewport is 300 wide, the range becomes 0 to 70.
        right = std::max(right, bounds.x() + bounds.width() + position.x());
        bottom = std::max(bottom, bounds.y() + bounds.height() + position.y());
    }
    const QSize client = viewport()->size();
    // The max with 1 keeps the page step positive while the viewport has no size yet.
    horizontalScrollBar()->setPageStep(std::max(client.width(), 1));
    verticalScrollBar()->setPageStep(std::max(client.height(), 1));
    // The lower bound is 0, and content that fits gives a range of 0 to 0, which hides an
    // as-needed scroll bar.
    horizontalScrollBar()->setRange(0, std::max(0, right + FScrollMargin - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, bottom + FScrollMargin - client.height()));
    // Cleared before the size check below, or the recursive call would return at once; the
    // recursion ends once the viewport's size is steady.
    FUpdatingRanges = false;
    // Showing or hiding a scroll bar changes the viewport's size.
    if (viewport()->size() != client)
        UpdateScrollRanges();
}

void TnvQueryBuilderWorkArea::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

void TnvQueryBuilderWorkArea::WatchChild(QObject *child)
{
    if (child->isWidgetType())
        child->installEventFilter(this);
}

bool TnvQueryBuilderWorkArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport()) {
        // A child added here is filtered from then on, so its later moves, resizes and show or
        // hide changes each request a recount.
        if (event->type() == QEvent::ChildAdded) {
            WatchChild(static_cast<QChildEvent *>(event)->child());
            RequestScrollRanges();
        } else if (event->type() == QEvent::ChildRemoved) {
            RequestScrollRanges();
        } else if (event->type() == QEvent::Resize) {
            // Told here once rather than each line watching the view.
            const auto lines = viewport()->findChildren<TnvQueryBuilderLinkControl *>(Qt::FindDirectChildrenOnly);
            for (TnvQueryBuilderLinkControl *line : lines)
                line->ViewResized();
        }
    } else if (watched->parent() == viewport()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            RequestScrollRanges();
            break;
        default:
            break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Does nothing: bringing a child into view does not scroll the area.
void TnvQueryBuilderWorkArea::AutoScrollInView(QWidget *) {}

// ---------------------------------------------------------------------------
// Background

QImage TnvQueryBuilderWorkArea::BuiltInBackground(int darkness)
{
    // In the order of TnvBkImageDarkness; decoded once, on first use.
    static const QImage images[] = {DecodeBackground(nvQBBgWhite()), DecodeBackground(nvQBBgLight()),
                                    DecodeBackground(nvQBBgDark())};
    // An out-of-range darkness falls back to the white picture; 5, for example, gives images[0].
    if (darkness < 0 || darkness > 2)
        darkness = 0;
    return images[darkness];
}

QColor TnvQueryBuilderWorkArea::BackgroundFillColor(int darkness)
{
    switch (darkness) {
    // Any value other than light or dark gets white, matching BuiltInBackground's fallback.
    case bgidLight:
        return QColor(224, 223, 227);
    case bgidDark:
        return QColor(153, 153, 153);
    default:
        return QColor(Qt::white);
    }
}

void TnvQueryBuilderWorkArea::UpdateBackground() { viewport()->update(); }

void TnvQueryBuilderWorkArea::paintEvent(QPaintEvent *event)
{
    // A picture of the host's (BkImage) lies on BkColor; without one, the
    // built-in picture of the darkness lies on that darkness's colour.
    // Either scrolls with the diagram, drawn once at the scrolled origin or
    // tiled from it (BkImagePos).
    QColor fill = BackgroundFillColor(bgidWhite);
    QImage image = BuiltInBackground(bgidWhite);
    bool tile = false;
    // Without a query builder the white built-in picture lies on white, drawn once at the origin.
    if (TnvQueryBuilder *qb = FQueryBuilder.data()) {
        if (!qb->BkImage().isNull()) {
            image = qb->BkImage();
            fill = qb->BkColor();
        } else {
            image = BuiltInBackground(qb->BkImageDarkness());
            fill = BackgroundFillColor(qb->BkImageDarkness());
        }
        // BkImagePos applies to the host's picture and the built-in one alike.
        tile = qb->BkImagePos() == bkipTile;
    }
    QPainter painter(viewport());
    painter.fillRect(event->rect(), fill);
    if (image.isNull())
        return;
    // The content's top-left in viewport coordinates: scrolled to (100,40) it is (-100,-40), so
    // the picture moves with the children.
    const QPoint origin = -ScrollPosition();
    // The tile offset is the painted rect's top-left in content coordinates, so tiles stay fixed
    // to the diagram: a rect at (0,0) scrolled to (100,40) starts at offset (100,40).
    if (tile)
        painter.drawTiledPixmap(event->rect(), QPixmap::fromImage(image), event->rect().topLeft() - origin);
    else
        painter.drawImage(origin, image);
}

// ---------------------------------------------------------------------------
// Mouse

void TnvQueryBuilderWorkArea::mousePressEvent(QMouseEvent *event)
{
    // Takes focus before the base handler runs, so a click on the empty area moves keyboard focus
    // here.
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    QAbstractScrollArea::mousePressEvent(event);
}

void TnvQueryBuilderWorkArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    // The base handler runs first; a left double click then opens the sub-query's properties, with
    // no sender.
    if (event->button() == Qt::LeftButton && FUnionSubQuery)
        nvQBCatchAll([this] { FUnionSubQuery->EditPropsEvent(nullptr); });
}

void TnvQueryBuilderWorkArea::contextMenuEvent(QContextMenuEvent *event)
{
    if (!FUnionSubQuery || !FQueryBuilder)
        return;
    const QPoint global = event->globalPos();
    // A guarded copy tested after GetPopupMenuWA returns, so the popup is not shown through a
    // builder deleted in the meantime.
    QPointer<TnvQueryBuilder> qb = FQueryBuilder;
    nvQBCatchAll([this, qb, global] {
        if (FUnionSubQuery->GetPopupMenuWA() && qb)
            qb->PopupMenuPopup(global);
    });
    // Accepted whether or not a menu showed or the call threw, so the event does not go on to a
    // parent.
    event->accept();
}

// ---------------------------------------------------------------------------
// Drag and drop

bool TnvQueryBuilderWorkArea::DragOverAt(const QMimeData *data, QObject *source, const QPoint &pointInWorkArea)
{
    if (!data)
        return false;
    // Fields become links only when dropped on another field.
    if (data->hasFormat(QString::fromLatin1(DatasourceFieldMimeType)))
        return false;
    TnvMetadataObjectDrag drag;
    // A metadata-object drag is accepted only when it names an object, and such drags never reach
    // the builder's DoDragOver.
    if (ReadMetadataObjectDrag(data, drag))
        return drag.HasObject();
    if (!FQueryBuilder)
        return false;
    // Any other drag is left to the builder, with the point taken relative to the viewport.
    return FQueryBuilder->DoDragOver(source, pointInWorkArea.x(), pointInWorkArea.y(), dsDragMove);
}

void TnvQueryBuilderWorkArea::DragDropAt(const QMimeData *data, QObject *source, const QPoint &pointInWorkArea)
{
    if (!data || data->hasFormat(QString::fromLatin1(DatasourceFieldMimeType)))
        return;
    TnvMetadataObjectDrag drag;
    if (ReadMetadataObjectDrag(data, drag)) {
        if (!drag.HasObject() || !FUnionSubQuery)
            return;
        nvQBCatchAll([&] {
            // Procedures go through AddStoredProcAt, every other kind through AddObjectWithFKAt,
            // both at the drop point and with the dragged alias.
            if (drag.Kind == TnvDraggedObjectKind::Procedure)
                FUnionSubQuery->AddStoredProcAt(drag.FullName, pointInWorkArea, drag.Alias);
            else
                FUnionSubQuery->AddObjectWithFKAt(drag.FullName, pointInWorkArea, drag.Alias);
        });
        return;
    }
    if (FQueryBuilder)
        FQueryBuilder->DoDragDrop(source, pointInWorkArea.x(), pointInWorkArea.y());
}

void TnvQueryBuilderWorkArea::dragEnterEvent(QDragEnterEvent *event)
{
    bool accept = false;
    // A throw leaves accept false, so the drag is refused.
    nvQBCatchAll([&] { accept = DragOverAt(event->mimeData(), DragSource(event), event->position().toPoint()); });
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TnvQueryBuilderWorkArea::dragMoveEvent(QDragMoveEvent *event)
{
    bool accept = false;
    nvQBCatchAll([&] { accept = DragOverAt(event->mimeData(), DragSource(event), event->position().toPoint()); });
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TnvQueryBuilderWorkArea::dragLeaveEvent(QDragLeaveEvent *event) { event->accept(); }

void TnvQueryBuilderWorkArea::dropEvent(QDropEvent *event)
{
    const QPoint point = event->position().toPoint();
    // Tells whether this area outlived the drop; the proposed action is accepted only then.
    QPointer<TnvQueryBuilderWorkArea> self = this;
    nvQBCatchAll([&] { DragDropAt(event->mimeData(), DragSource(event), point); });
    if (self)
        event->acceptProposedAction();
}

} // namespace nvqb
