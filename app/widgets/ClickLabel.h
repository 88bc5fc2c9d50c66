#pragma once
#include <QLabel>

namespace tavo {

// A label that reports a left click, for texts the user may click on.
class CClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace tavo
