// The dialog over network lines: its port field takes a gateway's line name;
// a status request through socat (raw TCP) and through ser2net (RFC 2217,
// which also sets the chosen baud rate on the device) gets the drive's answer;
// a gateway that refuses is named in the message.
#include "DialogDriver.h"

#include "link/Frame.h"
#include "sim/SimLine.h"
#include "support/Gateway.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"

#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace tavo;
using namespace tavo::test;

namespace {

// True once the buffer holds at least four bytes and ends with the escape byte followed by the
// tail byte, so a shorter or half-arrived answer counts as incomplete and the wait below keeps
// polling.
bool EndsWithTail(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() >= 4 && bytes[bytes.size() - 2] == kFrameEscape && bytes.back() == kFrameTail;
}

// Returns the output speed the device's termios settings hold, as a termios constant such as
// B57600, or 0 when the open or tcgetattr fails; rows whose expected speed is 0 never call it.
speed_t DeviceSpeed(const std::string& device)
{
    // O_NONBLOCK keeps the open from waiting on the line, and O_NOCTTY keeps the device from
    // becoming the test's controlling terminal.
    const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    const bool ok = fd >= 0 && ::tcgetattr(fd, &t) == 0;
    if (fd >= 0)
        ::close(fd);
    // t is read only when tcgetattr succeeded; otherwise the zeroed struct is never consulted.
    return ok ? cfgetospeed(&t) : 0;
}

} // namespace

class NetLineTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void status_request_through_a_gateway_data();
    void status_request_through_a_gateway();
    void a_refusing_gateway_is_named();
};

// QtTest runs this once before the first test function, so both calls apply to every data row and
// to the refusal test.
void NetLineTest::initTestCase()
{
    ExitUnlessGatewaysInstalled();
    UsePrivatePortsDir();
}

// The kind travels as an int and is cast back to the enum in the test. The two ser2net rows use
// different baud rates, so a device speed that merely stayed at a default cannot pass both.
void NetLineTest::status_request_through_a_gateway_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<unsigned>("deviceSpeed"); // 0: the gateway leaves the device as it is
    QTest::newRow("socat raw TCP") << int(CGateway::Kind::SocatRaw) << QStringLiteral("115200") << 0u;
    QTest::newRow("ser2net RFC 2217, 57600")
        << int(CGateway::Kind::Ser2netRfc2217) << QStringLiteral("57600") << unsigned(B57600);
    QTest::newRow("ser2net RFC 2217, 19200")
        << int(CGateway::Kind::Ser2netRfc2217) << QStringLiteral("19200") << unsigned(B19200);
}

// A simulated line with one drive is started, a gateway is put in front of its device, and the
// dialog connects to the gateway's line name. The request is then composed by the dialog's buttons
// and sent, and the answer is checked against the drive's own state before disconnecting.
void NetLineTest::status_request_through_a_gateway()
{
    QFETCH(int, kind);
    QFETCH(QString, baud);
    QFETCH(unsigned, deviceSpeed);
    // Declared before the gateway, so it is destroyed after it, and the gateway never outlives its
    // directory.
    CTempDir dir;
    sim::CSimLine line{sim::SimLineConfig{}};
    QVERIFY(line.AddDrive(1, 1) != nullptr);
    std::string error;
    QVERIFY2(line.Start(&error), error.c_str());
    CGateway gateway(static_cast<CGateway::Kind>(kind), line.DevicePath(), dir);
    QVERIFY(gateway.Running());

    CDialogDriver d;
    QVERIFY(d.Exposed());
    d.Type("editCommPort", QString::fromStdString(gateway.LineName()));
    QCOMPARE(d.Widget<QLineEdit>("editCommPort")->text(), QString::fromStdString(gateway.LineName()));
    d.Widget<QComboBox>("comboBaudrate")->setCurrentText(baud);
    // Click returns the texts of the message boxes the click raised; an empty list means the
    // connect showed no error.
    QCOMPARE(d.Click("btnConnect"), QStringList());
    QVERIFY(d.Dlg().IsConnected());
    if (deviceSpeed != 0)
        QCOMPARE(unsigned(DeviceSpeed(line.DevicePath())), deviceSpeed);

    // The buttons are pressed in the order header, slave number, one data byte, CRC and tail.
    d.Click("btnHeader");
    d.Type("editSlave", QStringLiteral("1"));
    d.Click("btnSlaveNo");
    d.Type("editData", QStringLiteral("0x40")); // axis status
    d.Click("btn1Byte");
    d.Click("btnCrc");
    d.Click("btnTail");
    QCOMPARE(d.Click("btnSend"), QStringList());
    // QTRY_COMPARE keeps the event loop running until the simulator has sent exactly one answer,
    // or fails at the timeout.
    QTRY_COMPARE(line.Counts().answers, 1u);
    // The answer may take longer over the gateway than the read after the
    // send waits: REFRESH picks it up as a user would.
    auto* timer = d.Dlg().findChild<QTimer*>(QStringLiteral("refreshTimer"));
    QVERIFY(timer);
    QTRY_VERIFY(!timer->isActive());
    // The comma operator clicks REFRESH and then re-tests only when the tail is still missing;
    // QTRY_VERIFY repeats the whole expression, so REFRESH may be clicked several times before the
    // answer is complete.
    QTRY_VERIFY(EndsWithTail(d.Dlg().Received()) || (d.Click("btnRefresh"), EndsWithTail(d.Dlg().Received())));

    const std::vector<std::uint8_t> body = UnstuffFrame(d.Dlg().Received());
    std::uint8_t data[4] = {};
    // Expects slave 1 and command 0x40, and copies up to the four bytes of data into data.
    const BodyCheckResult check = CheckResponseBody(body.data(), body.size(), 1, 0x40, true, data, sizeof data);
    QVERIFY(check.check == BodyCheck::Ok);
    std::uint32_t axis = 0;
    QVERIFY(line.WithDrive(1, [&axis](sim::CSimDrive& drive) { axis = drive.AxisStatus(); }));
    // The data bytes are joined low byte first: 0x01, 0x02, 0x00, 0x00 gives 0x00000201. This must
    // equal the status read from the simulated drive itself.
    QCOMPARE(static_cast<std::uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24), axis);

    // A second click on CONNECT disconnects.
    d.Click("btnConnect");
    QVERIFY(!d.Dlg().IsConnected());
}

void NetLineTest::a_refusing_gateway_is_named()
{
    // The test relies on nothing listening on that port, so the gateway's connect is refused.
    const QString name = QStringLiteral("tcp://127.0.0.1:%1").arg(FreeTcpPort());
    CDialogDriver d;
    QVERIFY(d.Exposed());
    d.Type("editCommPort", name);
    const QStringList boxes = d.Click("btnConnect");
    // Exactly one box, opening with the fixed heading and naming the address that refused.
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.front().startsWith(QStringLiteral("connection failed.\n")), qPrintable(boxes.front()));
    QVERIFY2(boxes.front().contains(name + QStringLiteral(" refused the connection")), qPrintable(boxes.front()));
    QVERIFY(!d.Dlg().IsConnected());
}

QTEST_MAIN(NetLineTest)
#include "netline_test.moc"
