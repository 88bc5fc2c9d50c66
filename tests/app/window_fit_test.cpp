// Every window kind on a 1366x768 screen, with the toolbar, the command bar
// and the status bar shown, in English and in Korean: the frame lies inside
// the main window's work area, every button of it can be brought into
// sight (a form larger than the room scrolls), and STOP and E-STOP are in
// sight together as the window opens. Also the Window menu's arrangements and each kind's remembered
// place.
#include "app/kit/DriveView.h"
#include "app/kit/ViewRegistry.h"
#include "app/kit/WindowKind.h"
#include "app/shell/BusdeskApp.h"
#include "app/shell/ChildFrame.h"
#include "app/shell/ConfigFolder.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MessageBar.h"
#include "app/views/pos_table/DlgPosTableItem.h"
#include "app/views/pos_table/DlgTeaching.h"
#include "app/views/pos_table/ViewPosTable.h"
#include "app/widgets/ParameterTarget.h"
#include "app/widgets/ValueEdit.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "protocol/DriveNumbers.h"
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"
#include "support/qt/SimRig.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolBar>
#include <QTranslator>

#include <memory>

using namespace tavo;

namespace {

// Slave windows are addressed by MakePortSlave with this number, which is also the port the rig's
// simulated line is built on.
constexpr unsigned kCom = 57;
// 1366x768 less a 40-pixel panel and a 30-pixel title bar.
constexpr QSize kWorkArea(1366, 768 - 40 - 30);

} // namespace

// Opens every built window kind on each of three slaves and checks the window against the MDI
// area's viewport, then checks its buttons, stop buttons and texts; also checks the Window menu
// and remembered placement.
class WindowFitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CTempDir> config;
    // The rig owns the simulated drives; it is prepared and started in initTestCase and stopped in
    // cleanupTestCase.
    test::CSimRig rig{kCom};

    std::unique_ptr<CMainFrame> OpenFrame()
    {
        auto frame = std::make_unique<CMainFrame>();
        frame->StopStartupTimer();
        // Resized before show, so the MDI area's viewport is laid out at the work-area size the
        // checks compare against.
        frame->resize(kWorkArea);
        frame->show();
        // The frame is told the line is open; EveryKindFits checks this through IsConnected.
        frame->LineOpened();
        // OnCommandBar is called only while the message bar is hidden, since EveryKindFits
        // requires it to be visible.
        if (!frame->MessageBar()->isVisible())
            frame->OnCommandBar();
        return frame;
    }

    // What of the frame cannot be seen in the area, or of a button in the frame.
    static QStringList Outside(CMainFrame& main, CChildFrame& frame)
    {
        QStringList out;
        QMdiArea* area = main.MdiArea();
        // The sub-window's geometry is in the viewport's coordinates, so the room starts at 0,0.
        // For example, in a 1200x600 viewport a frame at 10,10 of 1200x600 reaches 1209,609 and is
        // reported.
        const QRect room(QPoint(0, 0), area->viewport()->size());
        if (!room.contains(frame.geometry()))
            out << QStringLiteral("frame %1 in %2x%3")
                       .arg(QStringLiteral("%1,%2 %3x%4")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height()))
                       .arg(room.width())
                       .arg(room.height());
        // A form larger than the room scrolls: every button can be brought
        // into sight, whole.
        auto* scroll = frame.findChild<QScrollArea*>(QStringLiteral("viewScroll"));
        // Without the scroll area no button can be checked, so the remaining checks are skipped
        // and this one entry is returned.
        if (!scroll) {
            out << QStringLiteral("no scroll area");
            return out;
        }
        QWidget* seen = scroll->viewport();
        const QRect seenRect(QPoint(0, 0), seen->size());
        for (QAbstractButton* button : frame.View()->findChildren<QAbstractButton*>()) {
            // Buttons hidden inside the view, or sitting in another top-level window such as a
            // separate dialog, are not part of this frame's layout and are skipped.
            if (!button->isVisibleTo(frame.View()) || button->window() != main.window())
                continue;
            // Zero margins scroll just enough. The button's rectangle is then mapped into viewport
            // coordinates, so a button wider or taller than the viewport can never be contained
            // and is always reported.
            scroll->ensureWidgetVisible(button, 0, 0);
            const QRect r(button->mapTo(seen, QPoint(0, 0)), button->size());
            if (!seenRect.contains(r))
                out << QStringLiteral("%1 \"%2\" at %3,%4 %5x%6 of %7x%8 seen, frame %9x%10 in %11x%12")
                           .arg(button->objectName(), button->text())
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height())
                           .arg(seenRect.width())
                           .arg(seenRect.height())
                           .arg(frame.width())
                           .arg(frame.height())
                           .arg(room.width())
                           .arg(room.height());
        }
        // Scrolling back to the top-left leaves the form as it opened for the checks that follow.
        scroll->ensureVisible(0, 0);
        return out;
    }

    // The widest value an edit may have to show: the range of the drive's
    // parameter it edits, else as many characters as it reads.
    static QString WidestValue(CValueEdit& edit, QWidget* view)
    {
        auto* drive = qobject_cast<CDriveView*>(view);
        // The drive's parameter range is used only when the edit's target is this drive view
        // itself. The longer of min and max wins, and a tie gives max; for example, -32768 against
        // 32767 gives "-32768".
        if (drive && drive->Drive() && edit.Target() == static_cast<CParameterTarget*>(drive))
            if (const CParamItemInfo* info = drive->Drive()->GetParamItemInfo(edit.Parameter())) {
                const QString low = QString::number(info->GetMin());
                const QString high = QString::number(info->GetMax());
                return low.size() > high.size() ? low : high;
            }
        // An edit with a validator is taken as digits only and gets ten nines. The text is cut to
        // MaxChars, so 5 gives "99999" or "-2147"; a limit longer than the text keeps all of it.
        const bool digitsOnly = edit.validator() != nullptr;
        QString widest = digitsOnly ? QString(10, QLatin1Char('9')) : QStringLiteral("-2147483648");
        return widest.left(edit.MaxChars());
    }

    static int TextWidth(const QFontMetrics& metrics, const QString& text)
    {
        int width = 0;
        // Multi-line text needs the width of its widest line. Empty text splits into one empty
        // line and gives 0.
        for (const QString& line : text.split(QLatin1Char('\n')))
            width = std::max(width, metrics.horizontalAdvance(line));
        return width;
    }

    // Every label, button and edit of the form that cannot show its whole
    // text (an edit: its widest value).
    static QStringList TextsCut(QWidget& view)
    {
        QStringList out;
        // A widget is recorded only when the width it needs is strictly greater than the width it
        // has.
        const auto cut = [&out](QWidget* w, const QString& text, int need, int room) {
            if (need > room)
                out << QStringLiteral("%1 \"%2\" needs %3 of %4").arg(w->objectName(), text).arg(need).arg(room);
        };
        for (QLabel* label : view.findChildren<QLabel*>()) {
            // Word-wrapped labels, empty labels and rich text are skipped, because their room does
            // not follow from the advance of their plain text.
            if (!label->isVisibleTo(&view) || label->wordWrap() || label->text().isEmpty() ||
                Qt::mightBeRichText(label->text()))
                continue;
            cut(label, label->text(), TextWidth(label->fontMetrics(), label->text()),
                label->contentsRect().width() - 2 * label->margin());
        }
        for (QAbstractButton* button : view.findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(&view) || button->text().isEmpty())
                continue;
            // Ampersands are mnemonic markers that are not drawn, so they are removed before
            // measuring.
            const QString text = QString(button->text()).remove(QLatin1Char('&'));
            if (qobject_cast<QPushButton*>(button)) {
                // A push button needs its text advance plus the style's button margin; for
                // example, 80 pixels of text plus a margin of 6 against a width of 84 is reported.
                const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
                cut(button, text, TextWidth(button->fontMetrics(), text) + margin, button->width());
            } else if (qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button)) {
                // For radio and check buttons the size hint is used, because it includes the
                // indicator as well as the text. Other button types, such as tool buttons, are not
                // checked.
                cut(button, text, button->sizeHint().width(), button->width());
            }
        }
        for (CValueEdit* edit : view.findChildren<CValueEdit*>()) {
            if (!edit->isVisibleTo(&view))
                continue;
            QStyleOptionFrame option;
            // The frame option is built the way a line edit builds its own, so SE_LineEditContents
            // gives the same text rectangle the edit draws into.
            option.initFrom(edit);
            option.lineWidth =
                edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
            const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
            const QMargins margins = edit->textMargins();
            // The edit keeps two pixels free on either side of its text.
            const int room = contents.width() - margins.left() - margins.right() - 4;
            const QString widest = WidestValue(*edit, &view);
            cut(edit, widest, edit->fontMetrics().horizontalAdvance(widest), room);
        }
        return out;
    }

    // The stop buttons of a window that moves its drive, seen whole together
    // as the window opens, without scrolling.
    static QStringList StopsHidden(CChildFrame& frame)
    {
        QStringList out;
        auto* scroll = frame.findChild<QScrollArea*>(QStringLiteral("viewScroll"));
        if (!scroll)
            return {QStringLiteral("no scroll area")};
        QWidget* seen = scroll->viewport();
        const QRect seenRect(QPoint(0, 0), seen->size());
        // The buttons are checked where the form stands as it opens, without scrolling. A window
        // that has neither button, or has them hidden, passes.
        for (const char* name : {"btnStop", "btnEStop"}) {
            auto* button = frame.View()->findChild<QAbstractButton*>(QLatin1String(name));
            if (!button || !button->isVisibleTo(frame.View()))
                continue;
            const QRect r(button->mapTo(seen, QPoint(0, 0)), button->size());
            if (!seenRect.contains(r))
                out << QStringLiteral("%1 \"%2\" at %3,%4 %5x%6 of %7x%8 seen")
                           .arg(QLatin1String(name), button->text())
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height())
                           .arg(seenRect.width())
                           .arg(seenRect.height());
        }
        return out;
    }

    void EveryKindFits(const QString& language)
    {
        // Gathered over every kind, so that one run names them all.
        QStringList textsCut;
        auto frame = OpenFrame();
        QVERIFY(frame->IsConnected());
        QVERIFY(frame->findChild<QToolBar*>()->isVisible());
        QVERIFY(frame->MessageBar()->isVisible());
        QVERIFY(frame->statusBar()->isVisible());
        // Kinds with no registered view cannot open, so they are left out.
        for (const XWindowKindInfo& info : WindowKinds()) {
            if (!IsKindBuilt(info.kind))
                continue;
            // The three slaves carry the three models started in initTestCase, so each kind is
            // seen with each axis layout.
            for (const std::uint8_t slave : {1, 2, 3}) {
                const QString what =
                    QStringLiteral("%1, %2 on slave %3").arg(language, QLatin1String(info.frameClass)).arg(slave);
                // The new window is found by comparing against the list from before the
                // notification. If none is new, for example the board list left open on an earlier
                // slave, the active sub-window is taken.
                const QList<QMdiSubWindow*> before = frame->MdiArea()->subWindowList();
                frame->OnNotification(info.notification, 1, MakePortSlave(kCom, slave));
                QPointer<CChildFrame> window;
                for (QMdiSubWindow* sub : frame->MdiArea()->subWindowList())
                    if (!before.contains(sub))
                        window = qobject_cast<CChildFrame*>(sub);
                if (!window)
                    window = qobject_cast<CChildFrame*>(frame->MdiArea()->activeSubWindow());
                QVERIFY2(window, qPrintable(what));
                // A drive view counts as shown once it has its drive and has finished loading; any
                // other view only needs to exist.
                const auto shown = [window] {
                    auto* view = qobject_cast<CDriveView*>(window->View());
                    return view ? view->Drive() && !view->IsLoading() : window->View() != nullptr;
                };
                QTRY_VERIFY2_WITH_TIMEOUT(shown(), qPrintable(what), 20000);
                QTRY_VERIFY2(window->isVisible(), qPrintable(what));
                // Before anything scrolls the form.
                QStringList stops;
                (void)QTest::qWaitFor(
                    [&] {
                        // The stop buttons are checked before Outside, whose ensureWidgetVisible
                        // calls scroll the form.
                        stops = StopsHidden(*window);
                        return stops.isEmpty();
                    },
                    3000);
                QVERIFY2(stops.isEmpty(), qPrintable(what + QStringLiteral(": ") + stops.join(QStringLiteral(" | "))));
                // The area lays the frame out from the event loop.
                QStringList outside;
                // Whether it settled shows in `outside` below.
                (void)QTest::qWaitFor(
                    [&] {
                        // Waiting up to 3 seconds for layout; the wait's own result is ignored and
                        // the verdict comes from the last list.
                        outside = Outside(*frame, *window);
                        return outside.isEmpty();
                    },
                    3000);
                QVERIFY2(outside.isEmpty(),
                         qPrintable(what + QStringLiteral(": ") + outside.join(QStringLiteral(" | "))));
                // Text that does not fit is collected rather than failed at once, so one run
                // reports every kind and slave that has the problem.
                QStringList cut = TextsCut(*window->View());
                // The position table's dialogs as well.
                if (auto* table = qobject_cast<CViewPosTable*>(window->View())) {
                    // The editor for row 0 is opened to measure its texts and hidden again, so it
                    // does not cover later windows.
                    table->OpenEditor(0);
                    if (QWidget* editor = table->Editor()) {
                        QTRY_VERIFY(editor->isVisible());
                        cut << TextsCut(*editor);
                        editor->hide();
                    }
                    // The teaching dialog lives on the stack and is destroyed when this block
                    // ends.
                    CDlgTeaching teaching(table->Drive()->GetModelCode(), table);
                    teaching.show();
                    QVERIFY(QTest::qWaitForWindowExposed(&teaching));
                    cut << TextsCut(teaching);
                }
                if (!cut.isEmpty())
                    textsCut << what + QStringLiteral(": ") + cut.join(QStringLiteral(" | "));
                // In front of the others.
                QCOMPARE(frame->MdiArea()->activeSubWindow(), window.data());
                // The board list is left open; the fallback to the active sub-window above covers
                // its reuse on the next slave.
                if (info.kind != WindowKind::BoardList) {
                    window->close();
                    // The QPointer turns null if closing deletes the window, so both deletion and
                    // hiding count as closed.
                    QTRY_VERIFY2_WITH_TIMEOUT(window.isNull() || !window->isVisible(), qPrintable(what), 10000);
                }
            }
        }
        QVERIFY2(textsCut.isEmpty(), qPrintable(textsCut.join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase()
    {
        // The rig is prepared before the config folder is set and the drives are started.
        QVERIFY(rig.Prepare());
        config = std::make_unique<test::CTempDir>();
        SetConfigFolder(config->Path());
        // A Relaxis drive's axis form is a layout of its own.
        QVERIFY(rig.Start({{1, modelcode::ServoVimaQ}, {2, modelcode::StepVimaQ}, {3, modelcode::Relaxis}}));
    }

    void cleanupTestCase()
    {
        // The rig is stopped and the config folder reset, so nothing later writes into the
        // temporary directory.
        rig.Stop();
        SetConfigFolder({});
    }

    void everyKindFitsInEnglish() { EveryKindFits(QStringLiteral("English")); }

    void everyKindFitsInKorean()
    {
        // The default locale is set before the translator is installed. QtTest runs slots in
        // declaration order, so this runs after the English pass and the later slots also run in
        // Korean.
        QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
        QVERIFY(InstallTavoMotionTranslator(*qApp));
        EveryKindFits(QStringLiteral("Korean"));
    }

    void theWindowMenuArrangesAndListsTheWindowsAndEachKindKeepsItsPlace()
    {
        auto frame = OpenFrame();
        const QSize room = frame->MdiArea()->viewport()->size();
        // Three kinds are opened on slave 1 and awaited together with a 20-second timeout.
        for (WindowKind kind : {WindowKind::ParamList, WindowKind::Motion, WindowKind::IOMonitor})
            frame->OnNotification(KindInfo(kind).notification, 1, MakePortSlave(kCom, 1));
        QTRY_VERIFY_WITH_TIMEOUT(frame->Window(WindowKind::ParamList) && frame->Window(WindowKind::Motion) &&
                                     frame->Window(WindowKind::IOMonitor),
                                 20000);
        QMenu* menu = frame->WindowMenu();
        QVERIFY(menu);
        // aboutToShow is emitted by hand so the menu rebuilds its window list without being popped
        // up. One checkable entry is expected for each open window.
        emit menu->aboutToShow();
        QStringList titles;
        for (QAction* a : menu->actions())
            if (a->isCheckable())
                titles << a->text();
        QCOMPARE(titles.size(), 3);
        for (bool tile : {true, false}) {
            // Tiling and then cascading must each leave every window at least partly inside the
            // area.
            frame->ArrangeWindows(tile);
            for (QMdiSubWindow* sub : frame->MdiArea()->subWindowList())
                QVERIFY2(QRect(QPoint(0, 0), room).intersects(sub->geometry()), qPrintable(sub->windowTitle()));
        }
        // Picking a window from the list brings it to the front.
        CChildFrame* motion = frame->Window(WindowKind::Motion);
        frame->MdiArea()->setActiveSubWindow(frame->Window(WindowKind::ParamList));
        emit menu->aboutToShow();
        // Entries are matched on the end of their text, so anything the menu puts before the title
        // does not matter.
        for (QAction* a : menu->actions())
            if (a->text().endsWith(motion->windowTitle()))
                a->trigger();
        QCOMPARE(frame->MdiArea()->activeSubWindow(), motion);

        // A place chosen by the user comes back with the next window of the kind.
        CChildFrame* params = frame->Window(WindowKind::ParamList);
        // The geometry read back after setGeometry is the one compared, because the frame may
        // adjust what was asked for.
        params->setGeometry(40, 30, 700, 300);
        const QRect chosen = params->geometry();
        params->close();
        QTRY_VERIFY(!frame->Window(WindowKind::ParamList));
        frame->OnNotification(KindInfo(WindowKind::ParamList).notification, 1, MakePortSlave(kCom, 1));
        QTRY_VERIFY_WITH_TIMEOUT(frame->Window(WindowKind::ParamList), 20000);
        QTRY_COMPARE(frame->Window(WindowKind::ParamList)->geometry(), chosen);
        // A place off the area is brought back into it.
        params = frame->Window(WindowKind::ParamList);
        // This leaves only 50x20 of the window inside the area; when reopened, the window must lie
        // wholly inside it.
        params->move(room.width() - 50, room.height() - 20);
        params->close();
        QTRY_VERIFY(!frame->Window(WindowKind::ParamList));
        frame->OnNotification(KindInfo(WindowKind::ParamList).notification, 1, MakePortSlave(kCom, 1));
        QTRY_VERIFY_WITH_TIMEOUT(frame->Window(WindowKind::ParamList), 20000);
        QTRY_VERIFY(QRect(QPoint(0, 0), room).contains(frame->Window(WindowKind::ParamList)->geometry()));
    }
};

QTEST_MAIN(WindowFitTest)
#include "window_fit_test.moc"
