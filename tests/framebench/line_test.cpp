// The dialog on a real pseudo-terminal: connecting, sending what was composed,
// reading back what arrives, and the value read-outs of the received bytes.
#include "DialogDriver.h"

#include "link/Frame.h"
#include "platform/ComPorts.h"
#include "platform/SerialLine.h"
#include "support/PtyLine.h"

#include <QtTest>

#include <memory>

using namespace tavo;
using namespace tavo::test;

namespace {

const QString kStatusRequest = QStringLiteral("AA CC 01 40 01 D0 AA EE");

void ComposeStatusRequest(CDialogDriver& d)
{
    d.Click("btnHeader");
    d.Type("editSlave", QStringLiteral("1"));
    d.Click("btnSlaveNo");
    d.Type("editData", QStringLiteral("0x40"));
    d.Click("btn1Byte");
    d.Click("btnCrc");
    d.Click("btnTail");
}

QStringList Connect(CDialogDriver& d, unsigned com, const QString& baud = QStringLiteral("115200"))
{
    d.Type("editCommPort", QString::number(com));
    auto* combo = d.Widget<QComboBox>("comboBaudrate");
    combo->setCurrentText(baud);
    return d.Click("btnConnect");
}

QString CellText(std::uint8_t b)
{
    return QString::asprintf("0x%02X", b);
}

} // namespace

class LineTest : public QObject {
    Q_OBJECT
private slots:
    void starts_with_115200_and_send_disabled();
    void connect_failures_data();
    void connect_failures();
    void a_line_held_by_another_open_is_named_busy();
    void connect_and_disconnect();
    void send_without_connection();
    void exchange_with_a_drive();
    void answer_arrives_by_the_timer();
    void refresh_accumulates_until_the_next_send();
    void reception_stops_at_the_buffer_end();
    void values_across_the_row_boundary_data();
    void values_across_the_row_boundary();
    void values_at_the_end_of_the_grid();
    void write_to_a_lost_line();
};

void LineTest::starts_with_115200_and_send_disabled()
{
    CDialogDriver d;
    QVERIFY(d.Exposed());
    auto* combo = d.Widget<QComboBox>("comboBaudrate");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, (QStringList{"9600", "19200", "38400", "57600", "115200", "230400", "460800", "921600"}));
    QCOMPARE(combo->currentIndex(), 4);
    QVERIFY(!d.Widget<QPushButton>("btnSend")->isEnabled());
    QCOMPARE(d.Widget<QTableWidget>("gridRecv")->columnCount(), 10);
    QVERIFY(d.Widget<QTableWidget>("gridRecv")->rowCount() >= 9);
}

void LineTest::connect_failures_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("nothing registered") << "200";
    QTest::newRow("empty") << "";
    QTest::newRow("zero") << "0";
    // 257 would become COM1 if it were cut to a byte; COM1 is registered below.
    QTest::newRow("beyond one byte") << "257";
}

void LineTest::connect_failures()
{
    QFETCH(QString, port);
    CPtyLine com1(1);
    CDialogDriver d;
    QVERIFY(d.Exposed());
    d.Click("btnHeader");
    d.Type("editCommPort", port);
    QCOMPARE(d.Click("btnConnect"), QStringList{QStringLiteral("connection failed.")});
    QVERIFY(!d.Dlg().IsConnected());
    QCOMPARE(d.Widget<QPushButton>("btnConnect")->text(), QStringLiteral("CONNECT"));
    // A failed connect keeps the composed frame.
    QCOMPARE(HexList(d.Dlg().ComposedFrame()), QStringLiteral("AA CC"));
    QCOMPARE(d.SendView(), QStringLiteral("[0xAA] [0xCC] "));
}

void LineTest::a_line_held_by_another_open_is_named_busy()
{
    CPtyLine line(12);
    const std::string device = *tavo::ResolveComPort(12);
    tavo::CSerialLine holder;
    QVERIFY(holder.Open(device, 115200, 8, 0, 0));
    CDialogDriver d;
    QVERIFY(d.Exposed());
    d.Type("editCommPort", QStringLiteral("12"));
    QCOMPARE(d.Click("btnConnect"),
             QStringList{QStringLiteral("connection failed.\n%1 is in use by another program: close that program, "
                                        "then connect again.")
                             .arg(QString::fromStdString(device))});
    QVERIFY(!d.Dlg().IsConnected());
    // Free again, the same port opens.
    holder.Close();
    QVERIFY(d.Click("btnConnect").isEmpty());
    QVERIFY(d.Dlg().IsConnected());
}

void LineTest::connect_and_disconnect()
{
    CPtyLine line(11);
    CDialogDriver d;
    QVERIFY(d.Exposed());
    auto* connect = d.Widget<QPushButton>("btnConnect");
    auto* send = d.Widget<QPushButton>("btnSend");

    d.Click("btnHeader");
    QVERIFY(!send->isEnabled());
    QCOMPARE(Connect(d, 11), QStringList());
    QVERIFY(d.Dlg().IsConnected());
    QCOMPARE(connect->text(), QStringLiteral("Disconnect"));
    // A successful connect starts a new frame.
    QCOMPARE(HexList(d.Dlg().ComposedFrame()), QString());
    QCOMPARE(d.SendView(), QString());
    QVERIFY(!send->isEnabled());

    d.Click("btnHeader");
    QVERIFY(send->isEnabled());
    QCOMPARE(d.Click("btnClear"), QStringList());
    QVERIFY(!send->isEnabled());
    d.Click("btnHeader");

    QCOMPARE(d.Click("btnConnect"), QStringList());
    QVERIFY(!d.Dlg().IsConnected());
    QCOMPARE(connect->text(), QStringLiteral("Connect"));
    // The frame survives the disconnect and is shown again, but cannot be sent.
    QCOMPARE(d.SendView(), QStringLiteral("[0xAA] [0xCC] "));
    QVERIFY(!send->isEnabled());

    // The line is free again: a second connect at another rate works.
    QCOMPARE(Connect(d, 11, QStringLiteral("9600")), QStringList());
    QVERIFY(d.Dlg().IsConnected());
}

void LineTest::send_without_connection()
{
    CPtyLine line(12);
    CDialogDriver d;
    QVERIFY(d.Exposed());
    ComposeStatusRequest(d);
    QVERIFY(!d.Widget<QPushButton>("btnSend")->isEnabled());
    QCOMPARE(d.Click("btnSend"), QStringList());

    // The handler itself refuses too, whatever the button's state.
    QCOMPARE(AnswerMessageBoxes([&d] { d.Dlg().OnBnClickedSend(); }),
             QStringList{QStringLiteral("It's NOT connected yet.")});
    QVERIFY(!line.ReadFrame(200).has_value());
    QCOMPARE(HexList(d.Dlg().ComposedFrame()), kStatusRequest);
}

void LineTest::exchange_with_a_drive()
{
    CPtyLine line(13);
    CScriptedPeer drive(line);
    const std::uint8_t status[4] = {0x78, 0x56, 0x34, 0x12};
    const auto answer = BuildResponseFrame(1, 0x40, 0x00, status, sizeof status);
    drive.SetFallback([&answer](const std::vector<std::uint8_t>& body) {
        return body.size() >= 2 && body[0] == 1 && body[1] == 0x40 ? PeerReply(answer) : PeerReply();
    });

    CDialogDriver d;
    QVERIFY(d.Exposed());
    QCOMPARE(Connect(d, 13), QStringList());
    ComposeStatusRequest(d);
    QCOMPARE(d.Click("btnSend"), QStringList());

    QTRY_COMPARE(drive.RequestCount(), std::size_t{1});
    QCOMPARE(HexList(drive.Requests()[0]), QStringLiteral("01 40 01 D0"));
    // The timer reads what arrived 100 ms after the send; an answer that came
    // later is read by REFRESH, as a user would do.
    auto* timer = d.Dlg().findChild<QTimer*>(QStringLiteral("refreshTimer"));
    QVERIFY(timer);
    QTRY_VERIFY(!timer->isActive());
    if (d.Dlg().Received().size() < answer.size())
        QTRY_VERIFY((d.Click("btnRefresh"), d.Dlg().Received().size() >= answer.size()));

    QCOMPARE(HexList(d.Dlg().Received()), HexList(answer));
    for (std::size_t i = 0; i < answer.size(); ++i)
        QCOMPARE(d.Cell(static_cast<int>(i / 10), static_cast<int>(i % 10)), CellText(answer[i]));
    QCOMPARE(d.Cell(static_cast<int>(answer.size() / 10), static_cast<int>(answer.size() % 10)), QString());

    // The status word starts after header, slave, frame type and status byte.
    d.ClickCell(0, 5);
    QCOMPARE(d.Value("valueDword"), QString::number(0x12345678));
    QCOMPARE(d.Value("valueWord"), QString::number(0x5678));
    QCOMPARE(d.Value("valueByte"), QString::number(0x78));
    QCOMPARE(d.Value("valueChar"), QStringLiteral("120(x)"));
}

void LineTest::answer_arrives_by_the_timer()
{
    CPtyLine line(14);
    CDialogDriver d;
    QVERIFY(d.Exposed());
    QCOMPARE(Connect(d, 14), QStringList());

    // Bytes left from before: REFRESH shows them.
    line.Write({0x01, 0x02, 0x03});
    d.Click("btnRefresh");
    QCOMPARE(d.Cell(0, 2), QStringLiteral("0x03"));

    // The answer is already waiting on the line when the frame goes out, so
    // the read after the send finds it without anyone pressing REFRESH.
    line.Write({0x5A, 0xA5});
    ComposeStatusRequest(d);
    QCOMPARE(d.Click("btnSend"), QStringList());
    // Sending empties the grid and the buffer at once.
    QCOMPARE(d.Cell(0, 0), QString());
    QCOMPARE(d.Cell(0, 2), QString());
    QCOMPARE(d.Dlg().Received().size(), std::size_t{0});
    QTRY_COMPARE(d.Cell(0, 0), QStringLiteral("0x5A"));
    QCOMPARE(d.Cell(0, 1), QStringLiteral("0xA5"));
    QCOMPARE(d.Cell(0, 2), QString());

    // What went on the line is the send image, byte for byte.
    auto sent = line.ReadFrame(2000);
    QVERIFY(sent.has_value());
    QCOMPARE(HexList(*sent), kStatusRequest);
}

void LineTest::refresh_accumulates_until_the_next_send()
{
    CPtyLine line(15);
    CDialogDriver d;
    QVERIFY(d.Exposed());
    QCOMPARE(Connect(d, 15), QStringList());

    line.Write({0x10, 0x11, 0x12});
    d.Click("btnRefresh");
    QCOMPARE(d.Dlg().Received().size(), std::size_t{3});
    line.Write({0x13, 0x14});
    d.Click("btnRefresh");
    QCOMPARE(HexList(d.Dlg().Received()), QStringLiteral("10 11 12 13 14"));
    QCOMPARE(d.Cell(0, 4), QStringLiteral("0x14"));

    // Nothing new: the grid keeps what it shows.
    d.Click("btnRefresh");
    QCOMPARE(d.Cell(0, 4), QStringLiteral("0x14"));

    // A send with no answer leaves an empty grid behind.
    d.Click("btnHeader");
    d.Click("btnSend");
    auto* timer = d.Dlg().findChild<QTimer*>(QStringLiteral("refreshTimer"));
    QVERIFY(timer);
    QTRY_VERIFY(!timer->isActive());
    QCOMPARE(d.Cell(0, 0), QString());
    QCOMPARE(d.Dlg().Received().size(), std::size_t{0});
}

void LineTest::reception_stops_at_the_buffer_end()
{
    CPtyLine line(16);
    CDialogDriver d;
    QVERIFY(d.Exposed());
    QCOMPARE(Connect(d, 16), QStringList());

    std::vector<std::uint8_t> flood(300);
    for (std::size_t i = 0; i < flood.size(); ++i)
        flood[i] = static_cast<std::uint8_t>(i * 7);
    line.Write(flood);
    QTRY_VERIFY((d.Click("btnRefresh"), d.Dlg().Received().size() == 256));
    const std::vector<std::uint8_t> first(flood.begin(), flood.begin() + 256);
    QCOMPARE(d.Dlg().Received(), first);

    // The grid shows the first 89 bytes; its last cell stays empty.
    QCOMPARE(d.Cell(0, 0), CellText(flood[0]));
    QCOMPARE(d.Cell(8, 8), CellText(flood[88]));
    QCOMPARE(d.Cell(8, 9), QString());

    // A full buffer takes nothing more, however often it is refreshed.
    d.Click("btnRefresh");
    QCOMPARE(d.Dlg().Received(), first);
}

void LineTest::values_across_the_row_boundary_data()
{
    // Bytes at received positions 9, 10, 11 and 12.
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QStringList>("values"); // BYTE CHAR WORD SHORT DWORD LONG

    QTest::newRow("negative") << "FE FF 41 80"
                              << QStringList{"254", "-2", "65534", "-2", "2151809022", "-2143158274"};
    QTest::newRow("printable") << "41 42 43 44"
                               << QStringList{"65", "65(A)", "16961", "16961", "1145258561", "1145258561"};
    QTest::newRow("space is printable") << "20 00 00 00" << QStringList{"32", "32( )", "32", "32", "32", "32"};
    QTest::newRow("DEL is not") << "7F 00 00 00" << QStringList{"127", "127", "127", "127", "127", "127"};
    QTest::newRow("high bit word") << "00 80 00 00"
                                   << QStringList{"0", "0", "32768", "-32768", "32768", "32768"};
}

void LineTest::values_across_the_row_boundary()
{
    QFETCH(QString, bytes);
    QFETCH(QStringList, values);

    CPtyLine line(17);
    CDialogDriver d;
    QVERIFY(d.Exposed());
    QCOMPARE(Connect(d, 17), QStringList());

    std::vector<std::uint8_t> received(9, 0x00);
    for (std::uint8_t b : BytesOf(bytes))
        received.push_back(b);
    line.Write(received);
    QTRY_VERIFY((d.Click("btnRefresh"), d.Dlg().Received().size() == received.size()));

    d.ClickCell(0, 9);
    const QStringList shown{d.Value("valueByte"), d.Value("valueChar"), d.Value("valueWord"),
                            d.Value("valueShort"), d.Value("valueDword"), d.Value("valueLong")};
    QCOMPARE(shown, values);
}

void LineTest::values_at_the_end_of_the_grid()
{
    CPtyLine line(18);
    CDialogDriver d;
    QVERIFY(d.Exposed());
    QCOMPARE(Connect(d, 18), QStringList());

    std::vector<std::uint8_t> received(100, 0x11);
    received[87] = 0x01;
    received[88] = 0x02;
    line.Write(received);
    QTRY_VERIFY((d.Click("btnRefresh"), d.Dlg().Received().size() == received.size()));

    // Cell 89 is never written and the cells after it lie beyond the grid:
    // all read as 0.
    d.ClickCell(8, 7);
    QCOMPARE(d.Value("valueDword"), QString::number(0x0201));
    d.ClickCell(8, 9);
    QCOMPARE(d.Value("valueByte"), QStringLiteral("0"));
    QCOMPARE(d.Value("valueDword"), QStringLiteral("0"));
    QCOMPARE(d.Value("valueLong"), QStringLiteral("0"));
}

void LineTest::write_to_a_lost_line()
{
    auto line = std::make_unique<CPtyLine>(19);
    CDialogDriver d;
    QVERIFY(d.Exposed());
    QCOMPARE(Connect(d, 19), QStringList());
    ComposeStatusRequest(d);
    line->HangUp();

    QCOMPARE(d.Click("btnSend"), QStringList{QStringLiteral("WriteComm Error")});
    auto* timer = d.Dlg().findChild<QTimer*>(QStringLiteral("refreshTimer"));
    QVERIFY(timer);
    QVERIFY(!timer->isActive());
    // Still connected as far as the dialog knows; the user disconnects.
    QVERIFY(d.Dlg().IsConnected());
    QCOMPARE(d.Click("btnRefresh"), QStringList());
    QCOMPARE(d.Click("btnConnect"), QStringList());
    QVERIFY(!d.Dlg().IsConnected());
}

QTEST_MAIN(LineTest)
#include "line_test.moc"
