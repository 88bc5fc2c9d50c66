/*
 * Runs the bench dialog. Buttons append the parts of a request frame to a CFrameComposer, and each
 * change re-renders its stuffed send image into m_sendImage and the send view. Send writes that
 * image to the open port, clears the receive buffer and starts a single-shot timer; when it
 * expires, the bytes that arrived are read and shown one per cell in the receive grid. Selecting a
 * cell decodes it and the three cells after it as 8-, 16- and 32-bit values.
 */
#include "framebench/FrameTestDlg.h"

#include "framebench/AboutDlg.h"
#include "framebench/AppIcon.h"
#include "framebench/FrameInput.h"
#include "framebench/FrameReadout.h"
#include "link/Frame.h"
#include "ui_FrameTestDlg.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableWidgetItem>

#include <algorithm>

namespace tavo {

namespace {

constexpr int kDefaultBaudIndex = 4; // 115200
// Column width in twips, 1440 to the inch; at 96 dpi it gives 570 * 96 / 1440 = 38 pixels.
constexpr int kColumnTwips = 570;

} // namespace

CFrameTestDlg::CFrameTestDlg(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::CFrameTestDlg>()), m_refreshTimer(this)
{
    ui->setupUi(this);

    // The system menu's About item lives in a Help menu here.
    auto* menuBar = new QMenuBar(this);
    QMenu* help = menuBar->addMenu(tr("&Help"));
    QAction* about = help->addAction(tr("&About Framebench..."));
    about->setObjectName(QStringLiteral("actionAbout"));
    connect(about, &QAction::triggered, this, &CFrameTestDlg::OnAbout);
    layout()->setMenuBar(menuBar);

    m_icon = FramebenchIcon();
    setWindowIcon(m_icon);

    // Number edits take digits only.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    // The port also takes a network gateway: tcp://HOST:PORT, rfc2217://HOST:PORT.
    ui->editCommPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*|(?i:tcp|rfc2217)://\\S*")), this));
    ui->editCommPort->setMaxLength(80);
    ui->editSlave->setValidator(digits);

    ui->comboBaudrate->setCurrentIndex(kDefaultBaudIndex);

    // The font's width of "0xWW" plus a margin wins when it is wider, so every "0x%02X" cell text
    // fits.
    const int columnWidth =
        std::max(kColumnTwips * logicalDpiX() / 1440,
                 ui->gridRecv->fontMetrics().horizontalAdvance(QStringLiteral("0xWW")) + 8);
    for (int c = 0; c < kGridColumns; ++c)
        ui->gridRecv->setColumnWidth(c, columnWidth);
    const int frame = 2 * ui->gridRecv->frameWidth();
    // Fixed to the columns plus both frame edges and the vertical scroll bar, so no horizontal
    // scroll bar is needed.
    ui->gridRecv->setFixedWidth(kGridColumns * columnWidth + frame +
                                ui->gridRecv->verticalScrollBar()->sizeHint().width());
    ui->gridRecv->setMinimumHeight(ui->gridRecv->rowCount() * ui->gridRecv->verticalHeader()->defaultSectionSize() + frame);
    // The marks sit over the columns where an answer's header and slave number fall.
    ui->labelHeaderMark->setFixedWidth(2 * columnWidth + frame / 2);
    ui->labelSlaveMark->setFixedWidth(columnWidth);

    m_refreshTimer.setObjectName(QStringLiteral("refreshTimer"));
    // Single-shot: each send arms one read kRefreshDelayMs later, and a new send restarts the
    // wait.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(kRefreshDelayMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CFrameTestDlg::OnTimer);

    connect(ui->btnConnect, &QPushButton::clicked, this, &CFrameTestDlg::OnBnClickedConnect);
    connect(ui->btnHeader, &QPushButton::clicked, this, &CFrameTestDlg::OnBnClickedHeader);
    connect(ui->btnSlaveNo, &QPushButton::clicked, this, &CFrameTestDlg::OnBnClickedSlaveNo);
    connect(ui->btn1Byte, &QPushButton::clicked, this, [this] { OnBnClickedData(1); });
    connect(ui->btn2Bytes, &QPushButton::clicked, this, [this] { OnBnClickedData(2); });
    connect(ui->btn4Bytes, &QPushButton::clicked, this, [this] { OnBnClickedData(4); });
    connect(ui->btnCrc, &QPushButton::clicked, this, &CFrameTestDlg::OnBnClickedCrc);
    connect(ui->btnTail, &QPushButton::clicked, this, &CFrameTestDlg::OnBnClickedTail);
    connect(ui->btnClear, &QPushButton::clicked, this, &CFrameTestDlg::OnBnClickedClear);
    connect(ui->btnSend, &QPushButton::clicked, this, &CFrameTestDlg::OnBnClickedSend);
    connect(ui->btnRefresh, &QPushButton::clicked, this, &CFrameTestDlg::OnBnClickedRefresh);
    // currentCellChanged passes -1 when there is no current cell, which OnSelChangeGrid ignores.
    // cellClicked also refreshes the readout when the current cell is clicked again.
    connect(ui->gridRecv, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { OnSelChangeGrid(row, column); });
    connect(ui->gridRecv, &QTableWidget::cellClicked, this, &CFrameTestDlg::OnSelChangeGrid);

    // Shows the empty send view and disables Send, as nothing is connected yet.
    UpdateSendView();
}

CFrameTestDlg::~CFrameTestDlg()
{
    // Stopped before the port closes, so no timer expiry is left pending.
    m_refreshTimer.stop();
    m_port.Close();
}

std::vector<std::uint8_t> CFrameTestDlg::SendImage() const
{
    // Only the first m_sendLength bytes are valid; past them the array may hold bytes of a longer
    // earlier image.
    return {m_sendImage.begin(), m_sendImage.begin() + static_cast<std::ptrdiff_t>(m_sendLength)};
}

std::vector<std::uint8_t> CFrameTestDlg::Received() const
{
    return {m_receive.begin(), m_receive.begin() + static_cast<std::ptrdiff_t>(m_receiveLength)};
}

void CFrameTestDlg::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok, this);
    box.exec();
}

QString CFrameTestDlg::RefusalLine(const PortRefusal& refusal)
{
    const QString device = QString::fromLocal8Bit(refusal.device.c_str());
    switch (refusal.reason) {
    case OpenRefusal::PermissionDenied:
        return tr("Permission denied on %1: add your user to the 'dialout' group (sudo usermod -aG dialout "
                  "$USER), then log out and in again.")
            .arg(device);
    case OpenRefusal::Busy:
        return tr("%1 is in use by another program: close that program, then connect again.").arg(device);
    case OpenRefusal::NetRefused:
        return tr("%1 refused the connection: check the gateway's address and port, and that it is on.").arg(device);
    case OpenRefusal::NetNoAnswer:
        return tr("No answer from %1 within 3 s: check the address and the network.").arg(device);
    case OpenRefusal::NetUnknownHost:
        return tr("The host of %1 is not known: check the name.").arg(device);
    case OpenRefusal::NetLineSetup:
        return tr("%1 did not set the baud rate: is it an RFC 2217 gateway?").arg(device);
    case OpenRefusal::None: break;
    }
    // OpenRefusal::None gives an empty line, which the caller takes as no reason to show.
    return {};
}

void CFrameTestDlg::OnBnClickedConnect()
{
    // Disconnecting keeps the composed frame; UpdateSendView shows it again and disables Send.
    if (m_connected) {
        m_port.Close();
        ui->btnConnect->setText(tr("Connect"));
        m_connected = false;
        ui->editSend->clear();
        UpdateSendView();
        return;
    }

    // A number that is no COM port at all must not open a port of another
    // number by being cut to one byte.
    auto portNo = ParsePortNumber(ui->editCommPort->text().toStdString());
    const std::uint32_t baudrate = ParseBaudrate(ui->comboBaudrate->currentText().toStdString());
    // Open runs only for a parsed number. With no number there is no refusal to ask for, so only
    // the bare message is shown.
    if (!portNo || !m_port.Open(*portNo, baudrate, 8, 0, 0)) {
        const QString why = portNo ? RefusalLine(m_port.LastOpenRefusal()) : QString();
        ShowMessage(why.isEmpty() ? tr("connection failed.") : tr("connection failed.") + QLatin1Char('\n') + why);
        UpdateSendView();
        return;
    }
    m_portNo = *portNo;
    ui->btnConnect->setText(tr("Disconnect"));
    m_connected = true;
    // A new connection starts from an empty frame and an empty receive buffer; the grid keeps its
    // cells until the next send.
    m_composed.Clear();
    m_receiveLength = 0;
    ui->editSend->clear();
    UpdateSendView();
}

void CFrameTestDlg::Append(std::initializer_list<std::uint8_t> bytes)
{
    AppendDone(m_composed.Append(bytes.begin(), bytes.size()));
}

void CFrameTestDlg::AppendDone(bool appended)
{
    // The composer appended nothing, so the frame is unchanged; the view refresh and the focus
    // happen either way.
    if (!appended)
        ShowMessage(tr("The frame is full: it holds no more than %1 bytes.").arg(CFrameComposer::kCapacity));
    UpdateSendView();
    ui->editData->setFocus();
}

void CFrameTestDlg::OnBnClickedHeader()
{
    // The escape and header go in as one append, so a frame without room for both takes neither
    // byte.
    Append({kFrameEscape, kFrameHeader});
}

void CFrameTestDlg::OnBnClickedSlaveNo()
{
    // Only empty text gives nullopt. A longer number keeps its low byte, so "300" gives 44.
    auto slave = SlaveLowByte(ui->editSlave->text().toStdString());
    if (!slave) {
        ShowMessage(tr("There is NO data to insert."));
        ui->editSlave->setFocus();
        return;
    }
    Append({*slave});
}

void CFrameTestDlg::OnBnClickedData(int width)
{
    // Example: "0x1234" with width 2 is Ok and appends 0x34, then 0x12.
    DataValue value = ParseDataNumber(ui->editData->text().toStdString(), width);
    switch (value.result) {
    case DataParse::Empty:
        ShowMessage(tr("There is NO data to insert."));
        return;
    case DataParse::Failed:
        ShowMessage(tr("Failed to convert."));
        return;
    case DataParse::TooBig:
        ShowMessage(tr("The number inserted is bigger than expected."));
        return;
    case DataParse::Ok:
        break;
    }
    AppendDone(m_composed.AppendLittleEndian(value.bits, width));
}

void CFrameTestDlg::OnBnClickedCrc()
{
    // A full frame gets the same message as any other append that did not fit.
    switch (m_composed.AppendCrc()) {
    case CFrameComposer::CrcResult::NoData:
        ShowMessage(tr("No data to calculate the CRC."));
        return;
    case CFrameComposer::CrcResult::Full:
        AppendDone(false);
        return;
    case CFrameComposer::CrcResult::Appended:
        AppendDone(true);
        return;
    }
}

void CFrameTestDlg::OnBnClickedTail()
{
    Append({kFrameEscape, kFrameTail});
}

void CFrameTestDlg::OnBnClickedClear()
{
    // Only the composed frame is cleared; the receive buffer and the grid stay.
    m_composed.Clear();
    UpdateSendView();
    ui->editData->setFocus();
}

void CFrameTestDlg::UpdateSendView()
{
    const std::vector<std::uint8_t> image = m_composed.SendImage();
    // The image can be longer than the frame because doubled bytes are added; the min keeps copy_n
    // inside m_sendImage.
    m_sendLength = std::min(image.size(), m_sendImage.size());
    std::copy_n(image.begin(), m_sendLength, m_sendImage.begin());

    QString text;
    // Each byte prints as "[0xNN] ", which is 7 characters.
    text.reserve(static_cast<qsizetype>(m_sendLength * 7));
    for (std::size_t i = 0; i < m_sendLength; ++i)
        text += QString::asprintf("[0x%02X] ", m_sendImage[i]);
    ui->editSend->setPlainText(text);
    // Scrolled to the end so the last appended bytes are in view.
    ui->editSend->verticalScrollBar()->setValue(ui->editSend->verticalScrollBar()->maximum());

    ui->btnSend->setEnabled(m_sendLength != 0 && m_connected);
}

void CFrameTestDlg::ClearGridCells(int from)
{
    // Cell index i sits at row i / kGridColumns, column i % kGridColumns: 23 is row 2, column 3.
    // Cells never given an item are skipped.
    for (int i = from; i < kGridCells; ++i) {
        if (QTableWidgetItem* item = ui->gridRecv->item(i / kGridColumns, i % kGridColumns))
            item->setText(QString());
    }
}

void CFrameTestDlg::OnBnClickedSend()
{
    if (!m_connected) {
        ShowMessage(tr("It's NOT connected yet."));
        return;
    }
    // Emptied before writing, so the next read starts at cell 0 rather than after an earlier
    // answer.
    m_receiveLength = 0;
    ClearGridCells(0);

    std::size_t written = 0;
    // The stuffed image is written, not the composed frame.
    if (!m_port.Write(m_sendImage.data(), m_sendLength, &written)) {
        ShowMessage(tr("WriteComm Error"));
        return;
    }
    if (written != m_sendLength) {
        ShowMessage(tr("m_nLenBuffSendModified != dwWritten"));
        return;
    }
    // OnTimer reads the answer kRefreshDelayMs after a complete write; after an error no read is
    // armed.
    m_refreshTimer.start();
    ui->editData->setFocus();
}

void CFrameTestDlg::OnTimer()
{
    m_refreshTimer.stop();
    OnBnClickedRefresh();
}

void CFrameTestDlg::OnBnClickedRefresh()
{
    // A full buffer stops the reading; what is left stays on the line.
    std::uint8_t byte = 0;
    // Bytes are appended after those of earlier refreshes, so pressing Refresh again adds what
    // came later. Each ReadByte waits only the port's short time-out, so the loop ends soon after
    // the line goes quiet.
    while (m_receiveLength < m_receive.size() && m_port.ReadByte(byte))
        m_receive[m_receiveLength++] = byte;
    // With nothing received since the last send or connect, the grid is left as it is.
    if (m_receiveLength == 0)
        return;

    // Only the first kGridCells bytes get a cell, though the buffer may hold more. Example: 12
    // bytes fill cells 0 to 11, and ClearGridCells(12) empties the rest.
    const int shown = static_cast<int>(std::min<std::size_t>(m_receiveLength, kGridCells));
    for (int i = 0; i < shown; ++i) {
        const QString text = QString::asprintf("0x%02X", m_receive[static_cast<std::size_t>(i)]);
        const int row = i / kGridColumns;
        const int column = i % kGridColumns;
        // Items are made on first use, since a cell may have none yet.
        if (QTableWidgetItem* item = ui->gridRecv->item(row, column))
            item->setText(text);
        else
            ui->gridRecv->setItem(row, column, new QTableWidgetItem(text));
    }
    ClearGridCells(shown);
}

QString CFrameTestDlg::CellText(int index) const
{
    // Cells past the grid read as empty.
    const int row = index / kGridColumns;
    const int column = index % kGridColumns;
    // The column is always below kGridColumns, so only the row needs checking.
    if (row >= ui->gridRecv->rowCount())
        return {};
    const QTableWidgetItem* item = ui->gridRecv->item(row, column);
    return item ? item->text() : QString();
}

void CFrameTestDlg::OnSelChangeGrid(int row, int column)
{
    if (row < 0 || column < 0)
        return;
    // Cells are counted across rows: row 0, column 9 reads cells 9 to 12, so its word and dword
    // take bytes from row 1.
    const int i = row * kGridColumns + column;
    std::array<std::string, 4> cells;
    for (int k = 0; k < 4; ++k)
        cells[static_cast<std::size_t>(k)] = CellText(i + k).toStdString();
    const CellReadout values = ReadCells(cells);
    ui->valueByte->setText(QString::fromStdString(values.byteText));
    ui->valueChar->setText(QString::fromStdString(values.charText));
    ui->valueWord->setText(QString::fromStdString(values.wordText));
    ui->valueShort->setText(QString::fromStdString(values.shortText));
    ui->valueDword->setText(QString::fromStdString(values.dwordText));
    ui->valueLong->setText(QString::fromStdString(values.longText));
}

void CFrameTestDlg::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}

} // namespace tavo
