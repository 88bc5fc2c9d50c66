/*
 * Draws and drives a list of rows held in a CFListRows object. Column titles and widths live in a
 * QHeaderView placed in a margin above the viewport, while row text, images, colours, nesting and
 * selection are read from the rows. Vertical scrolling counts whole rows and horizontal scrolling
 * counts pixels. After any change to rows, columns, font or size, the scroll ranges are recomputed
 * and the rows are told the current page. Painting goes through an off-screen pixmap, and mouse,
 * key and header events become calls on the rows, whose notifications are re-emitted as signals.
 */
#include "app/widgets/FListCtrl.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>

#include <algorithm>

namespace tavo {

namespace {

// Maps the rows' alignment code to Qt flags; any code other than centre or right, including
// unknown ones, is drawn left-aligned, and every case is centred vertically.
Qt::Alignment TextAlignment(int align)
{
    switch (align) {
    case CFListRows::ALIGN_CENTRE:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case CFListRows::ALIGN_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Text is kept this far from the edges of its area.
constexpr int kTextMargin = 2;

} // namespace

// The header shows titles from a column-only item model. A click on a section is routed to the
// rows' own sorting rather than the header's, and a double click on a section's edge sizes that
// column to its content.
CFListCtrl::CFListCtrl(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    m_headerModel = new QStandardItemModel(0, 0, this);
    m_header = new QHeaderView(Qt::Horizontal, this);
    m_header->setModel(m_headerModel);
    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(false);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(false);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setMinimumSectionSize(0);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_header, &QHeaderView::sectionClicked, this, &CFListCtrl::OnHeaderClicked);
    connect(m_header, &QHeaderView::sectionHandleDoubleClicked, this, &CFListCtrl::SizeColumnToContent);
    // Dragging a column edge moves every cell to its right and changes the horizontal scroll
    // range, so the geometry and the whole viewport are refreshed.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        UpdateGeometries();
        viewport()->update();
    });

    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(false);

    // Every notification from the rows is re-emitted; a selection change also gets its own signal
    // carrying only the row.
    m_rows.SetNotify([this](int code, const XFList_Notify& notify) {
        emit FListNotify(code, notify.hRow, notify.nColumn, notify.strText, notify.bCollapsed);
        if (code == CFListRows::NOTIFY_SELCHANGED)
            emit SelectionChanged(notify.hRow);
    });
    // The row height must be known before the first geometry pass, which divides the viewport
    // height by it.
    MeasureFont();
    UpdateGeometries();
}

CFListCtrl::~CFListCtrl()
{
    // The owner may already be half destroyed when its children go, so the rows
    // are freed without telling it.
    m_rows.SetNotify(nullptr);
    m_rows.DeleteRow(ROW_ROOT);
}

// ---- columns ---------------------------------------------------------------

int CFListCtrl::InsertColumn(int index, const QString& header, int width, Qt::Alignment format)
{
    // Right alignment wins over centre when both flags are set; anything else is left.
    int align = CFListRows::ALIGN_LEFT;
    if (format & Qt::AlignRight)
        align = CFListRows::ALIGN_RIGHT;
    else if (format & Qt::AlignHCenter)
        align = CFListRows::ALIGN_CENTRE;
    // The header model is updated at the index the rows chose, which can differ from the requested
    // one, so the two stay in step.
    const int at = m_rows.InsertColumn(index, header, align);
    m_headerModel->insertColumn(at);
    m_headerModel->setHeaderData(at, Qt::Horizontal, header);
    m_headerModel->setHeaderData(at, Qt::Horizontal, QVariant::fromValue(TextAlignment(align)),
                                 Qt::TextAlignmentRole);
    // A negative width is clamped to zero.
    m_header->resizeSection(at, std::max(width, 0));
    RowsChanged();
    return at;
}

void CFListCtrl::SetTreeColumn(int column)
{
    m_rows.SetTreeColumn(column);
    viewport()->update();
}

int CFListCtrl::GetColumnWidth(int column) const
{
    // Widths are kept only in the header sections; an index out of range reads as zero.
    if (column < 0 || column >= GetColumnCount())
        return 0;
    return m_header->sectionSize(column);
}

void CFListCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    m_header->resizeSection(column, std::max(width, 0));
}

CFListRows::SizeMetrics CFListCtrl::Metrics() const
{
    CFListRows::SizeMetrics metrics;
    const QFontMetrics fm = fontMetrics();
    // The font metrics are captured by value, so the measuring function stays usable after this
    // call returns.
    metrics.measure = [fm](const QString& text) { return fm.horizontalAdvance(text); };
    metrics.rowHeight = m_rowHeight;
    metrics.hasImages = !m_images.isEmpty();
    metrics.gridLines = m_gridLines;
    metrics.hasHeader = m_headerVisible;
    return metrics;
}

void CFListCtrl::SizeColumnToContent(int column)
{
    // A content width of zero leaves the column as it is; otherwise the column gets at least
    // MIN_COLUMN_WIDTH pixels.
    const int width = m_rows.ContentWidth(column, Metrics());
    if (width > 0)
        SetColumnWidth(column, std::max(width, MIN_COLUMN_WIDTH));
}

void CFListCtrl::FitColumnToContent(int column, int minimum)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    // Unlike SizeColumnToContent, an empty column is still resized, to `minimum`.
    SetColumnWidth(column, std::max(m_rows.ContentWidth(column, Metrics()), minimum));
}

QString CFListCtrl::Elided(const QString& text, int width) const
{
    return fontMetrics().elidedText(text, Qt::ElideRight, std::max(width, 0));
}

QString CFListCtrl::GetShownText(Handle row, int column) const
{
    if (!m_rows.GetRow(row) || column < 0 || column >= GetColumnCount())
        return {};
    // Example: a 100 px section, a 36 px indent and two 2 px margins leave 60 px, and a longer
    // text is cut to fit with an ellipsis.
    const int width = m_header->sectionSize(column) - m_rows.CellIndent(row, column, Metrics()) - 2 * kTextMargin;
    return Elided(GetCellText(row, column), width);
}

void CFListCtrl::AutoSize()
{
    // Only a headerless single-column list follows its content width; other lists keep the widths
    // set by the owner or the user.
    if (!m_headerVisible && GetColumnCount() == 1)
        SizeColumnToContent(0);
}

// ---- rows ------------------------------------------------------------------

CFListCtrl::Handle CFListCtrl::InsertRow(Handle parent, Handle position, const QString& text, int image)
{
    const Handle row = m_rows.InsertRow(parent, position, text, image);
    // Adding or removing rows changes the shown count, so the scroll range is rebuilt, not just
    // repainted.
    AutoSize();
    RowsChanged();
    return row;
}

void CFListCtrl::DeleteRow(Handle row)
{
    m_rows.DeleteRow(row);
    AutoSize();
    RowsChanged();
}

void CFListCtrl::SetCollapsed(Handle row, bool collapsed)
{
    // Geometry is rebuilt only when the rows report that the state actually changed.
    if (m_rows.SetCollapsed(row, collapsed)) {
        AutoSize();
        RowsChanged();
    }
}

void CFListCtrl::SetCellText(Handle row, int column, const QString& text)
{
    if (m_rows.SetCellText(row, column, text)) {
        AutoSize();
        viewport()->update();
    }
}

void CFListCtrl::SetCellImage(Handle row, int column, int image)
{
    if (m_rows.SetCellImage(row, column, image))
        viewport()->update();
}

void CFListCtrl::SortByColumn(int column)
{
    // The selected row is remembered so that, if it is still selected after the reorder, it is
    // scrolled into view at its new place.
    const Handle selected = GetSelectedRow();
    m_rows.SortByColumn(column);
    // The direction just used: the column's own has flipped for the next click.
    if (const XFList_Column* sorted = m_rows.GetColumn(column)) {
        m_header->setSortIndicatorShown(true);
        m_header->setSortIndicator(column, sorted->nSortDir == 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    RowsChanged();
    if (selected == GetSelectedRow())
        EnsureVisible(selected);
}

void CFListCtrl::OnHeaderClicked(int column)
{
    SortByColumn(column);
}

// ---- selection -------------------------------------------------------------

void CFListCtrl::SelectRow(Handle row, bool scrollIntoView)
{
    const Handle before = GetSelectedRow();
    m_rows.SelectRow(row);
    // When the selection ends up unchanged, nothing scrolls or repaints.
    if (GetSelectedRow() == before)
        return;
    if (scrollIntoView)
        EnsureVisible(GetSelectedRow());
    viewport()->update();
}

void CFListCtrl::EnsureVisible(Handle row)
{
    // The scroll value is the index of the top shown row. Example: top 10, page 5, row 17 sets the
    // value to 13, making row 17 the bottom one. A row above the top becomes the top row, and a
    // row that is not shown is left alone.
    const int index = m_rows.GetListIndex(row);
    if (index < 0)
        return;
    const int first = verticalScrollBar()->value();
    const int page = std::max(GetRowsPerPage(), 1);
    if (index < first)
        verticalScrollBar()->setValue(index);
    else if (index >= first + page)
        verticalScrollBar()->setValue(index - page + 1);
}

// ---- look ------------------------------------------------------------------

void CFListCtrl::SetFullRowSelect(bool on)
{
    m_fullRowSelect = on;
    viewport()->update();
}

void CFListCtrl::SetGridLines(bool on)
{
    m_gridLines = on;
    viewport()->update();
}

void CFListCtrl::SetHeaderVisible(bool on)
{
    m_headerVisible = on;
    UpdateGeometries();
    viewport()->update();
}

void CFListCtrl::SetSmallImages(const QList<QPixmap>& images)
{
    m_images = images;
    viewport()->update();
}

void CFListCtrl::SetSelectedRowColours(QRgb back, QRgb text)
{
    m_rows.SetSelectedColours(back, text);
    viewport()->update();
}

void CFListCtrl::SetColumnColours(int column, QRgb back, QRgb text)
{
    m_rows.SetColumnColours(column, back, text);
    viewport()->update();
}

void CFListCtrl::SetRowColours(Handle row, QRgb back, QRgb text)
{
    if (m_rows.SetRowColours(row, back, text))
        viewport()->update();
}

void CFListCtrl::SetCellTextColour(Handle row, int column, QRgb colour)
{
    if (m_rows.SetCellTextColour(row, column, colour))
        viewport()->update();
}

QColor CFListCtrl::CellBackColour(Handle row, int column) const
{
    // COLOUR_SYSTEM and COLOUR_NOTSET are markers, not colours: they resolve to the palette's
    // highlight and base colours.
    const QRgb colour = m_rows.ResolveBack(row, column, m_fullRowSelect);
    if (colour == CFListRows::COLOUR_SYSTEM)
        return palette().color(QPalette::Highlight);
    if (colour == CFListRows::COLOUR_NOTSET)
        return palette().color(QPalette::Base);
    return QColor::fromRgb(colour);
}

QColor CFListCtrl::CellTextColour(Handle row, int column) const
{
    // The same markers resolve to the palette's highlighted-text and plain text colours.
    const QRgb colour = m_rows.ResolveText(row, column, m_fullRowSelect);
    if (colour == CFListRows::COLOUR_SYSTEM)
        return palette().color(QPalette::HighlightedText);
    if (colour == CFListRows::COLOUR_NOTSET)
        return palette().color(QPalette::Text);
    return QColor::fromRgb(colour);
}

// ---- geometry --------------------------------------------------------------

void CFListCtrl::MeasureFont()
{
    const QFontMetrics fm = fontMetrics();
    // A negative leading is ignored, so rows are never shorter than the font height; each row adds
    // 4 px to the text height.
    m_textHeight = fm.height() + std::max(fm.leading(), 0);
    m_rowHeight = m_textHeight + 4;
}

int CFListCtrl::GetRowsPerPage() const
{
    // Only whole rows count; before the font is measured the result is zero.
    return m_rowHeight > 0 ? viewport()->height() / m_rowHeight : 0;
}

void CFListCtrl::UpdateGeometries()
{
    // The header sits in a top viewport margin as tall as its size hint, or zero when hidden, and
    // spans the viewport's width.
    const int headerHeight = m_headerVisible ? m_header->sizeHint().height() : 0;
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect vg = viewport()->geometry();
    m_header->setGeometry(vg.left(), vg.top() - headerHeight, vg.width(), headerHeight);
    m_header->setVisible(m_headerVisible);

    const int page = GetRowsPerPage();
    QScrollBar* vbar = verticalScrollBar();
    // The vertical range is in rows: 50 shown rows with a 20-row page give a maximum of 30, so the
    // last row can reach the bottom but not scroll past it.
    vbar->setRange(0, std::max(m_rows.GetShownCount() - page, 0));
    vbar->setPageStep(std::max(page, 1));
    vbar->setSingleStep(1);
    QScrollBar* hbar = horizontalScrollBar();
    // The horizontal range is in pixels: the total column width beyond the viewport width.
    hbar->setRange(0, std::max(m_header->length() - viewport()->width(), 0));
    hbar->setPageStep(std::max(viewport()->width(), 1));
    hbar->setSingleStep(std::max(m_rowHeight, 1));
    // The header is shifted by the same horizontal offset as the cells, and the rows are told
    // which window of shown rows is on screen.
    m_header->setOffset(hbar->value());
    m_rows.SetPage(vbar->value(), page);
}

void CFListCtrl::RowsChanged()
{
    UpdateGeometries();
    viewport()->update();
}

void CFListCtrl::scrollContentsBy(int, int)
{
    // Offsets are read from the scroll bars rather than the deltas, and the whole viewport is
    // redrawn instead of scrolled.
    m_header->setOffset(horizontalScrollBar()->value());
    m_rows.SetPage(verticalScrollBar()->value(), GetRowsPerPage());
    viewport()->update();
}

QRect CFListCtrl::GetRowRect(Handle row) const
{
    const int index = m_rows.GetListIndex(row);
    if (index < 0)
        return QRect();
    // Rows outside the visible window get a top outside the viewport; the rectangle spans every
    // column and moves with horizontal scrolling.
    const int top = (index - verticalScrollBar()->value()) * m_rowHeight;
    return QRect(-horizontalScrollBar()->value(), top, m_header->length(), m_rowHeight);
}

QRect CFListCtrl::GetExpandBoxRect(Handle row) const
{
    const int column = GetTreeColumn();
    const XFList_Row* r = m_rows.GetRow(row);
    const QRect rowRect = GetRowRect(row);
    if (!r || column < 0 || column >= GetColumnCount() || rowRect.isNull())
        return QRect();
    // Each level beyond the first indents the box by one row height; level-one rows put it at the
    // tree column's left edge.
    const int left = m_header->sectionViewportPosition(column) + (r->nLevel - 1) * m_rowHeight;
    return QRect(left, rowRect.top(), m_rowHeight, m_rowHeight);
}

CFListCtrl::Handle CFListCtrl::RowAt(const QPoint& pos) const
{
    if (pos.y() < 0 || m_rowHeight <= 0)
        return ROW_NONE;
    // y is counted in whole rows down from the top shown row; a point above the viewport gives
    // ROW_NONE.
    return m_rows.GetShownRow(verticalScrollBar()->value() + pos.y() / m_rowHeight);
}

int CFListCtrl::ColumnAt(int x) const
{
    return m_header->logicalIndexAt(x);
}

bool CFListCtrl::HitExpandBox(Handle row, const QPoint& pos) const
{
    const XFList_Row* r = m_rows.GetRow(row);
    // Rows without children have no box, so a click there selects the row instead.
    return r && !r->children.empty() && GetExpandBoxRect(row).contains(pos);
}

// ---- drawing ---------------------------------------------------------------

void CFListCtrl::paintEvent(QPaintEvent*)
{
    const QSize size = viewport()->size();
    if (size.isEmpty())
        return;
    // The buffer is sized in device pixels and grows when needed but never shrinks, so after a
    // shrink only its top-left part is copied to the screen.
    const qreal ratio = devicePixelRatioF();
    const QSize needed = size * ratio;
    if (m_buffer.width() < needed.width() || m_buffer.height() < needed.height()) {
        m_buffer = QPixmap(needed.expandedTo(m_buffer.size()));
        m_buffer.setDevicePixelRatio(ratio);
    }

    {
        QPainter painter(&m_buffer);
        painter.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Base));
        painter.setFont(font());
        // Drawing stops at the last shown row or the viewport's bottom edge, whichever comes
        // first; a partly visible last row is still drawn.
        for (int index = verticalScrollBar()->value(), top = 0;
             index < m_rows.GetShownCount() && top < size.height(); ++index, top += m_rowHeight)
            DrawRow(painter, m_rows.GetShownRow(index), top);
    }

    QPainter screen(viewport());
    screen.drawPixmap(QPoint(0, 0), m_buffer, QRect(QPoint(0, 0), needed));
}

void CFListCtrl::DrawRow(QPainter& painter, Handle row, int top)
{
    const XFList_Row* r = m_rows.GetRow(row);
    if (!r)
        return;
    const QPen gridPen(palette().color(QPalette::Midlight));
    for (int column = 0; column < GetColumnCount(); ++column) {
        const int x = m_header->sectionViewportPosition(column);
        const int width = m_header->sectionSize(column);
        const QRect cell(x, top, width, m_rowHeight);
        // Cells wholly left or right of the viewport, and zero-width columns, are skipped.
        if (cell.right() < 0 || cell.left() >= viewport()->width() || width <= 0)
            continue;
        painter.fillRect(cell, CellBackColour(row, column));

        int left = x;
        if (column == GetTreeColumn()) {
            // The expand-box slot is reserved even for rows without children, so the texts of
            // sibling rows line up.
            left += (r->nLevel - 1) * m_rowHeight;
            if (!r->children.empty())
                DrawExpandBox(painter, QRect(left, top, m_rowHeight, m_rowHeight), m_rows.IsCollapsed(row));
            left += m_rowHeight;
        }
        const auto& item = r->items[static_cast<size_t>(column)];
        // An image index past the end of the list still takes its slot, leaving a gap, so texts
        // stay aligned.
        if (!m_images.isEmpty() && item.nImage >= 0) {
            if (item.nImage < m_images.size())
                painter.drawPixmap(QRect(left, top, m_rowHeight, m_rowHeight), m_images[item.nImage]);
            left += m_rowHeight;
        }
        if (m_gridLines)
            left += 1;

        // The text gets what is left of the cell after indent, box, image and grid line, less a
        // margin on each side, and is clipped to the cell.
        QRect textArea(left, top, cell.right() + 1 - left, m_rowHeight);
        if (textArea.width() > 0) {
            painter.save();
            painter.setClipRect(cell);
            painter.setPen(CellTextColour(row, column));
            const int align = m_rows.GetColumn(column)->nAlign;
            const QRect inner = textArea.adjusted(kTextMargin, 0, -kTextMargin, 0);
            painter.drawText(inner, TextAlignment(align) | Qt::TextSingleLine, Elided(item.strText, inner.width()));
            painter.restore();
        }
        // Grid lines go on each cell's right and bottom edges only, so neighbouring cells share
        // them.
        if (m_gridLines) {
            painter.setPen(gridPen);
            painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
            painter.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
        }
    }
}

void CFListCtrl::DrawExpandBox(QPainter& painter, const QRect& area, bool collapsed)
{
    // A 9 px square centred in the slot with a minus sign; a vertical stroke turns it into a plus
    // when collapsed.
    const QPoint centre(area.left() + area.width() / 2, area.top() + area.height() / 2);
    const QRect box(centre.x() - 4, centre.y() - 4, 9, 9);
    painter.fillRect(box, Qt::white);
    painter.setPen(QColor(172, 168, 153));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    painter.drawLine(box.left() + 2, centre.y(), box.right() - 2, centre.y());
    if (collapsed)
        painter.drawLine(centre.x(), box.top() + 2, centre.x(), box.bottom() - 2);
}

// ---- events ----------------------------------------------------------------

void CFListCtrl::resizeEvent(QResizeEvent* e)
{
    // The base class lays out the viewport first; the header and page are then placed from that
    // new geometry.
    QAbstractScrollArea::resizeEvent(e);
    UpdateGeometries();
}

void CFListCtrl::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    // A new font changes the row height and the header height, so rows per page and scroll ranges
    // are rebuilt.
    if (e->type() == QEvent::FontChange) {
        MeasureFont();
        m_header->setFont(font());
        RowsChanged();
    }
}

bool CFListCtrl::event(QEvent* e)
{
    // Tab and Shift+Tab pick a row while nothing is selected; with a selection
    // they move the focus on as usual.
    if (e->type() == QEvent::KeyPress && GetSelectedRow() == ROW_NONE && m_rows.GetShownCount() > 0) {
        // This runs in event() because QWidget::event moves the focus on Tab before keyPressEvent
        // is called; Ctrl and Alt combinations are left to that focus handling.
        auto* key = static_cast<QKeyEvent*>(e);
        const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        if (!mods && key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)) {
            Navigate(CFListRows::NAV_TAB);
            return true;
        }
        if (!mods && (key->key() == Qt::Key_Backtab
                      || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier)))) {
            Navigate(CFListRows::NAV_BACKTAB);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void CFListCtrl::Navigate(CFListRows::NavKey key)
{
    // When navigation finds no target, the selection stays as it is.
    const Handle target = m_rows.NavigationTarget(key);
    if (target != ROW_NONE)
        SelectRow(target, true);
}

void CFListCtrl::keyPressEvent(QKeyEvent* e)
{
    // Alt with Up or Down is ignored so that the key reaches the parent; keypad plus and minus
    // expand or collapse the selected row, while the main-keyboard keys fall through to the base
    // class.
    const bool alt = e->modifiers() & Qt::AltModifier;
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (alt) {
            e->ignore();
            return;
        }
        Navigate(e->key() == Qt::Key_Up ? CFListRows::NAV_UP : CFListRows::NAV_DOWN);
        return;
    case Qt::Key_PageUp:
        Navigate(CFListRows::NAV_PAGEUP);
        return;
    case Qt::Key_PageDown:
        Navigate(CFListRows::NAV_PAGEDOWN);
        return;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (keypad) {
            if (GetSelectedRow() != ROW_NONE)
                SetCollapsed(GetSelectedRow(), e->key() == Qt::Key_Minus);
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void CFListCtrl::mousePressEvent(QMouseEvent* e)
{
    // Other buttons go to the base class; a left press takes focus even on empty space below the
    // rows, where nothing else happens.
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = e->position().toPoint();
    const Handle row = RowAt(pos);
    if (row == ROW_NONE)
        return;
    // A press on an expand box toggles the row without changing the selection.
    if (HitExpandBox(row, pos))
        SetCollapsed(row, !IsCollapsed(row));
    else
        SelectRow(row, true);
}

void CFListCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(e);
        return;
    }
    const QPoint pos = e->position().toPoint();
    const Handle row = RowAt(pos);
    if (row == ROW_NONE)
        return;
    if (HitExpandBox(row, pos)) {
        // The second press of a quick double click on the box toggles again.
        SetCollapsed(row, !IsCollapsed(row));
        return;
    }
    // The column comes from the header, which already allows for horizontal scrolling; a point
    // past the last column gives -1.
    SelectRow(row, true);
    emit RowDoubleClicked(row, ColumnAt(pos.x()));
}

void CFListCtrl::contextMenuEvent(QContextMenuEvent* e)
{
    // A menu opened by mouse first selects the row under the pointer without scrolling; one opened
    // by keyboard uses the current selection, which may be ROW_NONE.
    if (e->reason() == QContextMenuEvent::Mouse) {
        const QPoint pos = viewport()->mapFromGlobal(e->globalPos());
        const Handle row = RowAt(pos);
        if (row != ROW_NONE)
            SelectRow(row, false);
    }
    emit ContextMenuRequested(GetSelectedRow(), e->globalPos());
    e->ignore(); // the owner shows the menu
}

} // namespace tavo
