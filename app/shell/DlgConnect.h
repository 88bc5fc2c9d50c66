#pragma once
#include "platform/SerialLine.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;

namespace Ui {
class CDlgConnect;
}

namespace tavo {

class CCommMaster;

// Opens the line: lists the COM ports present (refreshed every second) and
// the network lines used lately, takes a typed tcp:// or rfc2217:// line,
// remembers the last line and baud rate in Connection.ini, runs the
// connect-and-scan and reports its outcome. Accepted after a successful
// connect.
class CDlgConnect : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPortRefreshMs = 1000;

    explicit CDlgConnect(QWidget* parent = nullptr);
    ~CDlgConnect() override;

    // Connection.ini in the configuration folder.
    static QString SettingsPath();
    // The COM numbers present, ascending.
    static std::vector<std::uint8_t> EnumeratePorts();
    // "Reconnect automatically", and how long a lost line is looked for, as
    // kept in Connection.ini; off unless the user chose it.
    static bool ReconnectSetting();
    static int ReconnectLimitSetting();

    void RefreshPorts();
    // The Connect button's work; the dialog is accepted on success.
    void OnConnect();
    // The line under "Communication Converter was NOT found." that says why a
    // port that exists could not be opened; empty when there is no such reason.
    static QString RefusalLine(const PortRefusal& refusal);
    // The port list's tooltip: the device, and for a USB converter its
    // vendor, product and serial number.
    static QString PortToolTip(unsigned port);
    // The tooltip of a recent network line: which kind of gateway it names.
    static QString NetLineToolTip(const QString& name);
    // The recent network lines of Connection.ini, newest first.
    static QStringList LoadNetLines();
    // The scan's progress line ("Scanning slave n/16…"); empty outside a scan.
    QString ScanProgressText() const;

private:
    void ShowScanProgress(const QString& text);
    void FillPortList();
    void LoadSettings();

    std::unique_ptr<Ui::CDlgConnect> ui;
    CCommMaster& m_master;
    std::vector<std::uint8_t> m_ports;
    QStringList m_netLines;
    QTimer m_refreshTimer;
    QCheckBox* m_reconnect = nullptr;
};

} // namespace tavo
