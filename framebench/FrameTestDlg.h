/*
 * Declares the bench dialog. It owns the port, the composer, a send image twice the frame's
 * capacity and a fixed receive buffer, and it gives out copies of the frame, the image and the
 * received bytes.
 */
#pragma once
#include "framebench/FrameComposer.h"
#include "framebench/FrameTestPort.h"

#include <QDialog>
#include <QIcon>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Ui {
class CFrameTestDlg;
}

namespace tavo {

// Compose a request frame by hand, send it, look at the raw bytes that came
// back. Answers are never unstuffed, checked or interpreted.
class CFrameTestDlg : public QDialog {
    Q_OBJECT
public:
    // Bounds m_receive: reading stops once it holds this many bytes.
    static constexpr std::size_t kReceiveCapacity = 256;
    static constexpr int kGridColumns = 10;
    // Only this many received bytes get a grid cell; later bytes stay only in m_receive.
    static constexpr int kGridCells = 89;
    // The delay between a successful send and the read of its answer.
    static constexpr int kRefreshDelayMs = 100;

    explicit CFrameTestDlg(QWidget* parent = nullptr);
    ~CFrameTestDlg() override;

    bool IsConnected() const { return m_connected; }
    // A copy of the frame as composed, before stuffing.
    std::vector<std::uint8_t> ComposedFrame() const { return m_composed.Frame(); }
    std::vector<std::uint8_t> SendImage() const;
    std::vector<std::uint8_t> Received() const;

public slots:
    void OnBnClickedConnect();
    void OnBnClickedHeader();
    void OnBnClickedSlaveNo();
    void OnBnClickedData(int width);
    void OnBnClickedCrc();
    void OnBnClickedTail();
    void OnBnClickedClear();
    void OnBnClickedSend();
    void OnBnClickedRefresh();
    void OnAbout();

private:
    void OnTimer();
    void OnSelChangeGrid(int row, int column);
    void Append(std::initializer_list<std::uint8_t> bytes);
    void AppendDone(bool appended);
    void UpdateSendView();
    void ClearGridCells(int from);
    QString CellText(int index) const;
    void ShowMessage(const QString& text);
    static QString RefusalLine(const PortRefusal& refusal);

    std::unique_ptr<Ui::CFrameTestDlg> ui;
    CFrameTestPort m_port;
    std::uint8_t m_portNo = 0;
    bool m_connected = false;
    CFrameComposer m_composed;
    // Twice the frame capacity, since the send image may double bytes; only the first m_sendLength
    // bytes are valid.
    std::array<std::uint8_t, 2 * CFrameComposer::kCapacity> m_sendImage{};
    std::size_t m_sendLength = 0;
    std::array<std::uint8_t, kReceiveCapacity> m_receive{};
    std::size_t m_receiveLength = 0;
    QTimer m_refreshTimer;
    QIcon m_icon;
};

} // namespace tavo
