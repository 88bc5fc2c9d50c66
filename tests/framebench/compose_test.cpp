// Composing a frame by hand: parts, numbers, CRC, the tool's stuffing, and
// what the dialog refuses.
#include "DialogDriver.h"

#include "link/Frame.h"

#include <QtTest>

using namespace tavo;
using namespace tavo::test;

namespace {

// Runs a composing script on the dialog and returns every message shown.
//   H header, T tail, C CRC, X clear, S:<text> slave number,
//   1:<text> / 2:<text> / 4:<text> data in 1, 2 or 4 bytes.
QStringList RunScript(CDialogDriver& d, const QString& script)
{
    QStringList messages;
    // Steps are split on spaces, so an argument cannot contain one. mid(2) takes the text after a
    // two-character prefix such as "1:", and "1:" alone gives an empty argument.
    for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString arg = step.mid(2);
        if (step == QLatin1String("H")) {
            messages += d.Click("btnHeader");
        } else if (step == QLatin1String("T")) {
            messages += d.Click("btnTail");
        } else if (step == QLatin1String("C")) {
            messages += d.Click("btnCrc");
        } else if (step == QLatin1String("X")) {
            messages += d.Click("btnClear");
        } else if (step.startsWith(QLatin1String("S:"))) {
            d.Type("editSlave", arg);
            messages += d.Click("btnSlaveNo");
        } else if (step.startsWith(QLatin1String("1:"))) {
            d.Type("editData", arg);
            messages += d.Click("btn1Byte");
        } else if (step.startsWith(QLatin1String("2:"))) {
            d.Type("editData", arg);
            messages += d.Click("btn2Bytes");
        } else if (step.startsWith(QLatin1String("4:"))) {
            d.Type("editData", arg);
            messages += d.Click("btn4Bytes");
        } else {
            // An unknown step is recorded as a message so the comparison fails and shows the step.
            messages << QStringLiteral("bad step %1").arg(step);
        }
    }
    return messages;
}

// Builds the expected send view from the image, one "[0xNN] " per byte with a trailing space. For
// {0xAA, 0xCC} it gives "[0xAA] [0xCC] ".
QString SendViewOf(const std::vector<std::uint8_t>& image)
{
    QString text;
    for (std::uint8_t b : image)
        text += QString::asprintf("[0x%02X] ", b);
    return text;
}

// These are the dialog's refusal texts; the rows below expect them by value.
const QString kBigger = QStringLiteral("The number inserted is bigger than expected.");
const QString kFailed = QStringLiteral("Failed to convert.");
const QString kNoData = QStringLiteral("There is NO data to insert.");
const QString kNoCrc = QStringLiteral("No data to calculate the CRC.");

} // namespace

class ComposeTest : public QObject {
    Q_OBJECT
private slots:
    void composes_data();
    void composes();
    void request_frames_match_the_link_data();
    void request_frames_match_the_link();
    void full_frame_refuses_appends();
    void focus_returns_to_the_data_edit();
};

void ComposeTest::composes_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("composed");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QStringList>("messages");

    // Header AA CC, slave 01, data 40, two CRC bytes, then tail AA EE. No 0xAA is followed by
    // anything but 0xCC or 0xEE, so the image equals the composed frame.
    QTest::newRow("status request") << "H S:1 1:0x40 C T" << "AA CC 01 40 01 D0 AA EE"
                                    << "AA CC 01 40 01 D0 AA EE" << QStringList();
    // The rows show the image rule: a 0xAA is doubled unless the next composed byte is 0xCC or
    // 0xEE, and a final 0xAA is doubled. Here 4:170 gives AA 00 00 00, so that AA is doubled.
    QTest::newRow("0xAA before 0x00 doubled")
        << "H S:2 1:0x12 1:3 4:170 C T" << "AA CC 02 12 03 AA 00 00 00 5E 6A AA EE"
        << "AA CC 02 12 03 AA AA 00 00 00 5E 6A AA EE" << QStringList();
    QTest::newRow("0xAA before 0xCC single") << "1:0xAA 1:0xCC" << "AA CC" << "AA CC" << QStringList();
    QTest::newRow("0xAA before 0xEE single") << "1:7 1:0xAA 1:0xEE" << "07 AA EE" << "07 AA EE" << QStringList();
    QTest::newRow("trailing 0xAA doubled") << "H 1:0xAA" << "AA CC AA" << "AA CC AA AA" << QStringList();
    QTest::newRow("0xAA pair doubled twice") << "1:170 1:170" << "AA AA" << "AA AA AA AA" << QStringList();
    // Composed AA AA EE: the first AA is followed by AA and is doubled; the second is followed by
    // EE and stays single, giving AA AA AA EE.
    QTest::newRow("CRC high byte 0xAA before the tail")
        << "H S:4 1:0x26 C T" << "AA CC 04 26 82 AA AA EE" << "AA CC 04 26 82 AA AA AA EE" << QStringList();

    // One byte takes -128 through 255, and negatives are stored in two's complement: -1 is FF and
    // -128 is 80.
    QTest::newRow("1 byte -1") << "1:-1" << "FF" << "FF" << QStringList();
    QTest::newRow("1 byte range ends") << "1:-128 1:255 1:0xff" << "80 FF FF" << "80 FF FF" << QStringList();
    // Multi-byte values go in least significant byte first: 0x1234 becomes 34 12.
    QTest::newRow("2 bytes 0x1234") << "2:0x1234" << "34 12" << "34 12" << QStringList();
    QTest::newRow("2 bytes range ends") << "2:-32768 2:65535" << "00 80 FF FF" << "00 80 FF FF" << QStringList();
    QTest::newRow("4 bytes -2") << "4:-2" << "FE FF FF FF" << "FE FF FF FF" << QStringList();
    QTest::newRow("4 bytes hex and unsigned decimal")
        << "4:0X12345678 4:4294967295" << "78 56 34 12 FF FF FF FF" << "78 56 34 12 FF FF FF FF" << QStringList();
    // Unlike data, the slave number is never refused for size: 258 is 0x102 and keeps 02.
    QTest::newRow("slave number keeps its low byte") << "S:258 S:0" << "02 00" << "02 00" << QStringList();

    // The CRC covers the bytes after the first two, whatever they are. With only a header it
    // covers nothing and gives FF FF.
    QTest::newRow("CRC of nothing after two bytes") << "H C" << "AA CC FF FF" << "AA CC FF FF" << QStringList();
    QTest::newRow("first two bytes skipped, whatever they are")
        << "S:1 1:0x40 C" << "01 40 FF FF" << "01 40 FF FF" << QStringList();
    QTest::newRow("clear starts over") << "H S:1 1:5 X H" << "AA CC" << "AA CC" << QStringList();

    // Refusals leave the frame as it was.
    QTest::newRow("1 byte 256") << "H 1:256" << "AA CC" << "AA CC" << QStringList{kBigger};
    QTest::newRow("1 byte -129") << "H 1:-129" << "AA CC" << "AA CC" << QStringList{kBigger};
    QTest::newRow("1 byte 12a") << "H 1:12a" << "AA CC" << "AA CC" << QStringList{kFailed};
    QTest::newRow("1 byte 0x1g") << "H 1:0x1g" << "AA CC" << "AA CC" << QStringList{kFailed};
    // A prefix with no digits fails conversion and adds nothing, so the frame stays empty.
    QTest::newRow("prefix without digits") << "1:0x 1:- 1:+" << "" << "" << QStringList{kFailed, kFailed, kFailed};
    QTest::newRow("empty data") << "H 1: 2: 4:" << "AA CC" << "AA CC" << QStringList{kNoData, kNoData, kNoData};
    QTest::newRow("2 bytes out of range")
        << "2:65536 2:-32769 2:0x10000" << "" << "" << QStringList{kBigger, kBigger, kBigger};
    // Four bytes take the signed and unsigned 32-bit ranges. Even a number too long for 64 bits is
    // reported as bigger, not as a failed conversion.
    QTest::newRow("4 bytes beyond 32 bits")
        << "4:0x100000000 4:4294967296 4:-2147483649 4:99999999999999999999"
        << "" << "" << QStringList{kBigger, kBigger, kBigger, kBigger};
    QTest::newRow("empty slave") << "H S:" << "AA CC" << "AA CC" << QStringList{kNoData};
    // With fewer than two bytes there is no CRC range, and the request is refused.
    QTest::newRow("CRC of an empty frame") << "C" << "" << "" << QStringList{kNoCrc};
    QTest::newRow("CRC of one byte") << "1:1 C" << "01" << "01" << QStringList{kNoCrc};
}

// Each row uses a fresh dialog and checks, in order, the messages, the composed bytes, the image,
// and the send view drawn from the image.
void ComposeTest::composes()
{
    QFETCH(QString, script);
    QFETCH(QString, composed);
    QFETCH(QString, image);
    QFETCH(QStringList, messages);

    CDialogDriver d;
    QVERIFY(d.Exposed());
    QCOMPARE(RunScript(d, script), messages);
    QCOMPARE(HexList(d.Dlg().ComposedFrame()), composed);
    QCOMPARE(HexList(d.Dlg().SendImage()), image);
    QCOMPARE(d.SendView(), SendViewOf(BytesOf(image)));
}

void ComposeTest::request_frames_match_the_link_data()
{
    QTest::addColumn<int>("slave");
    QTest::addColumn<int>("frameType");
    QTest::addColumn<QString>("data");

    QTest::newRow("no data") << 0 << 0x51 << "";
    QTest::newRow("0xAA in the data") << 2 << 0x12 << "03 AA 00 00 00";
    QTest::newRow("0xAA CRC byte") << 4 << 0x26 << "";
    QTest::newRow("0xAA then 0xCC in the data") << 1 << 0x30 << "AA CC 01 02";
}

// A frame composed of its parts is the frame the master would send, as long
// as no data byte 0xAA stands before 0xCC or 0xEE (the tool takes such a pair
// for a marker).
void ComposeTest::request_frames_match_the_link()
{
    QFETCH(int, slave);
    QFETCH(int, frameType);
    QFETCH(QString, data);

    // The frame type and each data byte are typed as decimal one-byte parts. For example, 0xAA
    // becomes "1:170".
    QString script = QStringLiteral("H S:%1 1:%2").arg(slave).arg(frameType);
    const std::vector<std::uint8_t> bytes = BytesOf(data);
    for (std::uint8_t b : bytes)
        script += QStringLiteral(" 1:%1").arg(b);
    script += QLatin1String(" C T");

    CDialogDriver d;
    QVERIFY(d.Exposed());
    QCOMPARE(RunScript(d, script), QStringList());
    const auto frame = BuildRequestFrame(static_cast<std::uint8_t>(slave), static_cast<std::uint8_t>(frameType),
                                         bytes.data(), bytes.size());
    // Tokens in the hex list are exactly two characters, so this text match only finds 0xAA
    // directly followed by 0xCC or 0xEE.
    const bool markerPair = data.contains(QLatin1String("AA CC")) || data.contains(QLatin1String("AA EE"));
    if (markerPair) {
        // The master doubles the 0xAA; the tool's image is one byte shorter.
        QCOMPARE(d.Dlg().SendImage().size() + 1, frame.size());
    } else {
        QCOMPARE(HexList(d.Dlg().SendImage()), HexList(frame));
    }
}

void ComposeTest::full_frame_refuses_appends()
{
    CDialogDriver d;
    QVERIFY(d.Exposed());
    // Each click adds four 0xAA bytes, so 64 clicks reach exactly 256 bytes, the limit.
    d.Type("editData", QStringLiteral("0xAAAAAAAA"));
    QStringList messages;
    for (int i = 0; i < 64; ++i)
        messages += d.Click("btn4Bytes");
    QCOMPARE(messages, QStringList());
    QCOMPARE(d.Dlg().ComposedFrame().size(), std::size_t{256});
    // Every byte doubled: the largest image there is.
    QCOMPARE(d.Dlg().SendImage(), std::vector<std::uint8_t>(512, 0xAA));

    // Any part that would push the frame past 256 bytes is refused with this text, and the frame
    // is left unchanged.
    const QString full = QStringLiteral("The frame is full: it holds no more than 256 bytes.");
    d.Type("editData", QStringLiteral("1"));
    QCOMPARE(d.Click("btn1Byte"), QStringList{full});
    QCOMPARE(d.Click("btnHeader"), QStringList{full});
    QCOMPARE(d.Click("btnCrc"), QStringList{full});
    d.Type("editSlave", QStringLiteral("1"));
    QCOMPARE(d.Click("btnSlaveNo"), QStringList{full});
    QCOMPARE(d.Dlg().ComposedFrame(), std::vector<std::uint8_t>(256, 0xAA));

    // One byte short of full: a 2-byte part does not fit, a 1-byte part does.
    QCOMPARE(d.Click("btnClear"), QStringList());
    d.Type("editData", QStringLiteral("0"));
    // Each of these 255 clicks adds one byte, so none should meet the full message; their return
    // values are ignored.
    for (int i = 0; i < 255; ++i)
        d.Click("btn1Byte");
    QCOMPARE(d.Click("btnTail"), QStringList{full});
    QCOMPARE(d.Dlg().ComposedFrame().size(), std::size_t{255});
    QCOMPARE(d.Click("btn1Byte"), QStringList());
    QCOMPARE(d.Dlg().ComposedFrame().size(), std::size_t{256});
}

void ComposeTest::focus_returns_to_the_data_edit()
{
    CDialogDriver d;
    // Focus checks need the window to be active, not just exposed.
    QVERIFY(QTest::qWaitForWindowActive(&d.Dlg()));
    auto* data = d.Widget<QLineEdit>("editData");
    auto* slave = d.Widget<QLineEdit>("editSlave");

    // The window's focus widget is the one that has the focus whenever the
    // window is active (a message box takes the activation away for a while).
    d.Click("btnHeader");
    // After a part is added, the data edit gets the focus back.
    QCOMPARE(d.Dlg().focusWidget(), data);

    // An empty slave edit takes the focus itself, so the user can type there.
    slave->clear();
    QCOMPARE(d.Click("btnSlaveNo"), QStringList{kNoData});
    QCOMPARE(d.Dlg().focusWidget(), slave);
    d.Type("editSlave", QStringLiteral("3"));
    d.Click("btnSlaveNo");
    QCOMPARE(d.Dlg().focusWidget(), data);
}

QTEST_MAIN(ComposeTest)
#include "compose_test.moc"
