// The two tables the shell loops over: window kinds and model variants. A
// row that names an action, a button or a view that does not exist would
// silently open nothing; a model without a variant row would too.
#include "app/shell/ChildView.h"
#include "app/shell/MainFrame.h"
#include "app/shell/ViewBoardList.h"
#include "app/shell/ViewRegistry.h"
#include "app/shell/ViewVariants.h"
#include "app/shell/WindowKind.h"
#include "models/ModelCatalogue.h"
#include "support/PtyLine.h"

#include <QAction>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace tavo;

namespace {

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
        QVERIFY(!IsKindBuilt(WindowKind::Motion));
        RegisterVariantViews(WindowKind::Motion,
                             [](const XViewVariant& v) { return new CNamedView(ViewClassOf(WindowKind::Motion, v)); });
        QVERIFY(IsKindBuilt(WindowKind::Motion));
        for (const XViewVariant& row : ViewVariants()) {
            const QString name = ViewClassOf(WindowKind::Motion, row);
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
        CMainFrame frame;
        frame.StopStartupTimer();
        CViewBoardList boardList;
        for (const XWindowKindInfo& info : WindowKinds()) {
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
};

QTEST_MAIN(WindowTablesTest)
#include "window_tables_test.moc"
