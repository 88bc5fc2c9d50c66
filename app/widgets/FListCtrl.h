#pragma once

#include "app/widgets/FListRows.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPixmap>

class QHeaderView;
class QStandardItemModel;

namespace tavo {

// Report-style tree list that draws every row itself: one tree column with
// indentation and expand boxes, whole-row selection, header-click sorting.
// The rows live in CFListRows; this widget draws them and turns mouse and
// keyboard input into operations on them.
class CFListCtrl : public QAbstractScrollArea {
    Q_OBJECT

public:
    using Handle = CFListRows::Handle;
    using XFList_Column = CFListRows::XFList_Column;
    using XFList_Row = CFListRows::XFList_Row;
    using XFList_Notify = CFListRows::XFList_Notify;

    static constexpr Handle ROW_NONE = CFListRows::ROW_NONE;
    static constexpr Handle ROW_ROOT = CFListRows::ROW_ROOT;
    static constexpr Handle INSERT_LAST = CFListRows::INSERT_LAST;
    static constexpr Handle INSERT_FIRST = CFListRows::INSERT_FIRST;
    static constexpr Handle INSERT_SORT = CFListRows::INSERT_SORT;
    static constexpr int MIN_COLUMN_WIDTH = 30;

    explicit CFListCtrl(QWidget* parent = nullptr);
    ~CFListCtrl() override;

    // Columns.
    int InsertColumn(int index, const QString& header, int width, Qt::Alignment format = Qt::AlignLeft);
    int GetColumnCount() const { return m_rows.GetColumnCount(); }
    void SetTreeColumn(int column);
    int GetTreeColumn() const { return m_rows.GetTreeColumn(); }
    int GetColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    void SizeColumnToContent(int column);
    // Widens the column to its widest text, never below `minimum`.
    void FitColumnToContent(int column, int minimum);

    // Rows.
    Handle InsertRow(Handle parent, Handle position, const QString& text, int image = -1);
    void DeleteRow(Handle row);
    Handle GetNextRow(Handle row, int code) const { return m_rows.GetNextRow(row, code); }
    void SetCollapsed(Handle row, bool collapsed);
    bool IsCollapsed(Handle row) const { return m_rows.IsCollapsed(row); }
    QString GetCellText(Handle row, int column) const { return m_rows.GetCellText(row, column); }
    // The cell's text as drawn: ended with "…" when its column is too narrow.
    QString GetShownText(Handle row, int column) const;
    void SetCellText(Handle row, int column, const QString& text);
    std::uint64_t GetRowData(Handle row) const { return m_rows.GetRowData(row); }
    void SetRowData(Handle row, std::uint64_t data) { m_rows.SetRowData(row, data); }
    void SetCellImage(Handle row, int column, int image);
    int GetRowCount() const { return m_rows.GetRowCount(); }

    // Selection.
    void SelectRow(Handle row, bool scrollIntoView);
    Handle GetSelectedRow() const { return m_rows.GetSelectedRow(); }
    void EnsureVisible(Handle row);

    // Sorts by the column in its current direction and flips the direction,
    // as a click on its header does.
    void SortByColumn(int column);
    void SetRowCompareFunc(CFListRows::CompareFunc compare) { m_rows.SetCompareFunc(std::move(compare)); }

    // Look.
    void SetFullRowSelect(bool on);
    void SetGridLines(bool on);
    void SetHeaderVisible(bool on);
    bool IsHeaderVisible() const { return m_headerVisible; }
    void SetSmallImages(const QList<QPixmap>& images);
    void SetSelectedRowColours(QRgb back, QRgb text);
    void SetColumnColours(int column, QRgb back, QRgb text);
    void SetRowColours(Handle row, QRgb back, QRgb text);
    void SetCellTextColour(Handle row, int column, QRgb colour);
    // The colours a cell is drawn with.
    QColor CellBackColour(Handle row, int column) const;
    QColor CellTextColour(Handle row, int column) const;

    // Geometry, in viewport coordinates.
    int GetRowHeight() const { return m_rowHeight; }
    int GetRowsPerPage() const;
    QRect GetRowRect(Handle row) const;
    QRect GetExpandBoxRect(Handle row) const;
    Handle RowAt(const QPoint& pos) const;
    int ColumnAt(int x) const;

    QHeaderView* Header() const { return m_header; }
    const CFListRows& Rows() const { return m_rows; }

signals:
    // Every notification of the control: 1225 collapsed or expanded, 1227 row
    // being deleted, 1228 selection moved.
    void FListNotify(int code, quint64 row, int column, const QString& text, bool collapsed);
    void SelectionChanged(quint64 row);
    void RowDoubleClicked(quint64 row, int column);
    void ContextMenuRequested(quint64 row, const QPoint& globalPos);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void OnHeaderClicked(int column);
    void MeasureFont();
    void UpdateGeometries();
    void RowsChanged();
    void AutoSize();
    void Navigate(CFListRows::NavKey key);
    bool HitExpandBox(Handle row, const QPoint& pos) const;
    void DrawRow(QPainter& painter, Handle row, int top);
    void DrawExpandBox(QPainter& painter, const QRect& area, bool collapsed);
    QString Elided(const QString& text, int width) const;
    CFListRows::SizeMetrics Metrics() const;

    CFListRows m_rows;
    QHeaderView* m_header = nullptr;
    QStandardItemModel* m_headerModel = nullptr;
    QList<QPixmap> m_images;
    QPixmap m_buffer;
    int m_textHeight = 0;
    int m_rowHeight = 0;
    bool m_fullRowSelect = false;
    bool m_gridLines = false;
    bool m_headerVisible = true;
};

} // namespace tavo
