// The connect dialog with a network line: typed, connected through a real
// gateway (socat before the simulator), remembered and offered again.
#include "app/shell/ConfigFolder.h"
#include "app/shell/DlgConnect.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "platform/Profile.h"
#include "sim/SimLine.h"
#include "support/Gateway.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace tavo;

class NetLineTest : public QObject {
    Q_OBJECT

private slots:
    // Exit status 77 is what automake-style test harnesses read as a skip, so a machine without
    // socat reports this test as skipped rather than failed.
    void initTestCase()
    {
        if (test::FindTool("socat").empty()) {
            std::fprintf(stderr, "skipped: socat is not installed (scripts/install-deps)\n");
            std::exit(77);
        }
        test::UsePrivatePortsDir();
        // Checked once here, so a failure to load the definition tables shows as a setup failure
        // instead of surfacing inside the connect test.
        QVERIFY(CCommMaster::GetInstance().LoadDefinitionTables());
    }

    void aTypedLineConnectsAndIsOfferedAgain()
    {
        test::CTempDir config;
        // Pointing the config folder at a temporary directory keeps the remembered NetLine keys
        // read at the end out of any real settings; it is pointed back at the end of the test.
        SetConfigFolder(config.Path());
        sim::CSimLine line(sim::SimLineConfig{});
        // Slave 2 is the drive that the connected port must report later through GetDrive(2).
        QVERIFY(line.AddDrive(2, 1) != nullptr);
        std::string error;
        QVERIFY2(line.Start(&error), error.c_str());
        // The SocatRaw kind is what makes the remembered entry's tooltip say "raw TCP" in the
        // second dialog.
        test::CGateway gateway(test::CGateway::Kind::SocatRaw, line.DevicePath(), config);
        QVERIFY(gateway.Running());
        const QString name = QString::fromStdString(gateway.LineName());

        {
            CDlgConnect dlg;
            auto* ports = dlg.findChild<QComboBox*>(QStringLiteral("comboPort"));
            QVERIFY(ports->isEditable());
            // The name is typed with spaces around it, so the exact comparisons of the port's line
            // name and the saved keys below only pass if the dialog trims the text before
            // connecting and saving.
            ports->setEditText(QStringLiteral("  ") + name + QStringLiteral(" "));
            QVERIFY(dlg.findChild<QPushButton*>(QStringLiteral("btnConnect"))->isEnabled());
            // A port that comes while the line is typed changes the list, not the text.
            test::CPtyLine extra(44);
            dlg.RefreshPorts();
            QVERIFY(ports->findText(QStringLiteral("COM44")) >= 0);
            QCOMPARE(ports->currentText().trimmed(), name);
            // The first dialog goes out of scope after this, so the second dialog below can only
            // know the line from what was saved.
            dlg.OnConnect();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        CCommMaster& master = CCommMaster::GetInstance();
        // The network line is the only port this test opens, so it is expected at index 0.
        CCommPort* port = master.GetPortAt(0);
        QVERIFY(port && port->IsNetworkLine());
        QCOMPARE(QString::fromStdString(port->GetLineName()), name);
        QVERIFY(port->GetDrive(2) != nullptr);
        master.Disconnect(port->GetPortNo());

        const std::string ini = CDlgConnect::SettingsPath().toStdString();
        // With one line typed, NetLine and the NetLines list both hold just that name.
        QCOMPARE(QString::fromStdString(ReadProfileString(ini, "COMM", "NetLine", "")), name);
        QCOMPARE(QString::fromStdString(ReadProfileString(ini, "COMM", "NetLines", "")), name);

        // Offered and chosen again, with a tooltip that says what kind of gateway it is.
        CDlgConnect again;
        auto* ports = again.findChild<QComboBox*>(QStringLiteral("comboPort"));
        const int index = ports->findText(name);
        QVERIFY(index >= 0);
        // The remembered line is not only listed but already selected when the dialog opens.
        QCOMPARE(ports->currentIndex(), index);
        QVERIFY(ports->itemData(index, Qt::ToolTipRole).toString().contains(QStringLiteral("raw TCP")));
        SetConfigFolder({});
    }
};

QTEST_MAIN(NetLineTest)
#include "shell_netline_test.moc"
