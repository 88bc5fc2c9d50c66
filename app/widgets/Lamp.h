#pragma once
#include <QLabel>

namespace tavo {

// A status lamp: a lit or dark picture. Setting the state it already shows
// draws nothing.
class CLamp : public QLabel {
    Q_OBJECT
public:
    explicit CLamp(QWidget* parent = nullptr);

    bool IsLit() const { return m_lit; }
    void SetLit(bool lit);

private:
    bool m_lit = false;
};

} // namespace tavo
