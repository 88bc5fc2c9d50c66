#pragma once
#include "models/ProgInterface.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class CProgressDlg;
}

namespace tavo {

// The small modeless window of a long operation. Its owner cannot be used
// while it is open; Cancel only raises an indication the operation asks for.
class CProgressDlg : public QDialog, public virtual CProgInterface {
    Q_OBJECT
public:
    enum Caption {
        kCaptionDefault = 134,
        kCaptionLoading = 231,
        kCaptionLoadingIOMap = 232,
        kCaptionLoadingParameters = 233,
        kCaptionLoadingPosTable = 234
    };

    explicit CProgressDlg(int caption = 0);
    ~CProgressDlg() override;

    // Text of a caption string; empty for one that does not exist.
    static QString CaptionText(int caption);
    // "50%": (position - lower) * 100 / (upper - lower), where anything but
    // exactly 100 is taken modulo 100; 0 for equal bounds.
    static int Percentage(int position, int lower, int upper);

    // `owner` is a QWidget*.
    bool Open(void* owner) override;
    bool IsCancelled() override;
    void SetText(const std::string& text) override;
    void SetBarRange(int lower, int upper) override;
    void SetBarStep(int step) override;
    int SetBarPosition(int position) override;
    int AdvanceBy(int amount) override;
    int Advance() override;

    // Whether Cancel was pressed, without pumping or forgetting it.
    bool WasCancelled() const { return m_cancelled; }
    // A window watched from the event loop (a load wait) must not run a loop
    // of its own under its owner's timer.
    void SetPumping(bool on) { m_pumps = on; }

    QString PercentText() const;
    QString StatusText() const;
    int Position() const { return m_position; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void PumpMessages();
    int MoveTo(int position);
    void ReleaseOwner();

    std::unique_ptr<Ui::CProgressDlg> ui;
    int m_caption;
    std::int16_t m_lower = 0;
    std::int16_t m_upper = 100;
    int m_step = 10;
    int m_position = 0;
    bool m_cancelled = false;
    bool m_pumps = true;
    QPointer<QWidget> m_owner;
    bool m_ownerDisabled = false;
};

} // namespace tavo
