// Row logic of the grid list control, driven without any window.

#include "app/widgets/FListRows.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>
#include <map>

using tavo::CFListRows;
using Handle = CFListRows::Handle;

namespace {

// One recorded notification; equality compares all three fields, so QCOMPARE on a vector of these
// checks both the content and the order of what the list sent.
struct Event {
    int code;
    Handle row;
    bool collapsed;
    bool operator==(const Event& o) const { return code == o.code && row == o.row && collapsed == o.collapsed; }
};

// A list with two columns and a recorder of every notification.
struct Fixture {
    CFListRows rows;
    // Filled in call order by the notify callback; tests drain it with Take so each check sees
    // only the events from the step under test.
    std::vector<Event> events;
    // Entries are never removed, so a handle stays findable by name after its row is deleted;
    // adding a name twice overwrites the earlier handle.
    std::map<QString, Handle> byName;

    // The notify lambda captures this, so a Fixture must stay where it was built: a copy would
    // keep sending events into the original's vector.
    Fixture()
    {
        rows.InsertColumn(-1, "Name", CFListRows::ALIGN_LEFT);
        rows.InsertColumn(-1, "Value", CFListRows::ALIGN_RIGHT);
        rows.SetTreeColumn(0);
        // Only the code, the row handle and the collapsed flag are kept from each notification.
        rows.SetNotify([this](int code, const CFListRows::XFList_Notify& n) {
            events.push_back({code, n.hRow, n.bCollapsed});
        });
    }

    Handle Add(const QString& name, Handle parent = CFListRows::ROW_ROOT, Handle pos = CFListRows::INSERT_LAST)
    {
        const Handle h = rows.InsertRow(parent, pos, name, -1);
        byName[name] = h;
        return h;
    }
    // An empty name gives handle 0, which names no row: navigation passes it to SelectRow for the
    // "no selection" cases. Any other unknown name makes map::at throw.
    Handle operator[](const QString& name) const { return name.isEmpty() ? 0 : byName.at(name); }

    // Turns the two special handles into "-" and "root" so data tables can name any result as a
    // plain string; every other handle is named by its column 0 text.
    QString Name(Handle h) const
    {
        if (h == CFListRows::ROW_NONE)
            return "-";
        if (h == CFListRows::ROW_ROOT)
            return "root";
        return rows.GetCellText(h, 0);
    }

    // Reads the shown list position by position, so it shows exactly what GetShownRow returns,
    // hidden rows excluded.
    QStringList Shown() const
    {
        QStringList out;
        for (int i = 0; i < rows.GetShownCount(); ++i)
            out << Name(rows.GetShownRow(i));
        return out;
    }

    // Reads the parent's children vector directly, so it also lists children hidden under a
    // collapsed parent.
    QStringList Children(Handle parent) const
    {
        QStringList out;
        for (Handle h : rows.GetRow(parent)->children)
            out << Name(h);
        return out;
    }

    // By the name it was added under, also after the row is gone.
    QString NameOf(Handle h) const
    {
        // A linear scan of the name map; used where GetCellText can no longer be asked because the
        // row is gone, and gives "?" for a handle never added through Add.
        for (const auto& [name, handle] : byName)
            if (handle == h)
                return name;
        return "?";
    }

    // Swapping with an empty vector both returns the events so far and clears the recorder in one
    // step.
    std::vector<Event> Take()
    {
        std::vector<Event> out;
        out.swap(events);
        return out;
    }

    // A: expanded {A1, A2 expanded {A2a}, A3}; B: collapsed {B1}; C
    void BuildTree()
    {
        // New rows start collapsed (insertUnderCollapsedParentShowsOnExpand checks this), so the
        // tree is built first and expanded afterwards.
        Add("A");
        Add("A1", (*this)["A"]);
        Add("A2", (*this)["A"]);
        Add("A2a", (*this)["A2"]);
        Add("A3", (*this)["A"]);
        Add("B");
        Add("B1", (*this)["B"]);
        Add("C");
        // A2 is expanded while A is still collapsed; the collapse test relies on that state being
        // kept under a collapsed ancestor.
        rows.SetCollapsed((*this)["A2"], false);
        rows.SetCollapsed((*this)["A"], false);
        // Drops the two expand notifications so every test begins with an empty recorder.
        events.clear();
    }
};

// The shown list rebuilt from the tree: top-level rows, and the children of
// every shown row that is expanded, in order.
QStringList ExpectedShown(const Fixture& f)
{
    QStringList out;
    // A std::function rather than a plain lambda so the walk can call itself; the root is always
    // walked, so top-level rows are always expected.
    std::function<void(Handle)> walk = [&](Handle parent) {
        for (Handle child : f.rows.GetRow(parent)->children) {
            out << f.Name(child);
            // Children of a collapsed row are skipped even when they are themselves expanded, as
            // with A2a under a collapsed A.
            if (!f.rows.IsCollapsed(child))
                walk(child);
        }
    };
    walk(CFListRows::ROW_ROOT);
    return out;
}

// Checks both directions of the shown list: it must match the tree walk, and GetListIndex must
// give back the index each shown row came from. A failing QCOMPARE returns only from this helper,
// not from the calling test.
void CheckConsistent(const Fixture& f)
{
    QCOMPARE(f.Shown(), ExpectedShown(f));
    for (int i = 0; i < f.rows.GetShownCount(); ++i)
        QCOMPARE(f.rows.GetListIndex(f.rows.GetShownRow(i)), i);
}

} // namespace

// Each slot builds its own Fixture, so no state passes between tests; the _data slots feed table
// rows to the slot of the same name.
class FListRowsTest : public QObject {
    Q_OBJECT

private slots:
    void insertPositions_data();
    void insertPositions();
    void insertUnderCollapsedParentShowsOnExpand();
    void insertWithBadPlaceCreatesNothing();
    void nextRowCodes_data();
    void nextRowCodes();
    void pageCodes();
    void collapseMovesSelectionToCollapsedRow();
    void setCollapsedIgnoresUnchangedStateAndRoot();
    void deleteAllSendsParentsBeforeChildren();
    void deleteSelectedRowMovesSelection_data();
    void deleteSelectedRowMovesSelection();
    void deleteCollapsesBeforeNotifying();
    void deleteFromInsideNotification();
    void sortBothDirectionsAtEveryLevel();
    void sortExchangeReexpandsAndKeepsShownOrder();
    void sortWithOwnComparisonAndInconsistentOne();
    void selection();
    void navigation_data();
    void navigation();
    void contentWidth_data();
    void contentWidth();
    void colourResolution_data();
    void colourResolution();
    void columnInsertAddsCellsToEveryRow();
    void randomOperationsKeepShownListConsistent();
};

void FListRowsTest::insertPositions_data()
{
    // Numeric strings are passed straight through as the position handle, so "2", "3" and "4"
    // reach InsertRow as the insert codes by value.
    QTest::addColumn<QString>("position"); // "2", "3", "4" or the name of a sibling
    QTest::addColumn<QStringList>("children");
    QTest::newRow("2 appends") << "2" << QStringList{"m", "c", "x", "new"};
    QTest::newRow("3 goes first") << "3" << QStringList{"new", "m", "c", "x"};
    // Position 4 places "new" by column 0 text and reorders the existing siblings too: m, c, x
    // become c, m, x.
    QTest::newRow("4 sorts the siblings") << "4" << QStringList{"c", "m", "new", "x"};
    QTest::newRow("after a sibling") << "c" << QStringList{"m", "c", "new", "x"};
    QTest::newRow("after the last sibling") << "x" << QStringList{"m", "c", "x", "new"};
}

void FListRowsTest::insertPositions()
{
    QFETCH(QString, position);
    QFETCH(QStringList, children);
    Fixture f;
    const Handle parent = f.Add("P");
    for (const char* name : {"m", "c", "x"})
        f.Add(name, parent);
    f.rows.SetCollapsed(parent, false);
    bool isNumber = false;
    // Sibling names such as "c" fail to parse, and isNumber then selects the lookup of that
    // sibling's handle instead.
    const Handle pos = position.toULongLong(&isNumber);
    const Handle added = f.Add("new", parent, isNumber ? pos : f[position]);
    // Real row handles must lie above every insert code, so a row handle given as a position can
    // never be read as a code.
    QVERIFY(added > CFListRows::INSERT_SORT);
    QCOMPARE(f.Children(parent), children);
    // P sits at level 1 under the root, so its child is at level 2, and its parent link leads back
    // to P.
    QCOMPARE(f.rows.GetRow(added)->nLevel, 2);
    QCOMPARE(f.rows.GetNextRow(added, CFListRows::NEXT_PARENT), parent);
    CheckConsistent(f);
}

// Rows inserted under a collapsed parent are placed in its children but not shown: "a" has list
// index -1 until P is expanded.
void FListRowsTest::insertUnderCollapsedParentShowsOnExpand()
{
    Fixture f;
    const Handle parent = f.Add("P");
    f.Add("Q");
    f.Add("b", parent, CFListRows::INSERT_SORT);
    f.Add("a", parent, CFListRows::INSERT_SORT);
    // Position 3 puts "z" before the already sorted "a" and "b", giving z, a, b once expanded.
    f.Add("z", parent, CFListRows::INSERT_FIRST);
    QCOMPARE(f.Shown(), (QStringList{"P", "Q"}));
    QCOMPARE(f.rows.GetListIndex(f["a"]), -1);

    f.rows.SetCollapsed(parent, false);
    QCOMPARE(f.Shown(), (QStringList{"P", "z", "a", "b", "Q"}));
    CheckConsistent(f);

    // Position 4 sorts the whole family, the row put first by position 3 too.
    f.Add("c", parent, CFListRows::INSERT_SORT);
    QCOMPARE(f.Shown(), (QStringList{"P", "a", "b", "c", "z", "Q"}));
    CheckConsistent(f);
}

// Each failing insert must return ROW_NONE and leave the row count unchanged, so no half-made row
// remains.
void FListRowsTest::insertWithBadPlaceCreatesNothing()
{
    Fixture f;
    f.BuildTree();
    const int before = f.rows.GetRowCount();
    // B1 is not a child of A; 999 names no row; 0 names no row either.
    QCOMPARE(f.rows.InsertRow(f["A"], f["B1"], "x", -1), CFListRows::ROW_NONE);
    QCOMPARE(f.rows.InsertRow(f["A"], 0, "x", -1), CFListRows::ROW_NONE);
    // Parent 999 is no row; the position is valid here, so only the parent check can reject it.
    QCOMPARE(f.rows.InsertRow(999, CFListRows::INSERT_LAST, "x", -1), CFListRows::ROW_NONE);
    QCOMPARE(f.rows.GetRowCount(), before);
    CheckConsistent(f);
}

void FListRowsTest::nextRowCodes_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected"); // "-" none, "root" the root row

    QTest::newRow("child: first child") << "A" << int(CFListRows::NEXT_CHILD) << "A1";
    QTest::newRow("child: of the root") << "root" << int(CFListRows::NEXT_CHILD) << "A";
    QTest::newRow("child: without children") << "C" << int(CFListRows::NEXT_CHILD) << "-";
    QTest::newRow("lastchild: last child") << "A" << int(CFListRows::NEXT_LASTCHILD) << "A3";
    QTest::newRow("sibling: next sibling") << "A1" << int(CFListRows::NEXT_SIBLING) << "A2";
    QTest::newRow("sibling: on the last child") << "A3" << int(CFListRows::NEXT_SIBLING) << "-";
    QTest::newRow("sibling: on the last top-level row") << "C" << int(CFListRows::NEXT_SIBLING) << "-";
    // The NEXT_SHOWN cases follow the shown list A A1 A2 A2a A3 B C; a hidden row such as B1 has
    // no place in it and gives none.
    QTest::newRow("shown: shown after, into children") << "A2" << int(CFListRows::NEXT_SHOWN) << "A2a";
    QTest::newRow("shown: shown after, out of children") << "A2a" << int(CFListRows::NEXT_SHOWN) << "A3";
    QTest::newRow("shown: skips collapsed children") << "B" << int(CFListRows::NEXT_SHOWN) << "C";
    QTest::newRow("shown: on the last shown row") << "C" << int(CFListRows::NEXT_SHOWN) << "-";
    QTest::newRow("shown: on a hidden row") << "B1" << int(CFListRows::NEXT_SHOWN) << "-";
    QTest::newRow("prevsibling: previous sibling") << "A2" << int(CFListRows::NEXT_PREVSIBLING) << "A1";
    QTest::newRow("prevsibling: on the first child") << "A1" << int(CFListRows::NEXT_PREVSIBLING) << "-";
    // B's previous sibling A is expanded, so the previous shown row is A's last shown descendant:
    // A3, which has no children.
    QTest::newRow("prevshown: down through last children") << "B" << int(CFListRows::NEXT_PREVSHOWN) << "A3";
    // A3's previous sibling A2 is expanded, so the step goes down into it and ends at its last
    // child A2a.
    QTest::newRow("prevshown: into an expanded sibling") << "A3" << int(CFListRows::NEXT_PREVSHOWN) << "A2a";
    QTest::newRow("prevshown: stops at a collapsed sibling") << "C" << int(CFListRows::NEXT_PREVSHOWN) << "B";
    QTest::newRow("prevshown: to the parent") << "A1" << int(CFListRows::NEXT_PREVSHOWN) << "A";
    QTest::newRow("prevshown: on the first top-level row") << "A" << int(CFListRows::NEXT_PREVSHOWN) << "-";
    QTest::newRow("parent: parent") << "A2a" << int(CFListRows::NEXT_PARENT) << "A2";
    QTest::newRow("parent: on a top-level row") << "B" << int(CFListRows::NEXT_PARENT) << "root";
    // NEXT_VISIBLE gives the nearest shown ancestor of a hidden row and the row itself when it is
    // shown.
    QTest::newRow("visible: under a collapsed parent") << "B1" << int(CFListRows::NEXT_VISIBLE) << "B";
    QTest::newRow("visible: on a shown row") << "A2a" << int(CFListRows::NEXT_VISIBLE) << "A2a";
    QTest::newRow("toplevel: top-level ancestor") << "A2a" << int(CFListRows::NEXT_TOPLEVEL) << "A";
    QTest::newRow("toplevel: on a top-level row") << "C" << int(CFListRows::NEXT_TOPLEVEL) << "C";
    QTest::newRow("unknown code") << "A" << 310 << "-"; // between the named codes
}

void FListRowsTest::nextRowCodes()
{
    QFETCH(QString, row);
    QFETCH(int, code);
    QFETCH(QString, expected);
    Fixture f;
    f.BuildTree();
    // "root" is not in the name map, so it is turned into ROW_ROOT here rather than looked up.
    const Handle h = row == "root" ? CFListRows::ROW_ROOT : f[row];
    QCOMPARE(f.Name(f.rows.GetNextRow(h, code)), expected);
}

void FListRowsTest::pageCodes()
{
    Fixture f;
    // On an empty list both page codes give ROW_NONE whatever page was set.
    QCOMPARE(f.rows.GetNextRow(0, CFListRows::NEXT_FIRSTONPAGE), CFListRows::ROW_NONE);
    QCOMPARE(f.rows.GetNextRow(0, CFListRows::NEXT_PASTPAGE), CFListRows::ROW_NONE);
    f.BuildTree(); // shown: A A1 A2 A2a A3 B C
    // For FIRSTONPAGE the row passed in is the hidden B1, and the expected results depend only on
    // the page, so the row argument plays no part.
    struct Case { int first, perPage; QString firstRow, pastRow; };
    const Case cases[] = {
        {0, 3, "A", "A2a"},
        {2, 3, "A2", "B"},
        {2, 5, "A2", "C"},   // past the end: the last shown row
        {5, 10, "B", "C"},
    };
    for (const Case& c : cases) {
        f.rows.SetPage(c.first, c.perPage);
        QCOMPARE(f.Name(f.rows.GetNextRow(f["B1"], CFListRows::NEXT_FIRSTONPAGE)), c.firstRow);
        QCOMPARE(f.Name(f.rows.GetNextRow(0, CFListRows::NEXT_PASTPAGE)), c.pastRow);
    }
}

// A selected row inside a branch being collapsed moves to the collapsed row, and the collapse is
// reported before the selection change.
void FListRowsTest::collapseMovesSelectionToCollapsedRow()
{
    Fixture f;
    f.BuildTree();
    f.rows.SelectRow(f["A2a"]);
    f.Take();

    f.rows.SetCollapsed(f["A"], true);
    QCOMPARE(f.rows.GetSelectedRow(), f["A"]);
    QCOMPARE(f.Shown(), (QStringList{"A", "B", "C"}));
    const std::vector<Event> expected{{CFListRows::NOTIFY_COLLAPSE, f["A"], true},
                                      {CFListRows::NOTIFY_SELCHANGED, f["A"], true}};
    QCOMPARE(f.Take(), expected);

    // A2 stays expanded underneath: expanding A brings A2a back.
    f.rows.SetCollapsed(f["A"], false);
    QCOMPARE(f.Shown(), (QStringList{"A", "A1", "A2", "A2a", "A3", "B", "C"}));
    QCOMPARE(f.rows.GetSelectedRow(), f["A"]);

    // A selection outside the collapsed branch stays put.
    f.rows.SelectRow(f["C"]);
    f.rows.SetCollapsed(f["A"], true);
    QCOMPARE(f.rows.GetSelectedRow(), f["C"]);
}

// SetCollapsed returns false and sends nothing when the state would not change, for the root, and
// for a handle that names no row.
void FListRowsTest::setCollapsedIgnoresUnchangedStateAndRoot()
{
    Fixture f;
    f.BuildTree();
    QVERIFY(!f.rows.SetCollapsed(f["A"], false));
    QVERIFY(!f.rows.SetCollapsed(f["B"], true));
    QVERIFY(!f.rows.SetCollapsed(f["C"], true)); // no children: counts as collapsed
    QVERIFY(!f.rows.SetCollapsed(CFListRows::ROW_ROOT, true));
    QVERIFY(!f.rows.SetCollapsed(12345, true));
    QVERIFY(f.events.empty());
    QVERIFY(f.rows.IsCollapsed(f["C"]));
    QVERIFY(!f.rows.IsCollapsed(CFListRows::ROW_ROOT));

    // A childless row can be marked expanded; its first child then shows at once.
    QVERIFY(f.rows.SetCollapsed(f["C"], false));
    QCOMPARE(f.Take(), (std::vector<Event>{{CFListRows::NOTIFY_COLLAPSE, f["C"], true}}));
    f.Add("C1", f["C"]);
    // C is now expanded, so its first child joins the shown list at once, at the end after C.
    QCOMPARE(f.Shown().last(), QString("C1"));
    CheckConsistent(f);
}

// Deleting the root deletes every row and reports them depth-first, each parent before its
// children, in tree order.
void FListRowsTest::deleteAllSendsParentsBeforeChildren()
{
    Fixture f;
    f.BuildTree();
    f.rows.SelectRow(f["A2a"]);
    f.Take();

    f.rows.DeleteRow(CFListRows::ROW_ROOT);

    QStringList deleted;
    // NameOf is needed because the rows are gone and their texts can no longer be read.
    for (const Event& e : f.events)
        if (e.code == CFListRows::NOTIFY_DELETEROW)
            deleted << f.NameOf(e.row);
    QCOMPARE(deleted, (QStringList{"A", "A1", "A2", "A2a", "A3", "B", "B1", "C"}));
    QCOMPARE(f.rows.GetRowCount(), 0);
    QCOMPARE(f.rows.GetShownCount(), 0);
    QCOMPARE(f.rows.GetSelectedRow(), CFListRows::ROW_NONE);
    QCOMPARE(f.rows.GetNextRow(CFListRows::ROW_ROOT, CFListRows::NEXT_CHILD), CFListRows::ROW_NONE);
    // Every handle handed out earlier must now be invalid.
    for (const auto& [name, h] : f.byName)
        QVERIFY2(!f.rows.IsValid(h), qPrintable(name));

    // The root stays expanded: a new top-level row and its expanded parent show.
    QVERIFY(!f.rows.IsCollapsed(CFListRows::ROW_ROOT));
    const Handle again = f.Add("again");
    QCOMPARE(f.Shown(), QStringList{"again"});
    QVERIFY(again > f["C"]); // handles of deleted rows are not given out again
}

// The selection moves to the next sibling if there is one, else to the previous shown row: A3 goes
// to A2a, only child A2a to its parent A2, and C to the collapsed B.
void FListRowsTest::deleteSelectedRowMovesSelection_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("selectedAfter");
    QTest::newRow("to the next sibling") << "A1" << "A2";
    QTest::newRow("last child: previous shown row") << "A3" << "A2a";
    QTest::newRow("only child: the parent") << "A2a" << "A2";
    // A's children go with it; the next sibling B takes the selection, not one of A's children.
    QTest::newRow("top-level row with children") << "A" << "B";
    QTest::newRow("last top-level row") << "C" << "B";
}

void FListRowsTest::deleteSelectedRowMovesSelection()
{
    QFETCH(QString, row);
    QFETCH(QString, selectedAfter);
    Fixture f;
    f.BuildTree();
    f.rows.SelectRow(f[row]);
    f.rows.DeleteRow(f[row]);
    QCOMPARE(f.Name(f.rows.GetSelectedRow()), selectedAfter);
    QVERIFY(!f.rows.IsValid(f[row]));
    CheckConsistent(f);
}

void FListRowsTest::deleteCollapsesBeforeNotifying()
{
    Fixture f;
    f.BuildTree();
    f.rows.SelectRow(f["A2a"]);
    f.Take();
    f.rows.DeleteRow(f["A2"]);
    // The deleted row is collapsed first, so a selection inside it climbs to A2 before A2's
    // deletion is reported; the selection then moves on to A3 before the child A2a is reported.
    const std::vector<Event> expected{
        {CFListRows::NOTIFY_COLLAPSE, f["A2"], true},
        {CFListRows::NOTIFY_SELCHANGED, f["A2"], true},   // the collapse moved it up
        {CFListRows::NOTIFY_DELETEROW, f["A2"], true},
        {CFListRows::NOTIFY_SELCHANGED, f["A3"], true},   // then on to the next sibling
        {CFListRows::NOTIFY_DELETEROW, f["A2a"], true},
    };
    QCOMPARE(f.Take(), expected);
    QCOMPARE(f.Children(f["A"]), (QStringList{"A1", "A3"}));
    CheckConsistent(f);
}

// The count checks at the end show that C, deleted from inside the callback, was neither reported
// twice nor left behind by the outer delete.
void FListRowsTest::deleteFromInsideNotification()
{
    // An owner that deletes a row while being told of another one's deletion
    // must not leave the list holding freed rows.
    Fixture f;
    f.BuildTree();
    const Handle c = f["C"];
    bool done = false;
    // This replaces the fixture's recorder, so f.events stays empty for the rest of this test.
    f.rows.SetNotify([&](int code, const CFListRows::XFList_Notify& n) {
        // The done flag keeps the nested DeleteRow from being started again by the notifications
        // it sends itself.
        if (code == CFListRows::NOTIFY_DELETEROW && n.hRow == f["A1"] && !done) {
            done = true;
            f.rows.DeleteRow(c);
        }
    });
    f.rows.DeleteRow(CFListRows::ROW_ROOT);
    QVERIFY(done);
    QCOMPARE(f.rows.GetRowCount(), 0);
    QCOMPARE(f.rows.GetShownCount(), 0);
}

// Sorting reorders the children of every row, shown or not, and each call on the same column flips
// its direction: first nSortDir 1, then 0.
void FListRowsTest::sortBothDirectionsAtEveryLevel()
{
    Fixture f;
    const Handle b = f.Add("b");
    const Handle a = f.Add("A");
    f.Add("y", b);
    f.Add("X", b);
    f.Add("z", b);
    f.Add("2", a);
    f.Add("1", a);
    f.rows.SetCollapsed(b, false);

    // The first sort of column 0 is ascending: A before b at the top, X y z under b.
    f.rows.SortByColumn(0);
    QCOMPARE(f.Children(CFListRows::ROW_ROOT), (QStringList{"A", "b"}));
    QCOMPARE(f.Children(b), (QStringList{"X", "y", "z"}));
    QCOMPARE(f.Children(a), (QStringList{"1", "2"})); // hidden children are sorted too
    QCOMPARE(f.rows.GetColumn(0)->nSortDir, 1);
    CheckConsistent(f);

    f.rows.SortByColumn(0);
    QCOMPARE(f.Children(CFListRows::ROW_ROOT), (QStringList{"b", "A"}));
    QCOMPARE(f.Children(b), (QStringList{"z", "y", "X"}));
    QCOMPARE(f.Children(a), (QStringList{"2", "1"}));
    QCOMPARE(f.rows.GetColumn(0)->nSortDir, 0);
    CheckConsistent(f);

    // The second column keeps its own direction; equal texts are left in place.
    f.rows.SetCellText(f["y"], 1, "5");
    f.rows.SetCellText(f["X"], 1, "5");
    f.rows.SetCellText(f["z"], 1, "3");
    // Column 1 starts with its own direction, so this first sort is ascending: z (3) goes first,
    // and y and X, both 5, keep the order z y X left them in.
    f.rows.SortByColumn(1);
    QCOMPARE(f.Children(b), (QStringList{"z", "y", "X"}));
    QCOMPARE(f.rows.GetColumn(1)->nSortDir, 1);
    QCOMPARE(f.rows.GetColumn(0)->nSortDir, 0);
}

// When a sort swaps rows, an expanded row involved is collapsed and expanded again, and the shown
// list still follows the new order.
void FListRowsTest::sortExchangeReexpandsAndKeepsShownOrder()
{
    Fixture f;
    const Handle z = f.Add("z");
    const Handle a = f.Add("a");
    f.Add("z1", z);
    f.Add("a1", a);
    // Only z is expanded, so only z's notifications appear.
    f.rows.SetCollapsed(z, false);
    f.Take();

    f.rows.SortByColumn(0);
    QCOMPARE(f.Shown(), (QStringList{"a", "z", "z1"}));
    QVERIFY(!f.rows.IsCollapsed(z));
    QVERIFY(f.rows.IsCollapsed(a));
    // The expanded one of the pair is collapsed and expanded again.
    const std::vector<Event> expected{{CFListRows::NOTIFY_COLLAPSE, z, true},
                                      {CFListRows::NOTIFY_COLLAPSE, z, false}};
    QCOMPARE(f.Take(), expected);
    CheckConsistent(f);
}

void FListRowsTest::sortWithOwnComparisonAndInconsistentOne()
{
    Fixture f;
    for (const char* n : {"10", "9", "100"})
        f.Add(n);
    // The comparison returns a negative, zero or positive difference of the numeric values, so 9 <
    // 10 < 100, where text order would give 10, 100, 9.
    f.rows.SetCompareFunc([](const CFListRows& rows, Handle x, Handle y, int column) {
        return rows.GetCellText(x, column).toInt() - rows.GetCellText(y, column).toInt();
    });
    f.rows.SortByColumn(0);
    QCOMPARE(f.Shown(), (QStringList{"9", "10", "100"}));

    // Always "greater": the sort must still come to an end.
    f.rows.SetCompareFunc([](const CFListRows&, Handle, Handle, int) { return 1; });
    f.rows.SortByColumn(0);
    f.rows.SortByColumn(0);
    QCOMPARE(f.rows.GetShownCount(), 3);
    CheckConsistent(f);
}

// SELCHANGED is sent only when the selection really changes: the repeated B, the unknown 777 and
// the second root select send nothing.
void FListRowsTest::selection()
{
    Fixture f;
    f.BuildTree();
    f.rows.SelectRow(f["B"]);
    f.rows.SelectRow(f["B"]); // same row: nothing
    f.rows.SelectRow(777);    // no such row: nothing
    // Selecting the root clears the selection, and the change is reported with ROW_NONE as the
    // row.
    f.rows.SelectRow(CFListRows::ROW_ROOT);
    f.rows.SelectRow(CFListRows::ROW_ROOT);
    const std::vector<Event> expected{{CFListRows::NOTIFY_SELCHANGED, f["B"], true},
                                      {CFListRows::NOTIFY_SELCHANGED, CFListRows::ROW_NONE, true}};
    QCOMPARE(f.Take(), expected);
    QCOMPARE(f.rows.GetSelectedRow(), CFListRows::ROW_NONE);
}

// The page starts at A1 with 3 rows: A1 A2 A2a, and the row past the page is A3 at index 4. Paging
// steps by perPage - 1 = 2: A1 at 1 goes to 3, A2a; B at 5 would go to 7, past the end, so it
// stops at C.
void FListRowsTest::navigation_data()
{
    QTest::addColumn<QString>("selected"); // "" for none
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("target");   // "-" selects nothing
    // shown: A A1 A2 A2a A3 B C; page starts at A1 (index 1), 3 rows per page
    QTest::newRow("up") << "A2" << int(CFListRows::NAV_UP) << "A1";
    QTest::newRow("up at the top") << "A" << int(CFListRows::NAV_UP) << "-";
    QTest::newRow("down") << "A2" << int(CFListRows::NAV_DOWN) << "A2a";
    QTest::newRow("down at the bottom") << "C" << int(CFListRows::NAV_DOWN) << "-";
    QTest::newRow("page down by page less one") << "A1" << int(CFListRows::NAV_PAGEDOWN) << "A2a";
    QTest::newRow("page down stops at the last") << "B" << int(CFListRows::NAV_PAGEDOWN) << "C";
    QTest::newRow("page up by page less one") << "B" << int(CFListRows::NAV_PAGEUP) << "A2a";
    QTest::newRow("page up stops at the first") << "A1" << int(CFListRows::NAV_PAGEUP) << "A";
    // The hidden B1 moves from its shown ancestor B, so Down gives C.
    QTest::newRow("hidden selection moves from its shown ancestor") << "B1" << int(CFListRows::NAV_DOWN) << "C";
    // Tab with a row selected gives no target.
    QTest::newRow("tab with a selection") << "A1" << int(CFListRows::NAV_TAB) << "-";
    // With nothing selected, forward keys give the first row on the page and backward keys give
    // the row past the page.
    QTest::newRow("none: down gives the page's first") << "" << int(CFListRows::NAV_DOWN) << "A1";
    QTest::newRow("none: page down gives the page's first") << "" << int(CFListRows::NAV_PAGEDOWN) << "A1";
    QTest::newRow("none: tab gives the page's first") << "" << int(CFListRows::NAV_TAB) << "A1";
    QTest::newRow("none: up gives the row past the page") << "" << int(CFListRows::NAV_UP) << "A3";
    QTest::newRow("none: page up gives the row past the page") << "" << int(CFListRows::NAV_PAGEUP) << "A3";
    QTest::newRow("none: shift+tab gives the row past the page") << "" << int(CFListRows::NAV_BACKTAB) << "A3";
}

void FListRowsTest::navigation()
{
    QFETCH(QString, selected);
    QFETCH(int, key);
    QFETCH(QString, target);
    Fixture f;
    f.BuildTree();
    f.rows.SetPage(1, 3);
    f.rows.SelectRow(f[selected]);
    // The table stores keys as int, so each is cast back to the enum type here.
    QCOMPARE(f.Name(f.rows.NavigationTarget(static_cast<CFListRows::NavKey>(key))), target);
}

void FListRowsTest::contentWidth_data()
{
    // Texts are measured at 7 pixels a character; rows are 20 pixels high.
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("hasHeader");
    QTest::addColumn<bool>("images");
    QTest::addColumn<bool>("gridLines");
    QTest::addColumn<bool>("collapseA");
    QTest::addColumn<int>("width");
    // Tree column: widest is "A2a" (level 3): 21 + 3 * 20 + 11; header "Name": 28 + 20.
    QTest::newRow("tree column") << 0 << true << false << false << false << 92;
    // With A collapsed, only A, B and C count: each is 7 + 1 * 20 + 11 = 38, so the header's 28 +
    // 20 = 48 is widest.
    QTest::newRow("hidden rows do not count") << 0 << true << false << false << true << 28 + 20;
    // The image set on A2a adds 20 and the grid line adds 1 to the 92 of the tree column.
    QTest::newRow("image and grid line") << 0 << true << true << true << false << 92 + 20 + 1;
    // Column 1: longest text "123456789" (63) + 11; header "Value" 35 + 20.
    QTest::newRow("plain column") << 1 << true << false << false << false << 74;
    // Collapsing A hides A2a, so the widest text is "abc": 21 + 11 = 32, below the header's 55.
    QTest::newRow("header wider than texts") << 1 << true << false << false << true << 55;
    QTest::newRow("without header") << 1 << false << false << false << true << 11 + 7 * 3;
}

// The measure lambda charges a fixed 7 per character, so expected widths are exact numbers that do
// not depend on any font.
void FListRowsTest::contentWidth()
{
    QFETCH(int, column);
    QFETCH(bool, hasHeader);
    QFETCH(bool, images);
    QFETCH(bool, gridLines);
    QFETCH(bool, collapseA);
    QFETCH(int, width);
    Fixture f;
    f.BuildTree();
    f.rows.SetCellText(f["A2a"], 1, "123456789");
    f.rows.SetCellText(f["B"], 1, "abc");
    // Images are set in column 0 on the widest row and on B, so the image width only adds to the
    // tree column cases.
    f.rows.SetCellImage(f["A2a"], 0, 0);
    f.rows.SetCellImage(f["B"], 0, 0);
    f.rows.SetCollapsed(f["A"], collapseA);
    CFListRows::SizeMetrics m;
    m.measure = [](const QString& s) { return 7 * static_cast<int>(s.size()); };
    m.rowHeight = 20;
    m.hasImages = images;
    m.gridLines = gridLines;
    m.hasHeader = hasHeader;
    QCOMPARE(f.rows.ContentWidth(column, m), width);
}

// Cell text colour wins over the column colour, which wins over the row colour, and COLOUR_SYSTEM
// for the cell text falls through like an unset colour. A selected row gets the system highlight
// in column 0, and in other columns only when the full row is highlighted.
void FListRowsTest::colourResolution_data()
{
    using C = CFListRows;
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    const QRgb grey = qRgb(128, 128, 128), white = qRgb(255, 255, 255);
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("fullRow");
    QTest::addColumn<int>("column");
    QTest::addColumn<QRgb>("selColour");
    QTest::addColumn<QRgb>("cellText");
    QTest::addColumn<QRgb>("columnColour");
    QTest::addColumn<QRgb>("rowColour");
    QTest::addColumn<QRgb>("back");
    QTest::addColumn<QRgb>("text");

    // With every colour unset both results are COLOUR_NOTSET, even though the cell text colour is
    // COLOUR_SYSTEM.
    QTest::newRow("nothing set") << false << false << 0 << C::COLOUR_SYSTEM << C::COLOUR_SYSTEM
                                 << C::COLOUR_NOTSET << C::COLOUR_NOTSET << C::COLOUR_NOTSET << C::COLOUR_NOTSET;
    QTest::newRow("row colour") << false << false << 1 << C::COLOUR_SYSTEM << C::COLOUR_SYSTEM
                                << C::COLOUR_NOTSET << red << red << red;
    QTest::newRow("column beats row") << false << false << 1 << C::COLOUR_SYSTEM << C::COLOUR_SYSTEM
                                      << green << red << green << green;
    QTest::newRow("cell text beats column") << false << false << 1 << C::COLOUR_SYSTEM << blue
                                            << green << red << green << blue;
    QTest::newRow("selected, column 0: system highlight") << true << false << 0 << C::COLOUR_SYSTEM << blue
                                                          << green << red << C::COLOUR_SYSTEM << C::COLOUR_SYSTEM;
    QTest::newRow("selected, column 1 without full row") << true << false << 1 << C::COLOUR_SYSTEM << blue
                                                         << green << red << green << blue;
    QTest::newRow("selected, column 1 with full row") << true << true << 1 << grey << blue
                                                      << green << red << grey << grey;
    // A full-row selection with an unset selected colour falls back to the plain order: back white
    // from the row, text blue from the cell.
    QTest::newRow("selected colour unset falls through") << true << true << 1 << C::COLOUR_NOTSET << blue
                                                         << C::COLOUR_NOTSET << white << white << blue;
}

void FListRowsTest::colourResolution()
{
    QFETCH(bool, selected);
    QFETCH(bool, fullRow);
    QFETCH(int, column);
    QFETCH(QRgb, selColour);
    QFETCH(QRgb, cellText);
    QFETCH(QRgb, columnColour);
    QFETCH(QRgb, rowColour);
    QFETCH(QRgb, back);
    QFETCH(QRgb, text);
    Fixture f;
    const Handle row = f.Add("r");
    // A second row lets the unselected cases select something other than the row being checked.
    f.Add("other");
    // Each setter gets the same colour for both of its colour arguments.
    f.rows.SetSelectedColours(selColour, selColour);
    f.rows.SetCellTextColour(row, column, cellText);
    f.rows.SetColumnColours(column, columnColour, columnColour);
    f.rows.SetRowColours(row, rowColour, rowColour);
    f.rows.SelectRow(selected ? row : f["other"]);
    QCOMPARE(f.rows.ResolveBack(row, column, fullRow), back);
    QCOMPARE(f.rows.ResolveText(row, column, fullRow), text);
}

// Inserting a column shifts later columns and their cells to the right and gives every row an
// empty cell at the new index with image -1.
void FListRowsTest::columnInsertAddsCellsToEveryRow()
{
    Fixture f;
    f.BuildTree();
    f.rows.SetCellText(f["A1"], 1, "v");
    QCOMPARE(f.rows.InsertColumn(1, "Mid", CFListRows::ALIGN_CENTRE), 1);
    // A column index past the end appends, so the new column gets index 3.
    QCOMPARE(f.rows.InsertColumn(99, "End", 7), 3); // past the end appends; odd format is left
    QCOMPARE(f.rows.GetColumn(1)->nAlign, int(CFListRows::ALIGN_CENTRE));
    // The old "Value" column moved from 1 to 2 and keeps its right alignment, as A1's "v" moves
    // with it.
    QCOMPARE(f.rows.GetColumn(2)->nAlign, int(CFListRows::ALIGN_RIGHT));
    QCOMPARE(f.rows.GetColumn(3)->nAlign, int(CFListRows::ALIGN_LEFT));
    QCOMPARE(f.rows.GetCellText(f["A1"], 0), QString("A1"));
    QCOMPARE(f.rows.GetCellText(f["A1"], 1), QString());
    QCOMPARE(f.rows.GetCellText(f["A1"], 2), QString("v"));
    for (const auto& [name, h] : f.byName) {
        QCOMPARE(f.rows.GetRow(h)->items.size(), size_t(4));
        QCOMPARE(f.rows.GetRow(h)->items[1].nImage, -1);
    }
    // Column 4 is past the last index 3, so setting it fails; column -1 reads as an empty string.
    QVERIFY(!f.rows.SetCellText(f["A1"], 4, "x"));
    QCOMPARE(f.rows.GetCellText(f["A1"], -1), QString());
}

void FListRowsTest::randomOperationsKeepShownListConsistent()
{
    Fixture f;
    // A fixed seed makes every run take the same steps, so a failure repeats and its printed step
    // number means the same thing each time.
    QRandomGenerator random(20240611);
    // Handles this test believes are alive; pick gives the root when none are left.
    std::vector<Handle> live;
    int counter = 0;
    auto pick = [&]() -> Handle {
        return live.empty() ? CFListRows::ROW_ROOT : live[random.bounded(static_cast<int>(live.size()))];
    };
    for (int step = 0; step < 600; ++step) {
        // Inserts take two of the six cases; deletes and sorts are further thinned by extra draws,
        // so the tree tends to grow.
        switch (random.bounded(6)) {
        case 0:
        case 1: {
            const Handle parent = random.bounded(4) == 0 ? CFListRows::ROW_ROOT : pick();
            const Handle positions[] = {CFListRows::INSERT_LAST, CFListRows::INSERT_FIRST,
                                        CFListRows::INSERT_SORT,
                                        f.rows.GetNextRow(parent, CFListRows::NEXT_LASTCHILD)};
            Handle pos = positions[random.bounded(4)];
            if (pos == CFListRows::ROW_NONE)
                pos = CFListRows::INSERT_LAST;
            // The 0 to 49 prefix repeats often, which gives the sorted inserts equal-looking
            // neighbours, while the counter keeps every name distinct.
            const Handle h = f.rows.InsertRow(parent, pos, QString::number(random.bounded(50)) + "-"
                                              + QString::number(counter++), -1);
            QVERIFY(h != CFListRows::ROW_NONE);
            live.push_back(h);
            break;
        }
        case 2:
            // The picked row may be childless or the root; SetCollapsed must keep the list
            // consistent either way.
            f.rows.SetCollapsed(pick(), random.bounded(2) == 0);
            break;
        case 3:
            if (random.bounded(3) == 0 && !live.empty()) {
                f.rows.DeleteRow(pick());
                // Deleting a row also deletes its descendants, so every handle that is no longer
                // valid is dropped, not just the one picked.
                std::erase_if(live, [&](Handle h) { return !f.rows.IsValid(h); });
            }
            break;
        case 4:
            if (random.bounded(4) == 0)
                f.rows.SortByColumn(0);
            break;
        case 5:
            f.rows.SelectRow(pick());
            break;
        }
        CheckConsistent(f);
        // A failing QCOMPARE inside CheckConsistent returns only from that helper, so the loop
        // checks for a failure itself and stops with the step number.
        if (QTest::currentTestFailed()) {
            qWarning("failed at step %d", step);
            return;
        }
        // Every live row sits one level below its parent, the root included as a parent.
        for (Handle h : live) {
            const Handle parent = f.rows.GetRow(h)->hParent;
            QCOMPARE(f.rows.GetRow(h)->nLevel, f.rows.GetRow(parent)->nLevel + 1);
        }
        // The list's row count must equal the handles kept here, so a delete removed exactly the
        // rows that became invalid.
        QCOMPARE(f.rows.GetRowCount(), static_cast<int>(live.size()));
    }
    QVERIFY(f.rows.GetRowCount() > 0); // the run built a tree to work on
    f.rows.DeleteRow(CFListRows::ROW_ROOT);
    QCOMPARE(f.rows.GetRowCount(), 0);
}

// QTEST_APPLESS_MAIN runs the tests without creating an application object, and the .moc include
// is needed because the Q_OBJECT test class is declared in this file.
QTEST_APPLESS_MAIN(FListRowsTest)
#include "flist_rows_test.moc"
