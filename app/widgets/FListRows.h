#pragma once

#include <QString>
#include <QtGlobal>
#include <QRgb>

#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tavo {

// Row tree of the grid list control, without any drawing: handles, parent and
// child lists, collapsed state, the list of shown rows, deletion, sorting and
// the selection. The widget (CFListCtrl) draws what this holds.
class CFListRows {
public:
    using Handle = quint64;

    static constexpr Handle ROW_NONE = 0;
    static constexpr Handle ROW_ROOT = 1;

    // Insert positions other than a sibling handle.
    static constexpr Handle INSERT_LAST = 2;
    static constexpr Handle INSERT_FIRST = 3;
    static constexpr Handle INSERT_SORT = 4;

    // Next-row codes.
    enum : int {
        NEXT_CHILD = 301,
        NEXT_LASTCHILD = 302,
        NEXT_SIBLING = 303,
        NEXT_SHOWN = 304,
        NEXT_PREVSIBLING = 305,
        NEXT_PREVSHOWN = 306,
        NEXT_PARENT = 307,
        NEXT_VISIBLE = 308,
        NEXT_TOPLEVEL = 309,
        NEXT_FIRSTONPAGE = 311,
        NEXT_PASTPAGE = 312,
    };

    // Notification codes sent to the owner.
    enum : int {
        NOTIFY_COLLAPSE = 1225,
        NOTIFY_DELETEROW = 1227,
        NOTIFY_SELCHANGED = 1228,
    };

    // Colour markers; real colours are opaque QRgb values, so neither marker can
    // collide with one.
    static constexpr QRgb COLOUR_NOTSET = 0x100000;
    static constexpr QRgb COLOUR_SYSTEM = 0x200000;

    enum Alignment : int { ALIGN_LEFT = 0, ALIGN_CENTRE = 1, ALIGN_RIGHT = 2 };

    struct XFList_Column {
        int nAlign = ALIGN_LEFT;
        int nSortDir = 0; // 0 ascending, 1 descending
        QRgb crBack = COLOUR_NOTSET;
        QRgb crText = COLOUR_NOTSET;
        QString strHeader;
    };

    struct XFList_Row {
        struct XFList_Item {
            QString strText;
            int nImage = -1;
            QRgb crText = COLOUR_SYSTEM;
        };

        std::vector<XFList_Item> items;
        std::vector<Handle> children;
        bool bCollapsed = true;
        int nLevel = 0;
        int nListIndex = -1;
        QRgb crBack = COLOUR_NOTSET;
        QRgb crText = COLOUR_NOTSET;
        Handle hParent = ROW_NONE;
        std::uint64_t data = 0; // the owner's, never shown
    };

    struct XFList_Notify {
        Handle hRow = ROW_NONE;
        int nColumn = -1;
        QString strText;
        bool bCollapsed = true;
    };

    using NotifyFunc = std::function<void(int code, const XFList_Notify&)>;
    using CompareFunc = std::function<int(const CFListRows&, Handle, Handle, int column)>;

    CFListRows();
    ~CFListRows();
    CFListRows(const CFListRows&) = delete;
    CFListRows& operator=(const CFListRows&) = delete;

    void SetNotify(NotifyFunc notify) { m_notify = std::move(notify); }
    void SetCompareFunc(CompareFunc compare);

    // Columns.
    int InsertColumn(int index, const QString& header, int align);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    const XFList_Column* GetColumn(int column) const;
    void SetColumnColours(int column, QRgb back, QRgb text);
    void SetTreeColumn(int column) { m_treeColumn = column; }
    int GetTreeColumn() const { return m_treeColumn; }
    // The column that takes a new row's text and orders position 4.
    int TextColumn() const { return m_treeColumn >= 0 ? m_treeColumn : 0; }

    // Rows.
    Handle InsertRow(Handle parent, Handle position, const QString& text, int image);
    void DeleteRow(Handle row);
    Handle GetNextRow(Handle row, int code) const;
    bool SetCollapsed(Handle row, bool collapsed);
    bool IsCollapsed(Handle row) const; // a row without children counts as collapsed
    bool IsValid(Handle row) const { return m_rows.count(row) != 0; }
    const XFList_Row* GetRow(Handle row) const;
    QString GetCellText(Handle row, int column) const;
    // What the row stands for, kept beside its texts; 0 for an unknown row.
    std::uint64_t GetRowData(Handle row) const;
    bool SetRowData(Handle row, std::uint64_t data);
    bool SetCellText(Handle row, int column, const QString& text);
    bool SetCellImage(Handle row, int column, int image);
    bool SetCellTextColour(Handle row, int column, QRgb colour);
    bool SetRowColours(Handle row, QRgb back, QRgb text);
    int GetRowCount() const { return static_cast<int>(m_allRows.size()); }

    // Shown rows, top to bottom.
    int GetShownCount() const { return static_cast<int>(m_shown.size()); }
    Handle GetShownRow(int index) const;
    int GetListIndex(Handle row) const;

    // Sorting: by the column's current direction, then the direction flips.
    void SortByColumn(int column);
    // One parent's children, in the given direction (0 ascending, 1 descending).
    void SortChildren(Handle parent, int column, int direction);

    // Selection.
    Handle GetSelectedRow() const { return m_selected; }
    void SelectRow(Handle row);

    // The visible page, kept by the widget; codes 311 and 312 and the paging
    // keys use it.
    void SetPage(int firstIndex, int rowsPerPage);
    int GetFirstVisibleIndex() const { return m_firstVisible; }
    int GetRowsPerPage() const { return m_rowsPerPage; }

    enum NavKey { NAV_UP, NAV_DOWN, NAV_PAGEUP, NAV_PAGEDOWN, NAV_TAB, NAV_BACKTAB };
    // The row a navigation key selects, or ROW_NONE when it selects nothing.
    Handle NavigationTarget(NavKey key) const;

    // Content width of a column: measure gives a text's width in pixels.
    struct SizeMetrics {
        std::function<int(const QString&)> measure;
        int rowHeight = 0;
        bool hasImages = false;
        bool gridLines = false;
        bool hasHeader = true;
    };
    // Width the column would take, or 0 when nothing sets one.
    int ContentWidth(int column, const SizeMetrics& metrics) const;
    // Pixels of the cell left of the text area.
    int CellIndent(Handle row, int column, const SizeMetrics& metrics) const;

    // Colour resolution of one cell; returns a real colour, COLOUR_SYSTEM for
    // the selection's system colour, or COLOUR_NOTSET for the list's own colour.
    QRgb ResolveBack(Handle row, int column, bool fullRowSelect) const;
    QRgb ResolveText(Handle row, int column, bool fullRowSelect) const;
    void SetSelectedColours(QRgb back, QRgb text);

private:
    XFList_Row* Row(Handle row);
    const XFList_Row* Row(Handle row) const;
    bool IsShown(Handle row) const;
    void ShowRow(Handle row);
    void HideRow(Handle row);
    void ShowChildren(Handle row);
    void HideChildren(Handle row);
    void InsertShown(int index, Handle row);
    void RemoveShown(Handle row);
    void Renumber(int from);
    void DeleteOne(Handle row);
    void ExchangeSiblings(Handle parent, size_t first);
    void Notify(int code, Handle row, int column);

    std::unordered_map<Handle, std::unique_ptr<XFList_Row>> m_rows;
    std::list<Handle> m_allRows; // creation order, root excluded
    std::vector<XFList_Column> m_columns;
    std::vector<Handle> m_shown;
    // Handles 2 to 4 double as insert positions, so rows start above them.
    Handle m_nextHandle = INSERT_SORT + 1;
    Handle m_selected = ROW_NONE;
    QRgb m_crSelBack = COLOUR_SYSTEM;
    QRgb m_crSelText = COLOUR_SYSTEM;
    int m_treeColumn = -1;
    int m_firstVisible = 0;
    int m_rowsPerPage = 0;
    NotifyFunc m_notify;
    CompareFunc m_compare;
};

} // namespace tavo
