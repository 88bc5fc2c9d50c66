/*
 * Keeps a tree of rows keyed by handle in m_rows, with a root row created up front, and beside it
 * m_shown, the flat top-to-bottom list of rows currently displayed, whose positions each shown row
 * mirrors in nListIndex (-1 when hidden). Inserting, collapsing, deleting and sorting edit the
 * tree and then bring m_shown into step through ShowRow and HideRow, which recurse into expanded
 * children. Collapse, delete and selection changes are reported to the owner through m_notify,
 * whose handler may delete rows, so later steps look rows up again rather than holding pointers.
 * Sizing and colour resolution only read this state.
 */
#include "app/widgets/FListRows.h"

#include <algorithm>

namespace tavo {

namespace {

// Either marker means the level has no colour of its own, so the resolvers fall through to the
// next level.
bool IsMarker(QRgb colour)
{
    return colour == CFListRows::COLOUR_NOTSET || colour == CFListRows::COLOUR_SYSTEM;
}

// Case-insensitive comparison of the two cells' text, negative, zero or positive; for example
// "apple" against "Banana" is negative.
int DefaultCompare(const CFListRows& rows, CFListRows::Handle a, CFListRows::Handle b, int column)
{
    return rows.GetCellText(a, column).compare(rows.GetCellText(b, column), Qt::CaseInsensitive);
}

} // namespace

// The root is handle 1 and never enters m_allRows or m_shown; it only anchors top-level rows,
// which get nLevel 1 from its level 0.
CFListRows::CFListRows()
    : m_compare(DefaultCompare)
{
    auto root = std::make_unique<XFList_Row>();
    root->bCollapsed = false;
    m_rows.emplace(ROW_ROOT, std::move(root));
}

CFListRows::~CFListRows() = default;

void CFListRows::SetCompareFunc(CompareFunc compare)
{
    // An empty function restores the default, so SortChildren always has something to call.
    m_compare = compare ? std::move(compare) : CompareFunc(DefaultCompare);
}

// Unknown handles, including ROW_NONE and the insert positions 2 to 4, give nullptr.
CFListRows::XFList_Row* CFListRows::Row(Handle row)
{
    auto it = m_rows.find(row);
    return it == m_rows.end() ? nullptr : it->second.get();
}

const CFListRows::XFList_Row* CFListRows::Row(Handle row) const
{
    auto it = m_rows.find(row);
    return it == m_rows.end() ? nullptr : it->second.get();
}

const CFListRows::XFList_Row* CFListRows::GetRow(Handle row) const
{
    return Row(row);
}

// ---- columns ---------------------------------------------------------------

int CFListRows::InsertColumn(int index, const QString& header, int align)
{
    // An out-of-range index appends; with 3 columns, index -1 or 7 becomes 3.
    if (index < 0 || index > GetColumnCount())
        index = GetColumnCount();
    XFList_Column column;
    // Any alignment other than right or centre is stored as left.
    column.nAlign = (align == ALIGN_RIGHT || align == ALIGN_CENTRE) ? align : ALIGN_LEFT;
    column.strHeader = header;
    m_columns.insert(m_columns.begin() + index, column);
    // Every row, the root included, gets a blank item at the same index, so each row's items stay
    // parallel to m_columns and later cells shift right.
    for (auto& [handle, row] : m_rows)
        row->items.insert(row->items.begin() + index, XFList_Row::XFList_Item{});
    return index;
}

const CFListRows::XFList_Column* CFListRows::GetColumn(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return nullptr;
    return &m_columns[static_cast<size_t>(column)];
}

void CFListRows::SetColumnColours(int column, QRgb back, QRgb text)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    m_columns[static_cast<size_t>(column)].crBack = back;
    m_columns[static_cast<size_t>(column)].crText = text;
}

// ---- cells -----------------------------------------------------------------

QString CFListRows::GetCellText(Handle row, int column) const
{
    const XFList_Row* r = Row(row);
    // An unknown row or a column outside the row's items gives an empty string.
    if (!r || column < 0 || column >= static_cast<int>(r->items.size()))
        return QString();
    return r->items[static_cast<size_t>(column)].strText;
}

std::uint64_t CFListRows::GetRowData(Handle row) const
{
    const XFList_Row* r = Row(row);
    return r ? r->data : 0;
}

bool CFListRows::SetRowData(Handle row, std::uint64_t data)
{
    XFList_Row* r = Row(row);
    if (!r)
        return false;
    r->data = data;
    return true;
}

bool CFListRows::SetCellText(Handle row, int column, const QString& text)
{
    XFList_Row* r = Row(row);
    // The root and out-of-range columns are refused with false.
    if (!r || row == ROW_ROOT || column < 0 || column >= static_cast<int>(r->items.size()))
        return false;
    r->items[static_cast<size_t>(column)].strText = text;
    return true;
}

bool CFListRows::SetCellImage(Handle row, int column, int image)
{
    XFList_Row* r = Row(row);
    if (!r || row == ROW_ROOT || column < 0 || column >= static_cast<int>(r->items.size()))
        return false;
    r->items[static_cast<size_t>(column)].nImage = image;
    return true;
}

bool CFListRows::SetCellTextColour(Handle row, int column, QRgb colour)
{
    XFList_Row* r = Row(row);
    if (!r || row == ROW_ROOT || column < 0 || column >= static_cast<int>(r->items.size()))
        return false;
    r->items[static_cast<size_t>(column)].crText = colour;
    return true;
}

bool CFListRows::SetRowColours(Handle row, QRgb back, QRgb text)
{
    XFList_Row* r = Row(row);
    if (!r || row == ROW_ROOT)
        return false;
    r->crBack = back;
    r->crText = text;
    return true;
}

// ---- shown list ------------------------------------------------------------

bool CFListRows::IsShown(Handle row) const
{
    const XFList_Row* r = Row(row);
    return r && r->nListIndex >= 0;
}

bool CFListRows::IsCollapsed(Handle row) const
{
    if (row == ROW_ROOT)
        return false;
    const XFList_Row* r = Row(row);
    // An unknown handle counts as collapsed, and so does a childless row even when bCollapsed is
    // false.
    return !r || r->bCollapsed || r->children.empty();
}

CFListRows::Handle CFListRows::GetShownRow(int index) const
{
    if (index < 0 || index >= GetShownCount())
        return ROW_NONE;
    return m_shown[static_cast<size_t>(index)];
}

int CFListRows::GetListIndex(Handle row) const
{
    const XFList_Row* r = Row(row);
    return r ? r->nListIndex : -1;
}

// After an insert or erase at `from`, every later entry has moved by one; inserting at 2 into 5
// rows rewrites indexes 2 to 5.
void CFListRows::Renumber(int from)
{
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < m_shown.size(); ++i)
        Row(m_shown[i])->nListIndex = static_cast<int>(i);
}

void CFListRows::InsertShown(int index, Handle row)
{
    index = std::clamp(index, 0, GetShownCount());
    m_shown.insert(m_shown.begin() + index, row);
    Renumber(index);
}

void CFListRows::RemoveShown(Handle row)
{
    XFList_Row* r = Row(row);
    if (!r || r->nListIndex < 0)
        return;
    const int index = r->nListIndex;
    m_shown.erase(m_shown.begin() + index);
    r->nListIndex = -1;
    Renumber(index);
}

// The row goes straight after the row that precedes it in display order, found from the tree; with
// siblings A (expanded, children A1 and A2) and B, B lands after A2. Its expanded subtree follows.
void CFListRows::ShowRow(Handle row)
{
    if (IsShown(row))
        return;
    const Handle prev = GetNextRow(row, NEXT_PREVSHOWN);
    const int prevIndex = prev == ROW_NONE ? -1 : GetListIndex(prev);
    InsertShown(prevIndex + 1, row);
    if (!IsCollapsed(row))
        ShowChildren(row);
}

// bCollapsed is left alone, so showing the row again reopens what was expanded under it.
void CFListRows::HideRow(Handle row)
{
    HideChildren(row);
    RemoveShown(row);
}

void CFListRows::ShowChildren(Handle row)
{
    const std::vector<Handle> children = Row(row)->children;
    for (Handle child : children)
        ShowRow(child);
}

void CFListRows::HideChildren(Handle row)
{
    const std::vector<Handle> children = Row(row)->children;
    // Children already hidden are skipped, along with their subtrees.
    for (Handle child : children)
        if (IsShown(child))
            HideRow(child);
}

// ---- rows ------------------------------------------------------------------

CFListRows::Handle CFListRows::InsertRow(Handle parent, Handle position, const QString& text, int image)
{
    XFList_Row* p = Row(parent);
    if (!p)
        return ROW_NONE;

    // INSERT_SORT inserts first and sorts afterwards; a sibling handle places the row after it, so
    // children [7, 9] with position 7 become [7, new, 9].
    size_t at = 0;
    if (position == INSERT_LAST) {
        at = p->children.size();
    } else if (position == INSERT_FIRST || position == INSERT_SORT) {
        at = 0;
    } else {
        auto it = std::find(p->children.begin(), p->children.end(), position);
        if (it == p->children.end())
            return ROW_NONE; // not a child of this parent: nowhere to put it
        at = static_cast<size_t>(it - p->children.begin()) + 1;
    }

    // Handles only grow from 5, so a deleted row's handle is not handed out again by this object.
    const Handle handle = m_nextHandle++;
    auto row = std::make_unique<XFList_Row>();
    row->items.resize(m_columns.size());
    row->nLevel = p->nLevel + 1;
    row->hParent = parent;
    const int textColumn = TextColumn();
    // With no columns, or a tree column past the last one, the text and image are dropped.
    if (textColumn < static_cast<int>(row->items.size())) {
        row->items[static_cast<size_t>(textColumn)].strText = text;
        row->items[static_cast<size_t>(textColumn)].nImage = image;
    }
    m_rows.emplace(handle, std::move(row));
    m_allRows.push_back(handle);
    p->children.insert(p->children.begin() + static_cast<std::ptrdiff_t>(at), handle);

    // A new child of a parent that had no children stays hidden unless the parent was already
    // expanded, because bCollapsed starts true.
    if (parent == ROW_ROOT || (IsShown(parent) && !IsCollapsed(parent)))
        ShowRow(handle);

    // The text column's current direction is used without flipping it, unlike SortByColumn.
    if (position == INSERT_SORT) {
        if (const XFList_Column* column = GetColumn(textColumn))
            SortChildren(parent, textColumn, column->nSortDir);
    }
    return handle;
}

bool CFListRows::SetCollapsed(Handle row, bool collapsed)
{
    XFList_Row* r = Row(row);
    // Returns false when nothing changes; as childless rows count as collapsed, collapsing a leaf
    // does nothing, while expanding one stores bCollapsed false so future children show.
    if (!r || row == ROW_ROOT || IsCollapsed(row) == collapsed)
        return false;

    // Taken before hiding, to tell whether this collapse is what hid the selection.
    const bool selectionWasShown = m_selected != ROW_NONE && IsShown(m_selected);
    r->bCollapsed = collapsed;
    if (IsShown(row)) {
        if (collapsed)
            HideChildren(row);
        else
            ShowChildren(row);
    }
    Notify(NOTIFY_COLLAPSE, row, -1);
    // When collapsing hid the selected descendant, the selection moves to the collapsed row;
    // IsValid covers the owner deleting it during the notification.
    if (collapsed && selectionWasShown && m_selected != ROW_NONE && !IsShown(m_selected) && IsValid(row))
        SelectRow(row);
    return true;
}

void CFListRows::DeleteRow(Handle row)
{
    // Deleting the root clears every top-level row but keeps the root.
    if (row == ROW_ROOT) {
        const std::vector<Handle> topLevel = Row(ROW_ROOT)->children;
        for (Handle child : topLevel)
            if (IsValid(child))
                DeleteOne(child);
        return;
    }
    if (row != ROW_NONE && IsValid(row))
        DeleteOne(row);
}

void CFListRows::DeleteOne(Handle row)
{
    // Collapsing first takes the subtree out of m_shown and moves a visible selection inside it up
    // to this row before the delete notice.
    SetCollapsed(row, true);
    Notify(NOTIFY_DELETEROW, row, -1);
    if (!IsValid(row))
        return; // the owner deleted it while being told

    // The selection moves to the next sibling, otherwise to the previous row in display order,
    // which may be ROW_NONE and so clear it.
    if (m_selected == row) {
        Handle next = GetNextRow(row, NEXT_SIBLING);
        if (next == ROW_NONE)
            next = GetNextRow(row, NEXT_PREVSHOWN);
        SelectRow(next);
    }

    // A copy, because each child's deletion erases it from this row's children.
    const std::vector<Handle> children = Row(row)->children;
    for (Handle child : children)
        if (IsValid(child))
            DeleteOne(child);

    // Looked up again because handlers called during the children's deletion may have removed this
    // row.
    XFList_Row* r = Row(row);
    if (!r)
        return;
    RemoveShown(row);
    if (XFList_Row* parent = Row(r->hParent)) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), row), siblings.end());
    }
    m_allRows.remove(row);
    m_rows.erase(row);
}

CFListRows::Handle CFListRows::GetNextRow(Handle row, int code) const
{
    // The page codes ignore `row`; a first index of 10 with 4 shown rows clamps to index 3.
    if (code == NEXT_FIRSTONPAGE) {
        if (m_shown.empty())
            return ROW_NONE;
        return m_shown[static_cast<size_t>(std::clamp(m_firstVisible, 0, GetShownCount() - 1))];
    }
    if (code == NEXT_PASTPAGE) {
        if (m_shown.empty())
            return ROW_NONE;
        // First index 2 and 3 rows per page give index 5; a page reaching the end gives the last
        // shown row.
        const int index = m_firstVisible + m_rowsPerPage;
        return index >= GetShownCount() ? m_shown.back() : m_shown[static_cast<size_t>(index)];
    }

    const XFList_Row* r = Row(row);
    if (!r)
        return ROW_NONE;
    const XFList_Row* parent = Row(r->hParent);
    // Position among the parent's children plus delta, or ROW_NONE off either end or when there is
    // no parent.
    auto siblingAt = [&](int delta) -> Handle {
        if (!parent)
            return ROW_NONE;
        const auto& siblings = parent->children;
        auto it = std::find(siblings.begin(), siblings.end(), row);
        const auto index = (it - siblings.begin()) + delta;
        if (it == siblings.end() || index < 0 || index >= static_cast<std::ptrdiff_t>(siblings.size()))
            return ROW_NONE;
        return siblings[static_cast<size_t>(index)];
    };

    switch (code) {
    case NEXT_CHILD:
        return r->children.empty() ? ROW_NONE : r->children.front();
    case NEXT_LASTCHILD:
        return r->children.empty() ? ROW_NONE : r->children.back();
    case NEXT_SIBLING:
        return siblingAt(1);
    case NEXT_SHOWN:
        return r->nListIndex < 0 ? ROW_NONE : GetShownRow(r->nListIndex + 1);
    case NEXT_PREVSIBLING:
        return siblingAt(-1);
    case NEXT_PREVSHOWN: {
        // Worked out from the tree, not m_shown, so it also serves rows not yet shown; a row's
        // deepest expanded last descendant of the previous sibling, else the parent, and ROW_NONE
        // for the first top-level row.
        Handle prev = siblingAt(-1);
        if (prev == ROW_NONE)
            return r->hParent == ROW_ROOT ? ROW_NONE : r->hParent;
        while (!IsCollapsed(prev))
            prev = Row(prev)->children.back();
        return prev;
    }
    case NEXT_PARENT:
        return r->hParent;
    case NEXT_VISIBLE: {
        // Climbs while the immediate parent is collapsed; it stops at the first row whose own
        // parent is expanded, which is not necessarily shown.
        Handle h = row;
        while (h != ROW_ROOT && IsCollapsed(Row(h)->hParent))
            h = Row(h)->hParent;
        return h;
    }
    case NEXT_TOPLEVEL: {
        if (row == ROW_ROOT)
            return ROW_NONE;
        Handle h = row;
        while (Row(h)->hParent != ROW_ROOT)
            h = Row(h)->hParent;
        return h;
    }
    default:
        return ROW_NONE;
    }
}

// ---- sorting ---------------------------------------------------------------

void CFListRows::SortByColumn(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    const int direction = m_columns[static_cast<size_t>(column)].nSortDir;
    // The root plus every row in creation order, so every child list gets sorted.
    std::vector<Handle> parents{ROW_ROOT};
    parents.insert(parents.end(), m_allRows.begin(), m_allRows.end());
    for (Handle parent : parents)
        if (IsValid(parent))
            SortChildren(parent, column, direction);
    // Flips 0 and 1, so a second call on the same column reverses the order.
    m_columns[static_cast<size_t>(column)].nSortDir = direction == 0 ? 1 : 0;
}

void CFListRows::SortChildren(Handle parent, int column, int direction)
{
    if (!Row(parent) || Row(parent)->children.size() < 2)
        return;
    // A consistent comparison needs at most one pass per child; the bound keeps
    // an inconsistent one from looping for ever.
    const size_t passes = Row(parent)->children.size();
    bool exchanged = true;
    for (size_t pass = 0; exchanged && pass < passes; ++pass) {
        exchanged = false;
        for (size_t i = 0;; ++i) {
            // Looked up each step, since the comparison or the collapse notifications inside an
            // exchange may delete rows or the parent itself.
            const XFList_Row* p = Row(parent);
            if (!p || i + 1 >= p->children.size())
                break;
            const int order = m_compare(*this, p->children[i], p->children[i + 1], column);
            // Ascending swaps when the left item is greater, descending when it is smaller; ["b",
            // "a"] ascending gives a positive order and swaps.
            if (direction == 0 ? order > 0 : order < 0) {
                ExchangeSiblings(parent, i);
                exchanged = true;
            }
        }
    }
}

void CFListRows::ExchangeSiblings(Handle parent, size_t first)
{
    const Handle a = Row(parent)->children[first];
    const Handle b = Row(parent)->children[first + 1];
    // Collapsing both first leaves each as one entry in m_shown, adjacent since they are adjacent
    // siblings; swapping those two entries then moves them, and re-expanding reinserts each
    // subtree after its row. This sends collapse notices and may move a hidden selection onto a or
    // b.
    const bool aExpanded = !IsCollapsed(a);
    const bool bExpanded = !IsCollapsed(b);
    if (aExpanded)
        SetCollapsed(a, true);
    if (bExpanded)
        SetCollapsed(b, true);

    XFList_Row* p = Row(parent);
    XFList_Row* ra = Row(a);
    XFList_Row* rb = Row(b);
    // Notification handlers may have deleted either row or the parent.
    if (!p || !ra || !rb)
        return;
    auto ia = std::find(p->children.begin(), p->children.end(), a);
    auto ib = std::find(p->children.begin(), p->children.end(), b);
    if (ia == p->children.end() || ib == p->children.end())
        return;
    std::iter_swap(ia, ib);
    // Only when both are shown do their m_shown entries and indexes swap.
    if (ra->nListIndex >= 0 && rb->nListIndex >= 0) {
        std::swap(m_shown[static_cast<size_t>(ra->nListIndex)], m_shown[static_cast<size_t>(rb->nListIndex)]);
        std::swap(ra->nListIndex, rb->nListIndex);
    }

    if (aExpanded)
        SetCollapsed(a, false);
    if (bExpanded)
        SetCollapsed(b, false);
}

// ---- selection and navigation -----------------------------------------------

void CFListRows::SelectRow(Handle row)
{
    // The root cannot be selected and maps to no selection; an unknown handle is ignored.
    const Handle target = row == ROW_ROOT ? ROW_NONE : row;
    if (target != ROW_NONE && !IsValid(target))
        return;
    // No notification when the selection does not change.
    if (target == m_selected)
        return;
    m_selected = target;
    Notify(NOTIFY_SELCHANGED, target, -1);
}

void CFListRows::SetPage(int firstIndex, int rowsPerPage)
{
    // Negative values are stored as 0.
    m_firstVisible = std::max(firstIndex, 0);
    m_rowsPerPage = std::max(rowsPerPage, 0);
}

CFListRows::Handle CFListRows::NavigationTarget(NavKey key) const
{
    if (m_shown.empty())
        return ROW_NONE;
    // With nothing selected, downward keys start at the page's first row and upward keys at the
    // row past the page.
    if (m_selected == ROW_NONE) {
        switch (key) {
        case NAV_DOWN:
        case NAV_PAGEDOWN:
        case NAV_TAB:
            return GetNextRow(ROW_NONE, NEXT_FIRSTONPAGE);
        case NAV_UP:
        case NAV_PAGEUP:
        case NAV_BACKTAB:
            return GetNextRow(ROW_NONE, NEXT_PASTPAGE);
        }
        return ROW_NONE;
    }

    // Navigation starts from the selection's visible ancestor, so a row hidden under its collapsed
    // parent moves from that parent.
    const int index = GetListIndex(GetNextRow(m_selected, NEXT_VISIBLE));
    if (index < 0)
        return ROW_NONE;
    const int last = GetShownCount() - 1;
    // A page move is one row short of a page; with 10 rows per page and index 3, page down gives
    // 12, clamped to the last row, and page up gives 0.
    const int page = m_rowsPerPage - 1;
    switch (key) {
    case NAV_UP:
        return index > 0 ? GetShownRow(index - 1) : ROW_NONE;
    case NAV_DOWN:
        return index < last ? GetShownRow(index + 1) : ROW_NONE;
    case NAV_PAGEUP:
        return GetShownRow(std::max(index - page, 0));
    case NAV_PAGEDOWN:
        return GetShownRow(std::min(index + page, last));
    case NAV_TAB:
    case NAV_BACKTAB:
        return ROW_NONE;
    }
    return ROW_NONE;
}

// ---- sizing ----------------------------------------------------------------

int CFListRows::CellIndent(Handle row, int column, const SizeMetrics& metrics) const
{
    const XFList_Row* r = Row(row);
    if (!r)
        return 0;
    int indent = 0;
    if (column == m_treeColumn)
        indent += r->nLevel * metrics.rowHeight; // (level - 1) indentation plus the expand box
    // A cell with an image index adds one row height for the image.
    if (metrics.hasImages && column < static_cast<int>(r->items.size())
        && r->items[static_cast<size_t>(column)].nImage >= 0)
        indent += metrics.rowHeight;
    if (metrics.gridLines)
        indent += 1;
    return indent;
}

int CFListRows::ContentWidth(int column, const SizeMetrics& metrics) const
{
    const XFList_Column* col = GetColumn(column);
    if (!col || !metrics.measure)
        return 0;
    int width = 0;
    // Only shown rows are measured; text 40 wide with indent 16 gives 40 + 16 + 11 = 67.
    for (Handle row : m_shown)
        width = std::max(width, metrics.measure(GetCellText(row, column)) + CellIndent(row, column, metrics) + 11);
    // An empty header sets no width, so an empty list keeps the width it has.
    if (metrics.hasHeader && !col->strHeader.isEmpty())
        width = std::max(width, metrics.measure(col->strHeader) + 20);
    return width;
}

// ---- colours ---------------------------------------------------------------

void CFListRows::SetSelectedColours(QRgb back, QRgb text)
{
    m_crSelBack = back;
    m_crSelText = text;
}

QRgb CFListRows::ResolveBack(Handle row, int column, bool fullRowSelect) const
{
    const XFList_Row* r = Row(row);
    if (!r)
        return COLOUR_NOTSET;
    // The selection colour applies to column 0 only, unless fullRowSelect, and COLOUR_SYSTEM
    // passes through for the system highlight; then column, then row.
    if (row == m_selected && (column == 0 || fullRowSelect) && m_crSelBack != COLOUR_NOTSET)
        return m_crSelBack;
    if (const XFList_Column* col = GetColumn(column); col && !IsMarker(col->crBack))
        return col->crBack;
    if (!IsMarker(r->crBack))
        return r->crBack;
    return COLOUR_NOTSET;
}

QRgb CFListRows::ResolveText(Handle row, int column, bool fullRowSelect) const
{
    const XFList_Row* r = Row(row);
    if (!r)
        return COLOUR_NOTSET;
    if (row == m_selected && (column == 0 || fullRowSelect) && m_crSelText != COLOUR_NOTSET)
        return m_crSelText;
    // A cell colour comes first; items start at COLOUR_SYSTEM, a marker, so unset cells fall
    // through to column and row.
    if (column >= 0 && column < static_cast<int>(r->items.size())) {
        const QRgb cell = r->items[static_cast<size_t>(column)].crText;
        if (!IsMarker(cell))
            return cell;
    }
    if (const XFList_Column* col = GetColumn(column); col && !IsMarker(col->crText))
        return col->crText;
    if (!IsMarker(r->crText))
        return r->crText;
    return COLOUR_NOTSET;
}

// ---- notifications ---------------------------------------------------------

void CFListRows::Notify(int code, Handle row, int column)
{
    if (!m_notify)
        return;
    XFList_Notify notify;
    notify.hRow = row;
    notify.nColumn = column;
    // Text is filled only for a real column; every call in this file passes -1, so it stays empty.
    if (row != ROW_NONE && column >= 0)
        notify.strText = GetCellText(row, column);
    // Uses IsCollapsed, so a childless row and ROW_NONE report collapsed.
    notify.bCollapsed = row == ROW_NONE || IsCollapsed(row);
    m_notify(code, notify);
}

} // namespace tavo
