#include "app/shell/DlgConnect.h"

#include "app/shell/BuildInfo.h"
#include "app/shell/ConfigFolder.h"
#include "app/widgets/AppIcons.h"
#include "app/widgets/ModalRuns.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "platform/ComPorts.h"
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
    static const QRegularExpression type(QStringLiteral("^SlaveNo : ( ?\\d+)\tNot supported firmware type$"));
    static const QRegularExpression version(
        QStringLiteral("^SlaveNo : ( ?\\d+)\tNot supported firmware version \\[(V\\d+\\.\\d+\\.\\d+)\\]$"));
    static const QRegularExpression model(
        QStringLiteral("^SlaveNo : ( ?\\d+)\tNot supported drive model \\[(-?\\d+)\\]$"));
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

const char* const kSection = "COMM";
const char* const kPortKey = "PortNo";
const char* const kBaudKey = "Baudrate";
// Ours, beside the keys the connect dialog always had.
const char* const kReconnectSection = "TavoReconnect";
const char* const kReconnectKey = "Enabled";
const char* const kReconnectLimitKey = "LimitSeconds";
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

    m_reconnect = new QCheckBox(tr("Reconnect automatically"), this);
    m_reconnect->setObjectName(QStringLiteral("checkReconnect"));
    m_reconnect->setToolTip(tr("A lost line is looked for again; the drive windows stay open meanwhile."));
    if (auto* grid = qobject_cast<QGridLayout*>(ui->groupPort->layout()))
        grid->addWidget(m_reconnect, grid->rowCount(), 0, 1, grid->columnCount());

    m_ports = EnumeratePorts();
    FillPortList();
    LoadSettings();

    connect(ui->btnConnect, &QPushButton::clicked, this, &CDlgConnect::OnConnect);
    // Room for the scan's progress line from the start, so nothing moves.
    ui->labelScan->setMinimumHeight(ui->labelScan->fontMetrics().height());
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
    return ReadProfileInt(SettingsPath().toStdString(), kReconnectSection, kReconnectKey, 0) != 0;
}

int CDlgConnect::ReconnectLimitSetting()
{
    constexpr int kDefaultLimitS = 30;
    const int limit =
        ReadProfileInt(SettingsPath().toStdString(), kReconnectSection, kReconnectLimitKey, kDefaultLimitS);
    return limit > 0 ? limit : kDefaultLimitS;
}

std::vector<std::uint8_t> CDlgConnect::EnumeratePorts()
{
    std::vector<std::uint8_t> ports;
    for (const ComPortEntry& entry : ListComPorts())
        if (entry.number <= 255)
            ports.push_back(static_cast<std::uint8_t>(entry.number));
    std::sort(ports.begin(), ports.end());
    return ports;
}

void CDlgConnect::FillPortList()
{
    ui->comboPort->clear();
    for (std::uint8_t port : m_ports) {
        ui->comboPort->addItem(QStringLiteral("COM%1").arg(port));
        ui->comboPort->setItemData(ui->comboPort->count() - 1, PortToolTip(port), Qt::ToolTipRole);
    }
    if (ui->comboPort->currentIndex() < 0 && ui->comboPort->count() > 0)
        ui->comboPort->setCurrentIndex(0);
    ui->btnConnect->setEnabled(!m_ports.empty());
}

void CDlgConnect::LoadSettings()
{
    const std::string path = SettingsPath().toStdString();
    const int port = ReadProfileInt(path, kSection, kPortKey, kDefaultPort);
    const int baud = ReadProfileInt(path, kSection, kBaudKey, kDefaultBaud);
    const int portIndex = ui->comboPort->findText(QStringLiteral("COM%1").arg(port));
    if (ui->comboPort->count() > 0)
        ui->comboPort->setCurrentIndex(portIndex >= 0 ? portIndex : 0);
    const int baudIndex = ui->comboBaud->findText(QString::number(baud));
    ui->comboBaud->setCurrentIndex(baudIndex >= 0 ? baudIndex : ui->comboBaud->count() - 1);
    m_reconnect->setChecked(ReconnectSetting());
}

void CDlgConnect::RefreshPorts()
{
    std::vector<std::uint8_t> ports = EnumeratePorts();
    if (ports == m_ports)
        return;
    m_ports = std::move(ports);
    FillPortList();
}

void CDlgConnect::ShowScanProgress(const QString& text)
{
    ui->labelScan->setText(text);
    ui->labelScan->repaint();
}

QString CDlgConnect::ScanProgressText() const
{
    return ui->labelScan->text();
}

QString CDlgConnect::PortToolTip(unsigned port)
{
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
    case OpenRefusal::None: break;
    }
    return {};
}

void CDlgConnect::OnConnect()
{
    ui->btnConnect->setEnabled(false);
    while (CCommPort* held = m_master.GetPortAt(0))
        m_master.Disconnect(held->GetPortNo());

    const QString portText = ui->comboPort->currentText().left(12);
    if (portText.size() <= 3) {
        ui->btnConnect->setEnabled(true);
        return;
    }
    const int port = ParseLeadingInt(portText.mid(3).toStdString());
    const int baud = ParseLeadingInt(ui->comboBaud->currentText().toStdString());
    if (port < 1 || port > 255) {
        ui->btnConnect->setEnabled(true);
        return;
    }

    // Remembered whatever the outcome.
    const std::string path = SettingsPath().toStdString();
    WriteProfileString(path, kSection, kPortKey, std::to_string(port));
    WriteProfileString(path, kSection, kBaudKey, std::to_string(baud));
    WriteProfileString(path, kReconnectSection, kReconnectKey, m_reconnect->isChecked() ? "1" : "0");

    // The scan holds this thread for a few seconds: show that it works. Only
    // the dialog is repainted between slaves; no input is taken meanwhile.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui->btnConnect->repaint();
    const int result = m_master.Connect(static_cast<std::uint8_t>(port), static_cast<std::uint32_t>(baud),
                                        [this](std::uint8_t slave) {
                                            ShowScanProgress(tr("Scanning slave %1/%2…")
                                                                 .arg(slave + 1)
                                                                 .arg(CCommPort::kMaxDrives));
                                        });
    ShowScanProgress(QString());
    QApplication::restoreOverrideCursor();
    const QString scanMessage = ScanMessageText(m_master.GetScanMessage());
    const QString error = tr("Error");
    switch (result) {
    case CCommMaster::ConnectOk:
        if (!scanMessage.isEmpty())
            TellUser(this, QMessageBox::Warning, error, scanMessage);
        ui->btnConnect->setEnabled(true);
        m_refreshTimer.stop();
        accept();
        return;
    case CCommMaster::ConnectPortFailed: {
        QString text = tr("Connection failed.\nCommunication Converter was NOT found.");
        if (const QString why = RefusalLine(m_master.GetOpenRefusal()); !why.isEmpty())
            text += QLatin1Char('\n') + why;
        if (!scanMessage.isEmpty())
            text += QStringLiteral("\n\r\n\r") + scanMessage;
        TellUser(this, QMessageBox::Warning, error, text);
        break;
    }
    default: {
        QString text = tr("No drive of Tavo-MOTION Vima-Q product was found.");
        if (!scanMessage.isEmpty())
            text += QStringLiteral("\n\r\n\r") + scanMessage;
        TellUser(this, QMessageBox::Warning, error, text);
        break;
    }
    }
    ui->btnConnect->setEnabled(true);
}

} // namespace tavo
