#pragma once
// Answering the message boxes a window opens modally, for the Qt tests: each
// helper watches for the active modal box from a timer of its own, because
// the box runs its own event loop inside the code under test.
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace tavo::test {

// Answers every message box with its default button (or with `m_onBox`) and
// writes down its text and caption, as long as it lives.
class CBoxAnswerer {
public:
    CBoxAnswerer();
    QStringList m_texts;
    QStringList m_captions;
    QStringList m_details; // the informative texts, empty where a box has none
    std::function<void(QMessageBox&)> m_onBox;

private:
    QTimer m_poll;
};

// Answers the next message box with `press`; records what it offered.
struct XBoxAnswer {
    QMessageBox::StandardButton press = QMessageBox::Ok;
    QMessageBox::StandardButtons seen = QMessageBox::NoButton;
    QString caption;
    bool answered = false;
};
// A box without that button is closed with Cancel, so the check on its
// buttons fails.
void AnswerNextBox(XBoxAnswer& answer);

// Runs `action` and accepts every message box it opens, returning their
// texts in order.
QStringList AnswerMessageBoxes(const std::function<void()>& action);

} // namespace tavo::test
