// The dialog against a simulated drive on its virtual COM port: a status
// request composed by hand gets the drive's answer, byte for byte, in the grid.
#include "DialogDriver.h"

#include "link/Frame.h"
#include "sim/SimLine.h"
#include "support/PtyLine.h"

#include <QtTest>

using namespace tavo;
using namespace tavo::test;

namespace {

constexpr unsigned kCom = 31;

bool EndsWithTail(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() >= 4 && bytes[bytes.size() - 2] == kFrameEscape && bytes.back() == kFrameTail;
}

} // namespace

class SimExchangeTest : public QObject {
    Q_OBJECT
private slots:
    void status_request_to_a_simulated_drive();
};

void SimExchangeTest::status_request_to_a_simulated_drive()
{
    UsePrivatePortsDir();
    sim::CSimLine line{sim::SimLineConfig{kCom}};
    QVERIFY(line.AddDrive(1, 1) != nullptr);
    std::string error;
    QVERIFY2(line.Start(&error), error.c_str());

    CDialogDriver d;
    QVERIFY(d.Exposed());
    d.Type("editCommPort", QString::number(kCom));
    QCOMPARE(d.Click("btnConnect"), QStringList());
    QVERIFY(d.Dlg().IsConnected());

    d.Click("btnHeader");
    d.Type("editSlave", QStringLiteral("1"));
    d.Click("btnSlaveNo");
    d.Type("editData", QStringLiteral("0x40")); // axis status
    d.Click("btn1Byte");
    d.Click("btnCrc");
    d.Click("btnTail");
    QCOMPARE(d.Click("btnSend"), QStringList());

    QTRY_COMPARE(line.Counts().answers, 1u);
    QCOMPARE(line.Counts().crcErrors, 0u);
    // The read 100 ms after the send normally finds the answer; if the drive
    // was slower, REFRESH picks it up as a user would.
    auto* timer = d.Dlg().findChild<QTimer*>(QStringLiteral("refreshTimer"));
    QVERIFY(timer);
    QTRY_VERIFY(!timer->isActive());
    QTRY_VERIFY(EndsWithTail(d.Dlg().Received()) || (d.Click("btnRefresh"), EndsWithTail(d.Dlg().Received())));

    const std::vector<std::uint8_t> received = d.Dlg().Received();
    for (std::size_t i = 0; i < received.size(); ++i)
        QCOMPARE(d.Cell(static_cast<int>(i / 10), static_cast<int>(i % 10)), QString::asprintf("0x%02X", received[i]));

    // The grid shows the drive's own answer: a sound frame carrying the axis
    // status the drive holds.
    QCOMPARE(received[0], kFrameEscape);
    QCOMPARE(received[1], kFrameHeader);
    const std::vector<std::uint8_t> body = UnstuffFrame(received);
    std::uint8_t data[4] = {};
    const BodyCheckResult check = CheckResponseBody(body.data(), body.size(), 1, 0x40, true, data, sizeof data);
    QVERIFY(check.check == BodyCheck::Ok);
    QCOMPARE(check.status, std::uint8_t{0});
    std::uint32_t axis = 0;
    QVERIFY(line.WithDrive(1, [&axis](sim::CSimDrive& drive) { axis = drive.AxisStatus(); }));
    QCOMPARE(static_cast<std::uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24), axis);

    d.Click("btnConnect");
    line.Stop();
}

QTEST_MAIN(SimExchangeTest)
#include "sim_exchange_test.moc"
