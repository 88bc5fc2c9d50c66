// The two tables the shell loops over: window kinds and model variants. A
// row that names an action, a button or a view that does not exist would
// silently open nothing; a model without a variant row would too.
#include "app/kit/ChildView.h"
#include "app/kit/ViewRegistry.h"
#include "app/kit/ViewVariants.h"
#include "app/kit/WindowKind.h"
#include "app/shell/MainFrame.h"
#include "app/shell/Screenshot.h"
#include "app/shell/ViewBoardList.h"
#include "models/ModelCatalogue.h"
#include "support/PtyLine.h"

#include <QAction>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace tavo;

namespace {

// A view whose ViewClass is the name it was built with, so a test can tell which registered class
// a factory produced.
class CNamedView : public CChildView {
public:
    explicit CNamedView(QString name) : m_name(std::move(name)) {}
    QString ViewClass() const override { return m_name; }

private:
    QString m_name;
};

} // namespace

class WindowTablesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::UsePrivatePortsDir(); }

    // Each catalogue model needs a variant row with the same drive kind. Its layout is derived
    // from the kind: Step gives Step, Relaxis gives Relaxis, and every other kind gives Servo.
    void everyModelOfTheCatalogueHasAVariantRowOfItsKind()
    {
        for (const XModelInfo& model : GetModelCatalogue()) {
            const XViewVariant* row = FindViewVariant(model.code);
            QVERIFY2(row, qPrintable(QStringLiteral("model code %1 has no variant row").arg(model.code)));
            QVERIFY2(row->kind == model.kind, qPrintable(QString::number(model.code)));
            const AxisLayout layout = model.kind == DriveKind::Step      ? AxisLayout::Step
                                      : model.kind == DriveKind::Relaxis ? AxisLayout::Relaxis
                                                                         : AxisLayout::Servo;
            QVERIFY2(row->layout == layout, qPrintable(QString::number(model.code)));
        }
        // And no row for a model that does not exist.
        for (const XViewVariant& row : ViewVariants())
            QVERIFY2(FindModelInfo(row.modelCode), qPrintable(QString::number(row.modelCode)));
    }

    void eachVariantKindHasOneViewClassPerModelAndUnknownCodesTakeTheFirst()
    {
        // For each kind with variants, the class names go into a set, so two rows sharing a name
        // would leave fewer entries than rows. Model codes 1 and 99 must map to the kind's base
        // view.
        for (WindowKind kind : {WindowKind::AxisParam, WindowKind::Motion}) {
            QVERIFY(KindInfo(kind).hasVariants);
            QSet<QString> classes;
            for (const XViewVariant& row : ViewVariants())
                classes.insert(ViewClassOf(kind, row));
            QCOMPARE(classes.size(), qsizetype(ViewVariants().size()));
            QCOMPARE(ViewClassFor(kind, 1), QString::fromLatin1(KindInfo(kind).baseView));
            QCOMPARE(ViewClassFor(kind, 99), QString::fromLatin1(KindInfo(kind).baseView));
        }
        // Kinds without variants have their one view whatever the model.
        QCOMPARE(ViewClassFor(WindowKind::ParamList, 20), QStringLiteral("CViewParamList"));
    }

    void registeringTheVariantsOfAKindMakesEveryOneOfThemCreatable()
    {
        // Motion starts unbuilt here, and it is unbuilt again once every variant class is
        // unregistered, so later tests find the registry as it was.
        QVERIFY(!IsKindBuilt(WindowKind::Motion));
        RegisterVariantViews(WindowKind::Motion,
                             [](const XViewVariant& v) { return new CNamedView(ViewClassOf(WindowKind::Motion, v)); });
        QVERIFY(IsKindBuilt(WindowKind::Motion));
        for (const XViewVariant& row : ViewVariants()) {
            const QString name = ViewClassOf(WindowKind::Motion, row);
            // The unique_ptr takes ownership of each created view and deletes it when the loop
            // step ends.
            std::unique_ptr<CChildView> view(CreateView(name));
            QVERIFY2(view, qPrintable(name));
            QCOMPARE(view->ViewClass(), name);
            UnregisterViewClass(name);
        }
        QVERIFY(!IsKindBuilt(WindowKind::Motion));
    }

    void kindRowsNameDistinctNotificationsCommandsAndCloseOrders()
    {
        QSet<std::uint32_t> notifications;
        QSet<int> commands;
        QSet<int> orders;
        // Each notification and command must map back to its own kind. A command of 0 means none
        // and is skipped. Equal set sizes prove that notifications and close orders are distinct;
        // command counts are not compared.
        for (const XWindowKindInfo& info : WindowKinds()) {
            notifications.insert(info.notification);
            QCOMPARE(KindOfNotification(info.notification), std::optional<WindowKind>(info.kind));
            if (info.command) {
                commands.insert(info.command);
                QCOMPARE(KindOfCommand(info.command), std::optional<WindowKind>(info.kind));
            }
            orders.insert(info.closeOrder);
        }
        QCOMPARE(notifications.size(), qsizetype(kWindowKindCount));
        QCOMPARE(orders.size(), qsizetype(kWindowKindCount));
    }

    void everyActionAndBoardListButtonNamedByTheKindTableExists()
    {
        // The startup timer is stopped right after construction, before the kind table is walked.
        CMainFrame frame;
        frame.StopStartupTimer();
        CViewBoardList boardList;
        for (const XWindowKindInfo& info : WindowKinds()) {
            // A kind with an action name needs that action to exist, to be what KindAction and
            // CommandAction return, and to carry an icon. A kind without one must have command 0.
            if (info.actionName) {
                auto* action = frame.findChild<QAction*>(QString::fromLatin1(info.actionName));
                QVERIFY2(action, info.actionName);
                QCOMPARE(frame.KindAction(info.kind), action);
                QCOMPARE(frame.CommandAction(info.command), action);
                QVERIFY2(!action->icon().isNull(), info.actionName);
            } else {
                QCOMPARE(info.command, 0);
            }
            if (info.boardListButton)
                QVERIFY2(boardList.findChild<QPushButton*>(QString::fromLatin1(info.boardListButton)),
                         info.boardListButton);
        }
    }
    void openRequestsNameAKindAndPerhapsASlave_data()
    {
        QTest::addColumn<QString>("text");
        // A kind of -1 means the request is refused; a slave of -1 means no slave was given.
        QTest::addColumn<int>("kind");  // -1: refused
        QTest::addColumn<int>("slave"); // -1: the first drive
        QTest::addColumn<QString>("error");
        QTest::newRow("kind alone") << "pos-table" << int(WindowKind::PosTable) << -1 << "";
        QTest::newRow("with a slave") << "io-monitor:12" << int(WindowKind::IOMonitor) << 12 << "";
        QTest::newRow("slave 0") << "scope:0" << int(WindowKind::Scope) << 0 << "";
        QTest::newRow("journal of a slave") << "journal:3" << int(WindowKind::Journal) << 3 << "";
        QTest::newRow("journal alone") << "journal" << int(WindowKind::Journal) << -1 << "";
        // Slaves run from 0 to 255; 256, negatives, an empty number, two numbers and letters are
        // all refused. Kind names are case-sensitive and must not be view class names.
        QTest::newRow("highest slave") << "board-list:255" << int(WindowKind::BoardList) << 255 << "";
        QTest::newRow("slave too high") << "motion:256" << -1 << -1 << "bad slave number in \"motion:256\"";
        QTest::newRow("negative slave") << "motion:-1" << -1 << -1 << "bad slave number in \"motion:-1\"";
        QTest::newRow("empty slave") << "motion:" << -1 << -1 << "bad slave number in \"motion:\"";
        QTest::newRow("two slaves") << "motion:1:2" << -1 << -1 << "bad slave number in \"motion:1:2\"";
        QTest::newRow("letters") << "repeat:x" << -1 << -1 << "bad slave number in \"repeat:x\"";
        QTest::newRow("wrong case") << "Motion" << -1 << -1 << "unknown window kind \"Motion\"";
        QTest::newRow("a view class") << "CViewMotion:1" << -1 << -1 << "unknown window kind \"CViewMotion\"";
        QTest::newRow("nothing") << "" << -1 << -1 << "unknown window kind \"\"";
    }

    void openRequestsNameAKindAndPerhapsASlave()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(int, slave);
        QFETCH(QString, error);
        // ParseOpenRequest refuses kinds that are not built, so every kind is registered for the
        // parse. Only the classes added here are unregistered afterwards.
        const QStringList registered = RegisterEveryKind();
        QString why;
        const std::optional<XOpenRequest> request = ParseOpenRequest(text, &why);
        for (const QString& name : registered)
            UnregisterViewClass(name);
        QCOMPARE(request.has_value(), kind >= 0);
        QCOMPARE(why, error);
        if (!request)
            return;
        QCOMPARE(int(request->kind), kind);
        // A request without a slave compares as -1.
        QCOMPARE(request->slave ? int(*request->slave) : -1, slave);
    }

    void everyKindOpensByItsNameOnceBuiltAndTheHelpNamesEachOnce()
    {
        QStringList names;
        for (const XWindowKindInfo& info : WindowKinds()) {
            const QString name = QString::fromLatin1(info.commandLineName);
            names << name;
            QString why;
            const bool built = IsKindBuilt(info.kind);
            // An unbuilt kind must be refused by its bare name, with a "not built yet" message
            // naming it.
            if (!built) {
                QVERIFY(!ParseOpenRequest(name, &why));
                QCOMPARE(why, QStringLiteral("the %1 window is not built yet").arg(name));
            }
            const QStringList registered = RegisterEveryKind();
            // With every kind registered, the name followed by ":7" must parse to this kind and
            // slave 7.
            const auto request = ParseOpenRequest(name + QStringLiteral(":7"), &why);
            for (const QString& view : registered)
                UnregisterViewClass(view);
            QVERIFY2(request, qPrintable(why));
            QCOMPARE(int(request->kind), int(info.kind));
            QCOMPARE(request->slave, std::optional<std::uint8_t>(7));
        }
        // Command-line names must be unique. OpenKindNames lists them joined by ", " in the
        // table's order.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        QCOMPARE(OpenKindNames().split(QStringLiteral(", ")), names);
    }

private:
    // Makes every kind buildable; returns the view classes it registered.
    static QStringList RegisterEveryKind()
    {
        // Only each kind's base view is registered. Classes already registered are skipped, so the
        // caller never unregisters a class it did not add.
        QStringList added;
        for (const XWindowKindInfo& info : WindowKinds()) {
            const QString name = QString::fromLatin1(info.baseView);
            if (IsViewClassRegistered(name))
                continue;
            RegisterViewClass(name, [name] { return new CNamedView(name); });
            added << name;
        }
        return added;
    }
};

QTEST_MAIN(WindowTablesTest)
#include "window_tables_test.moc"
