/*
 * Connect dialog: fills an editable port box with the COM ports present, then the recent network
 * lines, preselects the line and baud rate kept in Connection.ini, and refreshes the COM list on a
 * timer. OnConnect parses the chosen text as a network line or a "COM<n>" name, stores the choice,
 * runs the master's connect and scan with a progress line, and either accepts the dialog or
 * reports why nothing was found. The static helpers read the same file for the main frame and
 * build the port tooltips and refusal lines.
 */
#include "app/shell/DlgConnect.h"

#include "app/shell/BuildInfo.h"
#include "app/shell/ConfigFolder.h"
#include "app/widgets/AppIcons.h"
#include "app/widgets/ModalRuns.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "platform/ComPorts.h"
#include "platform/NetLine.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "platform/UsbConverterInfo.h"
#include "ui_DlgConnect.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLayout>
#include <QMessageBox>
#include <QRegularExpression>

#include <algorithm>

namespace tavo {

namespace {

// The scan's lines come from below in English: each known one is said again
// in the user's language (the same text in English), anything else as it is.
QString ScanMessageText(const std::string& message)
{
    // Each pattern must match a whole line; the slave number keeps its optional leading space, so
    // " 3" comes back as " 3".
    static const QRegularExpression type(QStringLiteral("^SlaveNo : ( ?\\d+)\tNot supported firmware type$"));
    static const QRegularExpression version(
        QStringLiteral("^SlaveNo : ( ?\\d+)\tNot supported firmware version \\[(V\\d+\\.\\d+\\.\\d+)\\]$"));
    static const QRegularExpression model(
        QStringLiteral("^SlaveNo : ( ?\\d+)\tNot supported drive model \\[(-?\\d+)\\]$"));
    // Lines are split and joined again on "\n\r", so the message keeps its line breaks; a line
    // matching none of the patterns is left as it is.
    const QString separator = QStringLiteral("\n\r");
    QStringList lines = QString::fromLocal8Bit(message.c_str()).split(separator);
    for (QString& line : lines) {
        if (const auto m = type.match(line); m.hasMatch())
            line = CDlgConnect::tr("SlaveNo : %1\tNot supported firmware type").arg(m.captured(1));
        else if (const auto v = version.match(line); v.hasMatch())
            line =
                CDlgConnect::tr("SlaveNo : %1\tNot supported firmware version [%2]").arg(v.captured(1), v.captured(2));
        else if (const auto d = model.match(line); d.hasMatch())
            line = CDlgConnect::tr("SlaveNo : %1\tNot supported drive model [%2]").arg(d.captured(1), d.captured(2));
    }
    return lines.join(separator);
}

// Keys of the connect dialog's section in Connection.ini.
const char* const kSection = "COMM";
const char* const kPortKey = "PortNo";
const char* const kBaudKey = "Baudrate";
// Ours, beside the keys the connect dialog always had.
const char* const kReconnectSection = "TavoReconnect";
const char* const kReconnectKey = "Enabled";
const char* const kReconnectLimitKey = "LimitSeconds";

// The network line used last (empty after a COM port) and the recent ones,
// newest first, separated by spaces.
const char* const kNetLineKey = "NetLine";
const char* const kNetLinesKey = "NetLines";
// At most this many recent network lines are loaded, listed and stored.
constexpr int kRecentNetLines = 8;
// Used when Connection.ini has no port or baud entry.
constexpr int kDefaultPort = 1;
constexpr int kDefaultBaud = 115200;
} // namespace

CDlgConnect::CDlgConnect(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::CDlgConnect>()), m_master(CCommMaster::GetInstance())
{
    ui->setupUi(this);
    setWindowIcon(ProgramIcon());

    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    ui->labelTitle->setFont(titleFont);
    ui->labelTitle->setText(InternalName());
    const QString version = ProductVersionOf(QString::fromStdString(ProgramPath()));
    if (!version.isEmpty())
        ui->labelVersion->setText(tr("File Ver. %1 (rev.%2)").arg(version, RevisionText()));
    ui->labelPicture->setPixmap(ProductPicture(370, 110));

    // The reconnect check box is not part of the form: it is appended on a new row spanning every
    // column of the port group's grid, and stays unplaced when that group's layout is not a grid.
    m_reconnect = new QCheckBox(tr("Reconnect automatically"), this);
    m_reconnect->setObjectName(QStringLiteral("checkReconnect"));
    m_reconnect->setToolTip(tr("A lost line is looked for again; the drive windows stay open meanwhile."));
    if (auto* grid = qobject_cast<QGridLayout*>(ui->groupPort->layout()))
        grid->addWidget(m_reconnect, grid->rowCount(), 0, 1, grid->columnCount());

    // A network line is typed in; the ones used lately are offered below the ports.
    ui->comboPort->setEditable(true);
    // NoInsert keeps typed text out of the list; Connect is enabled while the text holds anything
    // but spaces.
    ui->comboPort->setInsertPolicy(QComboBox::NoInsert);
    connect(ui->comboPort, &QComboBox::editTextChanged, this,
            [this](const QString& text) { ui->btnConnect->setEnabled(!text.trimmed().isEmpty()); });
    // Both lists must be loaded before FillPortList, and LoadSettings comes after it because it
    // selects entries by finding their texts.
    m_ports = EnumeratePorts();
    m_netLines = LoadNetLines();
    FillPortList();
    LoadSettings();

    connect(ui->btnConnect, &QPushButton::clicked, this, &CDlgConnect::OnConnect);
    // Room for the scan's progress line from the start, so nothing moves.
    ui->labelScan->setMinimumHeight(ui->labelScan->fontMetrics().height());
    // The dialog keeps the size its layout asks for.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_refreshTimer.setInterval(kPortRefreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CDlgConnect::RefreshPorts);
    m_refreshTimer.start();
}

CDlgConnect::~CDlgConnect() = default;

QString CDlgConnect::SettingsPath()
{
    return QString::fromStdString(ConfigFolder()) + QStringLiteral("Connection.ini");
}

bool CDlgConnect::ReconnectSetting()
{
    // A missing key or 0 reads as off, any other number as on.
    return ReadProfileInt(SettingsPath().toStdString(), kReconnectSection, kReconnectKey, 0) != 0;
}

int CDlgConnect::ReconnectLimitSetting()
{
    constexpr int kDefaultLimitS = 30;
    const int limit =
        ReadProfileInt(SettingsPath().toStdString(), kReconnectSection, kReconnectLimitKey, kDefaultLimitS);
    // A zero, negative or missing limit gives 30 seconds.
    return limit > 0 ? limit : kDefaultLimitS;
}

std::vector<std::uint8_t> CDlgConnect::EnumeratePorts()
{
    std::vector<std::uint8_t> ports;
    // Port numbers above 255 are dropped: the connect call takes the number as one byte.
    for (const ComPortEntry& entry : ListComPorts())
        if (entry.number <= 255)
            ports.push_back(static_cast<std::uint8_t>(entry.number));
    std::sort(ports.begin(), ports.end());
    return ports;
}

QStringList CDlgConnect::LoadNetLines()
{
    // Entries that do not parse as a network line, repeats and any beyond the eighth are skipped,
    // keeping the stored order.
    const std::string all = ReadProfileString(SettingsPath().toStdString(), kSection, kNetLinesKey, "", 2048);
    QStringList lines;
    for (const QString& name : QString::fromStdString(all).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (ParseNetLine(name.toStdString()) && !lines.contains(name) && lines.size() < kRecentNetLines)
            lines << name;
    return lines;
}

QString CDlgConnect::NetLineToolTip(const QString& name)
{
    const auto address = ParseNetLine(name.toStdString());
    if (!address)
        return {};
    // An unparsable name gives no tooltip; otherwise the text depends only on whether the line is
    // RFC 2217 or raw TCP.
    return address->kind == NetLineAddress::Kind::Rfc2217
               ? tr("Network gateway, RFC 2217: the gateway sets the baud rate")
               : tr("Network gateway, raw TCP: set the baud rate on the gateway");
}

void CDlgConnect::FillPortList()
{
    // A network line being typed stays; a COM port chosen before does not.
    const QString typed = ui->comboPort->currentText().trimmed();
    // Decided before clear(), which empties the edit text.
    const bool keepTyped = ParseNetLine(typed.toStdString()).has_value();
    ui->comboPort->clear();
    // COM ports come first, then the network lines, each with its tooltip in the item's tooltip
    // role.
    for (std::uint8_t port : m_ports) {
        ui->comboPort->addItem(QStringLiteral("COM%1").arg(port));
        ui->comboPort->setItemData(ui->comboPort->count() - 1, PortToolTip(port), Qt::ToolTipRole);
    }
    for (const QString& name : m_netLines) {
        ui->comboPort->addItem(name);
        ui->comboPort->setItemData(ui->comboPort->count() - 1, NetLineToolTip(name), Qt::ToolTipRole);
    }
    // A typed line that is also a listed item selects that item; otherwise the text is put back
    // into the edit field.
    if (keepTyped) {
        const int index = ui->comboPort->findText(typed);
        if (index >= 0)
            ui->comboPort->setCurrentIndex(index);
        else
            ui->comboPort->setEditText(typed);
    } else if (ui->comboPort->count() > 0) {
        ui->comboPort->setCurrentIndex(0);
    }
    // With an empty list and nothing typed, Connect stays disabled.
    ui->btnConnect->setEnabled(!ui->comboPort->currentText().trimmed().isEmpty());
}

void CDlgConnect::LoadSettings()
{
    const std::string path = SettingsPath().toStdString();
    const int port = ReadProfileInt(path, kSection, kPortKey, kDefaultPort);
    const int baud = ReadProfileInt(path, kSection, kBaudKey, kDefaultBaud);
    const QString netLine = QString::fromStdString(ReadProfileString(path, kSection, kNetLineKey, "", 512));
    // The stored network line wins when it is listed; otherwise the stored COM number, and failing
    // both the first entry.
    const int netIndex = netLine.isEmpty() ? -1 : ui->comboPort->findText(netLine);
    const int portIndex = netIndex >= 0 ? netIndex : ui->comboPort->findText(QStringLiteral("COM%1").arg(port));
    if (ui->comboPort->count() > 0)
        ui->comboPort->setCurrentIndex(portIndex >= 0 ? portIndex : 0);
    const int baudIndex = ui->comboBaud->findText(QString::number(baud));
    // A stored baud rate that is not in the list selects the list's last entry.
    ui->comboBaud->setCurrentIndex(baudIndex >= 0 ? baudIndex : ui->comboBaud->count() - 1);
    m_reconnect->setChecked(ReconnectSetting());
}

void CDlgConnect::RefreshPorts()
{
    std::vector<std::uint8_t> ports = EnumeratePorts();
    // The list is rebuilt only when the set of ports changed, so the user's choice is not reset on
    // every tick.
    if (ports == m_ports)
        return;
    m_ports = std::move(ports);
    FillPortList();
}

void CDlgConnect::ShowScanProgress(const QString& text)
{
    ui->labelScan->setText(text);
    // repaint() paints at once, which matters because the event loop does not run during the scan.
    ui->labelScan->repaint();
}

QString CDlgConnect::ScanProgressText() const
{
    return ui->labelScan->text();
}

QString CDlgConnect::PortToolTip(unsigned port)
{
    // A number with no device behind it gives no tooltip.
    const auto device = ResolveComPort(port);
    if (!device)
        return {};
    QString text = QString::fromLocal8Bit(device->c_str());
    // Only a hardware device name leads to a USB converter.
    if (ComNumberOfDevice(device->substr(device->rfind('/') + 1)))
        if (const auto usb = ReadUsbConverterInfo(*device))
            text += QLatin1Char('\n') + QString::fromLocal8Bit(DescribeUsbConverter(*usb).c_str());
    return text;
}

QString CDlgConnect::RefusalLine(const PortRefusal& refusal)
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
    // No refusal reason gives an empty line, as does any value not listed here.
    case OpenRefusal::None: break;
    }
    return {};
}

void CDlgConnect::OnConnect()
{
    ui->btnConnect->setEnabled(false);
    // Every port the master holds is disconnected first; the loop ends once slot 0 is empty, so
    // Disconnect has to take the port out of it.
    while (CCommPort* held = m_master.GetPortAt(0))
        m_master.Disconnect(held->GetPortNo());

    const QString lineText = ui->comboPort->currentText().trimmed();
    const std::string path = SettingsPath().toStdString();
    int port = 0;
    if (const auto address = ParseNetLine(lineText.toStdString())) {
        const QString name = QString::fromStdString(address->name);
        // A network line takes its port number from NetworkPortNumber, 0 when it has none, which
        // ends below without connecting. Only a line with a number moves to the front of the
        // recent list, with repeats removed and the list cut to eight, and is written back.
        port = static_cast<int>(NetworkPortNumber(address->name).value_or(0));
        if (port > 0) {
            m_netLines.removeAll(name);
            m_netLines.prepend(name);
            while (m_netLines.size() > kRecentNetLines)
                m_netLines.removeLast();
            WriteProfileString(path, kSection, kNetLineKey, address->name);
            WriteProfileString(path, kSection, kNetLinesKey, m_netLines.join(QLatin1Char(' ')).toStdString());
        }
    } else {
        // A COM name such as "COM7" gives 7 from the text after its first three characters, of at
        // most 12 read; a valid number clears the stored network line so the COM port is
        // preselected next time.
        const QString portText = lineText.left(12);
        if (portText.size() > 3)
            port = ParseLeadingInt(portText.mid(3).toStdString());
        if (port >= 1 && port <= 255)
            WriteProfileString(path, kSection, kNetLineKey, "");
    }
    const int baud = ParseLeadingInt(ui->comboBaud->currentText().toStdString());
    // An invalid line enables Connect again and returns with nothing else written.
    if (port < 1 || port > 255) {
        ui->btnConnect->setEnabled(true);
        return;
    }

    // Remembered whatever the outcome; a network line keeps the last COM number.
    if (!NetworkLineOf(static_cast<unsigned>(port)))
        WriteProfileString(path, kSection, kPortKey, std::to_string(port));
    // Baud rate and reconnect choice are written before connecting, so they are kept even when the
    // connect fails.
    WriteProfileString(path, kSection, kBaudKey, std::to_string(baud));
    WriteProfileString(path, kReconnectSection, kReconnectKey, m_reconnect->isChecked() ? "1" : "0");

    // The scan holds this thread for a few seconds: show that it works. Only
    // the dialog is repainted between slaves; no input is taken meanwhile.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The button is repainted at once so its disabled state shows before the blocking connect.
    ui->btnConnect->repaint();
    const int result = m_master.Connect(static_cast<std::uint8_t>(port), static_cast<std::uint32_t>(baud),
                                        [this](std::uint8_t slave) {
                                            // The callback gets the slave being scanned counted
                                            // from 0, so slave 0 shows as 1 of kMaxDrives.
                                            ShowScanProgress(tr("Scanning slave %1/%2…")
                                                                 .arg(slave + 1)
                                                                 .arg(CCommPort::kMaxDrives));
                                        });
    // Cleared afterwards, so ScanProgressText is empty outside a scan.
    ShowScanProgress(QString());
    QApplication::restoreOverrideCursor();
    const QString scanMessage = ScanMessageText(m_master.GetScanMessage());
    const QString error = tr("Error");
    switch (result) {
    // Success still shows the scan's warnings; the port refresh stops before the dialog is
    // accepted.
    case CCommMaster::ConnectOk:
        if (!scanMessage.isEmpty())
            TellUser(this, QMessageBox::Warning, error, scanMessage);
        ui->btnConnect->setEnabled(true);
        m_refreshTimer.stop();
        accept();
        return;
    // The open failure adds the refusal reason when the master has one, then the scan message
    // after a blank line.
    case CCommMaster::ConnectPortFailed: {
        QString text = tr("Connection failed.\nCommunication Converter was NOT found.");
        if (const QString why = RefusalLine(m_master.GetOpenRefusal()); !why.isEmpty())
            text += QLatin1Char('\n') + why;
        if (!scanMessage.isEmpty())
            text += QStringLiteral("\n\r\n\r") + scanMessage;
        TellUser(this, QMessageBox::Warning, error, text);
        break;
    }
    // Every other result is reported as no drive found.
    default: {
        QString text = tr("No drive of Tavo-MOTION Vima-Q product was found.");
        if (!scanMessage.isEmpty())
            text += QStringLiteral("\n\r\n\r") + scanMessage;
        TellUser(this, QMessageBox::Warning, error, text);
        break;
    }
    }
    // After a failure the dialog stays open for another attempt.
    ui->btnConnect->setEnabled(true);
}

} // namespace tavo
