#pragma once
#include <QDockWidget>

#include <memory>

class QListWidget;

namespace Ui {
class CMessageBar;
}

namespace tavo {

// The docked log of drive commands: one line per command, newest last, the
// oldest dropped beyond the limit.
class CMessageBar : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 1000;

    explicit CMessageBar(QWidget* parent = nullptr);
    ~CMessageBar() override;

    void AddLine(const QString& text);
    void ScrollToEnd();

    int LineCount() const;
    QString Line(int index) const;
    QListWidget* List() const;

    bool FollowNewest() const { return m_followNewest; }
    void SetFollowNewest(bool follow) { m_followNewest = follow; }

private:
    std::unique_ptr<Ui::CMessageBar> ui;
    bool m_followNewest = true;
    bool m_scrollQueued = false;
};

} // namespace tavo
