// The grid list control as a real window on the offscreen platform: what the
// mouse and the keyboard do to it and what it draws.

#include "app/widgets/FListCtrl.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using tavo::CFListCtrl;
using tavo::CFListRows;
using Handle = CFListCtrl::Handle;

namespace {

// Window holding the list and an edit after it (somewhere for the focus to go),
// noting the context menu requests that reach it.
class Owner : public QWidget {
public:
    // Builds the list first and the edit second, so the edit follows the list in the focus chain
    // and Tab can move focus onto it.
    Owner()
    {
        auto* layout = new QVBoxLayout(this);
        list = new CFListCtrl(this);
        edit = new QLineEdit(this);
        layout->addWidget(list);
        layout->addWidget(edit);
        // The fixed 700 by 300 size gives every test the same viewport, so the 40-row tests
        // overflow a page and need scrolling while the five-row board tree fits on one page.
        resize(700, 300);
    }
    CFListCtrl* list;
    QLineEdit* edit;
    int contextMenus = 0;

protected:
    // Counts context menu events that bubble up from the list's viewport; accepting stops them
    // from going further up the parent chain.
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        ++contextMenus;
        e->accept();
    }
};

// Returns the column-0 texts of the shown rows in display order, so rows hidden under a collapsed
// parent are left out and sort order can be compared as a list.
QStringList Shown(const CFListCtrl& list)
{
    QStringList out;
    for (int i = 0; i < list.Rows().GetShownCount(); ++i)
        out << list.GetCellText(list.Rows().GetShownRow(i), 0);
    return out;
}

// Gives a viewport point in the middle of the row's height and of the column's section;
// sectionViewportPosition already takes horizontal scrolling into account. The default of column 1
// keeps clicks away from the tree column and its expand box.
QPoint RowPoint(const CFListCtrl& list, Handle row, int column = 1)
{
    const QRect r = list.GetRowRect(row);
    const int x = list.Header()->sectionViewportPosition(column) + list.Header()->sectionSize(column) / 2;
    return QPoint(x, r.center().y());
}

// Calls repaint first so the paint happens right away, and the grabbed image shows the colour and
// selection changes made just before the call.
QImage Grab(CFListCtrl& list)
{
    list.viewport()->repaint();
    return list.viewport()->grab().toImage();
}

} // namespace

class FListCtrlTest : public QObject {
    Q_OBJECT

private:
    // The window is recreated for each test in init and destroyed in cleanup; m_list points into
    // it and does not own the list.
    std::unique_ptr<Owner> m_owner;
    CFListCtrl* m_list = nullptr;
    // Handle of "Port 1", set only by BuildBoardTree; tests that never build the tree leave it at
    // 0.
    Handle m_port = 0;

    // "Port 1" with drives "Slave 0", "Slave 3", "Slave 7", expanded, then
    // "Port 2" with "Slave 1", collapsed.
    void BuildBoardTree()
    {
        // The tree shows five rows in this order once built: Port 1, Slave 0, Slave 3, Slave 7,
        // Port 2.
        m_port = m_list->InsertRow(CFListCtrl::ROW_ROOT, CFListCtrl::INSERT_LAST, "Port 1");
        m_list->SetCellText(m_port, 1, "Baudrate : 115200");
        for (int slave : {0, 3, 7}) {
            const Handle h = m_list->InsertRow(m_port, CFListCtrl::INSERT_LAST, QString("Slave %1").arg(slave));
            m_list->SetCellText(h, 1, QString("Ver : 1.%1").arg(slave));
        }
        const Handle port2 = m_list->InsertRow(CFListCtrl::ROW_ROOT, CFListCtrl::INSERT_LAST, "Port 2");
        m_list->InsertRow(port2, CFListCtrl::INSERT_LAST, "Slave 1");
        // New rows start collapsed, so Port 1 is expanded only after its children exist; Port 2
        // stays collapsed, which hides Slave 1.
        m_list->SetCollapsed(m_port, false);
    }

    // Searches only the shown rows, so a row under a collapsed parent, such as "Slave 1", gives
    // ROW_NONE.
    Handle Row(const QString& text) const
    {
        for (int i = 0; i < m_list->Rows().GetShownCount(); ++i)
            if (m_list->GetCellText(m_list->Rows().GetShownRow(i), 0) == text)
                return m_list->Rows().GetShownRow(i);
        return CFListCtrl::ROW_NONE;
    }

    // "-" stands for no selection; it never matches a row text and shows clearly in a failed
    // QCOMPARE.
    QString SelectedText() const
    {
        return m_list->GetSelectedRow() == CFListCtrl::ROW_NONE ? QString("-")
                                                               : m_list->GetCellText(m_list->GetSelectedRow(), 0);
    }

private slots:
    // Qt Test runs this before each test function. Every test starts with two columns, 90 and 200
    // pixels wide, with column 0 as the tree column.
    void init()
    {
        m_owner = std::make_unique<Owner>();
        m_list = m_owner->list;
        m_list->SetFullRowSelect(true);
        m_list->SetGridLines(true);
        m_list->InsertColumn(-1, "Device List", 90);
        m_list->InsertColumn(-1, "Information", 200);
        m_list->SetTreeColumn(0);
        m_owner->show();
        // Coordinates and rows per page are only reliable once the window is exposed and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
        // Focus is put on the list so that QTest key clicks reach it.
        m_list->setFocus();
    }

    // Runs after each test function and destroys the window together with the list.
    void cleanup() { m_owner.reset(); }

    // The first left click sorts ascending without regard to case ("Alpha" before "beta"), and the
    // second sorts descending. Children are sorted within their parent and stay directly under it,
    // so "one" and "two" always follow "gamma".
    void headerClickSortsBothDirections()
    {
        m_list->InsertRow(CFListCtrl::ROW_ROOT, CFListCtrl::INSERT_LAST, "beta");
        m_list->InsertRow(CFListCtrl::ROW_ROOT, CFListCtrl::INSERT_LAST, "Alpha");
        const Handle gamma = m_list->InsertRow(CFListCtrl::ROW_ROOT, CFListCtrl::INSERT_LAST, "gamma");
        m_list->InsertRow(gamma, CFListCtrl::INSERT_LAST, "two");
        m_list->InsertRow(gamma, CFListCtrl::INSERT_LAST, "one");
        m_list->SetCollapsed(gamma, false);

        QHeaderView* header = m_list->Header();
        // The click lands 30 pixels into section 0, at half the header's height, well clear of the
        // divider that would start a resize.
        const QPoint column0(header->sectionViewportPosition(0) + 30, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, column0);
        QCOMPARE(Shown(*m_list), (QStringList{"Alpha", "beta", "gamma", "one", "two"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, column0);
        QCOMPARE(Shown(*m_list), (QStringList{"gamma", "two", "one", "beta", "Alpha"}));

        // Only the left button sorts.
        QTest::mouseClick(header->viewport(), Qt::RightButton, {}, column0);
        QCOMPARE(Shown(*m_list), (QStringList{"gamma", "two", "one", "beta", "Alpha"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, column0);
        QCOMPARE(Shown(*m_list), (QStringList{"Alpha", "beta", "gamma", "one", "two"}));
    }

    // An empty start means no row is selected. With the five-row tree on one page, forward keys
    // from no selection pick Port 1 and backward keys pick Port 2; the Up and Down cases with Alt
    // leave the selection where it was.
    void keyboardMovesSelection_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("selected");
        QTest::newRow("down") << "Slave 0" << int(Qt::Key_Down) << 0 << "Slave 3";
        QTest::newRow("up") << "Slave 0" << int(Qt::Key_Up) << 0 << "Port 1";
        QTest::newRow("up at the top") << "Port 1" << int(Qt::Key_Up) << 0 << "Port 1";
        QTest::newRow("down at the bottom") << "Port 2" << int(Qt::Key_Down) << 0 << "Port 2";
        QTest::newRow("alt+down stays") << "Slave 0" << int(Qt::Key_Down) << int(Qt::AltModifier) << "Slave 0";
        QTest::newRow("alt+up stays") << "Slave 3" << int(Qt::Key_Up) << int(Qt::AltModifier) << "Slave 3";
        QTest::newRow("down from nothing: first on page") << "" << int(Qt::Key_Down) << 0 << "Port 1";
        QTest::newRow("page down from nothing: first on page") << "" << int(Qt::Key_PageDown) << 0 << "Port 1";
        QTest::newRow("up from nothing: row past the page") << "" << int(Qt::Key_Up) << 0 << "Port 2";
        QTest::newRow("tab from nothing: first on page") << "" << int(Qt::Key_Tab) << 0 << "Port 1";
        QTest::newRow("shift+tab from nothing: past the page") << "" << int(Qt::Key_Backtab)
                                                               << int(Qt::ShiftModifier) << "Port 2";
        QTest::newRow("page down to the last") << "Port 1" << int(Qt::Key_PageDown) << 0 << "Port 2";
        QTest::newRow("page up to the first") << "Port 2" << int(Qt::Key_PageUp) << 0 << "Port 1";
    }

    // Each data row builds a fresh tree and sends a single key. The list must keep focus, so Tab
    // and Backtab with no selection choose a row instead of leaving the list.
    void keyboardMovesSelection()
    {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, selected);
        BuildBoardTree();
        if (!start.isEmpty())
            m_list->SelectRow(Row(start), true);
        QTest::keyClick(m_list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(SelectedText(), selected);
        QVERIFY(m_list->hasFocus());
    }

    // PageDown moves by one row less than a page. With a page of 10 rows, the selection goes from
    // index 0 to 9 and then to 18.
    void pagingMovesByPageLessOne()
    {
        for (int i = 0; i < 40; ++i)
            m_list->InsertRow(CFListCtrl::ROW_ROOT, CFListCtrl::INSERT_LAST, QString("Row %1").arg(i, 2, 10, QChar('0')));
        const int page = m_list->GetRowsPerPage();
        // The bounds make sure the list really scrolls and that page - 1 is a step of at least two
        // rows.
        QVERIFY(page >= 3 && page < 40);
        // Nothing is scrolled yet, so the first row on the page is list index 0.
        m_list->SelectRow(m_list->GetNextRow(0, CFListRows::NEXT_FIRSTONPAGE), true);

        QTest::keyClick(m_list, Qt::Key_PageDown);
        QCOMPARE(m_list->Rows().GetListIndex(m_list->GetSelectedRow()), page - 1);
        QTest::keyClick(m_list, Qt::Key_PageDown);
        QCOMPARE(m_list->Rows().GetListIndex(m_list->GetSelectedRow()), 2 * (page - 1));
        // The selection is scrolled into view.
        QVERIFY(m_list->viewport()->rect().contains(m_list->GetRowRect(m_list->GetSelectedRow())));
        QVERIFY(m_list->verticalScrollBar()->value() > 0);

        // Forty more presses are more than enough to reach the end; the selection stops at the
        // last row and does not wrap around.
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(m_list, Qt::Key_PageDown);
        QCOMPARE(SelectedText(), QString("Row 39"));
        QVERIFY(m_list->viewport()->rect().contains(m_list->GetRowRect(m_list->GetSelectedRow())));
        QTest::keyClick(m_list, Qt::Key_PageUp);
        // PageUp from index 39 also moves page - 1 rows, for example to index 30 with a 10-row
        // page.
        QCOMPARE(m_list->Rows().GetListIndex(m_list->GetSelectedRow()), 39 - (page - 1));
    }

    // The vertical scrollbar counts rows, not pixels: its maximum is 40 minus the rows per page,
    // for example 28 when 12 rows fit.
    void scrolledListMapsClicksAndHeader()
    {
        for (int i = 0; i < 40; ++i) {
            const Handle h = m_list->InsertRow(CFListCtrl::ROW_ROOT, CFListCtrl::INSERT_LAST, QString("Row %1").arg(i));
            m_list->SetCellText(h, 1, QString("info %1").arg(i));
        }
        // A 1500-pixel column 1 makes the content wider than the viewport, so a horizontal
        // scrollbar appears.
        m_list->SetColumnWidth(1, 1500);
        QScrollBar* vbar = m_list->verticalScrollBar();
        QScrollBar* hbar = m_list->horizontalScrollBar();
        QCOMPARE(vbar->maximum(), 40 - m_list->GetRowsPerPage());
        QVERIFY(hbar->maximum() > 0);
        vbar->setValue(10);
        hbar->setValue(60);
        // The header scrolls with the horizontal scrollbar, so it stays lined up with the cells.
        QCOMPARE(m_list->Header()->offset(), 60);
        // A vertical value of 10 makes shown row 10 the first row on the page.
        QCOMPARE(m_list->GetNextRow(0, CFListRows::NEXT_FIRSTONPAGE), m_list->Rows().GetShownRow(10));

        // The click is two row heights plus two pixels down in the viewport, so it hits the third
        // visible row, 10 + 2 = 12, which is "Row 12".
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, QPoint(5, m_list->GetRowHeight() * 2 + 2));
        QCOMPARE(SelectedText(), QString("Row 12"));
        QCOMPARE(m_list->ColumnAt(5), 0);
        QCOMPARE(m_list->ColumnAt(40), 1); // column 0 (90 wide) scrolled 60 pixels left
        // Row rectangles are in viewport coordinates, so horizontal scrolling moves their left
        // edge to -60.
        QCOMPARE(m_list->GetRowRect(m_list->GetSelectedRow()).left(), -60);
    }

    // With a row selected, Tab gives focus to the next widget in the chain (the edit) and keeps
    // the selection.
    void tabWithSelectionMovesFocusOn()
    {
        BuildBoardTree();
        m_list->SelectRow(Row("Slave 3"), true);
        QTest::keyClick(m_list, Qt::Key_Tab);
        QVERIFY(m_owner->edit->hasFocus());
        QCOMPARE(SelectedText(), QString("Slave 3"));
    }

    // Keypad plus expands the selected row and keypad minus collapses it; Qt marks these keys with
    // KeypadModifier.
    void keypadPlusAndMinus()
    {
        BuildBoardTree();
        m_list->SelectRow(Row("Port 2"), true);
        QTest::keyClick(m_list, Qt::Key_Plus, Qt::KeypadModifier);
        QVERIFY(Shown(*m_list).contains("Slave 1"));
        QTest::keyClick(m_list, Qt::Key_Minus, Qt::KeypadModifier);
        QVERIFY(!Shown(*m_list).contains("Slave 1"));
        // The main keyboard's plus is not the keypad's.
        QTest::keyClick(m_list, Qt::Key_Plus);
        QVERIFY(!Shown(*m_list).contains("Slave 1"));
    }

    // A click on a cell selects the row and takes focus. It emits SelectionChanged once, with the
    // handle as a quint64, and ends with an FListNotify whose code is NOTIFY_SELCHANGED and whose
    // third argument is -1.
    void clickSelectsAndExpandBoxToggles()
    {
        BuildBoardTree();
        QSignalSpy selections(m_list, &CFListCtrl::SelectionChanged);
        QSignalSpy notifications(m_list, &CFListCtrl::FListNotify);
        // Focus is moved to the edit first, so the hasFocus check proves that the click itself
        // gave focus to the list.
        m_owner->edit->setFocus();

        const Handle slave7 = Row("Slave 7");
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, RowPoint(*m_list, slave7));
        QCOMPARE(m_list->GetSelectedRow(), slave7);
        QVERIFY(m_list->hasFocus());
        QCOMPARE(selections.count(), 1);
        QCOMPARE(selections.first().at(0).value<quint64>(), slave7);
        QCOMPARE(notifications.last().at(0).toInt(), int(CFListRows::NOTIFY_SELCHANGED));
        QCOMPARE(notifications.last().at(2).toInt(), -1);

        // The box of the port row collapses it and moves the selection up to it.
        const QRect box = m_list->GetExpandBoxRect(m_port);
        // Rows with children have a non-null expand box rectangle, and clicks inside it toggle the
        // row instead of selecting.
        QVERIFY(!box.isNull());
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, box.center());
        QCOMPARE(Shown(*m_list), (QStringList{"Port 1", "Port 2"}));
        QCOMPARE(m_list->GetSelectedRow(), m_port);

        // Open again: the selection stays on the port row.
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, box.center());
        QCOMPARE(Shown(*m_list), (QStringList{"Port 1", "Slave 0", "Slave 3", "Slave 7", "Port 2"}));
        QCOMPARE(m_list->GetSelectedRow(), m_port);

        // Where a drive row has its box area there is no box: the press selects.
        const Handle slave0 = Row("Slave 0");
        // Slave 0 has no children, so a click at the centre of its box area falls through to
        // ordinary row selection.
        const QRect noBox = m_list->GetExpandBoxRect(slave0);
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, noBox.center());
        QCOMPARE(m_list->GetSelectedRow(), slave0);

        // Below the last row nothing happens.
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, QPoint(20, m_list->viewport()->height() - 2));
        QCOMPARE(m_list->GetSelectedRow(), slave0);
    }

    // A double click on column 1 emits RowDoubleClicked with the row handle and column index 1,
    // and also selects the row.
    void doubleClickAndContextMenu()
    {
        BuildBoardTree();
        QSignalSpy doubles(m_list, &CFListCtrl::RowDoubleClicked);
        const Handle slave3 = Row("Slave 3");
        QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, RowPoint(*m_list, slave3, 1));
        QCOMPARE(doubles.count(), 1);
        QCOMPARE(doubles.first().at(0).value<quint64>(), slave3);
        QCOMPARE(doubles.first().at(1).toInt(), 1);
        QCOMPARE(m_list->GetSelectedRow(), slave3);

        QSignalSpy menus(m_list, &CFListCtrl::ContextMenuRequested);
        const Handle slave7 = Row("Slave 7");
        const QPoint local = RowPoint(*m_list, slave7, 0);
        // The event is built by hand with Mouse as the reason and both the local and global
        // positions, and is sent straight to the viewport, where the list handles context menus.
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, m_list->viewport()->mapToGlobal(local));
        QApplication::sendEvent(m_list->viewport(), &event);
        QCOMPARE(m_list->GetSelectedRow(), slave7);
        QCOMPARE(menus.count(), 1);
        QCOMPARE(menus.first().at(0).value<quint64>(), slave7);
        // The list selects the row and emits ContextMenuRequested, yet the event still reaches
        // Owner, so the list does not stop it from propagating.
        QCOMPARE(m_owner->contextMenus, 1); // passed on to the parent
    }

    // Double-clicking a column's divider sizes the column to fit its contents.
    void dividerDoubleClickSizesColumn()
    {
        QHeaderView* header = m_list->Header();
        auto dividerClick = [&](int column) {
            // The x coordinate is the last pixel of the section, which sits on the divider and not
            // inside the cell area.
            const int x = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
            QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        };
        const QFontMetrics fm = m_list->fontMetrics();
        const int rh = m_list->GetRowHeight();

        // Empty column without header text keeps its width.
        const int emptyColumn = m_list->InsertColumn(-1, QString(), 77);
        dividerClick(emptyColumn);
        QCOMPARE(m_list->GetColumnWidth(emptyColumn), 77);

        BuildBoardTree();
        // Short texts: never narrower than 30.
        const int shortColumn = m_list->InsertColumn(-1, "", 100);
        m_list->SetCellText(Row("Slave 0"), shortColumn, "x");
        dividerClick(shortColumn);
        // A one-character cell would give a narrower width, but the result is raised to 30.
        QCOMPARE(m_list->GetColumnWidth(shortColumn), 30);

        // Tree column: the widest shown row with its indentation and box.
        m_list->SetColumnWidth(0, 300);
        dividerClick(0);
        int slaveWidth = 0;
        for (const char* text : {"Slave 0", "Slave 3", "Slave 7"})
            slaveWidth = std::max(slaveWidth, fm.horizontalAdvance(text) + 2 * rh + 1 + 11);
        const int expected = std::max(slaveWidth, fm.horizontalAdvance("Device List") + 20);
        QCOMPARE(m_list->GetColumnWidth(0), expected);

        // The header text counts when it is the widest.
        m_list->SetColumnWidth(1, 10);
        // All cell texts in column 1 are cleared, so the header text "Information" becomes the
        // widest thing to fit.
        m_list->SetCellText(Row("Slave 3"), 1, "");
        m_list->SetCellText(Row("Slave 0"), 1, "");
        m_list->SetCellText(Row("Slave 7"), 1, "");
        m_list->SetCellText(m_port, 1, "");
        dividerClick(1);
        QCOMPARE(m_list->GetColumnWidth(1), std::max(fm.horizontalAdvance("Information") + 20, 30));
    }

    // Without a visible header, the only column sizes itself again whenever rows or texts change,
    // ignoring the 300 it was given. Only shown rows count, so a child under a collapsed parent
    // has no effect until the parent is expanded.
    void singleColumnWithoutHeaderSizesItself()
    {
        CFListCtrl list;
        list.SetHeaderVisible(false);
        list.InsertColumn(-1, "ignored", 300);
        list.SetTreeColumn(0);
        list.resize(300, 200);
        list.show();
        const QFontMetrics fm = list.fontMetrics();
        const int rh = list.GetRowHeight();

        const Handle top = list.InsertRow(CFListCtrl::ROW_ROOT, CFListCtrl::INSERT_LAST, "a");
        // A top-level row counts as its text advance plus one row height plus 11, and never less
        // than 30.
        const int topWidth = std::max(fm.horizontalAdvance("a") + rh + 11, 30);
        QCOMPARE(list.GetColumnWidth(0), topWidth);
        const Handle child = list.InsertRow(top, CFListCtrl::INSERT_LAST, "a much longer text");
        QCOMPARE(list.GetColumnWidth(0), topWidth); // hidden under its collapsed parent
        list.SetCollapsed(top, false);
        QCOMPARE(list.GetColumnWidth(0), fm.horizontalAdvance("a much longer text") + 2 * rh + 11);
        list.SetCellText(child, 0, "a much much much longer text");
        QCOMPARE(list.GetColumnWidth(0), fm.horizontalAdvance("a much much much longer text") + 2 * rh + 11);
        QCOMPARE(list.Header()->isVisible(), false);
    }

    // With COLOUR_SYSTEM the selection uses the palette's Highlight colour. frame is the edge
    // colour the test expects for the expand boxes.
    void drawsExpandBoxesAndSelection()
    {
        BuildBoardTree();
        m_list->SetSelectedRowColours(CFListRows::COLOUR_SYSTEM, CFListRows::COLOUR_SYSTEM);
        const QColor highlight = m_list->palette().color(QPalette::Highlight);
        const QColor base = m_list->palette().color(QPalette::Base);
        const QColor frame(172, 168, 153);

        // Builds the 9 by 9 square centred in the row's box area. Its corners should be frame
        // pixels, just inside should be white, and the centre should be the black minus stroke.
        auto boxAt = [&](Handle row) {
            const QRect area = m_list->GetExpandBoxRect(row);
            const QPoint c(area.left() + area.width() / 2, area.top() + area.height() / 2);
            return QRect(c.x() - 4, c.y() - 4, 9, 9);
        };
        QImage image = Grab(*m_list);
        const QRect open = boxAt(m_port);
        QCOMPARE(image.pixelColor(open.topLeft()), frame);
        QCOMPARE(image.pixelColor(open.bottomRight()), frame);
        QCOMPARE(image.pixelColor(open.left() + 1, open.top() + 1), QColor(Qt::white));
        QCOMPARE(image.pixelColor(open.center()), QColor(Qt::black));                 // the minus
        // Two pixels below the top on the centre column is where the vertical plus stroke would
        // be: white on the open Port 1, black on the collapsed Port 2.
        QCOMPARE(image.pixelColor(open.center().x(), open.top() + 2), QColor(Qt::white)); // no plus stroke
        const QRect closed = boxAt(Row("Port 2"));
        QCOMPARE(image.pixelColor(closed.center().x(), closed.top() + 2), QColor(Qt::black));
        QCOMPARE(image.pixelColor(closed.topLeft()), frame);
        // Rows without children have no box.
        QCOMPARE(image.pixelColor(boxAt(Row("Slave 0")).topLeft()), base);

        // Full-row selection paints every cell; without it, only column 0.
        const Handle slave3 = Row("Slave 3");
        m_list->SelectRow(slave3, false);
        const QRect row = m_list->GetRowRect(slave3);
        // Sample points are one pixel below the row's top edge, 3 pixels into column 0 and 150
        // pixels into column 1.
        const QPoint inColumn0(m_list->Header()->sectionViewportPosition(0) + 3, row.top() + 1);
        const QPoint inColumn1(m_list->Header()->sectionViewportPosition(1) + 150, row.top() + 1);
        image = Grab(*m_list);
        QCOMPARE(image.pixelColor(inColumn0), highlight);
        QCOMPARE(image.pixelColor(inColumn1), highlight);
        m_list->SetFullRowSelect(false);
        image = Grab(*m_list);
        QCOMPARE(image.pixelColor(inColumn0), highlight);
        QCOMPARE(image.pixelColor(inColumn1), base);

        // A column colour shows in unselected rows; a chosen selection colour wins.
        m_list->SetColumnColours(1, qRgb(0, 200, 0), CFListRows::COLOUR_NOTSET);
        m_list->SetSelectedRowColours(qRgb(200, 0, 0), qRgb(255, 255, 255));
        const Handle slave7 = Row("Slave 7");
        const QPoint other(inColumn1.x(), m_list->GetRowRect(slave7).top() + 1);
        image = Grab(*m_list);
        QCOMPARE(image.pixelColor(other), QColor(0, 200, 0));
        QCOMPARE(image.pixelColor(inColumn1), QColor(0, 200, 0));
        QCOMPARE(image.pixelColor(inColumn0), QColor(200, 0, 0));
        QCOMPARE(m_list->CellTextColour(slave3, 0), QColor(255, 255, 255));
    }

    // Row height is the font height, plus the leading when it is positive, plus 4. For example, a
    // height of 46 with zero leading gives 50.
    void rowHeightFollowsFont()
    {
        BuildBoardTree();
        QFont big = m_list->font();
        big.setPixelSize(40);
        m_list->setFont(big);
        const QFontMetrics fm(big);
        QCOMPARE(m_list->GetRowHeight(), fm.height() + std::max(fm.leading(), 0) + 4);
        // Rows start at y 0 in the viewport, so Slave 0, the second shown row, begins exactly one
        // row height down.
        QCOMPARE(m_list->GetRowRect(Row("Slave 0")).top(), m_list->GetRowHeight());
        // A y of two row heights plus one falls in the third row, Slave 3.
        QCOMPARE(m_list->RowAt(QPoint(5, m_list->GetRowHeight() * 2 + 1)), Row("Slave 3"));
    }

    // Destroying the window with rows still in the list must emit no FListNotify; the spy is
    // attached before the reset so that any such signal would be counted.
    void destroyingFreesRowsQuietly()
    {
        BuildBoardTree();
        QSignalSpy notifications(m_list, &CFListCtrl::FListNotify);
        m_owner.reset();
        QCOMPARE(notifications.count(), 0);
    }
};

// QTEST_MAIN creates the application and runs every private slot as a test. The .moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(FListCtrlTest)
#include "flist_ctrl_test.moc"
